#pragma once
// The apartment's two clocks, the bedside clock and the study clock, turned from a game clock
// that starts at 06:24:54 and follows the action clock. Each clock's hands are the scene
// objects named "Bedside" or "Study" followed by "Hour", "Minute" or "Second"; they rest at
// twelve and turn about world +z, the bedside clock's positively (its face looks along +z) and
// the study clock's negatively (its face looks along -z), so both run clockwise to the eye.
#include <array>

#include "platform/core/Object.h"
#include "platform/math/Quaternion.h"

namespace platform {
class Scene;
class Transform;
}  // namespace platform

namespace devezer {

class Timepieces {
public:
    static constexpr double StartSeconds = 23094;  // 06:24:54

    // Finds the six hands (a missing one is skipped) and sets them to the starting time.
    explicit Timepieces(const platform::Scene& scene);
    virtual ~Timepieces() = default;
    Timepieces(const Timepieces&) = delete;
    Timepieces& operator=(const Timepieces&) = delete;

    // Moves the clocks' time on by seconds (never back) and sets the hands.
    virtual void Advance(float seconds);

    // Seconds since the clocks started.
    double Elapsed() const { return elapsed; }
    // The time of day the clocks show, in seconds after midnight (before wrapping at 24 h).
    double TimeOfDay() const { return StartSeconds + elapsed; }

    // The hands' angles in degrees clockwise from twelve at a time of day t (seconds): hour,
    // minute, and the second hand, which jumps to each next second within its first twelfth,
    // overshooting by about 4.5 % before it settles.
    struct Angles {
        float hour, minute, second;
    };
    static Angles HandAngles(double t);

private:
    double elapsed = 0;
    // Index 3 x clock + hand: bedside hour, minute, second, then the study's.
    std::array<platform::Handle<platform::Transform>, 6> hands;
    std::array<platform::Quaternion, 6> rest{};  // world rotations at start
};

}  // namespace devezer
