#pragma once
// What the window shows when the game could not be created: the reason, and how to leave.
#include <string>

#include "platform/core/Scene.h"

namespace devezer {

// Fills a fresh scene with a camera and a panel that shows `message`.
void BuildErrorScreen(platform::Scene& scene, std::string message);

}  // namespace devezer
