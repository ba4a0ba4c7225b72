#pragma once
// The cameras of watch closely. Each lesson's camera is a pure function of the watched instant
// t (0..1 of the motion), the chosen view and the few anchor points it reads from the posed
// scene: it gives an eye, an aim and the least vertical field of view (degrees) that keeps its
// subject whole. Scrubbing, stepping and playing therefore frame the same instant alike. The
// framing then turns the camera so the aim sits in the free part of the screen, right of the
// lesson sheet and above the motion strip, and widens the field to the lesson's horizontal
// angle over that free part.
//
// World metres, y up. The constants of the longer paths are kept as tables, one row per view.
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace devezer::lesson {

using platform::Quaternion;
using platform::Vector3;

// The three views a lesson cycles through: the first, the second (watchHigh) and the third
// (watchHands).
enum class View { First, Second, Third };
View ViewOf(bool high, bool hands);

struct Shot {
    Vector3 eye{}, aim{};
    float least = 0;  // degrees, vertical
};

// smoothstep 3x² − 2x³ of x clamped to 0..1.
float S(float x);

// Lifting the cup from the bedside chair (first and second view) about the bed rig's root.
Shot Taking(float t, View view, Vector3 rigRoot);
// Emptying the basin, from the washstand rig's leaving point and its spout.
Shot Basin(float t, View view, Vector3 leaving, Vector3 spout);
// Touching the doorpost case at caseMark.
Shot Threshold(float t, View view, Vector3 caseMark);
// The shoes, in the walking body's own frame (x to his right, y up, z ahead, from between his
// feet): side +1 for the right shoe, −1 for the left; tying for the laces (else putting on);
// step the shoe step 0..3.
Shot Shoe(float t, View view, int side, bool tying, int step);

// The bedside study about B, the bed rig's root plus the chair's bowl point: the wide view of
// the four objects, or the close-up of object item (0 chair, 1 basin, 2 natlah, 3 bed).
// `horizontal` is set to the view's horizontal angle.
Shot Bedside(bool close, int item, Vector3 B, float& horizontal);
// The eye turned about the aim by look angles (yaw about world up, pitch about the axis across
// the view; degrees): the pitch first, then the yaw.
Vector3 Orbit(Vector3 eye, Vector3 aim, float yaw, float pitch);

// The washstand: each motion first gives an aim and the values that shape the eye's place
// about it (v the distance, u, w, g, h and m the turns of the part, close the nearness of the
// third view); the view then places the eye, never behind the wall's clear line.
struct SinkShape {
    Vector3 aim;
    float v = 1, u = 0, w = 0, g = 0, h = 0, m = 0, close = 0;
};
// Rinsing the mouth: the free hand's wrist point H2 and the neck point N (0.071 above "Neck").
SinkShape MouthRinse(float t, Vector3 H2, Vector3 N);
// Washing the face and drying it (10.2 s: 3.96 s of washing, then 6.24 s with the towel): the
// carrying hand's wrist point H1, the point Hm between the wrists and the towel's rail point.
SinkShape FaceWash(float t, Vector3 H1, Vector3 Hm, Vector3 rail);
// The three rubs: the point Hm between the wrists.
SinkShape ThreeRubs(float t, Vector3 Hm);
// Drying and lifting the hands (7.188 s: 6.24 s with the towel, then the hands raised): the
// wrist points as for the face and the neck point N.
SinkShape Drying(float t, Vector3 H1, Vector3 Hm, Vector3 N, Vector3 rail);
Shot Washstand(const SinkShape& shape, View view, Vector3 N);

// Horizontal view angles (degrees) of the lessons, per view.
struct Spans {
    float first, second, third;
    float Of(View v) const { return v == View::First ? first : v == View::Second ? second : third; }
};
inline constexpr Spans drainSpan{56, 56, 42};
inline constexpr Spans sinkSpan{54, 53, 34};
inline constexpr Spans shoeSpan{55, 43, 50};
inline constexpr Spans thresholdSpan{53, 54, 31};
inline constexpr Spans washSpan{62, 62, 46};

// Where the free part of the screen lies for a sheet: the sheet's edge is `reach` units beyond
// 0.273 of the width (at most 377 + reach), or `narrowEdge` on a narrow screen; the free width
// leaves `spare` more units; the aim sits `right` of the edge's share and `lift` units above
// the centre.
struct SheetFrame {
    float reach, narrowEdge, spare, right, lift;
};
inline constexpr SheetFrame motionFrame{22, 311, 29, 0.46f, 63.5f};
inline constexpr SheetFrame bedsideFrame{28, 317, 42, 0.476f, 38};

struct Framed {
    Quaternion rotation{};
    float field = 0;  // vertical, degrees
};
// The camera rotation and vertical field of view that show a shot with horizontal angle
// `horizontal` on a screen of wide × tall GUI units beside the sheet.
Framed Frame(const Shot& shot, float horizontal, float wide, float tall, const SheetFrame& sheet);

}  // namespace devezer::lesson
