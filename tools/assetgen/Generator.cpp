/*
 * Gathers the builders' output in one map, whose stable entries keep the silhouette pointer valid
 * during later insertions.
 */
#include "tools/assetgen/Generator.h"

#include "tools/assetgen/Content.h"

namespace assetgen {

Outputs GenerateAll() {
    Outputs out;
    out[SceneFile] = BuildApartmentScene(&out[SilhouetteFile]);
    AddModels(out);
    AddWalkingOutfit(out);
    AddDerby(out);
    AddFittedShirts(out);
    AddPortrait(out);
    AddTextures(out);
    return out;
}

}  // namespace assetgen
