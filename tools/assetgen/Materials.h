#pragma once
// The generator's materials, by the names the game's finish rules and lookups know. A key may
// carry a variant after '#' ("wave#duvet", "wave#cup"): the file names both "wave", but they are
// different materials.
#include <string>

#include "tools/assetgen/Gltf.h"

namespace assetgen {

// The palette entry for a key; throws std::runtime_error for a key the palette lacks.
MaterialDef PaletteMaterial(const std::string& key);
// Defines, from the palette, every material that the document's meshes use.
void DefineUsedMaterials(Document& doc);

}  // namespace assetgen
