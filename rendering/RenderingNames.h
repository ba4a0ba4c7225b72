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

}  // namespace devezer::names
