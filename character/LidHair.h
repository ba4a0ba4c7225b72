#pragma once
// The brow and lash strokes: replaces the meshes of the portrait's "Brows" and lash renderers with
// ribbon stroke meshes read from "Character/Lids", with blend-shape frames so that the face
// channels move them. Used only when the portrait's forelock is fine hair. Main thread only.
//
// The file (little-endian; strings carry a 7-bit-encoded length and UTF-8 bytes): "LID1", then two
// blocks of: string target (the portrait's child whose skinned renderer gets the mesh: "Brows"
// makes the brow mesh, any other name the lash mesh), int32 strands, points per strand (at least
// 2) and shapes (1 to 4), n = strands x points of: positions (float32 x 3), tangents (float32 x 3),
// half widths (float32), colours (4 bytes); then per shape a string name, n position deltas and n
// tangent deltas (float32 x 3 each), frames at weight 100.
#include <memory>
#include <span>
#include <string>

namespace platform {
class BinaryReader;
class Mesh;
class Transform;
}  // namespace platform

namespace devezer {

class LidHair {
public:
    LidHair();
    ~LidHair();
    LidHair(const LidHair&) = delete;
    LidHair& operator=(const LidHair&) = delete;

    // Reads "Character/Lids" when enabled and present and gives the two renderers of `head` (the
    // portrait clone) their stroke meshes. Throws InvalidDataError "Bad lid hair format" for
    // another magic, "Invalid lid hair count" for counts out of range, and "Inconsistent lid hair
    // data" when a mesh is missing after the two blocks, bytes are left, or the file stops short.
    void Mount(platform::Transform& head, bool enabled);
    // The same from the file's bytes.
    void Mount(platform::Transform& head, std::span<const std::uint8_t> file);
    bool Available() const { return brows && lashes; }
    const platform::Mesh* Brows() const { return brows.get(); }
    const platform::Mesh* Lashes() const { return lashes.get(); }
    void Dispose();

    // One block's stroke mesh named name + " strokes": two vertices per point, two triangles per
    // step along a strand, texture coordinates (-/+ half width, 1 for the brows else 0).
    static std::unique_ptr<platform::Mesh> Filaments(platform::BinaryReader& file, const std::string& name);

private:
    std::unique_ptr<platform::Mesh> brows, lashes;
};

}  // namespace devezer
