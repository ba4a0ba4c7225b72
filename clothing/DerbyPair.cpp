/*
 * Builds the two shoes once from the loaded model and afterwards drives them from a step number
 * and that step's running time t. Make places each shoe on the floor and gives it a Lasting for
 * its shape and a Ties for its laces; Follow then blends it from floor to foot and passes both the
 * same opening. The body curves (crouch, bank, knees, acting foot) are pure functions of their
 * arguments. Materials and the sock mesh are made on demand, shared between both sides and owned
 * by the component until Release.
 */
#include "clothing/DerbyPair.h"

#include <cmath>
#include <exception>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Color.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneLoader.h"
#include "rendering/RoomLight.h"

namespace devezer {

using platform::Quaternion;
using platform::Smooth01;
using platform::Vector3;

namespace {

// The look of one named part; colour is packed as 0xRRGGBB and opened by Color::FromRgb.
struct PartPaint {
    const char* name;
    std::uint32_t colour;
    float smoothness, metallic;
};
// Names must equal the model's material names exactly. "Laces", "Antique" and "Sock" are also
// requested by name in the code below, so renaming them here drops those parts to otherPaint.
constexpr PartPaint partPaints[] = {
    {"Laces", 0xA5714B, 0.454f, 0}, {"Antique", 0x895434, 0.614f, 0.74f}, {"Brass", 0xB38751, 0.56f, 0.86f},
    {"Cap", 0x3F251F, 0.55f, 0},    {"Vamp", 0x492A21, 0.51f, 0},         {"Quarter", 0x512E23, 0.48f, 0},
    {"Heel", 0x3C261D, 0.43f, 0},   {"Pull", 0x623728, 0.408f, 0},        {"Welt", 0x774527, 0.38f, 0},
    {"Thread", 0xC19769, 0.36f, 0}, {"Outsole", 0x191719, 0.22f, 0},      {"Footbed", 0x824C32, 0.21f, 0},
    {"Lining", 0x37251A, 0.17f, 0}, {"Sock", 0x293045, 0.159f, 0},
};
// Used for a name the table lacks, including the empty name Make passes for an empty material
// slot.
constexpr PartPaint otherPaint{"", 0x37231D, 0.39f, 0};

// The ribbed sock tube: 7 rings of 80 vertices up the calf.
constexpr float ribHeight[7] = {0.043f, 0.049f, 0.057f, 0.076f, 0.11f, 0.136f, 0.191f};
// Paired by index with ribHeight: ring 0 has radius 0.031 at height 0.043, ring 6 radius 0.049 at
// 0.191.
constexpr float ribRadius[7] = {0.031f, 0.037f, 0.039f, 0.04f, 0.043f, 0.046f, 0.049f};

}  // namespace

// --- Making the pair -------------------------------------------------------------------------------

DerbyPair* DerbyPair::Make(platform::SceneObject* plainShoes, Vector3 stand) {
    std::shared_ptr<platform::Model> model = platform::Model::Load("Derby");
    if (!model || !plainShoes) return nullptr;
    platform::SceneObject* sources[2] = {model->Find("DerbyRight"), model->Find("DerbyLeft")};
    for (platform::SceneObject* s : sources)
        if (!s || !s->GetComponent<platform::MeshFilter>() || !s->GetComponent<platform::MeshRenderer>())
            return nullptr;
    // The book is read before anything is made: a bad one leaves the plain shoes, with one warning.
    std::unique_ptr<Braiding> book;
    try {
        book = std::make_unique<Braiding>();
    } catch (const std::exception& e) {
        platform::Log::Warning(std::string("No laced shoes: ") + e.what());
        return nullptr;
    }
    platform::Scene& scene = plainShoes->GetScene();
    platform::SceneObject* object = scene.CreateObject("Laced shoes");
    DerbyPair* self = object->AddComponent<DerbyPair>();
    self->book = std::move(book);
    self->model = model;
    // The shoes stand before the man facing the other way, so the offsets below flip in x and z:
    // the right shoe lands at stand + (-0.101, 0.075, -0.295).
    const Quaternion R = Quaternion::AngleAxis(180, Vector3::Up());
    for (int index = 0; index < 2; ++index) {
        const float sigma = index == 0 ? 1.0f : -1.0f;
        Shoe& shoe = self->pair[static_cast<std::size_t>(index)];
        platform::SceneObject* placement =
            scene.CreateObject(index == 0 ? "DerbyRight" : "DerbyLeft", &object->GetTransform());
        Vector3 floor = stand + R * Vector3{0.101f * sigma, 0.075f, Depth};
        platform::RaycastHit hit;
        // The ray starts 0.155 above the stand point's height and ends 0.115 below it. Without a
        // hit the stand point's own height serves as the floor. The 0.075 keeps the last's origin
        // that far above the ground.
        if (platform::Physics::Raycast(scene, floor + Vector3{0, 0.08f, 0}, Vector3::Down(), hit, 0.27f))
            floor.y = hit.point.y + 0.075f;
        shoe.floorPosition = floor;
        // Both turns are about the up axis and add up: 184 degrees for the right shoe, 176 for the
        // left.
        shoe.floorRotation = R * Quaternion::AngleAxis(Pitch * sigma, Vector3::Up());
        shoe.last = &placement->GetTransform();
        shoe.last->SetPositionAndRotation(floor, shoe.floorRotation);

        platform::SceneObject* skin = scene.CreateObject("Calfskin", shoe.last);
        skin->GetTransform().SetLocalPositionAndRotation({}, FromLast());
        const auto* filter = sources[index]->GetComponent<platform::MeshFilter>();
        const auto* template_ = sources[index]->GetComponent<platform::MeshRenderer>();
        auto* own = skin->AddComponent<platform::MeshFilter>();
        own->SetMesh(filter->GetMesh());
        shoe.fit = std::make_unique<Lasting>(*shoe.last, *own, index == 0 ? 1 : -1);
        auto* renderer = skin->AddComponent<platform::MeshRenderer>();
        std::vector<platform::Material*> materials;
        // One material per slot in the template's order, so each submesh keeps its slot; slots
        // with equal names share one material.
        for (platform::Material* m : template_->SharedMaterials())
            materials.push_back(self->Paint(m ? m->GetName() : ""));
        renderer->SetSharedMaterials(materials);
        RoomLight::Attach(renderer);
        shoe.ties =
            std::make_unique<Ties>(*shoe.last, *self->book, self->Paint("Laces"), self->Paint("Antique"));
    }
    plainShoes->SetActive(false);
    return self;
}

// Returns a borrowed pointer that stays valid until Release clears paints. Whatever Create gave is
// cached under the name, so a second request never creates again.
platform::Material* DerbyPair::Paint(const std::string& name) {
    if (auto found = paints.find(name); found != paints.end()) return found->second.get();
    PartPaint p = otherPaint;
    for (const PartPaint& part : partPaints)
        if (name == part.name) p = part;
    // No waxed-cotton shader of its own: the laces take the standard lit one too.
    std::unique_ptr<platform::Material> m = platform::Material::Create("Engine/StandardLit", name);
    // Taken before the owner is moved into the map, which leaves m empty.
    platform::Material* made = m.get();
    if (m) {
        platform::Color c = platform::Color::FromRgb(p.colour);
        c.a = 1;
        m->SetColor("_BaseColor", c);
        m->SetFloat("_Smoothness", p.smoothness);
        m->SetFloat("_Metallic", p.metallic);
    }
    paints.emplace(name, std::move(m));
    return made;
}

// The tube mesh is built on the first call and shared by later socks, so each call adds only an
// object and a renderer under its calf.
platform::Renderer* DerbyPair::Socks(platform::Transform& calf) {
    if (!rib) {
        rib = std::make_unique<platform::Mesh>("Ribbed sock");
        std::vector<Vector3> points;
        std::vector<int> triangles;
        points.reserve(7 * 80);
        for (int j = 0; j < 7; ++j)
            for (int k = 0; k < 80; ++k) {
                const float a = static_cast<float>(k) * 2 * platform::Pi / 80;
                // Each odd vertex stands 0.53 mm further out, which makes 40 ribs around the 80
                // vertices.
                const float r = ribRadius[j] + (k % 2 == 1 ? 0.00053f : 0.0f);
                points.push_back({std::cos(a) * r, 1.09f * std::sin(a) * r, ribHeight[j]});
            }
        for (int j = 1; j < 7; ++j)
            for (int k = 0; k < 80; ++k) {
                // The modulo closes the ring: for j = 1, k = 79 the quad is 79, 0, 80, 159,
                // joining the last column to the first.
                const int a = (j - 1) * 80 + k, b = (j - 1) * 80 + (k + 1) % 80, c = j * 80 + (k + 1) % 80,
                          d = j * 80 + k;
                triangles.insert(triangles.end(), {a, b, c, a, c, d});
            }
        rib->SetVertices(points);
        rib->SetTriangles(triangles, 0);
        rib->RecalculateNormals();
        rib->RecalculateBounds();
    }
    platform::SceneObject* sock = GetScene().CreateObject("Ribbed cotton", &calf);
    // Moves the rings to the ankle end of the shin: they span local z from -0.378 to -0.23.
    sock->GetTransform().SetLocalPositionAndRotation({0, 0, -0.421f}, Quaternion::Identity());
    sock->AddComponent<platform::MeshFilter>()->SetMesh(rib.get());
    auto* renderer = sock->AddComponent<platform::MeshRenderer>();
    renderer->SetSharedMaterial(Paint("Sock"));
    RoomLight::Attach(renderer);
    return renderer;
}

DerbyPair::~DerbyPair() { Release(); }

void DerbyPair::OnDestroy() { Release(); }

// Runs from OnDestroy and again from the destructor; the second run finds empty pointers and does
// nothing. The ties go before the paints, because they were given materials that paints owns.
void DerbyPair::Release() {
    for (Shoe& shoe : pair) {
        if (shoe.ties) shoe.ties->Dispose();
        if (shoe.fit) shoe.fit->Dispose();
        shoe.ties.reset();
        shoe.fit.reset();
    }
    rib.reset();
    paints.clear();
}

// --- The step's body -----------------------------------------------------------------------------------

int DerbyPair::Side(int step) { return step == 1 || step == 2 ? -1 : 1; }

// Ramps from 0 at a to 1 at b; equal ends give 0 instead of a division by zero.
float DerbyPair::Ease(float a, float b, float t) { return a == b ? 0.0f : Smooth01((t - a) / (b - a)); }

float DerbyPair::Crouch(int step, float t) {
    return step < 2 ? Ease(0.025f, 0.344f, t) * (1 - Ease(0.708f, 0.983f, t))
                    : Ease(0.01f, 0.182f, t) * (1 - Ease(0.821f, 0.982f, t));
}

// Leans to opposite sides for steps 0 and 1, fully from t = 0.32 to 0.672 and upright again at
// 0.902.
float DerbyPair::ShoulderBank(int step, float t) {
    if (step >= 2) return 0;
    return 13.27f * (step == 0 ? 1.0f : -1.0f) * Smooth01((t - 0.086f) / 0.234f) *
           (1 - Smooth01((t - 0.672f) / 0.23f));
}

// The side factor mirrors the angle between the legs. While tying at full crouch with rest 1, an
// acting right leg gets -(6.45 - 6.7) = 0.25 and the left leg 6.45 + 49.8 = 56.25.
float DerbyPair::KneeAngle(int side, int step, float t, float rest) {
    const bool acting = side == Side(step);
    float a;
    if (step >= 2)
        a = acting ? -6.7f : 49.8f;
    else
        a = acting ? -10.8f - 0.57f * Smooth01((t - 0.254f) / 0.124f) : 5.3f;
    return -static_cast<float>(side) * (6.45f * rest + Crouch(step, t) * a);
}

// Leaves target and pitch as the caller set them for the other foot; a tying step changes only the
// target.
void DerbyPair::Step(int side, int step, float t, Vector3& target, float& pitch) {
    if (side != Side(step)) return;
    if (step < 2) {
        Lasting::Insert(side, t, target, pitch);
        return;
    }
    // a0 carries the foot out and a1 brings it back. Each sine is zero at both ends of its ramp,
    // so the foot lifts by 0.041 midway through either move and is down in between.
    const float a0 = Smooth01((t - 0.012f) / 0.177f), a1 = Smooth01((t - 0.827f) / 0.158f), b = 1 - a1;
    target = target + Vector3{0.018f * static_cast<float>(side) * a0 * b,
                              0.041f * (std::sin(platform::Pi * a0) + std::sin(platform::Pi * a1)),
                              0.219f * a0 * b};
}

// --- One leg's shoe ------------------------------------------------------------------------------------

void DerbyPair::Follow(const platform::Transform& ankle, platform::MeshFilter* sock, int side, int completed,
                       int step, float t, float gait, float cycle, bool leftLead) {
    Shoe& shoe = pair[side > 0 ? 0 : 1];
    if (!shoe.last) return;
    const bool active = t > 0 && side == Side(step);
    const bool putting = active && step < 2;
    // True for the foot that is shod second: the left one unless leftLead is set.
    const bool second = (side < 0) != leftLead;
    // The shoe put on second is tied first. Without leftLead the right shoe is on after 1
    // completed step and tied after 4, the left on after 2 and tied after 3.
    const float on = completed >= (second ? 2 : 1) ? 1.0f : 0.0f;
    const float tied = completed >= (second ? 3 : 4) ? 1.0f : 0.0f;
    const float c = putting ? Smooth01((t - 0.598f) / 0.071f) : on;
    // Takes the mesh-to-last turn back out of the ankle's rotation, so Q is the last's own
    // orientation; the origin then sits Insole below the ankle along that up axis.
    const Quaternion Q = ankle.Rotation() * Quaternion::Inverse(FromLast());
    const Vector3 target = ankle.Position() - (Q * Vector3::Up()) * Lasting::Insole;
    const float k = platform::Clamp01(c);
    shoe.last->SetPositionAndRotation(shoe.floorPosition + (target - shoe.floorPosition) * k,
                                      Quaternion::Slerp(shoe.floorRotation, Q, c));
    const float C = step >= 2 && active ? t : tied;
    float D = Ties::Lying * (1 - Smooth01((C - 0.33f) / 0.128f));
    // Widens an untied shoe from Lying to exactly 1 between t = 0.329 and 0.452 for the foot to
    // enter, and returns to Lying by 0.655.
    if (putting)
        D += (1 - Ties::Lying) * Smooth01((t - 0.14f) / 0.189f) * (1 - Smooth01((t - 0.452f) / 0.203f));
    // Kept for Fingers, which moves the heel tab with the opening, so Follow should run before
    // Fingers in a frame.
    shoe.spread = D;
    if (shoe.fit) shoe.fit->Pose(sock, putting ? t : on, D);
    if (shoe.ties)
        shoe.ties->Pose(C, gait, cycle, D, putting ? platform::Clamp01((t - 0.679f) / 0.298f) : on);
}

}  // namespace devezer
