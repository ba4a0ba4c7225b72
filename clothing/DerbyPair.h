#pragma once
// The laced shoe pair and the shoe-on choreography. In the stage of the shoes the man, standing
// at the wardrobe, puts on and ties his shoes in four steps: step 0 puts on the right shoe, step
// 1 the left, step 2 ties the left shoe's laces and step 3 the right's (the right shoe on first,
// the left lace tied first). `DerbyPair`, on the object "Laced shoes", builds both shoes at
// start-up from the shoe model "Derby" (placement, painted parts, opening, laces), gives each leg
// of the walking body a ribbed sock and offers the functions through which the walking body
// poses a shoe step every frame: which side acts, the crouch, the acting foot, the knees, the
// shoulder bank, the shoe carried from the floor onto the foot with its opening and laces, and
// both hands (one braced on the knee while the other pulls the heel tab, or both pinching the
// laces along the knot's and the bow's tracks).
//
// Frames: a body direction is a vector of the walking body's frame (x right, y up, z forward)
// turned into the world; shoe millimetres and the last's frame are Lasting's. Main thread only;
// nothing is allocated per frame.
#include <array>
#include <map>
#include <memory>
#include <string>

#include "clothing/Laces.h"
#include "clothing/Lasting.h"
#include "platform/core/Component.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace platform {
class Material;
class Mesh;
class MeshFilter;
class Model;
class Renderer;
class SceneObject;
class Transform;
}  // namespace platform

namespace devezer {

class ArmPose;

class DerbyPair final : public platform::Component {
public:
    static constexpr float Depth = 0.295f;  // the shoes stand this far before the stand point
    static constexpr float Pitch = 4.0f;    // each shoe's turn on the floor (right +, left -)
    // Turns the shoe mesh into the last's frame: -90 degrees about x.
    static platform::Quaternion FromLast() {
        return platform::Quaternion::AngleAxis(-90, platform::Vector3::Right());
    }

    struct Shoe {
        platform::Transform* last = nullptr;  // "DerbyRight" or "DerbyLeft"
        platform::Vector3 floorPosition{};
        platform::Quaternion floorRotation{};
        std::unique_ptr<Ties> ties;
        std::unique_ptr<Lasting> fit;
        float spread = Ties::Lying;
    };

    // The pair before the stand point (the man's place at the wardrobe), or none when the model
    // "Derby" (with both "DerbyRight" and "DerbyLeft"), or the plain shoes object, is missing, or
    // when the lacing book or its hand tracks cannot be read (one warning naming the file). The
    // plain shoes are hidden once the pair is made.
    static DerbyPair* Make(platform::SceneObject* plainShoes, platform::Vector3 stand);
    // The material of a part name, made on first request.
    platform::Material* Paint(const std::string& name);
    // A ribbed sock on the calf (the shin bone: its end at local (0, 0, -0.421)).
    platform::Renderer* Socks(platform::Transform& calf);

    // +1 (right) for steps 0 and 3, -1 for steps 1 and 2.
    static int Side(int step);
    static float Ease(float a, float b, float t);
    static float Crouch(int step, float t);
    // Moves the acting foot's ankle goal (body frame) and gives its pitch.
    static void Step(int side, int step, float t, platform::Vector3& target, float& pitch);
    static float KneeAngle(int side, int step, float t, float rest);
    static float ShoulderBank(int step, float t);
    // Places the shoe of side on the ankle or the floor, opens it, fits the sock filter (may be
    // none) and poses its laces.
    void Follow(const platform::Transform& ankle, platform::MeshFilter* sock, int side, int completed,
                int step, float t, float gait, float cycle, bool leftLead);
    // Poses one hand while the shoe gesture runs; knee is the top of the shin.
    void Fingers(const ArmPose& hand, const platform::Transform& body, int step, float t,
                 platform::Vector3 knee, int order) const;
    // A hand braced on its knee: point, pole and the hand's rotation.
    static platform::Quaternion Support(const ArmPose& hand, const platform::Transform& body,
                                        platform::Vector3 knee, float load, float settle,
                                        platform::Vector3& point, platform::Vector3& pole);
    // The hand's travel between the knee and its pinch, and the pinch.
    static void Slide(const ArmPose& hand, const platform::Transform& body, int step, float t, int order,
                      platform::Vector3 knee, platform::Vector3 point, platform::Vector3 pole,
                      platform::Quaternion turn, float reach, float grip, float tucked);

    const Shoe& Pair(int index) const { return pair[static_cast<std::size_t>(index)]; }
    const Braiding& Book() const { return *book; }

    ~DerbyPair() override;
    void OnDestroy() override;

private:
    void Release();

    std::array<Shoe, 2> pair;
    std::unique_ptr<Braiding> book;
    std::map<std::string, std::unique_ptr<platform::Material>> paints;
    std::unique_ptr<platform::Mesh> rib;
    std::shared_ptr<platform::Model> model;
};

}  // namespace devezer
