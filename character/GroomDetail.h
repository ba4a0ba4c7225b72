#pragma once
// The head hair from the portrait fibre pack ("Character/Groom"), for a portrait model that
// carries no hair of its own (no child "Waves"): seven hair meshes, each under the portrait as a
// scene object of its name with one empty material slot that the portrait fills by name. Every
// frame one of six levels of detail is chosen from the head's size on screen by shortening each
// mesh's index range; nothing is rebuilt. The packed vertex and index bytes go into the meshes as
// they are. Main thread only.
//
// The pack (little-endian): "GRO3" (or "GRO2"); seven records of: uint8 name length and bytes,
// uint32 vertex count, int32 texture-coordinate channels (negative in "GRO3": the part is fine
// hair), six int32 index counts of levels 0..5 (level 5: the whole index buffer), float32 x 3
// bounds minimum and maximum, the vertices (position float32 x 3, normal and tangent snorm8 x 4,
// colour unorm8 x 4, then half x 2 per channel) and the indices (uint16, uint32 above 65,534
// vertices); then one 0 byte, which ends the file.
#include <array>
#include <memory>
#include <set>
#include <span>
#include <string>

namespace platform {
class Camera;
class Mesh;
class Transform;
}  // namespace platform

namespace devezer {

class GroomDetail {
public:
    static constexpr int Parts = 7;
    static constexpr int Levels = 6;
    // Projected head sizes in pixels between the levels.
    static constexpr std::array<float, 5> Breaks{75, 118, 161, 213, 288};

    GroomDetail();
    ~GroomDetail();
    GroomDetail(const GroomDetail&) = delete;
    GroomDetail& operator=(const GroomDetail&) = delete;

    // Builds the hair under `root` (the portrait clone) from "Character/Groom"; nothing when root
    // has a child "Waves". Throws InvalidDataError "Missing portrait fibres" without the pack,
    // "Bad portrait fibre version" for another magic, and "Mismatch in packed portrait data" for a
    // pack that stops short, does not end with exactly one 0 byte, or whose record does not hold
    // together (channels beyond the eight texture sets, level counts outside the index buffer,
    // indices outside the vertices). Nothing stays made when it throws.
    void Mount(platform::Transform& root);
    // The same from the pack's bytes.
    void Mount(platform::Transform& root, std::span<const std::uint8_t> pack);
    // The part of that name was marked fine hair.
    bool Fine(const std::string& name) const { return soft.count(name) > 0; }
    // Chooses the level for the head's size on `camera` (pixels covered by 0.114 m at the neck's
    // point (0, -0.031, 0.106)) and the picture quality 0..3, with a hysteresis band of 0.912 to
    // 1.084 times each break. Nothing without meshes or camera.
    void Focus(const platform::Camera* camera, const platform::Transform& neck, int quality);
    // Shows level L: every mesh's sub-mesh 0 takes the index count of that level.
    void Select(int level);
    // Destroys the meshes; the hair objects stay in the portrait and go with it.
    void Dispose();

    int Current() const { return current; }
    int Loaded() const { return loaded; }
    const platform::Mesh* Model(int part) const { return models[static_cast<std::size_t>(part)].get(); }
    int Count(int part, int level) const { return counts[static_cast<std::size_t>(part)][static_cast<std::size_t>(level)]; }

    // Sub-mesh 0 of `mesh` becomes the first `count` indices as triangles.
    static void Range(platform::Mesh& mesh, int count);

private:
    std::array<std::unique_ptr<platform::Mesh>, Parts> models;
    std::array<std::array<int, Levels>, Parts> counts{};
    int loaded = 0;
    std::set<std::string> soft;
    int current = Levels - 1;
};

}  // namespace devezer
