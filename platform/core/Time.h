#pragma once
// The frame clock. Scaled time follows the time scale; unscaled time does not. When a capture
// step is set, every frame lasts exactly that long, whatever the wall clock says.
#include <cstdint>

namespace platform {

class Clock {
public:
    // Starts a frame that lasted `realSeconds` of wall-clock time.
    void Advance(double realSeconds);

    float delta = 0;             // scaled frame time (s)
    float unscaledDelta = 0;     // unscaled frame time (s)
    double time = 0;             // scaled time since start (s)
    double unscaledTime = 0;     // unscaled time since start (s)
    double realtime = 0;         // wall-clock time since start (s)
    float timeScale = 1;
    float captureDelta = 0;      // fixed frame time when > 0
    float maximumDelta = 0.3333333f;
    int frameCount = 0;
    int targetFrameRate = -1;    // -1: as fast as the display allows
};

// Read access to the running engine's clock, from anywhere on the main thread.
class Time {
public:
    static float Delta() { return Current().delta; }
    static float UnscaledDelta() { return Current().unscaledDelta; }
    static float TimeSinceStart() { return static_cast<float>(Current().time); }
    static float UnscaledTime() { return static_cast<float>(Current().unscaledTime); }
    static double RealtimeSinceStartup() { return Current().realtime; }
    static float TimeScale() { return Current().timeScale; }
    static void SetTimeScale(float scale) { Current().timeScale = scale < 0 ? 0 : scale; }
    static float CaptureDelta() { return Current().captureDelta; }
    static void SetCaptureDelta(float seconds) { Current().captureDelta = seconds < 0 ? 0 : seconds; }
    static int FrameCount() { return Current().frameCount; }
    static int TargetFrameRate() { return Current().targetFrameRate; }
    static void SetTargetFrameRate(int fps) { Current().targetFrameRate = fps; }

    static Clock& Current();
    // Makes `clock` the one Time reads (the engine does this; tests may too).
    static void Use(Clock* clock);

    // The processor seconds the calling thread has used so far (for measuring a part of a frame).
    static double ThreadSeconds();
};

}  // namespace platform
