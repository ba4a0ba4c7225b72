#include "platform/core/Time.h"

#include <algorithm>
#include <ctime>

namespace platform {

namespace {
Clock fallbackClock;
Clock* currentClock = &fallbackClock;
}  // namespace

double Time::ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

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
