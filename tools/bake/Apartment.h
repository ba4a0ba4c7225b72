#pragma once
// The bake's inputs taken from the asset generator's own description of the apartment (its plan
// of walls, furniture and the boxes the game makes itself) and from the same in-memory meshes it
// writes into the scene (the duvet, the hands).
#include "tools/bake/Bake.h"

namespace bake {

BakeInputs ApartmentInputs();

}  // namespace bake
