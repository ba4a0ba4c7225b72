#pragma once
// The generator's content modules: the apartment shell, the furniture of each room, the props,
// the character, the models loaded by path, the textures.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/Build.h"
#include "tools/assetgen/Generator.h"

namespace assetgen {

struct ApartmentRoots {
    int root = -1;      // "Devezer apartment", the model root
    int walls = -1;     // "Walls and furniture"
    int shell = -1;
    int bedroom = -1, hall = -1, study = -1, entry = -1, kitchen = -1;
    int privateBathroom = -1;  // old suite colliders, switched off by the game once it builds its own
};

// Apartment.cpp: walls, floors, ceiling, trims, windows, the named lights.
ApartmentRoots BuildShell(SceneBuilder& b);
void BuildLights(SceneBuilder& b);
// The hall's bay window (frame and glass), for the scene and the curtain rail that replaces it.
void BayWindowFrame(MeshBuilder& frame, MeshBuilder& glass);

// Furniture.cpp: the furniture of each room and the bathroom suite.
void BuildBedroom(SceneBuilder& b, const ApartmentRoots& r);
void BuildHall(SceneBuilder& b, const ApartmentRoots& r);
void BuildStudyAndEntry(SceneBuilder& b, const ApartmentRoots& r);
void BuildKitchen(SceneBuilder& b, const ApartmentRoots& r);
void BuildBathSuite(SceneBuilder& b, const ApartmentRoots& r);
// Pieces shared by the scene and the furnishing models.
Mesh BedMesh(const std::string& name, const std::string& top);
Mesh PillowMesh(const std::string& name, const std::string& cover);
Mesh BolsterMesh(const std::string& name, const std::string& cover);
void WardrobePieces(SceneBuilder& b, int parent);
Mesh SiddurPagesMesh(const std::string& name);
Mesh SiddurBindingMesh(const std::string& name);
Mesh WardrobeCarcass(const std::string& name);

// Props.cpp: vessels, bag, shoes, the open prayer book, clocks.
struct PropNodes {
    int bedCup = -1, basin = -1, sinkCup = -1, bag = -1, shoes = -1;
};
PropNodes BuildProps(SceneBuilder& b, const ApartmentRoots& r);

// Vessels.cpp: the washing cup and basin, for the scene's props and the vessel models. The
// materials of their parts, in the order of the vessels' finishes; parts of one name share a
// sub-mesh.
struct VesselPaints {
    std::string body, brass, inside, band, lip;  // outer glaze, metal, inner glaze, painted band, rim and foot
    std::string cotton, green, wheat;            // the towel wrapped round the sink cup
};
// The two-handled cup, z-up (with towel: the folded towel round its lower body) and the footed
// basin, y-up; both centred on their bounds.
Mesh WashingCupMesh(const std::string& name, const VesselPaints& paint, bool towel);
Mesh WashingBasinMesh(const std::string& name, const VesselPaints& paint);

// Character.cpp: the man in bed (the bed body root, its rig, hands, covers and legs).
struct BedRig {
    int model = -1, rig = -1, spine = -1;
    int duvet = -1, topThrow = -1;
};
BedRig BuildBedRig(SceneBuilder& b, int bedroom);
// The hand's mesh in its forearm's space with all its named blend shapes (sign +1 right).
Mesh HandMesh(const std::string& name, int sign);
const std::vector<std::string>& HandShapeNames();
// The torso in a shirt of `cloth` with `piping` at the collar, in the spine's frame (z up, -y
// the chest side), with a "Skin" neck opening; the skullcap in the neck's frame; the head.
Mesh TorsoMesh(const std::string& name, const std::string& cloth, const std::string& piping);
Mesh KippahMesh();
Mesh HeadMesh();
// The fitted duvet under "FootHem", in the covers' frame; its vertices are those the quilt
// contact map lists.
Mesh FittedDuvetMesh();

// Models.cpp: the models the game loads by path.
void AddModels(Outputs& out);
// Outfit.cpp: the walking body's wardrobe, "WalkingOutfit".
void AddWalkingOutfit(Outputs& out);
// The laced shoes, "Derby.glb".
void AddDerby(Outputs& out);
// The fitted shirt models (Shirts.cpp) and their two shirts.
void AddFittedShirts(Outputs& out);
Mesh DayShirtMesh();
Mesh PyjamaTopMesh();
// Portrait.cpp: the detailed head, "RuzuvodPortrait".
void AddPortrait(Outputs& out);
// The portrait's head hair ("Character/Groom") and brow and lash strokes ("Character/Lids").
std::vector<std::uint8_t> GroomPack();
std::vector<std::uint8_t> LidsPack();

// Textures.cpp: every generated texture, as PNG files.
void AddTextures(Outputs& out);
// Finishes.cpp: the room finishes' families, the inlays, the hills and the fitted floor's maps.
void AddFinishTextures(Outputs& out);
void AddHills(Outputs& out);
void AddOiledOak(Outputs& out);

// Scene.cpp: the apartment scene file, and with it (when asked) its shadow silhouette pack.
std::vector<std::uint8_t> BuildApartmentScene(std::vector<std::uint8_t>* silhouettes = nullptr);
constexpr const char* SilhouetteFile = "Interiors/Shadows";

// Silhouettes.cpp: the shadow silhouette pack of a scene's meshes, and of the meshes that the
// game puts in place of some of them (the scene object's name, the mesh it is given).
std::vector<std::uint8_t> SilhouettePack(const Document& scene,
                                         const std::vector<std::pair<std::string, Mesh>>& replaced);
// Models.cpp: the vessels' models in their finishes' sub-mesh order, as the game puts them in
// place of the scene's cups and basin (scene object, mesh).
std::vector<std::pair<std::string, Mesh>> VesselModels();
constexpr const char* SceneFile = "Apartment.glb";

}  // namespace assetgen
