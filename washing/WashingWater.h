#pragma once
// The moving water of the washing: one dynamic mesh on the component's scene object, rebuilt
// from closed-form primitives whenever its owning mode is stepped (the stream poured from the
// cup, the run-off from the hands, sheets on the basin glaze and the sink china, drops, splash
// crowns, ripples, the tap stream). Every vertex carries a kind code and a size in texture set 3,
// which tells the clear water shader "ClearWater" what it shades:
//   1 stream tube or sheet (size: depth or radius)  2 drop (radius)  3 ripple ring (tube radius)
//   4..6 film, the part above 4 growing toward its edges (thickness)  6 water held in a palm.
//
// Mesh vertices are in the component's own space (the washing rig's frame for "Moving water");
// the sink china (Radius, Height, ChinaGradient), the drain `waste` and the tap `Outlet` are in
// world space. Metres, seconds, radians; up, down, forward, right are the world axes.
//
// Each rebuild starts with StartJet (or the mode's own reset), appends primitives, fits the
// run-off onto the glaze or the china and ends with Publish. The vertex lists keep their room
// from frame to frame (32,768 vertices, six indices per vertex), so rebuilding allocates nothing.
// Every initialised component is listed in a registry that HasJet reads. Main thread only.
//
// Sources by topic: WashingWater.cpp (lifetime, registry, publication, the stream reset, film
// history), WashingWater_Primitives.cpp, WashingWater_Surfaces.cpp (basin glaze, sink china),
// WashingWater_Stream.cpp (the pour: lip, column, spill), WashingWater_Runoff.cpp (the water
// leaving the hands).
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"
#include "washing/PalmContact.h"

namespace platform {
class Material;
class Mesh;
class MeshRenderer;
class Transform;
}  // namespace platform

namespace devezer {

class CupFlight;
class PoolMotion;
class WaterSection;

class WashingWater : public platform::Component {
public:
    static constexpr int Sides = 14;             // vertices per Ring, film, sheet and crown section
    static constexpr int Wet = 88;               // vertices per FluidRing section
    static constexpr float Gravity = 9.81f;      // m/s²
    static constexpr int SamplesInStream = 38;   // intervals of the stream's centreline
    static constexpr int Samples = 64;           // length of the contact trail
    static constexpr int Memory = 52;            // frames of hand and chin history
    static constexpr float aspect = 0.702f;      // the sink bowl's z half-axis over its x half-axis
    static constexpr float JetSpeed = 1.384f;    // tap water speed at the outlet, m/s
    static constexpr float JetRadius = 0.00855f; // tap stream radius at the outlet
    static constexpr float Floor = 0.869f;       // world height of the sink water where tap water lands
    static constexpr float StartFill = 2.52f, StopFill = 8.752f, Cycle = 10.31f;  // the refill, s
    static constexpr float DrainRun = 0.89859f;  // run time of the basin emptying, s
    static constexpr float LaunchSpeed = 0.672f; // launch speed of the emptied water, m/s
    static constexpr float AlongPalm = 0.046f;   // delay of palm water running to the hand's lip, s
    // The centre of the sink drain and the tap outlet 0.33 m above it, world space.
    static constexpr platform::Vector3 waste{-5.1f, 0.842f, -0.647f};
    static constexpr platform::Vector3 Outlet{-5.1f, 1.172f, -0.647f};
    // The vertex room kept by the lists; indices get six per vertex.
    static constexpr int Room = 32768;
    // The part of that room the morning's water fills (a pour, the emptied basin and the tap
    // each reach about 13,000 vertices and 76,000 indices): written ahead by PrepareRoom.
    static constexpr int Filled = 13312;

    // The fraction of a rinse at which the tap opens: 0.113 for the mouth rinse, 0.126 for the
    // face wash.
    static constexpr float TapOpens(bool mouth) { return mouth ? 0.113f : 0.126f; }

    // The frame of a tilted cup's lip.
    struct Lip {
        platform::Vector3 outwards{0, 0, 1};  // horizontal direction in which the cup leans
        platform::Vector3 across{1, 0, 0};    // along the lip: outwards x up
        platform::Vector3 inner{};            // the rim point on the lip side
        platform::Vector3 exit{};             // just outside and below the lip, where the stream leaves
        float sine = 0, cosine = 1;           // of the lean

        Lip() = default;
        // The lip of a cup whose origin is at centre, turned by tip.
        Lip(platform::Vector3 centre, platform::Quaternion tip);
    };

    struct FilmPoint {
        float time = 0;
        float strength = 0;  // volume flow, m³/s
        platform::Vector3 origin{};
    };

    // A ring of the last 72 landings of a run-off side, newest at head.
    class FilmHistory {
    public:
        static constexpr int Size = 72;
        void Clear() { length = 0; }
        // Adds a sample; one less than 3.6 ms old is overwritten, a gap over 0.16 s or a step
        // back in time starts the history again.
        void Mark(float t, platform::Vector3 point, float volume);
        // The landing at time t, interpolated between the samples about it; false when the
        // history is empty or every sample is newer than t.
        bool Trace(float t, FilmPoint& source) const;
        int Length() const { return length; }

    private:
        std::array<FilmPoint, Size> samples{};
        int head = 0;
        int length = 0;
    };

    // Where and when a run-off side meets the basin water: since when (age, s) and how strongly
    // (energy 0..1); point in the component's space.
    struct Landing {
        platform::Vector3 point{};
        float age = 0;
        float energy = 0;
    };

    // A snapshot of the stream's contact with the hand.
    struct Edge {
        float time = 0;
        platform::Vector3 a{}, b{}, centre{};  // its left, right and centre
    };

    // The palm hollow relief ("Character/PalmLevel", 34,924 little-endian bytes): the water level
    // by held volume, the hollow's floor and the skin's relief, in millimetres, in the hand frame
    // of the hollow (across a, height y, along l: the wrist-local point (sign·a, −y, −l)/1000).
    struct Hollow {
        static constexpr int Columns = 34, Rows = 59, Size = 2006;  // the floor: 2 mm cells
        static constexpr int TopColumns = 95, TopRows = 162;        // the skin: 1 mm cells
        static constexpr int Levels = 33;                            // 0 .. 16 mL in 0.5 mL steps
        static constexpr std::size_t Bytes = 34924;
        // Reads the relief; throws InvalidDataError when it is absent or shorter than Bytes.
        Hollow();
        // From the file's bytes (extra bytes are ignored).
        explicit Hollow(const std::vector<std::uint8_t>& bytes);
        // The level in mm for a held volume in mL.
        float Height(float ml) const;
        // World height where the tap stream meets the hand of wrist (sign +1 right) or the water
        // of level mm in it; 0.869 (the sink) when it misses.
        float Strike(const platform::Transform& wrist, int sign, float level) const;

        std::array<float, Levels> store{};
        std::array<float, Size> floor{};
        std::array<float, TopColumns * TopRows> top{};
        std::array<float, Size> depth{};  // the water depth per floor cell of the surface last drawn
    };

    // One recorded moment of the hands and the chin.
    struct Frame {
        struct Placed {
            platform::Vector3 position{};
            platform::Quaternion rotation = platform::Quaternion::Identity();
        };
        float at = 0;
        Placed left, right, chin;
        // The world position of local in the pose of side (0 the chin, −1 left wrist, +1 right).
        static platform::Vector3 On(const Frame& frame, int side, platform::Vector3 local);
    };

    // The drop template: a unit sphere of 222 points and 440 triangles.
    struct FlyingDrop {
        static constexpr int Across = 22, Bands = 11, Count = 222;
        static const std::array<platform::Vector3, Count>& Points();
        static const std::array<int, 1320>& Faces();
    };

    WashingWater();
    ~WashingWater() override;
    void OnDestroy() override;

    // ---- Lifetime and queries
    // Makes the component ready to draw: the "ClearWater" material (a copy of fallback named
    // "Clear water" when the shader is missing or unsupported; none without a fallback), the
    // mesh "Pour and splash" and its renderer; hidden and registered. Returns the water material,
    // owned here. Call it once, before any drawing.
    platform::Material* Initialize(platform::Material* fallback);
    // Makes the water invisible; the lists and the mesh stay.
    void Hide();
    // Writes the next part of the storage that the first rebuilds fill, for Filled vertices and
    // six indices each, in the lists and in the mesh (its positions, normals, set 3 and indices,
    // which it keeps), so that their pages are in memory before the water first flows; the mesh
    // is left empty again after the last part. A part a call, for frames with little to do; false
    // once all are written, or when the water has been published or holds a rebuild (the storage
    // is then in use).
    bool PrepareRoom();
    // Hands the lists to the mesh and shows it; nothing happens when the lists are empty.
    void Publish();
    // Begins a stream rebuild for step (pour index; -1 the basin emptying) at stream time
    // seconds. A step change, seconds <= 0 or a jump of time (back, or more than 0.151 s on)
    // resets the carried state. False for seconds <= 0 (the lists are then left as they are);
    // otherwise the lists are emptied.
    bool StartJet(int step, float seconds);
    // Whether the water is shown.
    bool Flowing() const;
    // Where the stream meets the hand, or where tap or emptied water lands.
    platform::Vector3 Contact() const { return impact; }
    // The centre of the basin receiving the pour, in the component's space.
    platform::Vector3 Receiver() const { return receiver; }
    void SetReceiver(platform::Vector3 centre) { receiver = centre; }
    // Fraction 0..1 of the current pour's water that has reached the basin.
    float Collected() const { return collected; }
    void SetCollected(float fraction) { collected = fraction; }
    // The basin ripples, made on first use (or taken by TakeWaves before it, made ahead).
    PoolMotion& Waves();
    void TakeWaves(std::unique_ptr<PoolMotion> made);
    // The basin's (bowl) or the cup's water, made on first use (or taken from `made`, a section
    // of the same kind made ahead).
    WaterSection& Section(bool bowl, std::unique_ptr<WaterSection> made = {});
    // Whether some registered component shows a stream now: enabled and active, flowing, and the
    // first vertex of its lists of kind exactly 1.
    static bool HasJet();
    // The still-water material of a vessel: the first of its renderer's materials named "wave",
    // else its first; none without a renderer. The fallback a washing place gives Initialize.
    static platform::Material* VesselWater(const platform::SceneObject* vessel);

    const Landing& LeftWave() const { return leftWave; }
    const Landing& RightWave() const { return rightWave; }
    platform::Material* Water() const { return water.get(); }
    platform::MeshRenderer* Surface() const;
    platform::Mesh* GetMesh() const { return mesh.get(); }
    const std::vector<platform::Vector3>& Points() const { return points; }
    const std::vector<platform::Vector3>& Normals() const { return normals; }
    const std::vector<platform::Vector2>& Kinds() const { return kind; }
    const std::vector<int>& Indices() const { return indices; }
    // Where the stream leaves the lip this frame, and its centreline samples.
    platform::Vector3 LipPoint() const { return lip; }
    const std::array<platform::Vector3, SamplesInStream + 1>& Arcs() const { return arcs; }

    // ---- Geometry primitives (append to the lists; joins assume the previous section's
    // vertices come just before)
    void Ring(platform::Vector3 at, platform::Vector3 axis, float radius, bool join, bool horizontal, float lobe,
              int type, float phase, float ripple);
    void FluidRing(platform::Vector3 at, platform::Vector3 axis, platform::Vector3 guide, float span, float depth,
                   float elapsed, bool link, float wave);
    void Film(platform::Vector3 at, platform::Vector3 axis, platform::Vector3 across, float span, float depth, float u,
              float age, bool join);
    void Bead(platform::Vector3 at, platform::Vector3 motion, float radius, float age);
    void Spray(float t, float running, platform::Vector3 origin, bool large);
    void Ripple(platform::Vector3 origin, float t, float running);
    void Crown(platform::Vector3 surfacePoint, float time, float span, int side);
    void Bridge(int start, int i);
    void Connect(int start, int i);
    // Every quad between the section of n vertices at start and the one just before it, in the
    // order Bridge or Connect would add them one by one.
    void Join(int start, int n);

    // ---- Surfaces
    // The basin glaze under point (component space), never below level.
    float SurfaceY(platform::Vector3 point, float level) const;
    // Lifts the vertices from list position first on that lie under the glaze or the pool.
    void MeetGlaze(int first, float pool);
    // The same against the sink china.
    void MeetChina(int first);
    // Elliptic distance of a world point from the drain.
    static float Radius(platform::Vector3 p);
    // World height of the china at elliptic distance r, and its slope there.
    static float Height(float r, float& slope);
    static float Height(float r) {
        float slope = 0;
        return Height(r, slope);
    }
    // The china's unnormalised upward normal at a world point.
    static platform::Vector3 ChinaGradient(platform::Vector3 world, float r, float slope);

    // ---- Shape functions
    static float Ease(float a, float b, float t);
    static float Curve(float a, float b, float v) { return Ease(a, b, v); }
    // A release rate over span seconds whose integral is 1.
    static float Flow(float seconds, float span);
    // The lip sheet's section for a stream radius.
    static float Thickness(float radius) { return std::min(0.675f * radius, 0.0096f); }
    static float Breadth(float radius) { return std::min(1.55f * radius, 0.027f); }
    // The unit circle of a fluid cross-section: entry i = (cos, sin)(2πi/88), made once.
    static const std::array<platform::Vector2, Wet>& CrossSection();

    // ---- The pour
    // Rebuilds and publishes pour index's water at progress: floor the basin or sink water's
    // height (component space), seated over the bedside basin (else over the sink china), hand
    // the stream's contact with the receiving palm now, ridge the cup's lip now, path the rig's
    // flight (prepared for index), arrived = path.HandTime(index, progress, contact height).
    void StreamFrom(int index, float progress, float floor, bool seated, const PalmContact::Contact& hand,
                    const Lip& ridge, const CupFlight& path, float arrived);
    // The stream tube from the lip (or its falling top) to the hand.
    void Column(const CupFlight& path, float seconds, float first, float last, bool touching);
    // The sheet over the lip into the column's first section.
    void Spill(Lip& ridge, float flux, platform::Vector3 velocity, float radius);

    // ---- The basin emptied into the sink (component space; clock in seconds since the water
    // started to leave the basin)
    // Where the water leaves the tipped basin at emptying time seconds.
    static platform::Vector3 Spout(float seconds);
    // Free-fall time over height metres (floored at 0.1 mm) from an initial downward speed.
    static float Travel(float height, float initial);
    // Time of flight down to the landing of the water that left at emitted.
    float Flight(float emitted) const;
    // The age of the water landing now.
    float Oldest(float clock) const;
    // Rebuilds and publishes the emptying water: liquid the basin's water and surface its surface
    // object, to the landing point. Nothing for clock <= 0.
    void Empty(const WaterSection& liquid, const platform::Transform& surface, platform::Vector3 to, float clock);
    // The sheet from the basin water's lip row and the rim under it into the stream's first section.
    void OverBasin(const WaterSection& liquid, const platform::Transform& plane, platform::Vector3 direction,
                   float span, float depth);

    // ---- The tap, the palm water and the hand history (world)
    static constexpr float TapCloses(bool mouth) { return mouth ? 0.249f : 0.352f; }
    static constexpr float LengthOfWash(bool mouth) { return mouth ? 5.56f : 3.96f; }
    // Fall time of tap water from the outlet to the palms 0.129 m below it.
    static constexpr float TapFlight = 0.07386925f;
    // The tap stream at elapsed seconds, the tap open from start to stop, landing at the world
    // height waterY (in a vessel when inCup); publish ends the rebuild.
    void Faucet(float elapsed, float start, float stop, float waterY, bool inCup, bool publish);
    // The share of the face wash's stream falling through between the palms at wash fraction t.
    static float FallingThrough(float t, bool mouth);
    // mL held in the palm of side (+1 right) at wash fraction t.
    static float WaterHeld(int side, float t, bool mouth);
    // Appends the surface of amount mL held in the palm of wrist, seconds into the wash. Nothing
    // without the palm relief.
    void PalmSurface(const platform::Transform& wrist, int side, float amount, float seconds);
    // The palm relief, read on first use; none when it is missing or incomplete (logged once,
    // and the palm water is left out from then on).
    const Hollow* PalmRelief();
    // Records the wrists' and the neck's poses at seconds of a wash (mouth: the mouth rinse).
    void Remember(const platform::Transform& right, const platform::Transform& left, const platform::Transform& neck,
                  float seconds, bool mouth);
    // The same, for the study view's catch-up.
    void AddPose(const platform::Transform& right, const platform::Transform& left, const platform::Transform& neck,
                 float seconds, bool mouth) {
        Remember(right, left, neck, seconds, mouth);
    }
    // Where local of side (0 the chin, −1 left, +1 right wrist) was at time when.
    platform::Vector3 AtRelease(int side, float when, platform::Vector3 local) const;
    // True (and the ring emptied) unless it holds this wash with its newest entry 0 to 0.068 s
    // older than seconds.
    bool MissingHistory(bool mouth, float seconds);
    // begin parks the live ring and works on the study ring; otherwise the live ring comes back.
    void PauseRinse(bool begin);
    int Kept() const { return kept; }
    float LastLevel() const { return lastLevel; }
    void SetLastLevel(float level) { lastLevel = level; }

    // ---- The washstand water of the mouth rinse and the face wash (world)
    // Rebuilds and publishes it at seconds into the wash: right and left the wrists, head the neck.
    // Hidden, with its counters reset, outside 10 % to 100 % of the wash.
    void AtWashstand(const platform::Transform& right, const platform::Transform& left, const platform::Transform& head,
                     float seconds, bool mouth);
    // Records the poses and adds the mouth and face water of the moment.
    void SecondMotion(const platform::Transform& right, const platform::Transform& left, const platform::Transform& neck,
                      float t, float seconds, bool mouth);
    // The water carried from the palm to the lips.
    void LiftToLips(const platform::Transform& wrist, const platform::Transform& neck, float t);
    // The rinse water spat into the sink, with its drops, ripple and spray.
    void RinseOut(float seconds);
    // The drops shaken loose from the hand of side.
    void LooseWater(int side, bool mouth, float seconds);
    // The water swept up over the face by one hand.
    void SweepUp(const platform::Transform& hand, int side, float t, float seconds);
    // The drops running off the jaw after the face wash.
    void RunFromJaw(float seconds);
    // A drop released at from with speed, age seconds ago, falling into the sink bowl; nothing once
    // it has landed on the china.
    void ReleasedBead(platform::Vector3 from, platform::Vector3 speed, float age, float radius);

    // ---- The water spilling off the cupped hands at the washstand (world)
    // Everything leaving the hands seconds into the wash: the lip films, the two falling
    // channels handed to the china sheet, and in the face wash the stream between the palms.
    void SpillFromHands(const platform::Transform& right, const platform::Transform& left, float seconds, bool mouth);
    // m³/s spilling over the sides of the hands at wash time arrival.
    static float OverTheSide(float arrival, bool mouth);
    // The point at fraction f along a hand's lip for channel -1 (inner) or +1 (outer), hand-local.
    static platform::Vector3 LipPoint(int side, int channel, float f);
    // Where the channel's water leaves the hands at time, and its launch velocity.
    platform::Vector3 WetEdge(int channel, float time, bool mouth, platform::Vector3& speed) const;
    void LipFilm(const platform::Transform& hand, int side, int channel, float seconds, bool mouth);
    void LipFlight(int channel, float seconds, bool mouth);
    void BetweenPalms(float seconds);

    // ---- The run-off from the hands
    // Both sides' run-off at hand time t (seconds since water first reached the hand); running
    // how long water keeps arriving; floor the basin pool's height (component space, basin only).
    void Scatter(float t, float running, float floor, bool basin);
    void Record(float t);
    platform::Vector3 Release(float when, int side, platform::Vector3& outward) const;
    void Runoff(int side, float t, float running, float floor, bool basin);
    platform::Vector3 Drop(float seconds, float age, float u, int side, platform::Vector3 outwards, float speed,
                           platform::Vector3& velocity) const;
    float TimeToBasin(int side, platform::Vector3 radial, float now, float age, float speed, float level,
                      platform::Vector3& arrival) const;
    float TimeToChina(int side, platform::Vector3 outwards, float t, float age, float speed,
                      platform::Vector3& point) const;
    void IntoBasin(int side, float now, float time, float flow, platform::Vector3 arrival, float pool);
    // The sheet sliding down the china to the drain; arrival in world space.
    void SheetOnChina(int side, float time, float since, float running, platform::Vector3 arrival, float flow);
    void Deflect(const FilmHistory& trail, float time, float since, int side, const platform::Matrix4x4& local);

private:
    // The world axes.
    static constexpr platform::Vector3 up = platform::Vector3::Up(), down = platform::Vector3::Down(),
                                       forward = platform::Vector3::Forward(), right = platform::Vector3::Right();

    // The side's share of the flow reaching the hand at hand time w (m³/s).
    float Flux(int side, float w, float running) const;
    FilmHistory& History(int side) { return side < 0 ? port : starboard; }
    int Count() const { return static_cast<int>(points.size()); }
    // Inline: the primitives append thousands of vertices a frame.
    void Append(platform::Vector3 point, platform::Vector3 normal, platform::Vector2 code) {
        points.push_back(point);
        normals.push_back(normal);
        kind.push_back(code);
    }
    // The two triangles of the quad between a and b of one section and c and d of the next.
    void Quad(int a, int b, int c, int d) {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
        indices.push_back(c);
        indices.push_back(b);
        indices.push_back(d);
    }
    // Grows the vertex lists by n vertices and returns where the new ones start; the
    // primitives then write them in place.
    int Grow(int n);
    // The palm water's waves at one moment of a wash, the same in both palms: for each floor cell
    // of the hollow, the sine and cosine of its two swells and its ring wave (made on first use,
    // worked out again when the moment changes).
    struct Swell {
        bool made = false;
        float at = 0;  // s
        std::array<float, Hollow::Size> sineA{}, cosineA{}, sineB{}, cosineB{}, ring{};
    };
    const Swell& Swelling(float seconds);

    platform::Vector3 receiver{};
    FilmHistory port, starboard;
    std::vector<platform::Vector3> points, normals;
    std::vector<platform::Vector2> kind;
    std::vector<int> indices;
    std::array<platform::Vector2, Sides> circle{};
    std::unique_ptr<platform::Mesh> mesh;
    std::unique_ptr<PoolMotion> waves;
    std::unique_ptr<WaterSection> cup, basinSection;
    Landing leftWave, rightWave;
    float previousTime = 0;
    float collected = 0;
    platform::Handle<platform::MeshRenderer> surface;
    std::unique_ptr<platform::Material> water;
    platform::Vector3 lip{};
    platform::Vector3 impact{};
    Lip rim;
    std::array<platform::Vector3, SamplesInStream + 1> arcs{};
    int current = -2;
    const CupFlight* source = nullptr;
    std::array<Edge, Samples> trail{};
    int count = 0, head = 0;
    PalmContact::Contact contact;
    bool registered = false;
    bool published = false;
    int prepared = 0;  // the parts of PrepareRoom done
    // The palm relief and the two rings of the hand history (the live one and the study one).
    std::unique_ptr<Hollow> hollow;
    std::unique_ptr<Swell> swell;
    bool hollowFailed = false;
    std::array<std::array<Frame, Memory>, 2> rings{};
    int ring = 0;  // the ring in use: 0 live, 1 the study view's
    int firstPose = 0, kept = 0;
    bool washingMouth = false;
    float lastLevel = 0;
    struct Held {
        int firstPose = 0, kept = 0;
        bool washingMouth = false;
        float lastLevel = 0;
    } held;
};

}  // namespace devezer
