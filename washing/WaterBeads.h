#pragma once
// 228 small water beads on one skinned hand. The beads follow the hand's finger poses (its blend
// shapes) from the skin bead samples "Character/WetPoints" and show only while the hand is wet
// enough. The water-on-skin shader "Character/Adhesion" places and sizes every bead from
// "_Centres", "_Slopes" and "_Wet" by the bead index in its texture coordinate.
//
// The samples (read on a thread from when the first hand is made), the material "Water on skin"
// and the mesh "Beads on skin" are made once for the run and shared by every hand; the bead
// object of a hand hangs under its wrist and goes with it. A bad or missing sample file is
// logged once and the beads stay off for the run. Main thread only.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Vector.h"
#include "platform/render/Properties.h"

namespace platform {
class Material;
class Mesh;
class MeshRenderer;
class SkinnedMeshRenderer;
class Transform;
}  // namespace platform

namespace devezer {

class WaterBeads {
public:
    static constexpr int Samples = 228;
    // Below this saturation no bead shows.
    static constexpr float Showing = 0.12f;

    // One hand's block of the skin bead samples, in the wrist's space.
    struct SkinPoints {
        std::vector<platform::Vector4> centres;  // centre xyz; w passed to the shader
        std::vector<platform::Vector4> normal;   // skin normal xyz; w passed to the shader
        std::vector<std::string> names;          // one per hand pose, in the mesh's blend-shape order
        std::vector<platform::Vector3> motion;   // pose p, bead i at p * 228 + i: centre change at full weight
        std::vector<platform::Vector3> angle;    // the same for the normal
    };
    // Reads the samples: int32 228, the right hand's block, then the left's. A block: int32 pose
    // count n, 228 records of 8 float32 (centre x y z w, normal x y z w), then n pose records
    // (a 7-bit-length-prefixed name, 228 x 6 float32: motion x y z, angle x y z).
    // Throws InvalidDataError("Unexpected number of skin samples") for another count, and the
    // reader's end-of-data error for a short stream.
    static std::array<SkinPoints, 2> Read(std::span<const std::uint8_t> bytes);
    // Whether a hand mesh's blend shapes are the block's poses: throws InvalidDataError
    // "Resample the hand poses with CollectMoisture" for another count and "Finger poses have
    // changed order" for a name out of place.
    static void Match(const SkinPoints& block, const platform::Mesh& hand);

    // sign > 0: the right hand (the first block), else the left. Starts reading the shared
    // samples on a thread when no hand has (the first wet frame then finds them ready).
    WaterBeads(platform::SkinnedMeshRenderer* skin, platform::Transform* wrist, int sign);

    // water = (saturation, front, clock, 0). Hides the beads below saturation 0.12; mounts them
    // on the first wet call. Calls below it before the first mount make one piece of the shared
    // samples, material and mesh each, so that the mount itself finds them made.
    void Set(platform::Vector4 water);

    // The bead object's renderer, none until mounted.
    platform::MeshRenderer* View() const;
    const std::array<platform::Vector4, Samples>& Positions() const { return positions; }
    int Hand() const { return hand; }

    // The shared mesh: 228 quads of corners (+-1, +-1, 0), bead i's corners with texture
    // coordinate (i, 0).
    static std::unique_ptr<platform::Mesh> Template();
    // Forgets the shared samples, material and mesh and a failed read (for a new run).
    static void Reset();

private:
    void Mount();

    platform::Handle<platform::SkinnedMeshRenderer> skin;
    platform::Handle<platform::Transform> bone;
    int hand = 0;
    platform::MaterialPropertyBlock updates;
    std::array<platform::Vector4, Samples> positions{}, slopes{};
    platform::Handle<platform::MeshRenderer> view;
};

}  // namespace devezer
