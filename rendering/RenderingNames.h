#pragma once
// Names the rendering pieces look up or create in the scene, the shaders they load and the
// shader properties they set. Matched exactly, case included.
namespace devezer::names {

// The bathroom set.
inline constexpr const char* privateBath = "PrivateBath";
inline constexpr const char* wallsAndFurniture = "Devezer apartment/Walls and furniture";
inline constexpr const char* privateBathroom = "Private bathroom";
inline constexpr const char* bathSuite = "Bath suite";
inline constexpr const char* bathScreen = "BathScreen";
inline constexpr const char* showerGlass = "ShowerGlass";
inline constexpr const char* bathFaucet = "Bath faucet";
inline constexpr const char* vanityGlass = "Vanity glass";
inline constexpr const char* crystalShader = "Interiors/Crystal";
inline constexpr const char* silverProperty = "_Silver";

// The washstand mirror.
inline constexpr const char* mirrorFixtures = "Mirror and fixtures";
inline constexpr const char* lookingGlass = "Washstand looking glass";
inline constexpr const char* washstandReflection = "Washstand reflection";
inline constexpr const char* glassShader = "WashstandGlass";
inline constexpr const char* reflectionProperty = "_ReflectionTex";

// The clocks: "Bedside" or "Study" followed by "Hour", "Minute" or "Second".
inline constexpr const char* clockNames[2] = {"Bedside", "Study"};
inline constexpr const char* handNames[3] = {"Hour", "Minute", "Second"};

// The room light, the finishes, the furnishings and the windows.
// Shaders.
inline constexpr const char* surfaceShader = "Interiors/Surface";
inline constexpr const char* botanicalShader = "Interiors/Botanical";
inline constexpr const char* celadonShader = "Interiors/Celadon";
inline constexpr const char* floorboardsShader = "Interiors/Floorboards";
inline constexpr const char* terraceShader = "Interiors/Terrace";
inline constexpr const char* wovenShader = "Woven";
inline constexpr const char* sunlitAirShader = "SunlitAir";
inline constexpr const char* pollenShader = "Pollen";
inline constexpr const char* daybreakViewShader = "DaybreakView";
inline constexpr const char* voileShader = "RevuVoile";
// The printed prayer book's paper, shaded by the room light as the room surfaces are.
inline constexpr const char* siddurPaperShader = "Study/SiddurPaper";

// Global values of the room light.
inline constexpr const char* apartmentLight = "_ApartmentLight";
inline constexpr const char* apartmentMoment = "_ApartmentMoment";
inline constexpr const char* apartmentPrefix = "_Apartment";  // + volume name: the 3D texture
inline constexpr const char* apartmentMin = "_ApartmentMin";
inline constexpr const char* apartmentInvSize = "_ApartmentInvSize";

// Material properties.
inline constexpr const char* baseColor = "_BaseColor";
inline constexpr const char* baseMap = "_BaseMap";
inline constexpr const char* mainTex = "_MainTex";
inline constexpr const char* relief = "_Relief";
inline constexpr const char* finishMap = "_Finish";
inline constexpr const char* wear = "_Wear";
inline constexpr const char* pattern = "_Pattern";
inline constexpr const char* lustre = "_Lustre";
inline constexpr const char* pile = "_Pile";
inline constexpr const char* inlay = "_Inlay";
inline constexpr const char* dyed = "_Dyed";
inline constexpr const char* leafData = "_LeafData";
inline constexpr const char* breeze = "_Breeze";
inline constexpr const char* petal = "_Petal";
inline constexpr const char* smoothness = "_Smoothness";
inline constexpr const char* metallic = "_Metallic";
inline constexpr const char* detailNormalMapScale = "_DetailNormalMapScale";
inline constexpr const char* length = "_Length";
inline constexpr const char* sheen = "_Sheen";
inline constexpr const char* check = "_Check";
inline constexpr const char* scale = "_Scale";
inline constexpr const char* weft = "_Weft";
inline constexpr const char* loop = "_Loop";
inline constexpr const char* density = "_Density";
inline constexpr const char* tint = "_Tint";
inline constexpr const char* flip = "_Flip";
inline constexpr const char* panorama = "_Panorama";

// Keywords.
inline constexpr const char* chairFinish = "CHAIR_FINISH";
inline constexpr const char* roomFinishMap = "ROOM_FINISH_MAP";
inline constexpr const char* roomGloss = "ROOM_GLOSS";
inline constexpr const char* roomPile = "ROOM_PILE";
inline constexpr const char* roomInlay = "ROOM_INLAY";

}  // namespace devezer::names
