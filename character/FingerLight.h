#pragma once
// The light between the fingers: the finger light atlas ("Character/FingerLight") holds, for
// every finger pose of each hand (the basis and every blend shape), rows of per-vertex light
// values baked for the light that reaches between the fingers. It becomes one atlas texture for
// both hands (the left hand in texels 0..127 of a row, the right in 128..255); every hand vertex
// finds its texel from its third texture coordinates, and every frame the skin shader is told
// which four poses (atlas rows) to blend with which weights from the hands' current pose weights.
// Owns the two hands' fine hairs (HandFibre). Main thread only; nothing is allocated per frame.
//
// The atlas (little-endian; strings carry a 7-bit-encoded length): "PAL1", then for the left and
// the right hand: string label ("HandLeft", "HandRight"), int32 F (the first vertex with light
// values, below V), int32 V (the hand mesh's vertex count), int32 P (its blend shapes + 1), P names ("Basis"
// then every blend shape in mesh order) and P x R rows of 128 RGBA8 texels, R = ceil((V - F) /
// 128); then an empty string, which ends the file.
//
// Globals written: "_FingerAtlas" (the atlas), "_FingerReady" (1 while both hands are found),
// "_FingerRows" and "_FingerWeights" (per hand, the first atlas row and the weight of each of its
// four chosen poses; left hand first).
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "character/HandFibre.h"
#include "platform/core/Object.h"
#include "platform/math/Vector.h"
#include "platform/core/Transform.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace platform {
class Mesh;
class SkinnedMeshRenderer;
class Texture2D;
class Transform;
}  // namespace platform

namespace devezer {

class FingerLight {
public:
    static constexpr int Width = 128;   // texels of a row for one hand
    static constexpr int Columns = 2;   // hands side by side

    FingerLight();
    ~FingerLight();
    FingerLight(const FingerLight&) = delete;
    FingerLight& operator=(const FingerLight&) = delete;

    // Once, after the hands are fitted: reads the atlas and the hand fibres and applies once.
    // Nothing when "Character/FingerLight" is absent; stops quietly when a hand renderer is
    // missing under the spine. Each hand gets its own copy of its mesh with the atlas texels in
    // its third texture coordinates. Throws InvalidDataError "Unknown hand light format", "Hand
    // order", "Rebake the finger light for " + label (a block that does not fit the hand mesh),
    // "Mismatched hand shape " + name, "Mismatched hand sizes", "Trailing finger data", an
    // EndOfDataError "Short hand light stream", and the errors of HandFibre::Read.
    void Fit(platform::Transform& spine);
    // The same from the atlas's bytes.
    void Fit(platform::Transform& spine, std::span<const std::uint8_t> atlas);
    // Every frame: the hands under `spine` (looked up again when it changes), their fibres, and
    // the four strongest poses of each hand.
    void Apply(platform::Transform& spine);
    void Dispose();

    const platform::Texture2D* Atlas() const { return field.get(); }
    int RowsPerPose() const { return rowsPerPose; }
    int Poses() const { return poses; }
    int Pad() const { return pad; }
    const platform::Vector4& Rows(int hand) const { return rows[static_cast<std::size_t>(hand)]; }
    const platform::Vector4& Amounts(int hand) const { return amounts[static_cast<std::size_t>(hand)]; }
    const platform::Mesh* Clone(int hand) const { return clones[static_cast<std::size_t>(hand)].get(); }
    const HandFibre* Detail(int hand) const { return details[static_cast<std::size_t>(hand)].get(); }

private:
    std::array<platform::Vector4, 2> rows{}, amounts{};
    std::array<platform::Handle<platform::SkinnedMeshRenderer>, 2> hands;
    std::array<std::unique_ptr<platform::Mesh>, 2> clones;
    std::array<std::unique_ptr<HandFibre>, 2> details;
    platform::Handle<platform::Transform> active;
    std::unique_ptr<platform::Texture2D> field;
    int rowsPerPose = 0;
    int poses = 0;
    int pad = -1;
};

}  // namespace devezer
