// The garments' component and its panels: building, preparing a refit and the skip test, the
// hang spring, the fan-out of the fitting jobs, publishing and the bag's contact. The fitting
// itself is in Tailoring_Fit.cpp, the fold tables in Tailoring_Folds.cpp and the shirts in
// Tailoring_Shirts.cpp.
#include "clothing/Tailoring.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "clothing/SeatPadding.h"
#include "platform/core/Errors.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Resources.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneLoader.h"

namespace devezer {

using platform::Quaternion;
using platform::Transform;
using platform::Vector2;
using platform::Vector3;
using platform::Vector4;

namespace {

// A function-local static, built at the first call, so the clock can be installed from another
// file's static initialisation without depending on the order in which files are initialised.
std::function<float()>& Clock() {
    static std::function<float()> clock;
    return clock;
}

Transform& Need(Transform* t, const std::string& what) {
    if (!t) throw platform::InvalidDataError("The garments cannot be fitted: no " + what);
    return *t;
}

platform::Renderer* RendererOf(Transform* t) { return t ? t->Owner().GetComponent<platform::Renderer>() : nullptr; }

// The kinds of panel.
struct Kind {
    // For both kinds firstCap + capSpan equals firstBody: -0.086 + 0.242 = 0.156 for a sleeve,
    // -0.026 + 0.236 = 0.21 for a leg. The cap rows therefore run into the body rows without a gap
    // or overlap; change one of the three numbers and another has to follow. lower is the length
    // of cloth beyond the elbow or knee, and uScale the texture width of one turn.
    int cap, rows;
    float lower, firstCap, capSpan, firstBody, uScale;
};
constexpr Kind sleeveKind{38, 117, 0.185f, -0.086f, 0.242f, Tailoring::SleeveStart, 0.452f};
constexpr Kind legKind{34, 155, 0.373f, -0.026f, 0.236f, 0.21f, 0.528f};

}  // namespace

// --- The armhole rings ---------------------------------------------------------------------------

ArmholeRings Tailoring::ReadArmholes(std::span<const std::uint8_t> bytes, const std::string& file) {
    if (bytes.size() < 4) throw platform::InvalidDataError("The armhole rings \"" + file + "\" are cut short");
    platform::BinaryReader r(bytes);
    const std::int32_t n = r.ReadI32();
    if (n <= 0)
        throw platform::InvalidDataError("The armhole rings \"" + file + "\" give " + std::to_string(n) +
                                         " points per ring; at least one is needed");
    // Two rings of N points at 12 bytes each, after the 4 bytes of the count: N = 2 gives 52. The
    // sum is done in 64 bits, so a huge count cannot wrap round to a plausible size, and it is
    // compared before the resize, so a damaged count never causes a large allocation.
    const std::uint64_t expected = 4 + 24ull * static_cast<std::uint64_t>(n);
    if (bytes.size() != expected)
        throw platform::InvalidDataError("The armhole rings \"" + file + "\" hold " + std::to_string(bytes.size()) +
                                         " bytes, not the " + std::to_string(expected) + " of two rings of " +
                                         std::to_string(n) + " points");
    ArmholeRings rings;
    for (auto* ring : {&rings.right, &rings.left}) {
        ring->resize(static_cast<std::size_t>(n));
        for (Vector3& p : *ring) {
            p.x = r.ReadF32();
            p.y = r.ReadF32();
            p.z = r.ReadF32();
        }
    }
    return rings;
}

// Fit copies the function into the garments it makes, so a clock set later reaches later garments
// and leaves existing ones with theirs.
void Tailoring::SetClock(std::function<float()> clock) { Clock() = std::move(clock); }

// --- The component -----------------------------------------------------------------------------

Tailoring::Tailoring() = default;
Tailoring::~Tailoring() = default;

Tailoring* Tailoring::Fit(Transform& torso, bool walking) {
    Transform& parent = Need(torso.Parent(), "parent of the torso");
    // The rings and the bones first, so a fault leaves nothing behind.
    const std::optional<std::vector<std::uint8_t>> file = platform::Resources::LoadBytes(RingFile);
    if (!file) throw platform::InvalidDataError(std::string("The armhole rings \"") + RingFile + "\" are missing");
    const ArmholeRings rings = ReadArmholes(*file, RingFile);
    // What one panel needs, gathered before anything is created. The order of the list becomes the
    // order of the panels: left sleeve, right sleeve, then the thighs in child order. Sit relies
    // on the legs being panels 2 and 3.
    struct Limb {
        Transform *upper, *lower;
        platform::Renderer* source;
        bool sleeve;
        int sign;
    };
    std::vector<Limb> limbs;
    for (const char* side : {"Left", "Right"}) {
        Transform& arm = Need(torso.Find(std::string(side) + "Arm"), std::string(side) + "Arm on the torso");
        Transform& fore = Need(arm.Find(std::string(side) + "Forearm"), std::string(side) + "Forearm on the arm");
        // The sign comes from the side on which the arm actually lies, not from its name, and it
        // later selects the ring. A missing sleeve renderer is allowed; the panel then simply has
        // no source material.
        limbs.push_back({&arm, &fore, RendererOf(arm.Find(std::string("Sleeve") + side)), true,
                         arm.LocalPosition().x > 0 ? 1 : -1});
    }
    if (walking) {
        int legs = 0;
        for (int i = 0; i < parent.ChildCount(); ++i) {
            Transform* thigh = parent.GetChild(i);
            if (thigh->Owner().Name() != "Thigh") continue;
            Transform& shin = Need(thigh->Find("Shin"), "Shin on the thigh");
            limbs.push_back({thigh, &shin, RendererOf(thigh), false, thigh->LocalPosition().x > 0 ? 1 : -1});
            ++legs;
        }
        if (legs != 2) throw platform::InvalidDataError("The garments cannot be fitted: the hips hold " +
                                                        std::to_string(legs) + " thighs, not two");
    }

    if (walking) SeatHem(torso);
    else Pajamas(torso);
    platform::SceneObject* object = torso.GetScene().CreateObject(ObjectName, &parent);
    Tailoring* t = object->AddComponent<Tailoring>();
    object->AddComponent<TailoringFinish>();
    t->clock = Clock();
    t->shirts = Shirts();
    for (const Limb& limb : limbs) {
        const std::vector<Vector3>& ring = limb.sign > 0 ? rings.right : rings.left;
        t->panels.push_back(std::make_unique<Panel>(object->GetTransform(), *limb.upper, *limb.lower, limb.source,
                                                    limb.sleeve, limb.sign, ring));
        if (!limb.sleeve) {
            // A borrowed pointer into panels. It survives the growth of the vector because the
            // panels are held by unique_ptr, and OnDestroy resets it when they go.
            if (limb.upper->LocalPosition().x < 0) t->leftLeg = t->panels.back().get();
            if (platform::Renderer* shin = RendererOf(limb.lower)) shin->SetEnabled(false);
        }
    }
    // The fold tables, the panels' largest part, one job each on the workers; the garments are
    // first fitted after this returns.
    platform::JobSystem& jobs = platform::JobSystem::Shared();
    std::vector<platform::JobHandle> tables;
    tables.reserve(t->panels.size());
    // The job holds a bare panel pointer, which is sound because the handles are awaited below
    // before Fit returns. The constructor has already filled the lengths the table is computed
    // from, and each job writes the gathers of its own panel.
    for (const auto& p : t->panels) tables.push_back(jobs.Schedule([panel = p.get()] { panel->FoldTable(); }));
    jobs.Flush();
    for (platform::JobHandle& h : tables) jobs.Await(h);
    return t;
}

const LegSurface* Tailoring::Leg(int side) const {
    // Publishing is what stores the outline into the leg's surface, so a pending fit is finished
    // first and the caller gets the newest one. A side of 0 counts as right.
    Finish();
    for (const auto& p : panels)
        if (!p->Sleeve() && p->Sign() == (side < 0 ? -1 : 1)) return p->Surface();
    return nullptr;
}

void Tailoring::LateUpdate() {
    const float dt = clock ? clock() : platform::Time::Delta();
    platform::JobSystem& jobs = platform::JobSystem::Shared();
    if (inlineJobs) {
        // Fits and publishes on the spot, so nothing is left pending for TailoringFinish. The
        // count goes up here as well, although no job is scheduled.
        for (auto& p : panels) jobsRun += p->Drape(dt) ? 1 : 0;
        return;
    }
    Finish();  // a frame's fitting is done before the next one is scheduled
    for (auto& p : panels) jobsRun += p->Dispatch(dt, jobs) ? 1 : 0;
    jobs.Flush();
}

void Tailoring::Finish() const {
    platform::JobSystem& jobs = platform::JobSystem::Shared();
    // Can be called repeatedly within a frame: a panel with nothing pending returns at once. The
    // method can be const although it publishes, because constness does not pass through the
    // unique_ptr to the panel.
    for (const auto& p : panels) p->Complete(jobs);
}

void TailoringFinish::LateUpdate() {
    if (const Tailoring* t = Owner().GetComponent<Tailoring>()) t->Finish();
}

float Tailoring::BagContact(Vector3 bar, Quaternion orientation, bool refit) {
    // With refit the leg is fitted on this thread into the same arrays a scheduled job writes, so
    // that job has to be over first.
    Finish();
    return leftLeg ? leftLeg->BagContact(bar, orientation, refit) : 0.0f;
}

void Tailoring::Sit(SeatPadding& pad, float s) {
    // The panel count is tested first, so garments without legs never open a contact on the pad
    // that nobody would close.
    if (panels.size() <= 3 || !pad.BeginContact(s)) return;
    panels[2]->Press(pad);
    panels[3]->Press(pad);
    pad.EndContact();
}

void Tailoring::OnDestroy() {
    for (auto& p : panels) p->Dispose();
    panels.clear();
    leftLeg = nullptr;
}

// --- Building a panel --------------------------------------------------------------------------

Tailoring::Panel::Panel(Transform& garments, Transform& upperBone, Transform& lowerBone, platform::Renderer* src,
                        bool sleeve, int sign, std::span<const Vector3> ring) {
    const Kind& k = sleeve ? sleeveKind : legKind;
    origin = &garments;
    joint = &upperBone;
    bend = &lowerBone;
    source = src;
    if (sleeve) {
        if (Transform* torso = upperBone.Parent()) dayShirt = torso->Find("DayShirt");
    } else {
        legSurface = std::make_unique<LegSurface>(sign);
    }
    fit.sleeve = sleeve;
    fit.sign = sign < 0 ? -1 : 1;
    fit.upper = lowerBone.LocalPosition().Magnitude();
    fit.around = sleeve ? static_cast<int>(ring.size()) : 64;
    if (fit.around < 1) throw platform::InvalidDataError("The armhole ring of a sleeve is empty");
    // One column more than there are points around: the last repeats the first in space but
    // carries the other end of the texture, so the texture does not run backwards across the seam.
    // A leg has 65 columns by 155 rows, 10075 vertices.
    fit.width = fit.around + 1;
    fit.cap = k.cap;
    fit.rows = k.rows;
    const int W = fit.width, R = fit.rows, A = fit.around, C = fit.cap;
    const float total = fit.upper + k.lower;

    const std::string name = std::string(fit.sign < 0 ? "Left " : "Right ") + (sleeve ? "sleeve" : "trouser leg");
    platform::SceneObject* object = garments.GetScene().CreateObject(name, &garments);
    auto* renderer = object->AddComponent<platform::MeshRenderer>();
    renderer->SetMotionVectors(platform::MotionVectorMode::Object);
    renderer->SetShadowCasting(platform::ShadowCastingMode::On);
    if (src) renderer->SetSharedMaterial(src->SharedMaterial());
    cloth = renderer;
    mesh = std::make_unique<platform::Mesh>(name);
    mesh->MarkDynamic();
    object->AddComponent<platform::MeshFilter>()->SetMesh(mesh.get());
    // The tube replaces the source on screen, but the source stays of use: Prepare keeps copying
    // its material, so a change of material there reaches the cloth.
    if (src) src->SetEnabled(false);

    lengths.resize(R);
    for (int r = 0; r < R; ++r) {
        if (r < C) {
            // Divided by C, not C - 1, so the last cap row stops one step short of the first body
            // row instead of doubling it. For a sleeve row 37 lies at -0.086 + 0.242 * 37 / 38,
            // about 0.1496, and row 38 at 0.156.
            lengths[r] = k.firstCap + k.capSpan * platform::Clamp01(static_cast<float>(r) / C);
        } else {
            // The last row lands exactly on the total length. The guard covers a grid with a
            // single body row, where the division would be by zero.
            const float t = C == R - 1 ? 0.0f : platform::Clamp01(static_cast<float>(r - C) / (R - 1 - C));
            lengths[r] = k.firstBody + t * (total - k.firstBody);
        }
    }
    polar.resize(W);
    for (int c = 0; c < W; ++c) {
        if (sleeve) {
            const float phi = platform::Pi + 2 * platform::Pi * c / A;
            polar[c] = {std::cos(phi), std::sin(phi)};
        } else {
            // From the folded index, so the two halves mirror exactly and the seam is column 0.
            const int m = std::min(c, A - c);
            const float angle = 2 * platform::Pi * m / A;
            float x = -std::cos(angle), y = std::sin(angle);
            // Sets the quarter points to exact zeros, where sine and cosine leave a rounding
            // residue. With 64 columns, column 16 gives (0, -1) and its mirror, column 48, has the
            // same m = 16 and gives (0, 1).
            if (4 * m == A) x = 0;
            if (m == 0 || 2 * m == A) y = 0;
            polar[c] = {x, 2 * c <= A ? -y : y};
        }
    }
    std::vector<Vector2> uv0(static_cast<std::size_t>(W) * R), uv1(uv0.size());
    gathers.resize(uv0.size());
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < W; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * W + c;
            const float v = static_cast<float>(c) / A, L = lengths[r];
            uv0[i] = {k.uScale * v, L};
            // The second set is mirrored around a sleeve, running from 0.5 to 1 and back, with its
            // length counted from the first row at -0.086. On a leg it runs once around, and its
            // length is counted up from the lower end.
            uv1[i] = sleeve ? Vector2{std::min(v, 1 - v) + 0.5f, L + 0.086f} : Vector2{v, total - L};
        }
    std::vector<int> triangles;
    triangles.reserve(static_cast<std::size_t>(A) * (R - 1) * 6);
    for (int r = 0; r < R - 1; ++r)
        for (int c = 0; c < A; ++c) {
            const int i = r * W + c;
            // Two triangles per cell, sharing the diagonal from i + 1 to i + W. Cells start at
            // columns 0 to A - 1 only, since the repeated last column is just the right edge of
            // the final cell.
            triangles.insert(triangles.end(), {i, i + 1, i + W, i + 1, i + W + 1, i + W});
        }
    const std::size_t n = uv0.size();
    vertices.assign(n, Vector3{});
    normals.assign(n, Vector3{0, 0, 1});
    previous.assign(n, Vector3{});
    displacements.assign(n, Vector4{0, 0, 0, 0});
    mesh->SetVertices(vertices);
    mesh->SetUVs(0, uv0);
    mesh->SetUVs(1, uv1);
    mesh->SetTriangles(triangles, 0, false);
    mesh->SetNormals(normals);
    mesh->SetUVs(5, std::span<const Vector4>(displacements));

    if (sleeve) {
        inset.assign(ring.begin(), ring.end());
        // The first point is repeated at the end so that the ring has one point per column,
        // including the repeated seam column.
        inset.push_back(ring.front());
        planes.assign(1, Vector3{});
        envelope.assign(1, 0.0f);
    } else {
        inset.assign(1, Vector3{});
        planes.assign(legSurface->Planes().begin(), legSurface->Planes().end());
        envelope.assign(LegSurface::Size, 0.0f);
    }
    // The record's spans point into the panel's own vectors, so from here on those may be written
    // in place but not resized, reassigned to another size or swapped; a reallocation would leave
    // fit and job pointing at freed memory.
    fit.inset = inset;
    fit.planes = planes;
    fit.envelope = envelope;
    fit.gathers = gathers;
    fit.polar = polar;
    fit.lengths = lengths;
    fit.vertices = vertices;
    fit.normals = normals;
    fit.previous = previous;
    fit.displacements = displacements;
}

void Tailoring::Panel::FoldTable() {
    const int W = fit.width, R = fit.rows, A = fit.around;
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < W; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * W + c;
            const float v = static_cast<float>(c) / A, L = lengths[r];
            const float phi = (2 * v + 1) * platform::Pi;
            // The mask keeps folds away from both ends of the sleeve. It is 0 at the first row, L
            // = -0.086, half way up at L = 0.004 and full from 0.094; past the elbow it fades from
            // 0.121 and is 0 again from 0.174, before the cloth ends at 0.185.
            gathers[i] = fit.sleeve ? ShirtSleeve(phi, L, L - fit.upper,
                                                  Ease(-0.086f, 0.094f, L) * (1 - Ease(0.121f, 0.174f, L - fit.upper)),
                                                  fit.sign)
                                    : Pleats(phi, L, fit.upper, fit.sign);
        }
}

Tailoring::Panel::~Panel() { Dispose(); }

// --- Preparing a refit -----------------------------------------------------------------------------

bool Tailoring::Panel::Prepare(float dt) {
    Transform* o = origin.Get();
    Transform* up = joint.Get();
    Transform* low = bend.Get();
    platform::MeshRenderer* r = cloth.Get();
    if (!o || !up || !low || !r || !mesh) return false;
    // A hidden limb forgets its state: with started false the hang spring begins again at rest,
    // and with fittedFrame at -1 the next fit has no history, so cloth that reappears does not
    // report a jump from its old place as motion.
    if (!up->Owner().ActiveInHierarchy()) {
        if (r->Enabled()) r->SetEnabled(false);
        started = false;
        fittedFrame = -1;
        clearMotion = false;
        return false;
    }
    if (!r->Enabled()) r->SetEnabled(true);
    if (platform::Renderer* s = source.Get(); s && r->SharedMaterial() != s->SharedMaterial())
        r->SetSharedMaterial(s->SharedMaterial());

    // Bone rotations and the root are taken into the garments' own frame. When the whole character
    // is moved or turned as one, they stay the same and the fit can be skipped.
    const Quaternion q = Quaternion::Inverse(o->Rotation());
    const Quaternion S = q * up->Rotation();
    const Quaternion E = q * low->Rotation();
    const Vector3 root = o->InverseTransformPoint(up->Position());
    const Transform* shirt = dayShirt.Get();
    const bool tucked = shirt && shirt->Owner().ActiveSelf();
    // Runs before the skip test because the spring has to advance while the bones are still; the
    // sleeve goes on being refitted until the hang has settled. Legs have no hang.
    const Vector3 hangNow = fit.sleeve ? Response(dt) : Vector3{};

    // The comparison is with the pose last fitted, not with the last frame, so a slow drift adds
    // up until it triggers a refit. A quaternion dot of 0.999999 is a turn of about 0.16 degrees.
    // The same rotation with its sign flipped fails the test, which costs only a needless refit.
    if (started && tucked == fit.tucked && (hangNow - formerHang).SqrMagnitude() < 3.6e-10f &&
        Quaternion::Dot(S, lastShoulder) > 0.999999f && Quaternion::Dot(E, lastElbow) > 0.999999f &&
        (root - lastPosition).SqrMagnitude() < 1e-9f) {
        if (clearMotion && fittedFrame != platform::Time::FrameCount()) {
            std::fill(displacements.begin(), displacements.end(), Vector4{0, 0, 0, 0});
            UploadMotion();
        }
        clearMotion = false;
        return false;
    }
    const int frameNow = platform::Time::FrameCount();
    // Only the first fit in a frame saves the old vertices. A second one, as from BagContact,
    // keeps measuring motion against the earlier frame's shape instead of the shape fitted a
    // moment ago. Copying, not swapping, keeps the spans valid.
    if (fittedFrame != frameNow) {
        fit.hasHistory = fittedFrame >= 0;
        if (fit.hasHistory) std::copy(vertices.begin(), vertices.end(), previous.begin());
        fittedFrame = frameNow;
    }
    lastShoulder = S;
    lastElbow = E;
    lastPosition = root;
    formerHang = hangNow;
    started = true;

    const Vector3 a = S * Vector3{0, 0, -1}, b = E * Vector3{0, 0, -1};
    // The upper clamp keeps rounding from pushing acos out of its domain. The lower one holds the
    // angle about 0.011 rad short of a half turn, even for a limb folded right back on itself.
    const float angle = std::acos(std::clamp(Vector3::Dot(a, b), -0.99994f, 1.0f));
    const Vector3 axb = Vector3::Cross(a, b);
    const float axbLength = axb.Magnitude();
    // The axis of the bend. On a straight limb the cross product vanishes and no axis is defined,
    // so h is left zero rather than divided by almost nothing.
    const Vector3 h = axbLength > 1e-5f ? axb / axbLength : Vector3{};
    const Quaternion P = q * (up->Parent() ? up->Parent()->Rotation() : Quaternion::Identity());
    const Vector3 outward = P * Vector3{static_cast<float>(fit.sign), 0, 0};
    const Vector3 upAxis = P * Vector3{0, 0, 1};
    Vector3 N;
    if (fit.sleeve) {
        N = Quaternion::FromToRotation(outward, a) * upAxis;
        // The part of outward at right angles to the arm; its squared length is the squared sine
        // of the angle between them. An arm stretched straight out gives 0, hence k1 = 0 and no
        // correction.
        const Vector3 across = outward - a * Vector3::Dot(a, outward);
        const float k1 = Ease(0.19f, 0.71f, across.SqrMagnitude());
        // The bounds are given in falling order, so the weight grows as the arm drops: 0 while a ·
        // up is above -0.114, 1 from -0.561 down. Together with k1 it turns the normal at most 11
        // percent of the way towards side.
        const float k2 = Ease(-0.114f, -0.561f, Vector3::Dot(a, upAxis));
        const float acrossLength = across.Magnitude();
        const Vector3 side = acrossLength > 1e-5f ? across / acrossLength : Vector3{};
        if (side.SqrMagnitude() > 0) N = Vector3::Slerp(N, side, 0.11f * k1 * k2);
    } else {
        N = Quaternion::FromToRotation(Vector3{0, 0, -1}, a) * Vector3{static_cast<float>(fit.sign), 0, 0};
    }
    const Vector3 aN = Vector3::Cross(a, N);
    const float aNLength = aN.Magnitude();
    // With a and N nearly parallel there is no cross direction, and both v and u become zero.
    // Otherwise u, taken below as v × a, is N without its part along the limb, at unit length, so
    // a, u and v form a right-angled frame.
    const Vector3 v = aNLength > 1e-5f ? aN / aNLength : Vector3{};
    fit.root = root;
    fit.tiltCloth = hangNow;
    fit.shoulder = P;
    fit.h = h;
    fit.u = Vector3::Cross(v, a);
    fit.v = v;
    fit.outward = outward;
    fit.up = upAxis;
    fit.a = a;
    fit.b = b;
    fit.elbow = root + a * fit.upper;
    fit.tucked = tucked;
    fit.angle = angle;
    fit.seamOffset = up->LocalPosition();
    return true;
}

bool Tailoring::Panel::Dispatch(float dt, platform::JobSystem& jobs) {
    if (!Prepare(dt)) return false;
    // The worker reads this copy, so fit can be prepared again without changing the record under
    // it. The arrays behind the spans are still shared, and the job points into the panel, which
    // therefore has to outlive it.
    job = fit;
    const FitPanel* record = &job;
    task = jobs.Schedule([record] { record->Execute(); });
    pending = true;
    return true;
}

void Tailoring::Panel::Complete(platform::JobSystem& jobs) {
    if (!pending) return;
    pending = false;
    jobs.Await(task);
    Publish();
}

bool Tailoring::Panel::Drape(float dt) {
    if (!Prepare(dt)) return false;
    job = fit;
    job.Execute();
    Publish();
    return true;
}

void Tailoring::Panel::Publish() {
    if (!mesh) return;
    // The envelope is filled by the fit, so the leg's outline is stored together with the mesh of
    // the same fit and the two never come from different poses.
    if (legSurface) legSurface->Store(envelope);
    mesh->SetVertices(vertices);
    mesh->SetNormals(normals);
    UploadMotion();
    clearMotion = fit.hasHistory;
    // The bounds follow the vertices as they are written.
}

void Tailoring::Panel::UploadMotion() {
    if (mesh && static_cast<int>(displacements.size()) == mesh->VertexCount())
        mesh->SetUVs(5, std::span<const Vector4>(displacements));
}

// --- The hang spring ---------------------------------------------------------------------------

Vector3 Tailoring::Panel::Response(float dt) {
    Transform* low = bend.Get();
    Transform* o = origin.Get();
    if (!low || !o) return {};
    // A point 3.5 cm beyond the elbow along the forearm, since the limb runs down the bone's -z.
    // It is followed in world space, so walking and turning shake the sleeve as well as the arm's
    // own movement.
    const Vector3 p = low->Position() - low->Forward() * 0.035f;
    const Vector3 rest{0, -0.00178f, 0};
    // A first use, or a jump of more than 16 cm between calls, puts the spring at rest; read as
    // speed, such a jump would fling the cloth.
    if (!started || (p - clothPoint).SqrMagnitude() > 0.0256f) {
        hang = rest;
        clothVelocity = settleSpeed = {};
    } else if (dt > 1e-5f) {
        // The exponential makes the smoothing of the speed independent of the frame rate: at 60
        // frames a second g is about 0.51, and shorter frames take proportionately less.
        const float g = platform::Clamp01(1 - std::exp(-43 * dt));
        const Vector3 velocity = clothVelocity + ((p - clothPoint) / dt - clothVelocity) * g;
        // Old speed minus new, so the push is against the acceleration and the cloth lags behind
        // the arm. It is capped at a length of 19 (361 squared-length) to tame sudden starts.
        Vector3 push = (clothVelocity - velocity) / dt;
        if (push.SqrMagnitude() > 361) push = push.Normalized() * 19;
        clothVelocity = velocity;
        // Keeps each step at or below 1/150 s, so the stiff spring stays stable in long frames:
        // 1/60 s is split into 3 steps of about 5.6 ms.
        const int n = std::max(1, static_cast<int>(std::ceil(150 * dt)));
        const float tau = dt / n;
        for (int i = 0; i < n; ++i) {
            // The speed is updated before the offset that uses it, which is steadier than the
            // other order. The spring's natural rate is 35 per second (1225 = 35²) and it is
            // underdamped, so it overshoots a little before settling.
            settleSpeed += (push * 0.204f + (rest - hang) * 1225 - settleSpeed * 37) * tau;
            hang += settleSpeed * tau;
            if (hang.SqrMagnitude() > 1.39129e-5f) hang = hang.Normalized() * 0.00373f;
        }
    }
    // Stored even when no time has passed, so a movement made while the clock stands still is not
    // read as speed at the next step.
    clothPoint = p;
    return o->InverseTransformDirection(hang);
}

// --- The bag against the leg ---------------------------------------------------------------------

float Tailoring::Panel::BagContact(Vector3 bar, Quaternion orientation, bool refit) {
    if (refit) Drape(0);
    Transform* o = origin.Get();
    if (!started || !o) return 0;
    const Quaternion qb = Quaternion::Inverse(orientation);
    const Quaternion turn = o->Rotation();
    const Vector3 place = o->Position();
    float depth = -0.005f;
    for (const Vector3& v : vertices) {
        const Vector3 p = qb * (turn * v + place - bar);
        // The bag's front lies at x = 0.139 at most, so a vertex can be no deeper than 0.139 -
        // p.x. One that cannot beat the depth found so far is dropped early, and the test tightens
        // as depth grows.
        if (p.y < -0.527f || p.y > -0.043f || p.x >= 0.139f - depth) continue;
        // The front is flat between y = -0.23 and -0.421 and slopes back above and below; at y =
        // -0.043 it is down to about 0.009. Beyond 0.218 to either side the depth is reduced by
        // twice the excess, so the contact fades at the edges instead of stopping.
        const float d = std::min({0.139f, (-0.23f - p.y) * 0.697f + 0.139f, (-0.421f - p.y) * -0.782f + 0.139f}) - p.x -
                        2 * std::max(std::fabs(p.z) - 0.218f, 0.0f);
        depth = std::max(depth, d);
    }
    // Below 5 mm a parabola replaces the line: -0.005 gives 0, 0 gives 0.00125 and 0.005 gives
    // 0.005, where its slope is 1 as well, so the result joins the line without a step or a kink.
    return depth >= 0.005f ? depth : (depth + 0.005f) * (depth + 0.005f) / 0.02f;
}

void Tailoring::Panel::Press(SeatPadding& pad) {
    Drape(0);
    const Transform* o = origin.Get();
    if (!started || !o) return;
    // Vertices are stored row by row, so a count of whole rows from the start is enough: 65
    // columns times 34 + 34 rows, 4420 vertices.
    pad.Trace(o->LocalToWorldMatrix(), vertices, fit.width * (fit.cap + 34));
}

void Tailoring::Panel::Dispose() {
    // A job still running writes into this panel's arrays, so it is waited for before they can be
    // freed; its result is not published. OnDestroy and the destructor both come here, and the
    // second call finds nothing pending and no mesh.
    if (pending) {
        pending = false;
        platform::JobSystem::Shared().Complete(task);
    }
    if (cloth) {
        // The filter was given a bare pointer to the mesh, so it has to let go before the mesh is
        // freed below.
        if (platform::MeshFilter* filter = cloth->Owner().GetComponent<platform::MeshFilter>()) filter->SetMesh(nullptr);
    }
    mesh.reset();
}

}  // namespace devezer
