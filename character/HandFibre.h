#pragma once
// The fine hairs of one hand: 752 fibres drawn as ribbons by the hand fibre shader
// ("Character/Vellus"), their roots, normals, flow and covariance following the hand's blend
// shapes, their wetness taken over from the skin. Made by FingerLight from the hand fibre anchors
// ("Character/HandFibre"), which it owns; main thread only.
//
// Inflated, the anchors are (little-endian; strings carry a 7-bit-encoded length): "OVF1", then
// for the left and the right hand: string label, int32 vertex count, int32 fibre count (752),
// int32 pose count (the hand's blend shapes + 1), 752 x 8 float32 (curve a, b, c, bend d, width,
// red, root w, green), and per pose a string name ("Basis" first, then every blend shape in mesh
// order) and 3008 x 3 float32, the x, y, z of the four columns, column after column; nothing after.
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Vector.h"
#include "platform/render/Properties.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace platform {
class BinaryReader;
class Material;
class Mesh;
class Scene;
class MeshRenderer;
class Shader;
class SkinnedMeshRenderer;
class Transform;
}  // namespace platform

namespace devezer {

class HandFibre {
public:
    static constexpr int Count = 752;    // fibres
    static constexpr int Columns = 4;    // roots, normals, flow, covariance
    static constexpr int Points = 5;     // along a fibre
    static constexpr int Entries = Count * Columns;

    // Reads one hand's block from `file` for the hand mesh `hand` and makes its ribbons: the mesh
    // side + " fine hair", the material side + " filaments" on `shader` and the hidden scene object
    // side + " filaments" in `scene`. Throws InvalidDataError "Rebuild the fibre anchors with
    // the current hand" when the counts do not fit the mesh, "Stale hand pose " + name for a pose
    // out of order, and EndOfDataError "Incomplete hand pose" for a pose cut short.
    HandFibre(platform::BinaryReader& file, const platform::Mesh& hand, platform::Shader& shader, platform::Scene& scene,
              const std::string& side);
    ~HandFibre();
    HandFibre(const HandFibre&) = delete;
    HandFibre& operator=(const HandFibre&) = delete;

    // Reads the anchors of both hands into `pair` for the hand meshes `models` (left, right) of
    // `scene`; nothing when the device's shader level is below 45, a model is missing,
    // "Character/Vellus" is absent or unsupported, or the anchors are absent. Throws
    // InvalidDataError "Unexpected fibre layout", "Unexpected hand order", "Trailing hand data",
    // "Corrupt deflate stream" and the errors of one hand.
    static void Read(std::array<std::unique_ptr<HandFibre>, 2>& pair, const std::array<const platform::Mesh*, 2>& models,
                     platform::Scene& scene);
    // The same from the anchors' inflated bytes and a shader.
    static void Read(std::array<std::unique_ptr<HandFibre>, 2>& pair, const std::array<const platform::Mesh*, 2>& models,
                     platform::Scene& scene, std::span<const std::uint8_t> inflated, platform::Shader& shader);

    // Every frame: follows `current` (the hand renderer now, or none): shown while it is, the
    // fibres re-blended when a blend weight changed by 1e-6 or more, placed on the hand, and given
    // the wrist joint and the skin's wetness.
    void Fit(const platform::SkinnedMeshRenderer* current);
    // Publishes the four columns to the material.
    void Apply();

    const platform::Mesh* FibreMesh() const { return mesh.get(); }
    platform::Material* FibreMaterial() const { return material.get(); }
    const platform::MeshRenderer* Patch() const { return patch.Get(); }
    const platform::Vector4& Value(int column, int fibre) const {
        return values[static_cast<std::size_t>(column * Count + fibre)];
    }

private:
    std::vector<platform::Vector4> values, basis;
    std::vector<platform::Vector3> poses;  // per blend shape, the change of every entry at full weight
    std::vector<float> weights;
    std::vector<platform::Vector4> scratch;
    platform::MaterialPropertyBlock water;
    std::unique_ptr<platform::Mesh> mesh;
    std::unique_ptr<platform::Material> material;
    platform::Handle<platform::MeshRenderer> patch;
    platform::Handle<platform::SkinnedMeshRenderer> skin;
    platform::Handle<platform::Transform> bone;
    int slot = -1;
};

}  // namespace devezer
