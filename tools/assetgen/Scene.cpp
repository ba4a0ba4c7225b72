// The apartment scene: the shell and the furniture of every room, the bathroom suite, the
// props, the man in bed, the named lights, the main camera and the player object with its
// components and scene references.
#include "tools/assetgen/Content.h"
#include "tools/assetgen/Materials.h"

namespace assetgen {

using namespace plan;

std::vector<std::uint8_t> BuildApartmentScene(std::vector<std::uint8_t>* silhouettes) {
    Document doc;
    SceneBuilder b(doc);
    const ApartmentRoots rooms = BuildShell(b);
    BuildBedroom(b, rooms);
    BuildHall(b, rooms);
    BuildStudyAndEntry(b, rooms);
    BuildKitchen(b, rooms);
    BuildBathSuite(b, rooms);
    const PropNodes props = BuildProps(b, rooms);
    const BedRig bed = BuildBedRig(b, rooms.bedroom);
    BuildLights(b);

    // The main camera, on its own at the top level, where the first view begins: beside the
    // bed, looking down at the sleeper.
    const Vector3 eye = BedModel + InitialEyeOffset, aim = BedModel + InitialAimOffset;
    const int camera = b.Group("Main Camera", -1, eye, Quaternion::LookRotation(aim - eye));
    // Morning light from a pale sky, the camera clearing to it.
    doc.Node(camera).camera = doc.AddCamera(
        {.fieldOfView = 37.6f, .nearClip = 0.035f, .farClip = 60, .main = true, .background = {0.627f, 0.786f, 0.87f, 1}});
    doc.SceneExtras()["ambient"] = {{"sky", Vec({0.49f, 0.586f, 0.714f})},
                                    {"equator", Vec({0.418f, 0.44f, 0.491f})},
                                    {"ground", Vec({0.37f, 0.307f, 0.274f})}};
    b.Component(camera, "AudioListener", Json::object());
    // The picture's colour: a global volume with colour adjustments and a vignette, which the
    // daylight sets for the morning.
    const int colour = b.Group("Devezer colour");
    b.Component(colour, "PostProcessVolume", {{"colorAdjustments", true}, {"vignette", true}});

    // The player: where he will stand once out of bed, on the layer rays ignore.
    const int player = b.Group("Player", -1, {-0.866f, 0, -0.542f});
    b.Layer(player, 2);
    b.Component(player, "CharacterController",
                {{"height", Num(1.77f)}, {"center", Vec({0, 0.885f, 0})}, {"radius", Num(0.29f)}, {"skinWidth", Num(0.02f)},
                 {"slopeLimit", 42}, {"stepOffset", Num(0.09f)}, {"minMoveDistance", 0}});
    b.Component(player, "BedroomWalk", {{"view", b.Path(camera)}, {"previewModel", nullptr}});
    b.Component(player, "RuzuvodPlayer",
                {{"model", b.Path(bed.model)},
                 {"duvet", b.Path(bed.duvet)},
                 {"topThrow", b.Path(bed.topThrow)},
                 {"bedCup", b.Path(props.bedCup)},
                 {"basin", b.Path(props.basin)},
                 {"shoes", b.Path(props.shoes)},
                 {"sinkCup", b.Path(props.sinkCup)},
                 {"bag", b.Path(props.bag)}});

    DefineUsedMaterials(doc);
    if (silhouettes) *silhouettes = SilhouettePack(doc, VesselModels());
    return doc.WriteGlb();
}

}  // namespace assetgen
