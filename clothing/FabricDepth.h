#pragma once
// The fabric shadow proxies: reduced, shadow-only copies of the deformed cloth and the skinned
// garments. A registered source stops casting its own shadow; a child renderer "Moving shadow"
// with a much smaller mesh, chosen by a baked layout per source, casts it instead. Deformed cloth
// proxies follow their recorder's revision; skinned proxies share the source's bones and copy its
// blend-shape weights; rigid proxies carry a fixed profile mesh.
//
// The layout library is the file "Interiors/FabricDepth": a raw DEFLATE stream of records, each a
// key ("renderer@mesh", 7-bit length then UTF-8; an empty key ends it), six int32 (the source
// mesh's vertices, sub-meshes, index total, bind poses, blend shapes, and the proxy's cull side
// 0, 1 or 2), int32 n and m, n int32 source vertex indices and m uint16 triangle indices.
//
// One manager at most is current; it runs after the cloth recorders. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Material;
class Mesh;
class Renderer;
class Shader;
class Transform;
class SceneObject;
}  // namespace platform

namespace devezer {

class ClothHistory;

class FabricDepth final : public platform::Component {
public:
    static constexpr int Rank = 720;
    static constexpr const char* LibraryFile = "Interiors/FabricDepth";
    static constexpr const char* ProxyName = "Moving shadow";

    struct Layout {
        std::int32_t vertices = 0, parts = 0, original = 0, bones = 0, shapes = 0, cull = 0;
        std::vector<std::int32_t> source;
        std::vector<std::uint16_t> triangles;
        // The mesh has the counts the layout was made for.
        bool Matches(const platform::Mesh* mesh) const;
    };
    using Library = std::map<std::string, Layout, std::less<>>;

    // Reads a library (the deflated bytes). Throws platform::InvalidDataError for a record cut
    // short, a key given twice, a cull side other than 0, 1 or 2, or an index that leaves the
    // source mesh or the proxy.
    static Library ReadLibrary(std::span<const std::uint8_t> deflated);
    // The inflated records of a library, for the bake.
    static std::vector<std::uint8_t> WriteRecords(const Library& library);

    // Installs the manager on owner: nothing without the lit shader or the library file; a
    // malformed library logs one warning and installs nothing (no proxies are made).
    static FabricDepth* Install(platform::SceneObject& owner);
    static FabricDepth* Current();

    // Skinned proxies for every qualifying skinned renderer under actor (inactive included).
    static void Dress(platform::Transform& actor);
    // Registers a deformed cloth (called by its recorder when it starts).
    static void Track(ClothHistory& cloth, platform::Mesh& mesh);
    // A rigid proxy with the given shape for a renderer that casts one-sided shadows.
    static void Profile(platform::Renderer& source, platform::Mesh& shape);
    // The renderer's name, "@" and the mesh's name without " (Instance)" and "(Clone)".
    static std::string Key(const platform::Renderer& renderer, const platform::Mesh& mesh);

    int PairCount() const { return static_cast<int>(items.size()); }

    FabricDepth();
    ~FabricDepth() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    struct Pair;

private:
    platform::Material* Opaque(int side);
    template <class R>
    R* Make(platform::Renderer& source, int side);
    platform::Mesh* Puppet(platform::Mesh& source, const Layout& layout);

    Library data;
    std::vector<std::unique_ptr<platform::Object>> keep;
    platform::Material* pass[3] = {};
    platform::Shader* shader = nullptr;
    std::vector<std::unique_ptr<Pair>> items;
    std::map<const platform::Mesh*, platform::Mesh*> characters;
};

}  // namespace devezer
