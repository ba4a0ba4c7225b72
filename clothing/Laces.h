#pragma once
// The two laces of one laced shoe, drawn as one tube mesh built on the processor. Their shape
// comes from the lacing book shared by both shoes (clothing/LaceBooks.h): lacing frames from the
// open laces to the finished bow, 49 heel frames that move the untied laces while the heel goes
// in, one loose shape of the laces spread wide, the pinch points of the fingers per frame and the
// two-hand tracks of the knot and the bow. Every pose interpolates the book, blends toward the
// loose shape by the spread, swings a tied bow as he walks, keeps every lace 1.75 mm a segment by
// a short constraint solve and sweeps a 10-sided tube whose last nine points are the metal tip.
//
// All points are in the frame of the shoe's last (y up, z toward the toe), metres. Main thread
// only; nothing is allocated once a `Ties` is built.
#include <array>
#include <memory>
#include <span>
#include <vector>

#include "clothing/ClothHistory.h"
#include "clothing/LaceBooks.h"
#include "platform/core/Object.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace platform {
class Material;
class Mesh;
class SceneObject;
class Transform;
}  // namespace platform

namespace devezer {

// One two-hand track (the knot's or the bow's): entry 2m is the right hand at lacing frame
// first + m, entry 2m + 1 the left hand.
class Exchange {
public:
    Exchange() = default;
    explicit Exchange(HandTrack track);
    bool During(float sample) const { return first <= sample && sample <= static_cast<float>(last); }
    // The hand contact of the right (sign >= 1) or the left hand at a fractional frame; only
    // while During(sample).
    HandContact Draw(float sample, float sign) const;
    int First() const { return first; }
    int Last() const { return last; }

private:
    int first = 0, last = 0;
    std::vector<HandContact> entries;
};

// The lacing book with its hand tracks, shared by both shoes.
class Braiding {
public:
    static constexpr int DrawBack = 48;  // the last heel frame
    static constexpr int Sides = 10;     // tube sides
    // Reads "Character/Lacing" and then "Character/Exchange"; an InvalidDataError naming the file
    // for one that is missing or malformed.
    Braiding();
    // From books already read (the tests, the bake's checks).
    Braiding(LacingBook book, HandTracks tracks);

    int N = 0;                              // points per lace
    int Frames = 0;                         // lacing frames F
    std::vector<platform::Vector3> Line;    // F x 2N
    std::vector<platform::Vector3> Pad;     // 2F: index 2k + lace
    std::vector<platform::Vector3> Normal;  // 2F
    std::vector<platform::Vector3> Loose;   // 2N
    std::vector<platform::Vector3> Heel;    // 49 x 2N
    Exchange Knot, Bow;
    std::array<platform::Vector2, Sides> Ring{};
};

class Ties {
public:
    static constexpr int Sides = 10;
    static constexpr float Rest = 0.00175f;  // rest length of a segment (m)
    static constexpr float Lying = 0.262f;   // the spread of laces lying normally

    // The tube under parent ("Waxed laces"), the lace in sub-mesh 0 with thread, the tips in
    // sub-mesh 1 with tips; posed once.
    Ties(platform::Transform& parent, const Braiding& book, platform::Material* thread,
         platform::Material* tips);
    ~Ties();
    Ties(const Ties&) = delete;
    Ties& operator=(const Ties&) = delete;

    // t the lacing progress 0..1, gait the walking amount 0..1, cycle the walk phase in turns,
    // loosen the lace spread (0.262 lying, 1 fully open, 0 pulled tight), back the heel progress.
    void Pose(float t, float gait, float cycle, float loosen, float back);
    // The knot's or bow's hand contact at the current lacing progress; false (contact zero,
    // grip 1) between and outside the tracks.
    bool Passing(float sign, HandContact& contact, float& grip) const;
    // The current pinch point and normal of lace 0 (sign > 0, the right hand's) or lace 1.
    platform::Vector3 PadOf(float sign) const { return pad[sign > 0 ? 0 : 1]; }
    platform::Vector3 NormalOf(float sign) const { return axis[sign > 0 ? 0 : 1]; }
    // The current lace points, lace 0 then lace 1.
    std::span<const platform::Vector3> Line() const { return line; }
    platform::SceneObject* Host() const;
    int Revisions() const { return revisions; }
    void Dispose();

    // Makes the N points from start inextensible (point 0 fixed); false when nothing was off by
    // 0.2 um or more.
    bool Tighten(int start);

private:
    void Sweep(int start);

    const Braiding& source;
    int N;
    std::vector<platform::Vector3> line, vertices, normals, direction;
    std::vector<float> compliance, link, tension, error;
    std::array<platform::Vector3, 2> pad{}, axis{};
    float prior = -1, spread = -1, step = -1, moving = 0;
    int revisions = 0;
    std::unique_ptr<platform::Mesh> mesh;
    platform::Handle<platform::SceneObject> host;
    platform::Handle<ClothHistory> history;
};

}  // namespace devezer
