#pragma once
// The garment study picture: the garment of a dressing step drawn alone, seen as in a mirror,
// into a 768 x 640 picture for the garment card. It loads the six study meshes ("Study/Garments"),
// poses the camera and the garment's fold for the step and its progress, outlines the garment
// when asked, traces a seam map of which pixel belongs to the garment's right or left side for
// hit testing, and builds once, on the graphics device, a landmark table of where the two side
// markers of every step lie on the card at each moment.
//
// Made lazily by its owner; Render draws the picture once per step and when what it marks changes.
// Main thread only.
#include <array>
#include <memory>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Geometry.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector.h"

namespace platform {
class CommandBuffer;
class Material;
class MaterialPropertyBlock;
class Mesh;
class RenderTexture;
class Texture2D;
}  // namespace platform

namespace devezer {

class GarmentStudio {
public:
    static constexpr int MapW = 384, MapH = 320;  // the seam map
    static constexpr int Steps = 128;             // landmark intervals per step (129 samples)
    static constexpr int Samples = Steps + 1;
    // Where the picture sits on the garment card, in card units (centre origin, y down).
    static constexpr platform::Rect Clothing{-175, -138, 350, 350.0f / 1.2f};

    // The study pose of step i at time t: the fold vector (Left, Right, Gather, Closure), the
    // guide vector (marker, dressing, sway, 0), the view matrix and the picture height in metres.
    struct Posed {
        platform::Vector4 fold{}, guide{};
        platform::Matrix4x4 view{};
        float field = 1;
    };
    static Posed Pose(int index, float time, bool quiz);
    // The marker's point on the garment model (x, y, z, kind), x multiplied by sign.
    static platform::Vector4 Mark(int index, int sign, float close);

    // Loads the meshes and makes the material, the picture and the command buffer, then builds
    // the landmark table. Throws when "Study/Garments" is missing or malformed (its reader's
    // message) or the shader "Study/GarmentStudio" is missing or unsupported.
    GarmentStudio();
    ~GarmentStudio();
    GarmentStudio(const GarmentStudio&) = delete;
    GarmentStudio& operator=(const GarmentStudio&) = delete;

    // Works out the fold values of step index at time 0..1 (Left, Right, Gather, Closure,
    // Passing) and draws the picture when the step, the quiz, the outline or the marked side
    // changed, or a fold value or the sway moved by half its range, since the last picture (a
    // few pictures per step, not one every frame of its action). A step drawn
    // at time 0 has its seam map traced; it is read back at the next call, a frame later.
    void Render(int index, float time, bool quiz);
    const platform::RenderTexture* Image() const { return target.get(); }
    bool Tracks() const { return !landmarks.empty(); }
    // The card position of the step's left (sign < 0) or right marker at progress (< 0: the time
    // of the last rendering). Needs Tracks().
    platform::Vector2 Point(int index, int sign, float progress) const;
    // +1, −1 or 0: the side of the garment under a card point, from the seam map.
    int Under(int index, platform::Vector2 local) const;
    void Dispose();

    bool Highlight = false;
    bool Passing() const { return passing; }
    float Gather() const { return gather; }
    float Closure() const { return closure; }
    float Left() const { return left; }
    float Right() const { return right; }
    // Times the picture was drawn (for tests and the bench).
    int Drawn() const { return drawn; }
    int MapStep() const { return mapStep; }

private:
    void Trace(int index, platform::Vector4 guide);
    void Collect();
    void Release();
    void BuildLandmarks();
    void SetPose(const Posed& posed, int index);

    std::unique_ptr<platform::MaterialPropertyBlock> seams;
    std::unique_ptr<platform::Texture2D> map;
    int mapStep = -1;
    std::vector<platform::Color> landmarks;
    std::array<std::unique_ptr<platform::Mesh>, 6> garments;
    std::unique_ptr<platform::Material> swatch;
    std::shared_ptr<platform::Texture2D> fabric, thread;
    std::unique_ptr<platform::RenderTexture> target;
    std::unique_ptr<platform::CommandBuffer> queue;
    platform::RenderTexture* tracing = nullptr;  // the seam map drawn, not yet read back
    int tracingStep = -1;
    float lastMarker = -9;
    platform::Vector4 drawnFold{};  // the fold values and sway of the last picture
    float drawnSway = 0;
    float lastTime = -1;
    int lastStep = -1;
    bool concealed = false, lit = false;
    bool passing = false;
    float gather = 0, closure = 0, left = 0, right = 0;
    int drawn = 0;
};

}  // namespace devezer
