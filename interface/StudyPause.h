#pragma once
// The state of an open still picture: what the morning was doing when it was frozen (the time
// scale, the global audio pause, whether walking was paused), to give back when the still is
// left, and the picture itself.
#include <memory>

#include "rendering/StudyImage.h"

namespace devezer {

struct StudyPause {
    float speed = 1;          // the engine's time scale before
    bool silent = false;      // all audio was paused before
    bool stationary = false;  // walking was paused before
    std::unique_ptr<StudyImage> image;
};

}  // namespace devezer
