#include "content/Recitation.h"

namespace devezer {

float Recitation::SpeechTangent(float previous, float next) {
    if (previous * next <= 0) return 0;
    return 2 * previous * next / (previous + next);
}

// A cubic Hermite segment whose tangents are the harmonic means of the neighbouring rises
// (Fritsch and Butland): it passes through every frame value and stays between the two frames
// it joins, so a lip never opens further than the recording says.
float Recitation::OralSample(const Curve& keys, int sample, int stop, float u, int h) {
    const float y0 = keys[static_cast<std::size_t>(sample)];
    if (sample >= stop || u <= 0) return y0 / 255.0f;
    const float y1 = keys[static_cast<std::size_t>(sample + h)];
    const float rise = y1 - y0;
    if (rise == 0) return y0 / 255.0f;
    const float m0 = sample >= h ? SpeechTangent(rise, y0 - keys[static_cast<std::size_t>(sample - h)]) : 0;
    const float m1 =
        sample + h < stop ? SpeechTangent(rise, keys[static_cast<std::size_t>(sample + 2 * h)] - y1) : 0;
    return (y0 + rise * u * u * (3 - 2 * u) + (1 - u) * u * ((1 - u) * m0 - u * m1)) / 255.0f;
}

}  // namespace devezer
