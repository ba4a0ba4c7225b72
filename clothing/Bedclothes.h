#pragma once
// The bolster, the quilt's baked offsets and the light under the quilt, as the bedding asks for
// them each frame in bed (seated progress, the changing pose under the cover, the roll onto the
// side).
//
// - Pillow: the bolster "Revu furnishings/OakBolster", pressed by the body heights of the bolster
//   contact field ("Interiors/Resting"); inert without either.
// - Duvet: the per-vertex offsets of the quilt contact map ("Interiors/Duvet"), required.
// - QuiltLight: the light under the quilt for the cover's materials ("Interiors/QuiltLight") and
//   the shade of the quilt on the palms ("Interiors/QuiltShade"); inert without the light field.
//
// A bolster or light file that is there but broken switches its feature off with one warning
// naming the file. World metres, y up. Main thread only; presses allocate nothing.
#include <memory>
#include <span>
#include <vector>

#include "clothing/BeddingFiles.h"
#include "clothing/ClothHistory.h"
#include "platform/core/Object.h"
#include "platform/math/Vector.h"
#include "platform/render/Properties.h"

namespace platform {
class MeshFilter;
class MeshRenderer;
class Mesh;
class Scene;
class Texture2DArray;
}  // namespace platform

namespace devezer {

// The bolster at the head of the bed.
class Pillow {
public:
    // A bolster vertex in the contact field.
    struct Probe {
        int sample = 0;     // the cell's lower-left corner within a slice
        float u = 0, v = 0;  // position inside the cell, 0..1
        float height = 0;   // the vertex's height along the field's normal
    };

    // The bolster of scene, pressed lying (Press(0, false, -1)); field, when given, stands in
    // for "Interiors/Resting" (tests).
    explicit Pillow(platform::Scene& scene, std::span<const std::uint8_t> field = {});
    ~Pillow();
    Pillow(const Pillow&) = delete;
    Pillow& operator=(const Pillow&) = delete;

    // seated: 0..1 of rising to sit; covered: the changing pose under the cover; side: the roll
    // onto the side 0..1, negative when not lying on it.
    void Press(float seated, bool covered, float side);

    bool Inert() const { return !cloth; }
    // The slice position last pressed (-1 before the first press).
    float Previous() const { return previous; }
    // How far (m, along the field's normal) vertex i is pressed in now.
    float Depth(int i) const;
    // The deepest any vertex is pressed in now.
    float Deepest() const;
    int SideSteps() const { return sideSteps; }
    int Last() const { return last; }

private:
    platform::Handle<platform::MeshFilter> filter;
    platform::Handle<platform::Mesh> original;  // the scene's shape, given back at the end
    std::unique_ptr<platform::Mesh> cloth;
    platform::Handle<ClothHistory> motion;
    RestingField field;
    std::vector<Probe> probes;
    std::vector<platform::Vector3> rest, shape;
    platform::Vector3 normal{0, 1, 0};  // the field's normal in the bolster's space
    int last = 0, sideSteps = 0;
    float previous = -1;
};

// The quilt pressed by the body: its rest shape (the fitted duvet's vertices) moved by the baked
// offsets of the seated fraction, the reach for the cup and the side roll.
class Duvet {
public:
    // Reads "Interiors/Duvet" (or map, when given) against rest; throws InvalidDataError with
    // the map's messages, or when the file is missing.
    explicit Duvet(std::span<const platform::Vector3> rest, std::span<const std::uint8_t> map = {});
    // Writes the pressed shape into result (the size of rest).
    void Fit(std::span<const platform::Vector3> rest, std::span<platform::Vector3> result, float seated, float reach,
             float side) const;
    std::size_t Count() const { return count; }
    int SideSteps() const { return sideSteps; }

private:
    QuiltMap map;
    std::size_t count = 0;
    int sideSteps = 0;
};

// The light under the quilt over the lying body.
class QuiltLight {
public:
    // light and shade, when given, stand in for the two files (tests).
    explicit QuiltLight(platform::MeshRenderer* cover, std::span<const std::uint8_t> light = {},
                        std::span<const std::uint8_t> shade = {});
    ~QuiltLight();
    QuiltLight(const QuiltLight&) = delete;
    QuiltLight& operator=(const QuiltLight&) = delete;

    // seat: seated progress 0..1; roll: the side roll 0..1, negative when not lying on it.
    void Show(float seat, float roll);

    bool Inert() const { return !light; }
    bool Shaded() const { return skin != nullptr; }
    // The key vector last sent: the two slices, the blend between them and the fade.
    platform::Vector4 Key() const { return last; }
    // The key vector for seat and roll on tracks seated and side.
    static platform::Vector4 KeyOf(std::span<const float> seated, std::span<const float> side, float seat, float roll);

private:
    platform::Handle<platform::MeshRenderer> cover;
    std::unique_ptr<platform::Texture2DArray> light, skin;
    std::vector<float> seated, side;
    std::vector<std::pair<int, platform::MaterialPropertyBlock>> sections;
    platform::Vector4 last{-1, -1, -1, -1};
};

}  // namespace devezer
