// The portrait model "RuzuvodPortrait": the detailed head the game puts on the rig's neck, under
// "PortraitLibrary". The face "Skin" with the eleven channel blend shapes, the eyes, brows,
// lashes, teeth, tongue, the beard parts, the cap and the head hair "Waves".
//
// Everything is shaped in the neck's frame (x across to his right, y from the face back, z up;
// the eye point between the eyes at (0, -0.104, 0.113), the lips at (0, -0.1189, 0.0514)) and
// carried into the clone's own frame at the end, since the game places the clone at (0, -0.0092,
// -0.019) on the neck, scaled (0.925, 0.899, 0.901).
//
// The face is one grid around the head (columns around, rows from the collar to the crown),
// split along the lip line and the two eye lines: the vertices of those lines are doubled, the
// upper and lower lids and lips taking one copy each, so that the mouth opens and the lids part.
// Every point of the face and of the parts that sit on it comes from one function of its place
// and the expression, so each blend shape is the difference between the face with that channel
// at 1 and the face at rest, and the beard, brows and lashes move as the skin under them does.
//
// Sections: the expression and the face function; the face mesh; the eyes; the hair on the face
// (brows, lashes, beard, moustache, sideburns, whiskers); the teeth and tongue; the cap and the
// head hair; the model.
#include <array>
#include <cmath>
#include <functional>

#include "tools/assetgen/Content.h"
#include "tools/assetgen/Materials.h"
#include "tools/assetgen/Noise.h"
#include "platform/io/BinaryReader.h"

namespace assetgen {

namespace {

const Matrix4x4 I = Matrix4x4::Identity();

float S(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}
float Gauss(float d) { return std::exp(-d * d); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// ---- The expression and the face function ---------------------------------------------------

enum Channel { Open, Rounded, Wide, Close, Brow, Focus, Labial, Lift, Fricative, Smile, LookDown, ChannelCount };
const char* const ChannelNames[ChannelCount] = {"Open",  "Rounded", "Wide",      "Close", "Brow",    "Focus",
                                                "Labial", "Lift",   "Fricative", "Smile", "LookDown"};
using Expression = std::array<float, ChannelCount>;

Expression Only(int channel) {
    Expression e{};
    e[static_cast<std::size_t>(channel)] = 1;
    return e;
}

// Anatomy in the neck's frame.
constexpr float AxisY = -0.005f;          // the head's vertical axis
constexpr float EyeX = 0.032f, EyeZ = 0.113f, EyeY = -0.0885f;
constexpr float EyeRadius = 0.0118f, LidRadius = 0.0132f;
constexpr float EyeHalf = 0.0135f;        // half the eye's width, corner to corner
constexpr float LipZ = 0.0514f, MouthHalf = 0.0235f;
constexpr Vector3 JawHinge{0, 0.004f, 0.082f};
constexpr float JawOpenDeg = 13;

// Heights of the stations of every meridian, from the collar to the crown, and their distance
// from the head's axis in front, at the side and at the back.
constexpr int Stations = 16;
constexpr float StationZ[Stations] = {-0.130f, -0.070f, -0.015f, 0.003f, 0.010f, 0.030f, 0.046f, LipZ,
                                      0.058f,  0.072f,  EyeZ,    0.137f, 0.165f, 0.195f, 0.220f, 0.236f};
constexpr float FrontR[Stations] = {0.060f, 0.056f, 0.054f, 0.075f, 0.100f, 0.111f, 0.114f, 0.1142f,
                                    0.116f, 0.111f, 0.0985f, 0.103f, 0.097f, 0.083f, 0.056f, 0.0f};
constexpr float SideR[Stations] = {0.070f, 0.056f, 0.054f, 0.056f, 0.058f, 0.061f, 0.064f, 0.065f,
                                   0.066f, 0.069f, 0.074f, 0.076f, 0.074f, 0.065f, 0.046f, 0.0f};
constexpr float BackR[Stations] = {0.066f, 0.052f, 0.050f, 0.051f, 0.053f, 0.056f, 0.060f, 0.063f,
                                   0.067f, 0.076f, 0.093f, 0.096f, 0.090f, 0.075f, 0.050f, 0.0f};
constexpr float LipStation = 7, EyeStation = 10;

// Catmull-Rom through the stations of one profile at station parameter t (0..15).
float Through(const float (&v)[Stations], float t) {
    const int i = std::clamp(static_cast<int>(std::floor(t)), 0, Stations - 2);
    const float u = std::clamp(t - static_cast<float>(i), 0.0f, 1.0f);
    const float p0 = v[std::max(i - 1, 0)], p1 = v[i], p2 = v[i + 1], p3 = v[std::min(i + 2, Stations - 1)];
    return 0.5f * (2 * p1 + (p2 - p0) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u * u + (3 * p1 - p0 - 3 * p2 + p3) * u * u * u);
}

// A place on the face: around (phi, radians, 0 in front, positive toward his right), up (the
// station parameter), and which copy of a doubled line it is (+1 the upper lid or lip, -1 the
// lower, 0 neither).
struct Site {
    float phi = 0, t = 0;
    int copy = 0;
};

// The bare head at a site: the meridian's distance from the axis blended between the front, the
// side and the back profiles.
Vector3 Bare(float phi, float t) {
    const float a = std::fabs(phi);
    float r;
    if (a <= Pi / 2) {
        r = Lerp(Through(FrontR, t), Through(SideR, t), std::pow(std::sin(a), 2.6f));
    } else {
        const float w = std::sin(a - Pi / 2);
        r = Lerp(Through(SideR, t), Through(BackR, t), w * w);
    }
    const float z = Through(StationZ, t);
    return {r * std::sin(phi), AxisY - r * std::cos(phi), z};
}

// How much a point belongs to the front of the face (1 within 50 degrees, 0 beyond 100).
float Frontal(float phi) { return 1 - S((std::fabs(phi) - 0.87f) / 0.87f); }

// The nose, the brow ridge, the cheekbones, the eye sockets and the lips on the bare head.
Vector3 Features(Vector3 p, float phi) {
    const float x = std::fabs(p.x), z = p.z, front = Frontal(phi);
    // The nose: its reach in front of the face and its half width along its height.
    float reach = 0, width = 0.009f;
    if (z > 0.059f && z < 0.121f) {
        if (z < 0.068f) reach = 0.019f * S((z - 0.059f) / 0.009f), width = 0.0165f;
        else if (z < 0.079f) reach = Lerp(0.019f, 0.027f, S((z - 0.068f) / 0.011f)), width = Lerp(0.0165f, 0.0115f, (z - 0.068f) / 0.011f);
        else reach = Lerp(0.027f, 0.0f, S((z - 0.079f) / 0.042f)), width = Lerp(0.0115f, 0.0085f, (z - 0.079f) / 0.042f);
    }
    p.y -= front * reach * Gauss(x / width);
    // The wings beside the nose's base.
    p.y -= front * 0.0045f * Gauss((x - 0.0145f) / 0.006f) * Gauss((z - 0.069f) / 0.006f);
    // The crease round the wing of the nose, and the fold from it down past the mouth's corner.
    p.y += front * 0.0014f * Gauss((x - 0.0205f) / 0.0025f) * Gauss((z - 0.070f) / 0.007f);
    const float fold = 0.026f + 0.2f * (0.066f - z);
    p.y += front * 0.0012f * Gauss((x - fold) / 0.004f) * Gauss((z - 0.056f) / 0.012f);
    // The brow ridge: an arch over each eye that meets softly above the nose, with the forehead
    // easing back above it; the eye sockets under it.
    const float arch = Gauss((x - 0.027f) / 0.024f) + 0.55f * Gauss(x / 0.012f);
    p.y -= front * 0.0034f * arch * Gauss((z - 0.133f) / 0.013f);
    p.y += front * 0.0012f * Gauss((z - 0.158f) / 0.012f) * Gauss(x / 0.03f);
    // The cheekbones, high and out toward the temples, the cheek hollow below them.
    p.y -= 0.0058f * Gauss((x - 0.052f) / 0.017f) * Gauss((z - 0.094f) / 0.012f);
    p.x += (p.x < 0 ? -1.0f : 1.0f) * 0.0022f * Gauss((x - 0.06f) / 0.012f) * Gauss((z - 0.096f) / 0.012f) * front;
    p.y += 0.0022f * Gauss((x - 0.05f) / 0.013f) * Gauss((z - 0.069f) / 0.011f);
    // The eye sockets, shallow enough that the lids run on into the skin round them.
    p.y += front * 0.0015f * Gauss((x - EyeX) / 0.015f) * Gauss((z - EyeZ) / 0.012f);
    // The lips, full in the middle: the upper one with its bow and the groove above it (the
    // philtrum between two ridges), the lower one fuller.
    const float across = Gauss(std::pow(x / 0.022f, 2.0f));
    p.y -= front * across * (0.0036f * Gauss((z - 0.0565f) / 0.004f) + 0.0044f * Gauss((z - 0.0462f) / 0.0048f));
    p.y -= front * 0.0008f * Gauss((std::fabs(x) - 0.006f) / 0.0025f) * Gauss((z - 0.0605f) / 0.003f);
    p.y += front * 0.0006f * Gauss(x / 0.003f) * Gauss((z - 0.0625f) / 0.004f);
    // A groove under the lower lip and the chin's ball.
    p.y += front * 0.002f * Gauss((z - 0.038f) / 0.004f) * Gauss(x / 0.02f);
    p.y -= front * 0.003f * Gauss((z - 0.022f) / 0.01f) * Gauss(x / 0.02f);
    return p;
}

// The rotation of the jaw by `deg` about its hinge.
Vector3 Jaw(Vector3 p, float deg) {
    return JawHinge + Quaternion::AngleAxis(deg, {1, 0, 0}) * (p - JawHinge);
}

// How far a point of the face follows the jaw (0..1).
float JawWeight(const Site& s, Vector3 p) {
    const float m = std::fabs(p.x) / MouthHalf;
    float below;
    if (s.copy < 0 && std::fabs(s.t - LipStation) < 1e-4f) below = 1;
    else if (s.t >= LipStation) below = 0;
    else below = Lerp(1.0f, S((LipZ - p.z) / 0.022f), S((m - 0.9f) / 0.9f));
    const float side = 1 - S((std::fabs(s.phi) - 1.45f) / 0.55f);
    const float neck = S((p.z + 0.035f) / 0.045f);
    return below * side * neck;
}

// The mouth's region around the lips, 1 at the lips, and whether the point is of the upper lip.
float MouthWeight(Vector3 p) {
    return Gauss(std::pow(p.x / 0.03f, 2.0f) * 0.9f) * Gauss((p.z - LipZ) / 0.016f) * (p.y < -0.085f ? 1.0f : 0.0f);
}
bool Upper(const Site& s, Vector3 p) { return s.copy > 0 || (s.copy == 0 && p.z >= LipZ); }

// The lids' openings at rest across the eye (s -1 at the inner corner, +1 at the outer), and the
// line where they meet when shut.
float LidUp(float s) { return 0.0045f * std::pow(std::max(0.0f, 1 - s * s), 0.7f) * (1 + 0.12f * s); }
float LidDown(float s) { return 0.0031f * std::pow(std::max(0.0f, 1 - s * s), 0.8f); }
float LidMeet(float s) { return -0.0021f * std::max(0.0f, 1 - s * s); }
constexpr float UpperBand = 0.016f, LowerBand = 0.012f;

// The eye region of a point: the lids part along the eye line and wrap round the eyeball.
Vector3 Lids(const Site& s, Vector3 p, const Expression& e) {
    const float sx = (std::fabs(p.x) - EyeX) / EyeHalf;
    const float d = p.z - EyeZ;
    if (std::fabs(sx) > 1.6f || d > UpperBand + 0.004f || d < -LowerBand - 0.004f) return p;
    const bool onLine = std::fabs(s.t - EyeStation) < 1e-4f;
    const bool upperSide = onLine ? s.copy > 0 : d > 0;
    const float up = LidUp(sx), down = LidDown(sx), meet = LidMeet(sx);
    float dz = d;
    if (upperSide && d <= UpperBand) {
        // The upper lid's edge, from where it rests toward where the lids meet.
        float edge = up + (meet - up) * (e[Close] + 0.12f * e[Focus]);
        // Looking down the skin over the upper lid follows the gaze without closing the eye.
        const float crease = -0.0016f * e[LookDown] * S(d / 0.006f) * (1 - S((d - UpperBand * 0.8f) / (UpperBand * 0.2f)));
        dz = edge + d * (UpperBand - edge) / UpperBand + crease;
    } else if (!upperSide && d >= -LowerBand) {
        const float rest = -down;
        float edge = rest + (meet - rest) * (e[Close] + 0.35f * e[Focus] + 0.2f * e[Smile]) - 0.0008f * e[LookDown];
        dz = edge + d * (edge + LowerBand) / LowerBand;
    }
    Vector3 q{p.x, p.y, EyeZ + dz};
    // Near the opening the lids lie on a sphere just off the eyeball, and nowhere do they sink
    // into it: a lid drawn down over the eye slides over the ball.
    const float hug = (1 - S((std::fabs(sx) - 0.8f) / 0.75f)) * (1 - S((std::fabs(dz) - 0.005f) / 0.011f));
    const Vector3 centre{p.x < 0 ? -EyeX : EyeX, EyeY, EyeZ};
    // The point of the sphere's front in line with q seen from in front (so that the rows keep
    // their heights), else the nearest point of the sphere.
    const float dx = q.x - centre.x, across = LidRadius * LidRadius - dx * dx - dz * dz;
    const Vector3 on = across > 0.02f * LidRadius * LidRadius ? Vector3{q.x, centre.y - std::sqrt(across), q.z}
                                                              : centre + (q - centre).Normalized() * LidRadius;
    q = q + (on - q) * hug;
    if ((q - centre).Magnitude() < LidRadius) q = centre + (q - centre).Normalized() * LidRadius;
    return q;
}

// The brows and forehead raised, and drawn down and in by a focused look.
Vector3 Forehead(Vector3 p, float phi, const Expression& e) {
    const float band = S((p.z - 0.116f) / 0.016f) * (1 - S((p.z - 0.2f) / 0.03f)) * Frontal(phi);
    const float browLine = Gauss((p.z - 0.136f) / 0.012f) * Gauss((std::fabs(p.x) - 0.034f) / 0.028f);
    p.z += 0.0045f * e[Brow] * band;
    p.z -= 0.0018f * e[Focus] * browLine;
    p.x -= 0.0012f * e[Focus] * browLine * (p.x < 0 ? -1.0f : 1.0f);
    p.z += 0.0008f * e[Smile] * browLine;
    return p;
}

// The lips and the mouth's corners.
Vector3 Mouth(const Site& s, Vector3 p, const Expression& e) {
    const float w = MouthWeight(p);
    if (w <= 0) return p;
    const bool upper = Upper(s, p);
    const float side = p.x < 0 ? -1.0f : 1.0f;
    const float lip = Gauss(std::pow(p.x / 0.026f, 4.0f)) * Gauss((p.z - LipZ) / 0.008f);
    Vector3 d{};
    // Rounded: the lips drawn together and pushed forward; Wide: the corners drawn out.
    d.x += -0.3f * p.x * e[Rounded] * w;
    d.y += -0.006f * e[Rounded] * lip;
    d.x += 0.16f * p.x * e[Wide] * w;
    d.y += 0.0015f * e[Wide] * w * std::fabs(p.x) / MouthHalf;
    // Labial: the lips pressed together and rolled in; Lift: the upper lip raised; Fricative:
    // the lower lip drawn up and back under the upper teeth.
    d.z += (upper ? -0.0015f : 0.0016f) * e[Labial] * lip;
    d.y += 0.0022f * e[Labial] * lip;
    if (upper) d.z += 0.0032f * e[Lift] * lip;
    if (!upper) {
        d.z += 0.0022f * e[Fricative] * lip;
        d.y += 0.0045f * e[Fricative] * lip;
    }
    // Smile: the corners up, back and out, the cheeks lifted.
    const float corner = Gauss((std::fabs(p.x) - MouthHalf) / 0.014f) * Gauss((p.z - LipZ) / 0.014f);
    d.z += 0.0045f * e[Smile] * corner;
    d.y += 0.004f * e[Smile] * corner;
    d.x += 0.004f * side * e[Smile] * corner;
    return p + d;
}

Vector3 Cheeks(Vector3 p, const Expression& e) {
    const float cheek = Gauss((std::fabs(p.x) - 0.042f) / 0.016f) * Gauss((p.z - 0.083f) / 0.015f) * (p.y < -0.06f ? 1.0f : 0.0f);
    p.z += (0.0022f * e[Smile] + 0.0012f * e[Focus]) * cheek;
    p.y -= 0.0015f * e[Smile] * cheek;
    return p;
}

// The face at a site with an expression.
Vector3 FacePoint(const Site& s, const Expression& e) {
    Vector3 p = Features(Bare(s.phi, s.t), s.phi);
    const float jaw = JawWeight(s, p);
    p = Mouth(s, p, e);
    p = Cheeks(p, e);
    p = Forehead(p, s.phi, e);
    p = Lids(s, p, e);
    if (jaw > 0 && e[Open] > 0) p = Jaw(p, JawOpenDeg * e[Open] * jaw);
    return p;
}

// The outward normal of the face at rest near a site, from its neighbours.
Vector3 FaceNormal(const Site& s) {
    const Expression rest{};
    const float h = 0.01f;
    const Vector3 a = FacePoint({s.phi - h, s.t, s.copy}, rest), b = FacePoint({s.phi + h, s.t, s.copy}, rest);
    const Vector3 c = FacePoint({s.phi, std::max(s.t - 0.05f, 0.0f), s.copy}, rest);
    const Vector3 d = FacePoint({s.phi, std::min(s.t + 0.05f, 15.0f), s.copy}, rest);
    // The differences are millimetres long: scaled up before they are crossed and normalised.
    const Vector3 n = Vector3::Cross((b - a) * 1000, (d - c) * 1000);
    return n.SqrMagnitude() > 1e-8f ? n.Normalized() : Vector3{std::sin(s.phi), -std::cos(s.phi), 0};
}

// Adds a blend shape for every channel to a mesh whose vertices come from `at`.
void AddChannels(Mesh& mesh, const std::function<Vector3(std::size_t, const Expression&)>& at, bool withNormals = true) {
    for (int c = 0; c < ChannelCount; ++c) {
        const Expression e = Only(c);
        mesh.AddShape(ChannelNames[c], [&](std::size_t i, Vector3 rest) { return at(i, e) - rest; }, withNormals);
    }
}

// The clone's own frame from the neck's.
Matrix4x4 IntoClone() {
    return Matrix4x4::Scale({1 / 0.925f, 1 / 0.899f, 1 / 0.901f}) * Matrix4x4::Translate({0, 0.0092f, 0.019f});
}

// ---- The face mesh -----------------------------------------------------------------------------

// Columns around the head, dense in front; rows up the meridians, dense at the chin, the lips,
// the nose and the eyes.
std::vector<float> Columns() {
    std::vector<float> phi;
    constexpr int n = 96;
    for (int k = 0; k < n; ++k) {
        const float t = -1 + 2.0f * k / n;
        phi.push_back(Pi * (0.32f * t + 0.68f * t * t * t));
    }
    return phi;
}

std::vector<float> Rows() {
    std::vector<float> t;
    auto span = [&](float from, float to, int steps) {
        for (int i = 0; i < steps; ++i) t.push_back(from + (to - from) * static_cast<float>(i) / static_cast<float>(steps));
    };
    span(0, 2, 4);
    span(2, 4, 6);
    span(4, 6, 6);
    span(6, LipStation, 4);
    span(LipStation, 9, 6);
    span(9, 9.6f, 5);
    span(9.6f, EyeStation, 6);
    span(EyeStation, 10.8f, 8);
    span(10.8f, 12, 5);
    span(12, 14, 5);
    span(14, 15, 3);
    t.push_back(15);
    return t;
}

// Whether the line at row `t`, column `phi` is doubled: the lip line between the corners and
// the eye lines between theirs.
bool Doubled(float phi, float t) {
    const Vector3 p = Features(Bare(phi, t), phi);
    if (std::fabs(t - LipStation) < 1e-4f) return std::fabs(p.x) < MouthHalf * 0.999f && p.y < -0.08f;
    if (std::fabs(t - EyeStation) < 1e-4f) return std::fabs(std::fabs(p.x) - EyeX) < EyeHalf * 0.999f && p.y < -0.07f;
    return false;
}

platform::Color32 SkinTint(Vector3 p) {
    // The skin's own colour, the lips, the cheeks' warmth and the shade of the shaven-never jaw
    // under the beard.
    const float x = std::fabs(p.x);
    const float lips = Gauss(std::pow(x / 0.022f, 4.0f)) * Gauss((p.z - LipZ) / 0.0085f) * (p.y < -0.1f ? 1.0f : 0.0f);
    const float cheek = Gauss((x - 0.045f) / 0.018f) * Gauss((p.z - 0.088f) / 0.016f);
    const float lids = Gauss((x - EyeX) / 0.016f) * Gauss((p.z - EyeZ - 0.007f) / 0.006f);
    // The nostrils' openings under the tip, in shade.
    const float nostril = Gauss((x - 0.0075f) / 0.0035f) * Gauss((p.z - 0.0615f) / 0.0025f) * (p.y < -0.11f ? 1.0f : 0.0f);
    float r = 210, g = 138, b = 106;
    r = Lerp(r, 222, 0.6f * cheek), g = Lerp(g, 146, 0.6f * cheek), b = Lerp(b, 122, 0.6f * cheek);
    r = Lerp(r, 198, 0.3f * lids), g = Lerp(g, 134, 0.3f * lids), b = Lerp(b, 116, 0.3f * lids);
    r = Lerp(r, 170, lips), g = Lerp(g, 88, lips), b = Lerp(b, 82, lips);
    r = Lerp(r, 96, 0.8f * nostril), g = Lerp(g, 56, 0.8f * nostril), b = Lerp(b, 48, 0.8f * nostril);
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 255};
}

Mesh SkinMesh() {
    Mesh mesh;
    mesh.name = "Skin";
    mesh.subMeshes = {{"Skin#portrait", {}}, {"Mouth", {}}};
    const std::vector<float> phi = Columns(), rows = Rows();
    const int nc = static_cast<int>(phi.size()), nr = static_cast<int>(rows.size());
    std::vector<Site> sites;
    // index[row][col][0] the vertex seen from below, [1] from above (equal unless doubled).
    std::vector<std::array<std::uint32_t, 2>> index(static_cast<std::size_t>(nr * nc));
    auto add = [&](const Site& s) {
        sites.push_back(s);
        return static_cast<std::uint32_t>(sites.size() - 1);
    };
    for (int j = 0; j < nr; ++j)
        for (int k = 0; k < nc; ++k) {
            const float t = rows[static_cast<std::size_t>(j)], f = phi[static_cast<std::size_t>(k)];
            auto& slot = index[static_cast<std::size_t>(j * nc + k)];
            if (Doubled(f, t)) {
                slot[0] = add({f, t, -1});
                slot[1] = add({f, t, 1});
            } else {
                slot[0] = slot[1] = add({f, t, 0});
            }
        }
    auto& face = mesh.subMeshes[0].indices;
    for (int j = 0; j + 1 < nr; ++j)
        for (int k = 0; k < nc; ++k) {
            const int k1 = (k + 1) % nc;
            const std::uint32_t a = index[static_cast<std::size_t>(j * nc + k)][1];
            const std::uint32_t b = index[static_cast<std::size_t>(j * nc + k1)][1];
            const std::uint32_t c = index[static_cast<std::size_t>((j + 1) * nc + k1)][0];
            const std::uint32_t d = index[static_cast<std::size_t>((j + 1) * nc + k)][0];
            face.insert(face.end(), {a, b, c, a, c, d});
        }
    const Expression rest{};
    for (const Site& s : sites) {
        const Vector3 p = FacePoint(s, rest);
        mesh.positions.push_back(p);
        mesh.uv[0].push_back({(s.phi + Pi) / (2 * Pi), s.t / 15, 0, 0});
        // The second coordinates tell the head from the neck.
        mesh.uv[1].push_back({S((p.z + 0.03f) / 0.07f), 0, 0, 0});
        mesh.colors.push_back(SkinTint(p));
    }
    const std::size_t faceVertices = sites.size();

    // The ears, flattened shells either side, and the mouth's inside: a dark pocket behind the
    // lips whose floor goes down with the jaw.
    MeshBuilder ears("Ears");
    ears.Material("Skin#portrait");
    for (float side : {-1.0f, 1.0f})
        ears.Ellipsoid(At({side * 0.071f, 0.006f, 0.104f}, Quaternion::Euler(0, side * 8, side * -6)), {0.011f, 0.017f, 0.029f}, 14, 10);
    ears.Material("Mouth");
    ears.Lathe(AtEuler({0, -0.09f, LipZ - 0.002f}, {-90, 0, 0}), {{0.0f, 0.026f}, {0.014f, 0.022f}, {0.023f, 0.01f}, {0.026f, -0.006f}}, 20);
    Mesh extra = ears.Build();
    // The pocket faces inward: its faces turned round.
    const int pocket = extra.SubMeshIndex("Mouth");
    for (std::size_t i = 0; i + 2 < extra.subMeshes[static_cast<std::size_t>(pocket)].indices.size(); i += 3)
        std::swap(extra.subMeshes[static_cast<std::size_t>(pocket)].indices[i + 1], extra.subMeshes[static_cast<std::size_t>(pocket)].indices[i + 2]);
    mesh.uvComponents = {2, 2, 0, 0};
    mesh.Append(extra);
    std::vector<bool> inMouth(mesh.positions.size(), false);
    for (std::uint32_t i : mesh.subMeshes[static_cast<std::size_t>(mesh.SubMeshIndex("Mouth"))].indices) inMouth[i] = true;
    for (std::size_t i = faceVertices; i < mesh.positions.size(); ++i) {
        mesh.uv[1][i] = {1, 0, 0, 0};
        // The mouth's inside lies in shade.
        mesh.colors[i] = inMouth[i] ? Color32{70, 58, 56, 255} : SkinTint(mesh.positions[i]);
    }
    const std::vector<Vector3> extraRest(mesh.positions.begin() + static_cast<std::ptrdiff_t>(faceVertices), mesh.positions.end());

    mesh.normals = mesh.ComputeNormals(mesh.positions);
    AddChannels(mesh, [&](std::size_t i, const Expression& e) {
        if (i < faceVertices) return FacePoint(sites[i], e);
        const Vector3 p = extraRest[i - faceVertices];
        // The pocket's floor follows the jaw.
        if (inMouth[i] && p.z < LipZ) return Jaw(p, JawOpenDeg * e[Open] * S((LipZ - p.z) / 0.01f));
        return p;
    });
    mesh.Transform(IntoClone());
    mesh.joints.assign(mesh.positions.size(), {0, 0, 0, 0});
    mesh.weights.assign(mesh.positions.size(), Vector4{1, 0, 0, 0});
    return mesh;
}

// ---- The eyes ----------------------------------------------------------------------------------

// An eyeball whose first texture coordinates map its front: (0.5, 0.5) looking straight out, one
// unit across the eye's width, u toward his right and v up.
Mesh EyeMesh(const std::string& name, float side) {
    Mesh mesh;
    mesh.name = name;
    mesh.subMeshes = {{"Eye#portrait", {}}};
    const Vector3 c{side * EyeX, EyeY, EyeZ};
    constexpr int rings = 18, segments = 24;
    for (int i = 0; i <= rings; ++i) {
        const float a = Pi * i / rings;  // from the front pole back
        for (int k = 0; k <= segments; ++k) {
            const float b = 2 * Pi * k / segments;
            const Vector3 n{std::sin(a) * std::cos(b), -std::cos(a), std::sin(a) * std::sin(b)};
            mesh.positions.push_back(c + n * EyeRadius);
            mesh.normals.push_back(n);
            mesh.uv[0].push_back({0.5f + n.x * 0.5f, 0.5f + n.z * 0.5f, 0, 0});
        }
    }
    for (int i = 0; i < rings; ++i)
        for (int k = 0; k < segments; ++k) {
            const std::uint32_t a = static_cast<std::uint32_t>(i * (segments + 1) + k), b = a + 1,
                                d = a + segments + 1, e = d + 1;
            mesh.subMeshes[0].indices.insert(mesh.subMeshes[0].indices.end(), {a, d, e, a, e, b});
        }
    mesh.Transform(IntoClone());
    return mesh;
}

// ---- The hair on the face ----------------------------------------------------------------------

// A point of hair over the face: its site, its lift off the skin along the skin's normal, a
// further offset in the neck's frame (the beard below the chin), and how far along the hair it
// is (0 at the roots, 1 at the tips; the colour's alpha, for the shaders' sway).
struct Tuft {
    Site site;
    float lift = 0;
    Vector3 hang{};
    float tip = 0;
    // A strand's own: its texture column (below 0: from its place round the head) and a turn of
    // its normal, so that strands catch the light apart.
    float shade = -1;
    Vector3 tilt{};
};

// A tuft with an expression; what hangs below the chin turns with the jaw as the chin does.
Vector3 TuftAt(const Tuft& tf, const Expression& e) {
    const Vector3 root = FacePoint(tf.site, e);
    Vector3 p = root + FaceNormal(tf.site) * tf.lift;
    if (tf.hang.SqrMagnitude() > 0) {
        const Vector3 rootRest = FacePoint(tf.site, Expression{});
        const float deg = JawOpenDeg * e[Open] * JawWeight(tf.site, rootRest);
        const Vector3 offset = p + tf.hang - root;
        p = root + Quaternion::AngleAxis(deg, {1, 0, 0}) * offset;
    }
    return p;
}

// Builds a mesh of grids of tufts; every channel's shape moves them with the skin under them.
class HairBuilder {
public:
    HairBuilder(std::string name, std::string material) {
        mesh.name = std::move(name);
        mesh.subMeshes = {{std::move(material), {}}};
    }
    // A grid of nu x nv quads, place(u, v) for u, v in 0..1; both sides drawn when twoSided.
    void Grid(int nu, int nv, const std::function<Tuft(float, float)>& place, bool twoSided = false) {
        const auto base = static_cast<std::uint32_t>(tufts.size());
        for (int j = 0; j <= nv; ++j)
            for (int i = 0; i <= nu; ++i) tufts.push_back(place(static_cast<float>(i) / nu, static_cast<float>(j) / nv));
        auto& ix = mesh.subMeshes[0].indices;
        const auto row = static_cast<std::uint32_t>(nu + 1);
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(nv); ++j)
            for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(nu); ++i) {
                const std::uint32_t a = base + j * row + i, b = a + 1, c = a + 1 + row, d = a + row;
                ix.insert(ix.end(), {a, b, c, a, c, d});
                if (twoSided) ix.insert(ix.end(), {a, c, b, a, d, c});
            }
    }
    Mesh Build() {
        const Expression rest{};
        for (const Tuft& tf : tufts) {
            mesh.positions.push_back(At(tf, rest));
            mesh.uv[0].push_back({tf.shade >= 0 ? tf.shade : (tf.site.phi + Pi) / (2 * Pi), tf.tip, 0, 0});
            mesh.colors.push_back({255, 255, 255, static_cast<std::uint8_t>(std::lround(std::clamp(tf.tip, 0.0f, 1.0f) * 255))});
        }
        mesh.normals = mesh.ComputeNormals(mesh.positions);
        bool tilted = false;
        for (std::size_t i = 0; i < tufts.size(); ++i)
            if (tufts[i].tilt.SqrMagnitude() > 0) mesh.normals[i] = (mesh.normals[i] + tufts[i].tilt).Normalized(), tilted = true;
        // Tilted normals stay as they are under every channel.
        AddChannels(mesh, [&](std::size_t i, const Expression& e) { return At(tufts[i], e); }, !tilted);
        mesh.Transform(IntoClone());
        mesh.joints.assign(mesh.positions.size(), {0, 0, 0, 0});
        mesh.weights.assign(mesh.positions.size(), Vector4{1, 0, 0, 0});
        return std::move(mesh);
    }

private:
    static Vector3 At(const Tuft& tf, const Expression& e) { return TuftAt(tf, e); }

    Mesh mesh;
    std::vector<Tuft> tufts;
};

// The site of the face whose bare point at height z lies at x (within the front half).
Site SiteAt(float x, float z) {
    float lo = 0, hi = 15;
    for (int i = 0; i < 40; ++i) {
        const float mid = (lo + hi) / 2;
        (Through(StationZ, mid) < z ? lo : hi) = mid;
    }
    const float t = (lo + hi) / 2;
    float a = -Pi / 2, b = Pi / 2;
    for (int i = 0; i < 40; ++i) {
        const float mid = (a + b) / 2;
        (Bare(mid, t).x < x ? a : b) = mid;
    }
    return {(a + b) / 2, t, 0};
}

// The brows: an arch of hair over each eye, fuller toward the nose.
Mesh BrowsMesh() {
    HairBuilder hb("Brows", "Sable");
    for (float side : {-1.0f, 1.0f})
        hb.Grid(14, 3, [side](float u, float v) {
            const float s = -1.25f + 2.45f * (side > 0 ? u : 1 - u);
            const float x = side * (EyeX + s * EyeHalf * 1.05f);
            const float arch = 0.0195f + 0.0035f * (1 - 0.6f * (s - 0.2f) * (s - 0.2f));
            const float thick = 0.0046f * (1 - 0.55f * S((s + 0.2f) / 1.4f));
            const float z = EyeZ + arch + (v - 0.5f) * thick;
            return Tuft{SiteAt(x, z), 0.0009f + 0.0008f * std::sin(Pi * v), {}, v};
        });
    return hb.Build();
}

// The lashes: a short fringe standing off each upper lid's edge, and a sparser one below.
Mesh LashesMesh() {
    HairBuilder hb("Lashes", "Sable");
    for (float side : {-1.0f, 1.0f})
        for (int lid : {1})
            hb.Grid(12, 1, [side, lid](float u, float v) {
                const float s = -0.92f + 1.84f * (side > 0 ? u : 1 - u);
                const float x = side * (EyeX + s * EyeHalf);
                Site site = SiteAt(x, EyeZ);
                site.t = EyeStation;
                site.copy = lid;
                // Out from the edge and curling up (or down).
                const float length = 0.0032f * (1 - 0.5f * s * s);
                return Tuft{site, 0.0004f + 0.6f * length * v, Vector3{0, 0, lid * 0.8f * length * v}, v};
            }, true);
    return hb.Build();
}

// The beard: full, from the sideburns along the jaw round the chin, hanging well below it, with
// the lips left clear. Its upper edge at each column (a: radians from the front) and how far it
// hangs there.
float BeardTop(float a) {
    const float k = std::clamp(a / 1.7f, 0.0f, 1.0f);
    return Lerp(0.037f, 0.093f, S(k * 1.25f));
}
float BeardHangs(float a) { return 0.07f * (1 - S(a / 1.6f)) + 0.012f + 0.006f * std::sin(17 * a) * (1 - S(a / 1.6f)); }
float BeardJaw(float a) { return 0.012f + 0.025f * S((a - 0.8f) / 0.9f); }

// A point of the beard's outer surface: u across from his left side to his right, v from its
// upper edge down the face (to 0.6) and then hanging free (to 1).
Tuft BeardTuft(float u, float v) {
    const float phi = (u - 0.5f) * 2 * 1.75f, a = std::fabs(phi);
    const float zTop = BeardTop(a), zJaw = BeardJaw(a);
    Tuft tf;
    if (v < 0.6f) {
        const float w = v / 0.6f;
        const float z = Lerp(zTop, zJaw, w);
        tf.site = SiteAt(0, z);
        tf.site.phi = phi;
        tf.lift = (0.004f + 0.014f * S(w) * (1 - 0.5f * S((a - 0.9f) / 0.7f))) * (1 + 0.18f * std::sin(23 * u + 4 * v) * std::sin(9 * v + 3 * u));
    } else {
        const float w = (v - 0.6f) / 0.4f;
        tf.site = SiteAt(0, zJaw);
        tf.site.phi = phi;
        tf.lift = 0.018f * (1 - 0.5f * S((a - 0.9f) / 0.7f));
        const float curl = 0.003f * std::sin(11 * u + 7 * w);
        tf.hang = Vector3{0.004f * std::sin(9 * u), 0.006f * w - 0.004f * w * w, -BeardHangs(a) * w} + Vector3{curl, 0, 0};
    }
    tf.tip = v;
    return tf;
}

Mesh CurlsMesh() {
    HairBuilder hb("Curls", "Beard#portrait");
    hb.Grid(40, 14, BeardTuft);
    // Behind the hanging part, back up to the throat, so that it is closed seen from below. Back
    // means toward the throat under the chin only: along the jaw toward the ears the same step
    // would stand out behind the beard like a fin.
    hb.Grid(40, 4, [&](float u, float v) {
        const float phi = (u - 0.5f) * 2 * 1.75f, a = std::fabs(phi);
        const float zJaw = BeardJaw(a);
        const float under = 1 - S((a - 0.7f) / 0.8f);
        Tuft tf;
        tf.site = SiteAt(0, zJaw);
        tf.site.phi = phi;
        tf.lift = Lerp(0.018f, 0.002f, v) * (1 - 0.5f * S((a - 0.9f) / 0.7f));
        tf.hang = Vector3{0.004f * std::sin(9 * (1 - u)), (0.002f + 0.02f * v) * under, -BeardHangs(a) * (1 - v)};
        tf.tip = 1 - v;
        return tf;
    });
    return hb.Build();
}

// The moustache over the upper lip, falling past the corners into the beard: u across, v down.
Tuft MoustacheTuft(float u, float v) {
    const float x = (u - 0.5f) * 2 * 0.034f;
    const float droop = 0.012f * S((std::fabs(x) - 0.016f) / 0.018f);
    // Trimmed over the middle of the upper lip, so that the lip's red shows under it.
    // Its ends taper: the top comes down toward the corners and the hair lies thinner there.
    const float end = S((std::fabs(x) - 0.018f) / 0.016f);
    const float z = Lerp(0.0665f - 0.007f * end, LipZ + 0.0042f - 0.0022f * S((std::fabs(x) - 0.01f) / 0.012f), v) - droop * v;
    const float lift = (0.0025f + 0.0045f * std::sin(Pi * std::min(v * 1.2f, 1.0f))) * (1 - 0.5f * end);
    Tuft tf{SiteAt(x, std::max(z, 0.03f)), lift, {}, v};
    tf.site.copy = 1;
    return tf;
}

Mesh MoustacheMesh() {
    HairBuilder hb("Moustache", "Beard#portrait");
    hb.Grid(22, 5, MoustacheTuft);
    return hb.Build();
}

// The beard's strands: narrow cards lying in layers over the beard and hanging past its edge,
// each following the beard's surface down from a root, so that the beard shows locks and strands
// and no polygon edge. They move with the face as the beard does.
Mesh FilamentsMesh() {
    HairBuilder hb("Filaments", "Beard#portrait");
    constexpr int strands = 900, steps = 6;
    for (int k = 0; k < strands; ++k) {
        const float u0 = 0.03f + 0.94f * noise::Rand(k, 1, 401);
        const float v0 = 0.58f * noise::Rand(k, 2, 401) * noise::Rand(k, 6, 401);
        const float reach = 0.2f + 0.3f * noise::Rand(k, 3, 401);
        const float lift = 0.0006f + 0.0032f * noise::Rand(k, 4, 401);
        const float phase = 6.28f * noise::Rand(k, 5, 401), half = 0.0011f + 0.0007f * noise::Rand(k, 7, 401);
        const float shade = noise::Rand(k, 8, 401);
        const Vector3 tilt{0.9f * (noise::Rand(k, 9, 401) - 0.5f), 0.5f * (noise::Rand(k, 10, 401) - 0.5f), 0.9f * (noise::Rand(k, 11, 401) - 0.5f)};
        hb.Grid(1, steps, [=](float u, float v) {
            const float along = std::min(v0 + reach * v, 1.04f);
            const float wave = 0.006f * std::sin(phase + 9 * v) * v;
            Tuft tf = BeardTuft(std::clamp(u0 + wave + (u - 0.5f) * half * (1 - 0.7f * v), 0.0f, 1.0f), std::min(along, 1.0f));
            tf.lift += lift + 0.0015f * v;
            tf.shade = shade;
            tf.tilt = tilt;
            // Past the beard's own end the strand goes on down a little.
            if (along > 1) tf.hang = tf.hang + Vector3{0, 0, -0.15f * (along - 1)};
            return tf;
        });
    }
    return hb.Build();
}

// The sideburns: from under the hair at the temples down in front of the ears into the beard,
// narrow at the top and widening as they near it.
Mesh SideburnsMesh() {
    HairBuilder hb("Sideburns", "Beard#portrait");
    for (float side : {-1.0f, 1.0f})
        hb.Grid(6, 10, [side](float u, float v) {
            const float half = Lerp(0.12f, 0.165f, S(v * 1.5f));
            const float phi = side * (Lerp(1.5f, 1.45f, v) + (u - 0.5f) * 2 * half);
            const float z = Lerp(0.15f, 0.075f, v);
            Site site = SiteAt(0, z);
            site.phi = phi;
            return Tuft{site, 0.0025f + 0.0045f * v, {}, 0.3f * v};
        });
    return hb.Build();
}

// The beard's roots: a dark shadow on the skin where the beard grows. The collar frame of the
// beard's sway is taken from this object.
Mesh WhiskersMesh() {
    HairBuilder hb("Whiskers", "Beard#portrait");
    hb.Grid(36, 6, [](float u, float v) {
        const float phi = (u - 0.5f) * 2 * 1.7f, a = std::fabs(phi);
        const float zTop = Lerp(0.041f, 0.092f, S(std::clamp(a / 1.7f, 0.0f, 1.0f) * 1.25f));
        Site site = SiteAt(0, Lerp(zTop, 0.012f, v));
        site.phi = phi;
        return Tuft{site, 0.0012f, {}, 0};
    });
    return hb.Build();
}

// ---- The teeth and the tongue ------------------------------------------------------------------

// An arch of teeth behind the lips: the upper row stays, the lower row goes down with the jaw.
Mesh IvoryMesh() {
    Mesh mesh;
    MeshBuilder mb("Ivory");
    mb.Material("Enamel");
    std::vector<bool> lower;
    for (int row : {1, -1}) {
        for (int k = 0; k < 10; ++k) {
            const float a = (k - 4.5f) / 4.5f;  // -1 .. 1 across
            // The upper front teeth's edges a little below the upper lip's, seen as the mouth opens.
            const float x = 0.021f * a, y = -0.1105f + 0.012f * a * a, z = LipZ + row * 0.0048f - (row > 0 ? 0.0018f * (1 - a * a) : 0.0f);
            const std::size_t before = mb.Peek().positions.size();
            mb.Box(At({x, y, z}, Quaternion::Euler(0, a * 40, 0)), {0.0042f - 0.001f * std::fabs(a), 0.0045f, 0.0085f}, 0.0012f, 2);
            lower.resize(mb.Peek().positions.size(), false);
            for (std::size_t i = before; i < lower.size(); ++i) lower[i] = row < 0;
        }
    }
    mesh = mb.Build();
    const std::vector<Vector3> rest = mesh.positions;
    AddChannels(mesh, [&](std::size_t i, const Expression& e) {
        return lower[i] ? Jaw(rest[i], JawOpenDeg * e[Open]) : rest[i];
    });
    mesh.Transform(IntoClone());
    mesh.joints.assign(mesh.positions.size(), {0, 0, 0, 0});
    mesh.weights.assign(mesh.positions.size(), Vector4{1, 0, 0, 0});
    return mesh;
}

Mesh TongueMesh() {
    MeshBuilder mb("Tongue");
    mb.Material("Tongue#portrait");
    mb.Ellipsoid(At({0, -0.091f, LipZ - 0.009f}), {0.016f, 0.02f, 0.0055f}, 16, 8);
    Mesh mesh = mb.Build();
    const std::vector<Vector3> rest = mesh.positions;
    AddChannels(mesh, [&](std::size_t i, const Expression& e) { return Jaw(rest[i], JawOpenDeg * 0.85f * e[Open]); });
    mesh.Transform(IntoClone());
    mesh.joints.assign(mesh.positions.size(), {0, 0, 0, 0});
    mesh.weights.assign(mesh.positions.size(), Vector4{1, 0, 0, 0});
    return mesh;
}

// ---- The cap and the head hair -----------------------------------------------------------------

// The cap's rim: where a point of the bare head is `angle` radians from the cap's axis, which
// leans back from the crown.
constexpr Vector3 CapCentre{0, 0.004f, 0.118f};
const Vector3 CapAxis = Vector3{0, std::sin(0.3f), std::cos(0.3f)};
constexpr float CapAngle = 0.86f, CapLift = 0.0105f;

float RimStation(float phi) {
    float lo = 9, hi = 15;
    for (int i = 0; i < 40; ++i) {
        const float mid = (lo + hi) / 2;
        const Vector3 d = (Bare(phi, mid) - CapCentre).Normalized();
        (std::acos(std::clamp(Vector3::Dot(d, CapAxis), -1.0f, 1.0f)) > CapAngle ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

// A point of the cap: over the bare head at (phi, fraction w from the rim to the crown), lifted
// clear of the hair.
Vector3 CapPoint(float phi, float w, float extra = 0) {
    const float t = Lerp(RimStation(phi), 15.0f, w);
    const Vector3 p = Bare(phi, t);
    return p + (p - CapCentre).Normalized() * (CapLift + extra);
}

// The velvet cap on the crown, lying on the hair: slot 0 the velvet, 1 its piping round the rim,
// 2 the stitching from the crown.
Mesh CrownMesh() {
    MeshBuilder mb("Crown");
    mb.Material("Velvet#crown").UvScale(8);
    mb.Surface(I, 48, 10, [](float u, float v) { return CapPoint((u - 0.5f) * 2 * Pi, v); });
    mb.Material("Piping");
    std::vector<Vector3> rim;
    for (int i = 0; i <= 48; ++i) rim.push_back(CapPoint((i / 48.0f - 0.5f) * 2 * Pi, 0, 0.0008f));
    mb.Tube(I, rim, 0.0024f, 6, false);
    mb.Material("Stitch");
    for (int k = 0; k < 6; ++k) {
        std::vector<Vector3> seam;
        for (int i = 0; i <= 10; ++i) seam.push_back(CapPoint((k / 6.0f - 0.5f) * 2 * Pi, 0.04f + 0.9f * i / 10, 0.0004f));
        mb.Tube(I, seam, 0.0007f, 4, false);
    }
    Mesh mesh = mb.Build();
    mesh.Transform(IntoClone());
    return mesh;
}

// ---- The groom pack ----------------------------------------------------------------------------
//
// The head hair is not in the model: the game builds it from "Character/Groom", seven parts in
// the clone's frame, each with six levels of detail as prefixes of its index list. "Waves" is
// the full, short hair over the skull under the cap, opaque; "Locks", "Nape", "Temples",
// "Fringe" and "Flyaways" are fine hair, ribbons that the strand shader turns to the camera
// (their first texture coordinates: the signed half width and a shade); "ShadowLocks" casts the
// hair's shadow. The strands of a fine part come in a shuffled order, so that every level is
// an even thinning of the whole.

// The hairline's station at each column: high at the brow, lower at the temples, low at the nape.
float Hairline(float phi) {
    const float a = std::fabs(phi);
    const float front = Lerp(12.95f, 11.6f, S((a - 0.25f) / 0.75f));
    return a < 1.6f ? front : Lerp(11.6f, 6.6f, S((a - 1.6f) / 1.3f));
}

// The outer surface of the short hair at (phi, v: 0 the hairline .. 1 the crown; below 0 the
// skin beyond the hairline), lifted `extra` further; it thins to nothing at the hairline.
Vector3 ScalpNormal(Vector3 p) { return Vector3{p.x, p.y - AxisY, (p.z - 0.11f) * 0.9f}.Normalized(); }
Vector3 ScalpPoint(float phi, float v, float extra = 0) {
    const float t = std::clamp(Lerp(Hairline(phi), 15.0f, v), 0.0f, 15.0f);
    const Vector3 p = Bare(phi, t);
    const float grown = S(v * 3), u = (phi + Pi) / (2 * Pi);
    const float thick = 0.0008f + 0.0075f * grown + 0.0012f * std::sin(23 * u + 9 * v) * grown;
    return p + ScalpNormal(p) * (thick + extra);
}

// Whether a point of the head lies well under the cap.
bool UnderCap(Vector3 p, float margin) {
    const Vector3 d = (p - CapCentre).Normalized();
    return std::acos(std::clamp(Vector3::Dot(d, CapAxis), -1.0f, 1.0f)) < CapAngle - margin;
}

struct Strand {
    std::vector<Vector3> points;  // root to tip, in the neck's frame
    float half = 0.0004f;         // half width at the root; the tip is a quarter of it
    float shade = 0;
};

struct GroomVertex {
    Vector3 position, normal, tangent;
    std::uint8_t tip = 0;
    Vector2 uv;
};

struct GroomPart {
    std::string name;
    bool fine = false;
    std::vector<GroomVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::array<std::int32_t, 6> levels{};
};

// A fine part from its strands: two vertices a point, two triangles a step; the levels keep 22,
// 35, 50, 66, 82 and 100 of every hundred strands.
GroomPart Ribbons(const std::string& name, std::vector<Strand> strands, int seed) {
    std::vector<std::pair<std::uint32_t, std::size_t>> order;
    for (std::size_t i = 0; i < strands.size(); ++i) order.emplace_back(noise::Hash(static_cast<int>(i), 0, seed), i);
    std::sort(order.begin(), order.end());
    GroomPart part{name, true, {}, {}, {}};
    const Vector3 centre{0, AxisY, 0.11f};
    std::vector<std::size_t> ends;
    for (const auto& [key, i] : order) {
        const Strand& st = strands[i];
        const std::size_t m = st.points.size();
        const Vector3 normal = (st.points[0] - centre).Normalized();
        const auto base = static_cast<std::uint32_t>(part.vertices.size());
        for (std::size_t k = 0; k < m; ++k) {
            const Vector3 ahead = st.points[std::min(k + 1, m - 1)] - st.points[k > 0 ? k - 1 : 0];
            const float along = static_cast<float>(k) / static_cast<float>(m - 1);
            const float half = st.half * (1 - 0.75f * along * along);
            for (float side : {-1.0f, 1.0f})
                part.vertices.push_back({st.points[k], normal, ahead.Normalized(), static_cast<std::uint8_t>(std::lround(along * 255)),
                                         {side * half, st.shade}});
        }
        for (std::uint32_t k = 0; k + 1 < m; ++k) {
            const std::uint32_t a = base + 2 * k;
            part.indices.insert(part.indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
        }
        ends.push_back(part.indices.size());
    }
    constexpr float keep[6] = {0.22f, 0.35f, 0.5f, 0.66f, 0.82f, 1};
    for (int l = 0; l < 6; ++l) {
        const std::size_t n = static_cast<std::size_t>(std::ceil(keep[l] * static_cast<float>(ends.size())));
        part.levels[static_cast<std::size_t>(l)] = n == 0 ? 0 : static_cast<std::int32_t>(ends[n - 1]);
    }
    return part;
}

// An opaque part from a mesh (every level the whole of it); the colour's alpha 0, the roots.
GroomPart Solid(const std::string& name, const Mesh& mesh) {
    GroomPart part{name, false, {}, {}, {}};
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vector3 n = mesh.normals[i];
        const Vector3 t = Vector3::Cross(n, {0, 0, 1}).SqrMagnitude() > 1e-6f ? Vector3::Cross({0, 0, 1}, n).Normalized() : Vector3{1, 0, 0};
        part.vertices.push_back({mesh.positions[i], n, t, 0, {mesh.uv[0][i].x, mesh.uv[0][i].y}});
    }
    for (const SubMesh& sm : mesh.subMeshes) part.indices.insert(part.indices.end(), sm.indices.begin(), sm.indices.end());
    part.levels.fill(static_cast<std::int32_t>(part.indices.size()));
    return part;
}

// The short hair's shell, opaque: the hair's colour where the strands part.
Mesh ShellMesh(int nu, int nv) {
    MeshBuilder mb("Waves");
    mb.Material("Hair#portrait");
    mb.Surface(I, nu, nv, [](float u, float v) { return ScalpPoint((u - 0.5f) * 2 * Pi, v); });
    return mb.Build();
}

// A strand lying on the short hair from (phi, v), going `dir` in v (+1 toward the crown) for
// `length` metres in `points` points, drifting round by `drift` radians, lifted from `lift` at
// the root to `lift + rise` at the tip.
Strand Lying(float phi, float v, float dir, float length, int points, float drift, float lift, float rise) {
    Strand st;
    const float h = 0.01f;
    const float perV = (ScalpPoint(phi, v + h) - ScalpPoint(phi, v - h)).Magnitude() / (2 * h);
    const float dv = dir * length / std::max(perV, 0.01f) / static_cast<float>(points - 1);
    for (int k = 0; k < points; ++k) {
        const float w = static_cast<float>(k) / static_cast<float>(points - 1);
        st.points.push_back(ScalpPoint(phi + drift * w, v + dv * static_cast<float>(k), lift + rise * w * w));
    }
    return st;
}

std::vector<Strand> LocksStrands() {
    std::vector<Strand> out;
    for (int k = 0; static_cast<int>(out.size()) < 2400 && k < 20000; ++k) {
        const float phi = (noise::Rand(k, 1, 511) - 0.5f) * 2 * Pi, v = 0.97f * noise::Rand(k, 2, 511);
        if (UnderCap(ScalpPoint(phi, v), 0.08f)) continue;
        const float a = std::fabs(phi);
        // Over the brow combed back toward the crown; elsewhere lying down to the hairline.
        const float dir = a < 0.85f ? 1.0f : -1.0f;
        const float length = 0.022f + 0.018f * noise::Rand(k, 3, 511);
        const float drift = (phi < 0 ? -1.0f : 1.0f) * (a < 0.85f ? 0.0f : 0.12f) + 0.08f * (noise::Rand(k, 4, 511) - 0.5f);
        Strand st = Lying(phi, v, dir, length, 6, drift, 0.0003f + 0.0018f * noise::Rand(k, 5, 511), 0.0012f);
        st.half = 0.00042f + 0.00018f * noise::Rand(k, 6, 511);
        st.shade = 8 * noise::Rand(k, 7, 511);
        out.push_back(std::move(st));
    }
    return out;
}

// Short hairs over the hairline all round, so that it is no edge but a thinning.
std::vector<Strand> NapeStrands() {
    std::vector<Strand> out;
    for (int k = 0; k < 900; ++k) {
        const float phi = (noise::Rand(k, 1, 523) - 0.5f) * 2 * Pi, a = std::fabs(phi);
        const float v = -0.02f + 0.12f * noise::Rand(k, 2, 523);
        const float dir = a < 0.85f ? 1.0f : -1.0f;
        const float length = (a < 0.85f ? 0.01f : 0.014f) + 0.01f * noise::Rand(k, 3, 523);
        Strand st = Lying(phi, v, dir, length, 4, 0.06f * (noise::Rand(k, 4, 523) - 0.5f), 0.0002f + 0.001f * noise::Rand(k, 5, 523), 0.0006f);
        st.half = 0.00032f;
        st.shade = 8 * noise::Rand(k, 6, 523);
        out.push_back(std::move(st));
    }
    return out;
}

// The uncut hair at the temples: from above the sideburns down over them in a loose wave.
std::vector<Strand> TemplesStrands() {
    std::vector<Strand> out;
    for (int k = 0; k < 260; ++k) {
        const float side = k % 2 == 0 ? -1.0f : 1.0f;
        const float phi0 = 1.36f + 0.16f * noise::Rand(k, 1, 537), z0 = 0.128f + 0.024f * noise::Rand(k, 2, 537);
        const float length = 0.05f + 0.022f * noise::Rand(k, 3, 537), phase = 6.28f * noise::Rand(k, 4, 537);
        const float lift = 0.0085f + 0.0035f * noise::Rand(k, 5, 537);
        Strand st;
        constexpr int points = 10;
        for (int i = 0; i < points; ++i) {
            const float w = static_cast<float>(i) / (points - 1);
            const float z = z0 - length * w;
            const float phi = side * (phi0 + 0.035f * std::sin(phase + 7 * w) * w - 0.05f * w);
            const Site site = SiteAt(0, z);
            const Vector3 p = Bare(phi, site.t);
            st.points.push_back(p + Vector3{std::sin(phi), -std::cos(phi), 0} * (lift * (1 - 0.3f * w) + 0.004f * w * w));
        }
        st.half = 0.00045f;
        st.shade = 8 * noise::Rand(k, 6, 537);
        out.push_back(std::move(st));
    }
    return out;
}

// The moustache's strands, over it from under the nose down past the lip.
std::vector<Strand> FringeStrands() {
    std::vector<Strand> out;
    const Expression rest{};
    for (int k = 0; k < 320; ++k) {
        const float u = noise::Rand(k, 1, 541), v0 = 0.25f * noise::Rand(k, 2, 541);
        const float lift = 0.0006f + 0.0022f * noise::Rand(k, 3, 541);
        Strand st;
        for (int i = 0; i < 6; ++i) {
            const float v = std::min(v0 + (1.05f - v0) * static_cast<float>(i) / 5, 1.0f);
            Tuft tf = MoustacheTuft(u + 0.02f * (u - 0.5f) * v, v);
            tf.lift += lift;
            st.points.push_back(TuftAt(tf, rest));
        }
        st.half = 0.00038f;
        st.shade = 8 * noise::Rand(k, 4, 541);
        out.push_back(std::move(st));
    }
    return out;
}

// Stray hairs: standing off the hair at the sides and the back, and a few of the forelock
// escaping the cap over the brow.
std::vector<Strand> FlyawayStrands() {
    std::vector<Strand> out;
    for (int k = 0; k < 7; ++k) {
        const float x = -0.03f + 0.01f * k + 0.002f * std::sin(3.1f * k);
        const Site site = SiteAt(x, 0.196f);
        const Vector3 root = Features(Bare(site.phi, site.t), 0);
        const Vector3 n = Vector3{root.x, root.y - AxisY, 0.3f}.Normalized();
        Strand st;
        for (int i = 0; i <= 4; ++i) {
            const float w = i / 4.0f;
            st.points.push_back(root + n * (0.004f + 0.003f * w) + Vector3{0.004f * std::sin(2.0f * k + w), 0, -0.016f * w * (1 + 0.2f * (k % 3))});
        }
        st.half = 0.0003f;
        out.push_back(std::move(st));
    }
    for (int k = 0; static_cast<int>(out.size()) < 100 && k < 1000; ++k) {
        const float phi = (noise::Rand(k, 1, 557) - 0.5f) * 2 * Pi, v = 0.05f + 0.6f * noise::Rand(k, 2, 557);
        const Vector3 root = ScalpPoint(phi, v);
        if (UnderCap(root, 0.0f) || std::fabs(phi) < 0.9f) continue;
        const Vector3 n = ScalpNormal(root);
        const float length = 0.012f + 0.02f * noise::Rand(k, 3, 557);
        Strand st;
        for (int i = 0; i < 5; ++i) {
            const float w = static_cast<float>(i) / 4;
            st.points.push_back(root + n * (length * 0.45f * w) + Vector3{0, 0.3f * length * w, -length * w * w});
        }
        st.half = 0.00022f;
        st.shade = 8 * noise::Rand(k, 4, 557);
        out.push_back(std::move(st));
    }
    return out;
}

// ---- The lid strokes ----------------------------------------------------------------------------
//
// "Character/Lids": the brows and the lashes as strokes, two blocks of strands whose points are
// tufts on the face, each with the frames of the channels that move them.

struct LidBlock {
    std::string target;
    std::vector<std::vector<Tuft>> strands;  // all of one length
    std::vector<float> half;                 // half width at each strand's root
    std::vector<int> shapes;                 // the channels that move the block
};

void WriteLidBlock(platform::BinaryWriter& w, const LidBlock& block) {
    const Matrix4x4 into = IntoClone();
    const std::size_t per = block.strands.front().size();
    auto points = [&](const Expression& e, std::vector<Vector3>& at, std::vector<Vector3>& along) {
        at.clear(), along.clear();
        for (const auto& strand : block.strands) {
            std::vector<Vector3> p;
            for (const Tuft& tf : strand) p.push_back(into.MultiplyPoint(TuftAt(tf, e)));
            for (std::size_t k = 0; k < per; ++k) {
                at.push_back(p[k]);
                along.push_back((p[std::min(k + 1, per - 1)] - p[k > 0 ? k - 1 : 0]).Normalized());
            }
        }
    };
    std::vector<Vector3> rest, restAlong, moved, movedAlong;
    points(Expression{}, rest, restAlong);
    w.WriteString(block.target);
    w.WriteI32(static_cast<std::int32_t>(block.strands.size()));
    w.WriteI32(static_cast<std::int32_t>(per));
    w.WriteI32(static_cast<std::int32_t>(block.shapes.size()));
    auto write3 = [&](Vector3 v) { w.WriteF32(v.x), w.WriteF32(v.y), w.WriteF32(v.z); };
    for (Vector3 p : rest) write3(p);
    for (Vector3 t : restAlong) write3(t);
    for (std::size_t s = 0; s < block.strands.size(); ++s)
        for (std::size_t k = 0; k < per; ++k) w.WriteF32(block.half[s] * (1 - 0.7f * static_cast<float>(k) / static_cast<float>(per - 1)));
    for (std::size_t s = 0; s < block.strands.size(); ++s)
        for (const Tuft& tf : block.strands[s])
            for (std::uint8_t c : {std::uint8_t{255}, std::uint8_t{255}, std::uint8_t{255}, static_cast<std::uint8_t>(std::lround(tf.tip * 255))})
                w.WriteU8(c);
    for (int channel : block.shapes) {
        points(Only(channel), moved, movedAlong);
        w.WriteString(ChannelNames[channel]);
        for (std::size_t i = 0; i < rest.size(); ++i) write3(moved[i] - rest[i]);
        for (std::size_t i = 0; i < rest.size(); ++i) write3(movedAlong[i] - restAlong[i]);
    }
}

// Each brow: hairs rising from near the nose, then lying along the arch toward the temple.
LidBlock BrowStrokes() {
    LidBlock block{"Brows", {}, {}, {Brow, Focus, Smile}};
    for (int k = 0; k < 220; ++k) {
        const float side = k % 2 == 0 ? -1.0f : 1.0f;
        const float s = -1.2f + 2.4f * noise::Rand(k, 1, 701), v = noise::Rand(k, 2, 701) - 0.5f;
        // The hair's slant: up at the inner end, out along the arch further on.
        const float up = Lerp(0.9f, 0.12f, S((s + 1.2f) / 0.8f)) - 0.25f * S((s - 0.3f) / 0.9f);
        const float length = 0.0055f + 0.002f * noise::Rand(k, 3, 701);
        std::vector<Tuft> strand;
        for (int i = 0; i < 4; ++i) {
            const float w = static_cast<float>(i) / 3;
            const float at = s + w * length * std::sqrt(std::max(0.0f, 1 - up * up)) / (EyeHalf * 1.05f);
            const float x = side * (EyeX + at * EyeHalf * 1.05f);
            const float arch = 0.0195f + 0.0035f * (1 - 0.6f * (at - 0.2f) * (at - 0.2f));
            const float thick = 0.0046f * (1 - 0.55f * S((at + 0.2f) / 1.4f));
            const float z = EyeZ + arch + v * thick + w * length * up;
            strand.push_back(Tuft{SiteAt(x, z), 0.0007f + 0.0009f * w, {}, w});
        }
        block.strands.push_back(std::move(strand));
        block.half.push_back(0.00034f);
    }
    return block;
}

// The lashes: curving out and up from each upper lid's edge, shorter and down from the lower.
LidBlock LashStrokes() {
    LidBlock block{"Lashes", {}, {}, {Close, Focus, Smile, LookDown}};
    for (int k = 0; k < 200; ++k) {
        const float side = k % 2 == 0 ? -1.0f : 1.0f;
        const int lid = k % 10 < 7 ? 1 : -1;
        const float s = (lid > 0 ? -0.9f : -0.8f) + (lid > 0 ? 1.8f : 1.5f) * noise::Rand(k, 1, 709);
        Site site = SiteAt(side * (EyeX + s * EyeHalf), EyeZ);
        site.t = EyeStation;
        site.copy = lid;
        const float length = (lid > 0 ? 0.0062f : 0.0034f) * (1 - 0.45f * s * s) * (0.8f + 0.4f * noise::Rand(k, 2, 709));
        std::vector<Tuft> strand;
        for (int i = 0; i < 4; ++i) {
            const float w = static_cast<float>(i) / 3;
            strand.push_back(Tuft{site, 0.0003f + 0.65f * length * w, Vector3{0, 0, lid * 0.75f * length * w * w}, w});
        }
        block.strands.push_back(std::move(strand));
        block.half.push_back(lid > 0 ? 0.00016f : 0.00012f);
    }
    return block;
}

// The parts into the clone's frame, packed.
std::vector<std::uint8_t> PackGroom(std::vector<GroomPart> parts) {
    const Matrix4x4 into = IntoClone();
    auto snorm = [](float x) { return static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 127))); };
    platform::BinaryWriter w;
    for (char c : std::string("GRO3")) w.WriteU8(static_cast<std::uint8_t>(c));
    for (GroomPart& part : parts) {
        Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (GroomVertex& v : part.vertices) {
            v.position = into.MultiplyPoint(v.position);
            v.normal = into.MultiplyVector(v.normal).Normalized();
            v.tangent = into.MultiplyVector(v.tangent).Normalized();
            lo = Vector3::Min(lo, v.position);
            hi = Vector3::Max(hi, v.position);
        }
        w.WriteShortString(part.name);
        w.WriteU32(static_cast<std::uint32_t>(part.vertices.size()));
        w.WriteI32(part.fine ? -1 : 1);
        for (std::int32_t c : part.levels) w.WriteI32(c);
        for (float f : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}) w.WriteF32(f);
        for (const GroomVertex& v : part.vertices) {
            w.WriteF32(v.position.x), w.WriteF32(v.position.y), w.WriteF32(v.position.z);
            for (float f : {v.normal.x, v.normal.y, v.normal.z, 0.0f}) w.WriteU8(snorm(f));
            for (float f : {v.tangent.x, v.tangent.y, v.tangent.z, 1.0f}) w.WriteU8(snorm(f));
            for (std::uint8_t c : {std::uint8_t{255}, std::uint8_t{255}, std::uint8_t{255}, v.tip}) w.WriteU8(c);
            w.WriteHalf(v.uv.x), w.WriteHalf(v.uv.y);
        }
        const bool wide = part.vertices.size() > 65534;
        for (std::uint32_t i : part.indices) {
            if (wide) w.WriteU32(i);
            else w.WriteU16(static_cast<std::uint16_t>(i));
        }
    }
    w.WriteU8(0);
    return w.Take();
}

}  // namespace

std::vector<std::uint8_t> GroomPack() {
    std::vector<GroomPart> parts;
    parts.push_back(Solid("Waves", ShellMesh(64, 16)));
    parts.push_back(Ribbons("Locks", LocksStrands(), 611));
    parts.push_back(Ribbons("Nape", NapeStrands(), 613));
    parts.push_back(Ribbons("Temples", TemplesStrands(), 617));
    parts.push_back(Ribbons("Fringe", FringeStrands(), 619));
    parts.push_back(Ribbons("Flyaways", FlyawayStrands(), 631));
    parts.push_back(Solid("ShadowLocks", ShellMesh(24, 8)));
    return PackGroom(std::move(parts));
}

std::vector<std::uint8_t> LidsPack() {
    platform::BinaryWriter w;
    for (char c : std::string("LID1")) w.WriteU8(static_cast<std::uint8_t>(c));
    WriteLidBlock(w, BrowStrokes());
    WriteLidBlock(w, LashStrokes());
    return w.Take();
}

void AddPortrait(Outputs& out) {
    Document doc;
    SceneBuilder b(doc);
    const int root = b.Group("RuzuvodPortrait");
    const int library = b.Group("PortraitLibrary", root);
    // Skinned parts are their own single bone, so that the game can re-skin and drive them.
    auto skinned = [&](const std::string& name, Mesh mesh) {
        const int node = b.Renderer(name, library, std::move(mesh));
        doc.Node(node).skin = doc.AddSkin({{node}, {I}, node});
        doc.Extras(node)["readable"] = true;
        return node;
    };
    skinned("Skin", SkinMesh());
    b.Renderer("EyeL", library, EyeMesh("EyeL", -1));
    b.Renderer("EyeR", library, EyeMesh("EyeR", 1));
    skinned("Brows", BrowsMesh());
    skinned("Lashes", LashesMesh());
    skinned("Ivory", IvoryMesh());
    skinned("Tongue", TongueMesh());
    skinned("Whiskers", WhiskersMesh());
    skinned("Curls", CurlsMesh());
    skinned("Moustache", MoustacheMesh());
    skinned("Sideburns", SideburnsMesh());
    b.Renderer("Crown", library, CrownMesh());
    skinned("Filaments", FilamentsMesh());
    DefineUsedMaterials(doc);
    out["RuzuvodPortrait.glb"] = doc.WriteGlb();
    out["Character/Groom"] = GroomPack();
    out["Character/Lids"] = LidsPack();
}

}  // namespace assetgen
