#pragma once
// The pointed-word atlas "Study/Vowels": every pointed word of the prayers set once, the words of
// each passage pointing at their pictures.
#include <vector>

#include "tools/bake/Writers.h"
#include "tools/bookgen/Typeset.h"

namespace bookgen {

inline constexpr int AtlasEm = 60;  // atlas pixels per em
inline constexpr int AtlasWidth = 2048;
inline constexpr int AtlasPad = 3;  // empty pixels around each picture, for its mipmaps

// Sets the words of every passage in font (a face with the vowel points) and packs them. Words
// written alike share a picture. Throws std::runtime_error when the words do not fit the format.
bake::VowelAtlasFile MakeAtlas(const std::vector<Prayer>& prayers, const platform::Font& font);

}  // namespace bookgen
