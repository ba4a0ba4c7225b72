#include "platform/core/Time.h"

#include <algorithm>

namespace platform {

namespace {
Clock fallbackClock;
Clock* currentClock = &fallbackClock;
}  // namespace

void Clock::Advance(double realSeconds) {
    realtime += realSeconds;
    float step = captureDelta > 0 ? captureDelta : static_cast<float>(std::max(0.0, realSeconds));
    step = std::min(step, captureDelta > 0 ? captureDelta : maximumDelta);
    unscaledDelta = step;
    delta = step * timeScale;
    unscaledTime += unscaledDelta;
    time += delta;
    ++frameCount;
}

Clock& Time::Current() { return *currentClock; }
void Time::Use(Clock* clock) { currentClock = clock ? clock : &fallbackClock; }

}  // namespace platform
