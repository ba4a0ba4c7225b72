#pragma once
// The face curves of a recording, measured from its sound frame by frame at the pose rate:
// how loud it is and where its energy lies in the spectrum.
//
// Mouth frame (6 bytes, 0..255 for 0..1):
//   0 "Open"      loudness of the voiced sound: vowels open the lips, silence closes them;
//   1 "Rounded"   nearly all the voiced energy below 800 Hz (o, u);
//   2 "Wide"      a good share of it between 800 Hz and 2.5 kHz (i, e);
//   3 "Labial"    a murmur quieter than the frames around it, with little treble (m, b, p);
//   4 "Lift"      energy between 2.5 and 5 kHz (the tongue raised: t, d, n, l);
//   5 "Fricative" energy above 5 kHz (s, sh, f, ch).
// Breathing frame (3 bytes; at rest 0.45, 0, 0.5):
//   0 the chest: air is spent while speaking and drawn in during the pauses;
//   1 a brow lift at the start of each phrase after a pause, fading;
//   2 the pitch of the voice against its median over the passage, 0.5 when unvoiced.
#include <cstdint>
#include <span>
#include <vector>

namespace voicegen {

struct FaceCurves {
    int frames = 0;                       // at least 2; frame f samples the sound at f / poseRate s
    std::vector<std::uint8_t> mouth;      // frames × 6
    std::vector<std::uint8_t> breathing;  // frames × 3
};

// Measures the curves of mono samples at `rate` per second; frames reach past the last sample.
FaceCurves MeasureCurves(std::span<const float> samples, int rate, int poseRate);

}  // namespace voicegen
