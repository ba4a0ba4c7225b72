#pragma once
// Reading the baked files back the way the game reads them: the same layouts, the same rules
// for short and long streams, and the same invalid-data messages. The bake checks its own output
// with these after every run.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/bake/Writers.h"

namespace bake {

using ByteSpan = std::span<const std::uint8_t>;

// Inflates a raw deflate stream until `need` bytes have come out. Bytes the stream holds beyond
// them are ignored. Throws InvalidDataError(`shortMessage`) when the stream ends first, and
// "Corrupt deflate stream" when it is not deflate data.
Bytes InflateFull(ByteSpan compressed, std::size_t need, const std::string& shortMessage);

// The carry clearance fields are read with the walk's own reader (character/CarryRoom.h).

// The apartment camera field is read with the follow camera's own reader (character/CameraRoom.h).

struct ArmholeRings {
    std::vector<Vector3> right, left;  // the rings for sign +1 and sign -1
};
ArmholeRings ReadArmholes(ByteSpan bytes);

// The quilt contact map and the face cloth relief are read by the bedding's and the towel's own
// readers (clothing/BeddingFiles.h).
using devezer::ReadFaceCloth;
using devezer::ReadQuiltMap;

struct BeadHands {
    BeadHand right, left;
};
// "Unexpected number of skin samples" when the first value is not 228.
BeadHands ReadSkinBeads(ByteSpan bytes);
// The hand's blend-shape names against a block: "Resample the hand poses with CollectMoisture"
// for another count, "Finger poses have changed order" for a name out of place.
void CheckBeadPoses(const BeadHand& hand, const std::vector<std::string>& shapeNames);

PalmHollow ReadPalmHollow(ByteSpan bytes);

// The lacing book, the lace hand tracks and the garment study meshes are read by the laces' and
// the garment card's own readers.
using devezer::HandTracks;
using devezer::ReadGarmentMeshes;
using devezer::ReadHandTracks;
using devezer::ReadLacingBook;

// The stride rhythm table is read with the walking body's own reader (WalkingAvatar::ReadRhythm).


}  // namespace bake
