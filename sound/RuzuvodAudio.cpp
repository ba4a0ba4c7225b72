#include "sound/RuzuvodAudio.h"

namespace devezer {

// The synthesis of the clips and the audio sources belong to the sound layer; without them
// there is no clip to play, which is the same as a component that is not yet built.
void RuzuvodAudio::Play(Cue sound, float gain) {}

void RuzuvodAudio::Water(Flow flow, float amount, float fullness) {
    jet = (flow == Flow::Quiet && amount <= 0) ? Flow::Quiet : flow;
}

}  // namespace devezer
