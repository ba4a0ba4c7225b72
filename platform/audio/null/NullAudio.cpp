#include "platform/audio/null/NullAudio.h"

#include <cmath>

#include "platform/audio/AudioSystem.h"

namespace platform {

void NullAudio::Step(double seconds) {
    if (seconds > 0) elapsed += seconds;
    const auto target = static_cast<std::int64_t>(std::llround(elapsed * system.OutputRate()));
    if (target <= rendered) return;
    system.Advance(static_cast<int>(target - rendered));
    rendered = target;
}

}  // namespace platform
