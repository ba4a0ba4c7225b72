#include "rendering/StationaryLights.h"

#include "platform/io/Device.h"

namespace devezer {

namespace {

// The fixed interior, by renderer name.
constexpr std::string_view stays[] = {
    "BackWall", "Bookshelf", "Ceiling", "Foundation", "ReadingLamp", "SouthWall", "Suitcase", "WestWall", "Window",
    "BoundVolumes", "SunrisePrint", "WovenStorage", "Chair Bow back", "Chair Joinery", "Chair Woven seat cloth",
    "Table Rack", "BathLinen", "DeskBindings", "Dressing chair", "EntryCeramics", "HallBaskets", "HallScarf",
    "Hanging rail", "Inset panel", "IvorySham", "Linen press", "Museum light", "Picture rail", "Print frame",
    "Reading bench", "Saddlebag", "SashBrass", "Seat throw", "Soumak", "StudyShelf", "Tufts", "Wall switch",
    "Wardrobe carcass", "BathShower", "BathTile", "BathVanity", "BedroomPassage", "BookShelves", "Coat rail",
    "Couch", "DoorMat", "EntryArt", "EntryBench", "FrontDoor", "FrontMezuzah", "FrontWall", "HomeCeiling",
    "KilimLounge", "KitchenDetails", "KitchenReturn", "KitchenRun", "KitchenWindow", "Lavatory", "LibraryLamp",
    "RuzuvodPendants", "PrivateBath", "ReadingDesk", "ShowerFittings", "SittingRoomWindow", "StudyDetails",
    "ThresholdTrim", "WashDetails", "Washstand", "GoldCordEast", "GoldCordWest"};

}  // namespace

bool StationaryLights::Stays(std::string_view name) {
    for (std::string_view s : stays)
        if (s == name) return true;
    return false;
}

bool StationaryLights::Supported() {
    // The depth layers are drawn with reversed depth and sampled by Direct3D's shader model;
    // the OpenGL ES renderer has neither.
    const platform::GraphicsCaps& caps = platform::Device::Graphics();
    return caps.reversedDepth && caps.supportsTextureArrays && caps.shaderLevel >= 45 &&
           caps.api != platform::GraphicsApi::OpenGLES3 && caps.api != platform::GraphicsApi::Null;
}

void StationaryLights::Install(platform::SceneObject&, std::span<const ApartmentShadows::Pair>) {
    // No device this renderer runs on draws them: the lamps keep casting from the silhouettes.
    if (!Supported()) return;
}

}  // namespace devezer
