#pragma once
// The detailed close-up head: puts the portrait model's head ("RuzuvodPortrait", its child
// "PortraitLibrary") on the rig's neck in place of the rig's own head parts, re-materials the skin
// of the body and the hands, makes every skin, eye, mouth, hair and cap material, re-skins the
// face so that its lower neck follows the chest, and from then on drives the face every frame:
// eyelids, brows, focus, smile, mouth shapes, saccades, gaze toward a point, eye convergence and
// pupil size. It owns four companions: FibreMotion (beard and forelock sway), GroomDetail and
// LidHair (hair levels of detail, brow and lash strokes) and FingerLight (the hands' finger light
// and fine hairs).
//
// The controller makes one at start-up on the rig's spine and disposes it at the end. Each frame,
// after the updates: any number of Attend calls (the last one wins), then Freshen and Drive, then
// Settle. Face blend shapes are written as 100 x the channel value. Metres and seconds; main
// thread only; nothing is allocated per frame.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "character/FibreMotion.h"
#include "character/FingerLight.h"
#include "character/GroomDetail.h"
#include "character/LidHair.h"
#include "platform/core/Object.h"
#include "platform/math/Color.h"
#include "platform/math/Vector.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace platform {
class Camera;
class Material;
class Mesh;
class SceneObject;
class Shader;
class SkinnedMeshRenderer;
class Texture2D;
class Transform;
}  // namespace platform

namespace devezer {

class Portrait {
public:
    // The face channels, by index.
    static constexpr std::array<const char*, 11> Channels{"Open",  "Rounded", "Wide",      "Close", "Brow",    "Focus",
                                                          "Labial", "Lift",   "Fricative", "Smile", "LookDown"};
    enum Channel { Open, Rounded, Wide, Close, Brow, Focus, Labial, Lift, Fricative, Smile, LookDown };

    // Builds the head on `spine` (whose child "Neck" carries "OpenEyes"), binds the face to it and
    // poses it once with the eyes closed. Throws InvalidDataError when the spine has no "Neck" or
    // "OpenEyes", the model or its "PortraitLibrary" is missing, a portrait shader is missing, or
    // the hair pack or lid strokes are malformed.
    explicit Portrait(platform::Transform& spine);
    ~Portrait();
    Portrait(const Portrait&) = delete;
    Portrait& operator=(const Portrait&) = delete;

    // Once, after the hands are fitted: their finger light and fine hairs.
    void FitHands(platform::Transform& spine);
    // The eyes look at a world point for the next Drive (the last call of a frame wins); nothing
    // for a point not in front of the face.
    void Attend(const platform::Transform& neck, platform::Vector3 point);
    // How wet the mouth and the face are (0..1 each), the seconds into the rinse and how far a
    // towel has dried the face; all zero outside the washing at the washstand.
    void Freshen(float lips, float cheeks, float time, float dry);
    // One frame of the face bound to `root` (the spine of the body shown; another root rebinds).
    // speech: opening, rounding, width (0..1); seconds: a running clock; attentive: how intent the
    // look is; downward: how far the gaze drops; brow: extra brow raise; dt: frame time; shut: the
    // eyes are closed; consonants: lip closure, lip lift, friction (0..1); gratitude: smile
    // strength; drowsy: sleepiness 0..1.
    void Drive(platform::Transform& root, platform::Vector3 speech, float seconds, float attentive, float downward,
               float brow, float dt, bool shut, platform::Vector3 consonants, float gratitude, float drowsy);
    // After the frame's posing: the chest frame for the shaders, the hair's sway, the finger
    // light and the hair's level of detail for `camera` and the picture quality 0..3.
    void Settle(float dt, const platform::Camera* camera, int quality);
    // Destroys every material, mesh and texture it made (also done by the destructor).
    void Dispose();

    // Red, green and blue from the three low bytes of x, high byte first, over 255; alpha 1.
    static platform::Color Tint(int x);

    float Value(int channel) const { return values[static_cast<std::size_t>(channel)]; }
    float Closure() const { return closure; }
    float Smiling() const { return smile; }
    float Eyebrow() const { return eyebrow; }
    platform::Vector2 Glance() const { return glance; }
    float Convergence() const { return convergence; }
    float Aperture() const { return aperture; }
    int GlanceIndex() const { return glanceIndex; }
    float GlanceTime() const { return glanceTime; }
    const platform::Transform* Following() const { return following.Get(); }
    platform::Material* Eyes() const { return eyes.Get(); }
    platform::Material* Complexion() const { return complexion.Get(); }
    platform::Material* Margin() const { return margin.Get(); }
    platform::Material* BrowMaterial() const { return brows.Get(); }
    const FibreMotion& Hair() const { return hair; }
    const GroomDetail& Groom() const { return groom; }
    const LidHair& Lids() const { return lidHair; }
    const FingerLight& Fingers() const { return fingers; }
    // The materials made so far, each once.
    int PaintCount() const { return static_cast<int>(paints.size()); }
    std::size_t DriverCount() const { return drivers.size(); }

private:
    struct Driver {
        platform::Handle<platform::SkinnedMeshRenderer> renderer;
        int shape;
        int channel;
    };

    // A material on the portrait shaders for a surface layer (0..7), cached by name, layer,
    // colour and shader.
    platform::Material* Finish(const std::string& name, int layer, int colour, bool flexible = false, bool fine = false);
    // A copy of a scene material with its base map cleared, a new colour and gloss; cached.
    platform::Material* Lit(const platform::Material& model, int colour, float gloss, std::string key = "");
    // The velvet cap's cloth.
    platform::Material* Velvet();
    void Bind(platform::Transform& root);
    platform::Texture2D* Texture(const std::string& path, bool linear = false);
    platform::Material* Keep(std::unique_ptr<platform::Material> material, const std::string& key);

    std::vector<std::unique_ptr<platform::Material>> paints;
    std::map<std::string, platform::Material*> palette;
    std::map<std::string, std::shared_ptr<platform::Texture2D>> textures;
    platform::Shader* shader = nullptr;     // "Character/Portrait"
    platform::Shader* epidermis = nullptr;  // "Character/PortraitSkin"
    platform::Shader* moving = nullptr;     // "Character/MovingHair"
    platform::Shader* strand = nullptr;     // "Character/Strand"
    std::vector<Driver> drivers;
    std::array<float, Channels.size()> values{};
    FibreMotion hair;
    GroomDetail groom;
    LidHair lidHair;
    FingerLight fingers;
    platform::Handle<platform::Transform> skull;
    platform::Handle<platform::Material> eyes, complexion, brows, margin;
    bool damp = false;
    std::unique_ptr<platform::Mesh> faceSkin;
    platform::Handle<platform::SceneObject> eyelid;
    platform::Handle<platform::Transform> following;
    float closure = 1;
    float focus = 0;
    float smile = 0;
    float eyebrow = 0;
    platform::Vector2 glance{};
    platform::Vector2 desired{};
    bool followingTarget = false;
    float convergence = 0;
    float aperture = 0.427f;
    float glanceTime = 1.3f;
    int glanceIndex = 0;
};

}  // namespace devezer
