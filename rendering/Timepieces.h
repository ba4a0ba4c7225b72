#pragma once
// The apartment's two clocks (bedside and study), turned from a game clock that starts at
// 06:24:54 and follows the action clock.
namespace devezer {

class Timepieces {
public:
    static constexpr double StartSeconds = 23094;  // 06:24:54

    Timepieces() = default;
    virtual ~Timepieces() = default;
    Timepieces(const Timepieces&) = delete;
    Timepieces& operator=(const Timepieces&) = delete;

    // Advances the clocks' time by seconds and sets the hands.
    virtual void Advance(float seconds) { elapsed += seconds; }

    // Seconds since the clocks started.
    double Elapsed() const { return elapsed; }
    // The time of day the clocks show, in seconds after midnight.
    double TimeOfDay() const { return StartSeconds + elapsed; }

protected:
    double elapsed = 0;
};

}  // namespace devezer
