#pragma once
// The fitted sleeves and trouser legs of one character, and its shirts.
//
// A panel is a generated tube, a grid of rows along the limb and columns around it, refitted
// every frame to the bones of its arm or leg: the first Cap rows (the sleeve head or the trouser
// seat) join the torso, the others follow the limb through a circular arc at the elbow or knee.
// The grid, its texture coordinates and its fold table are built once. After every frame's
// updates each panel whose joints moved is refitted by one job on the worker threads (at most
// four), and the results are written into its mesh with per-vertex motion. A trouser leg also
// publishes the outline of the fitted leg for the fringes.
//
// Tailoring is the component on the object "Tailored garments", a child of the torso's parent
// bone. Main thread only, but for the fitting jobs, which touch nothing but their own panel's
// arrays. They are handed to the workers in the garments' after-frame update and waited for
// (not run on the main thread while a worker runs) by TailoringFinish, the later after-frame
// update on the same object, before the cameras render; anything that reads a panel or the
// leg's outline earlier waits for them first.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "clothing/LegSurface.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/io/Jobs.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"
#include "platform/render/Renderer.h"

namespace platform {
class Mesh;
class Model;
class SceneObject;
class Transform;
}  // namespace platform

namespace devezer {

class SeatPadding;

// The armhole rings of the sleeves, in the torso's frame: the ring of the sleeve whose arm lies
// on +x (right) and that of the other, N points each, in column order.
struct ArmholeRings {
    std::vector<platform::Vector3> right, left;
};

class Tailoring final : public platform::Component {
public:
    static constexpr int Rank = 140;
    static constexpr const char* ObjectName = "Tailored garments";
    static constexpr const char* RingFile = "Armholes";
    static constexpr float SleeveStart = 0.156f;

    // Reads the armhole rings: int32 N > 0, then 2N points of three float32, exactly 4 + 24N
    // bytes. Throws platform::InvalidDataError naming file otherwise.
    static ArmholeRings ReadArmholes(std::span<const std::uint8_t> bytes, const std::string& file = RingFile);

    // The fitted shirt models ("FittedShirts"), loaded once and held for Shirt and Tuck until
    // ReleaseShirts (each Tailoring holds them too, for as long as its garments live).
    static std::shared_ptr<platform::Model> Shirts();
    static void ReleaseShirts();

    // Where the cloth's time step comes from (the morning's cloth step, 0 while the scene is
    // held); without one the frame time. Taken by Fit.
    static void SetClock(std::function<float()> clock);

    // The garments of a character: two sleeves, and when walking also two trouser legs. Prepares
    // the shirt's skinning first (the pyjama top in bed, the hem bone when walking). Throws
    // platform::InvalidDataError for a missing bone or armhole file.
    static Tailoring* Fit(platform::Transform& torso, bool walking);

    // The depth (m) by which the left trouser leg enters the front of a bag carried by its handle
    // at bar with that orientation: 0 when clear or without a left leg, rising smoothly to 0.005.
    float BagContact(platform::Vector3 bar, platform::Quaternion orientation, bool refit);
    // One frame of the trouser legs' imprint on the mattress as he slides out of bed at progress
    // s: with both legs, and when the mattress takes contact at s, both legs are refitted and
    // pressed into it and the imprint is committed. Nothing for the garments of the bed body.
    void Sit(SeatPadding& pad, float s);

    // ---- Shirts
    // Puts the fitted model's day shirt or pyjama top into shirt's mesh filter and renderer.
    static void Shirt(platform::Transform& shirt, bool day);
    // Makes the day shirt a skinned, tucked copy between the hips and the spine.
    static void Tuck(platform::SceneObject& shirt, platform::Transform& hips, platform::Transform& spine);
    // Skins the pyjama top under the spine's "Nightshirt" rigidly to the spine, with the
    // breathing shapes; once per mesh.
    static void Pajamas(platform::Transform& spine);
    // Gives the skinned pyjama top under the walking spine a hem bone of its own.
    static void SeatHem(platform::Transform& spine);

    class Panel;
    int PanelCount() const { return static_cast<int>(panels.size()); }
    Panel& PanelAt(int i) {
        Finish();
        return *panels[i];
    }
    // Waits for the fitting jobs of this frame and publishes their panels (nothing when none
    // is pending).
    void Finish() const;
    // The trouser leg's outline on that side (+1 right, -1 left), or nullptr.
    const LegSurface* Leg(int side) const;
    // Fitting jobs scheduled since the component was made (for tests and the bench).
    int JobsRun() const { return jobsRun; }
    // Runs every panel's fitting on this thread instead of in jobs (for tests).
    void SetInline(bool value) { inlineJobs = value; }

    Tailoring();
    ~Tailoring() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    friend class TailoringFinish;
    std::vector<std::unique_ptr<Panel>> panels;
    Panel* leftLeg = nullptr;
    std::function<float()> clock;
    std::shared_ptr<platform::Model> shirts;
    int jobsRun = 0;
    bool inlineJobs = false;
};

// Finishes the garments' fitting on its object late in the after-frame update: after the cloth
// recorders, before the lens and the mirror (which renders in its after-frame update).
class TailoringFinish final : public platform::Component {
public:
    static constexpr int Rank = 975;
    void LateUpdate() override;
};

// One generated sleeve or trouser leg.
class Tailoring::Panel {
public:
    // The job record: copied by value into each job; its arrays belong to the panel.
    struct FitPanel {
        int around = 0, width = 0, cap = 0, rows = 0, sign = 1;
        float upper = 0, angle = 0;
        bool sleeve = true, tucked = false, hasHistory = false;
        platform::Vector3 root, tiltCloth, outward, up, a, b, h, u, v, elbow, seamOffset;
        platform::Quaternion shoulder = platform::Quaternion::Identity();
        std::span<const platform::Vector3> inset, planes;
        std::span<float> envelope;
        std::span<const platform::Vector2> gathers, polar;
        std::span<const float> lengths;
        std::span<platform::Vector3> vertices, normals;
        std::span<const platform::Vector3> previous;
        std::span<platform::Vector4> displacements;

        void Execute() const;
        // Clearance of a point from the torso's side wall under a raised or lowered arm.
        static platform::Vector3 Underarm(platform::Vector3 p, platform::Vector3 pivot, platform::Vector3 outward,
                                          platform::Vector3 upperAxis, float weight);
        platform::Vector3 EaseAgainstBody(platform::Vector3 p, platform::Vector3 pivot, platform::Vector3 outward,
                                          platform::Vector3 forward, platform::Vector3 up, float weight,
                                          float layer) const;
        static platform::Vector3 Roll(platform::Vector3 p, platform::Vector3 q, platform::Vector3 r, float amount);

    private:
        void BodyRows() const;
        void Shoulder(int row) const;
        void Seat(int column) const;
        void ElbowClamp() const;
        void TakeUp() const;
        void EaseOverBelt() const;
        void Finish() const;
    };

    Panel(platform::Transform& garments, platform::Transform& upper, platform::Transform& lower,
          platform::Renderer* source, bool sleeve, int sign, std::span<const platform::Vector3> ring);
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    // Shaping functions: the smoothstep of clamp((t - a) / (b - a)) (0 when a = b; a > b falls),
    // and max(0, 1 - t^2)^2.
    static float Ease(float a, float b, float t) {
        if (a == b) return 0.0f;
        float x = (t - a) / (b - a);
        x = x < 0 ? 0.0f : x > 1 ? 1.0f : x;
        return x * x * (3 - 2 * x);
    }
    static float Bell(float t) {
        const float q = 1 - t * t;
        return q > 0 ? q * q : 0.0f;
    }
    static float Pucker(float run, float width);
    // The fold-table entry of a trouser leg's vertex at column angle phi and length L.
    static platform::Vector2 Pleats(float phi, float length, float upper, int sign);
    // The fold-table entry of a sleeve's vertex.
    static platform::Vector2 ShirtSleeve(float phi, float length, float pastElbow, float mask, int sign);

    // Fills the fold table (gathers) from the lengths and columns; touches nothing else, so the
    // panels' tables are made on the workers while the garments are made.
    void FoldTable();
    bool Prepare(float dt);
    // Each says whether the panel was refitted.
    bool Dispatch(float dt, platform::JobSystem& jobs);
    // Waits for the scheduled job and publishes the panel; nothing when none is pending.
    void Complete(platform::JobSystem& jobs);
    bool Drape(float dt);
    void Publish();
    void UploadMotion();
    platform::Vector3 Response(float dt);
    float BagContact(platform::Vector3 bar, platform::Quaternion orientation, bool refit);
    // Refits the leg now (no time passes) and traces its cap rows and first 34 body rows into
    // the mattress's pressure grid.
    void Press(SeatPadding& pad);
    void Dispose();

    bool Sleeve() const { return fit.sleeve; }
    int Sign() const { return fit.sign; }
    int Around() const { return fit.around; }
    int Width() const { return fit.width; }
    int Cap() const { return fit.cap; }
    int RowCount() const { return fit.rows; }
    float Upper() const { return fit.upper; }
    bool Started() const { return started; }
    const FitPanel& Record() const { return fit; }
    std::span<const platform::Vector2> Gathers() const { return gathers; }
    std::span<const platform::Vector2> Polar() const { return polar; }
    std::span<const float> Lengths() const { return lengths; }
    std::span<const platform::Vector3> Vertices() const { return vertices; }
    std::span<const platform::Vector4> Displacements() const { return displacements; }
    const LegSurface* Surface() const { return legSurface.get(); }
    platform::Mesh* GetMesh() const { return mesh.get(); }
    platform::MeshRenderer* Cloth() const { return cloth.Get(); }
    platform::Vector3 Hang() const { return hang; }

private:
    platform::Handle<platform::Transform> origin, joint, bend, dayShirt;
    platform::Handle<platform::Renderer> source;
    platform::Handle<platform::MeshRenderer> cloth;
    std::unique_ptr<platform::Mesh> mesh;
    std::unique_ptr<LegSurface> legSurface;
    FitPanel fit;
    FitPanel job;  // the copy the scheduled job reads
    platform::JobHandle task;
    bool pending = false;
    bool clearMotion = false;
    bool started = false;
    int fittedFrame = -1;
    platform::Quaternion lastShoulder = platform::Quaternion::Identity(), lastElbow = platform::Quaternion::Identity();
    platform::Vector3 lastPosition, formerHang;
    platform::Vector3 clothPoint, clothVelocity, settleSpeed, hang;
    std::vector<platform::Vector3> inset, planes, vertices, normals, previous;
    std::vector<float> envelope, lengths;
    std::vector<platform::Vector2> gathers, polar;
    std::vector<platform::Vector4> displacements;
};

}  // namespace devezer
