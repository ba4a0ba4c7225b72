#include "rendering/Timepieces.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Vector.h"
#include "rendering/RenderingNames.h"

namespace devezer {

namespace {
constexpr double halfDaySeconds = 43200, hourSeconds = 3600;
constexpr double tickShare = 12;       // the second hand moves within 1/12 s of each second
constexpr double tickOvershoot = 2.1;  // shapes (f - 1)^2 (2.1 f - 1) + 1: about 4.5 % past
}  // namespace

Timepieces::Timepieces(const platform::Scene& scene) {
    for (int clock = 0; clock < 2; ++clock)
        for (int hand = 0; hand < 3; ++hand) {
            const std::string name = std::string(names::clockNames[clock]) + names::handNames[hand];
            if (platform::SceneObject* o = scene.Find(name)) {
                const std::size_t k = static_cast<std::size_t>(3 * clock + hand);
                hands[k] = &o->GetTransform();
                rest[k] = o->GetTransform().Rotation();
            }
        }
    Advance(0);
}

Timepieces::Angles Timepieces::HandAngles(double t) {
    const double whole = std::floor(t);
    const double f = std::clamp(tickShare * (t - whole), 0.0, 1.0);
    const double tick = (f - 1) * (f - 1) * (tickOvershoot * f - 1) + 1;
    return {static_cast<float>(std::fmod(t, halfDaySeconds) / 120),
            static_cast<float>(std::fmod(t, hourSeconds) * 0.1),
            static_cast<float>(6 * (std::fmod(whole, 60) + tick))};
}

void Timepieces::Advance(float seconds) {
    elapsed += std::max(0.0f, seconds);
    const Angles a = HandAngles(TimeOfDay());
    const float angles[3] = {a.hour, a.minute, a.second};
    for (std::size_t k = 0; k < hands.size(); ++k) {
        platform::Transform* hand = hands[k].Get();
        if (!hand) continue;
        const float sense = k < 3 ? 1.0f : -1.0f;
        hand->SetRotation(
            platform::Quaternion::AngleAxis(sense * angles[k % 3], platform::Vector3::Forward()) * rest[k]);
    }
}

}  // namespace devezer
