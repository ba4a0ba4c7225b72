#pragma once
// The state of an open still picture: what the morning was doing when it was frozen (the time
// scale, the global audio pause, whether walking was paused), to give back when the still is
// left; the picture itself with the part of it shown (zoom and centre); the note card's sheet
// and place; the press and drag on the picture; the black background that stands in for the
// main camera while the still is shown; and the frame-rate limit that lets the screen rest
// when nobody touches it.
#include <memory>

#include "platform/core/Object.h"
#include "platform/math/Geometry.h"
#include "platform/math/Vector.h"
#include "rendering/StudyImage.h"

namespace platform {
class Camera;
class SceneObject;
}  // namespace platform

namespace devezer {

struct StudyPause {
    using Vector2 = platform::Vector2;

    // The frame rate while the player acts or the picture develops, and after RestAfter
    // seconds of real time without input.
    static constexpr int ActiveRate = 60;
    static constexpr int RestingRate = 30;
    static constexpr double RestAfter = 2;
    static constexpr float MostZoom = 8;

    std::unique_ptr<StudyImage> image;
    float speed = 1;          // the engine's time scale before
    float zoom = 1;           // 1 shows the whole picture, up to 8
    int sheet = 0;            // the note's sheet: 0 the step, 1 the reason, 2 the sources
    int subject = -1;         // the bedside item chosen in the picture, -1 none
    bool silent = false;      // all audio was paused before
    bool stationary = false;  // walking was paused before
    bool hide = false;        // the cards, the note and the focus mark are hidden
    bool note = false;        // the note card is shown
    bool drag = false;        // a press on the picture is being dragged
    Vector2 centre{0.5f, 0.5f};  // the texture point at the middle of the view (v upward)
    Vector2 grip{}, pressed{}, target{};
    double markUntil = 0;     // real time until which the focus mark shows
    bool picking = false;     // the press may still become a tap that picks a point
    bool placed = false;      // the player has placed the note card
    bool carry = false;       // the note card is being dragged
    Vector2 place{};          // the note's place in its free area, (0, 1) bottom left
    Vector2 offset{};         // pointer minus the note's corner at the press
    platform::Rect paper{};   // the note card as last drawn
    platform::Handle<platform::SceneObject> background;  // the black camera's object
    bool held = false;        // the background is up and the main camera off
    bool limiting = false;    // the frame-rate limit is managed
    int oldRate = -1, lastRate = -1;
    double touched = 0;       // real time of the last input

    // Magnifies by factor about pivot (the point to hold still, relative to the view's middle
    // in view fractions -0.5..0.5, y upward), within 1..8; factor 0 shows the whole picture.
    void Zoom(float factor, Vector2 pivot);
    // Moves the view by dx, dy view widths.
    void Pan(float dx, float dy);
    // Keeps the view inside the picture.
    void Clamp();

    // The limit's start: managed only with vertical sync off and a target rate not within
    // 1..60 (the default -1 included).
    void BeginLimit(bool verticalSync, int rate, double now);
    // The target rate this frame, from the rate found now: 60 while active, 30 after 2 s at
    // rest; once someone else changed the rate the limit steps aside and the rate stands.
    int Limit(int rate, double now);
    // The rate to leave behind: the one before, unless someone else has set another.
    int RateAfter(int rate) const { return limiting && rate == lastRate ? oldRate : rate; }

    // Every frame while the picture has a texture: the first call puts up the black background
    // and switches the main camera off; input marks the time of the last input.
    void Show(platform::Camera& main, bool input);
    // Gives back the main camera and the frame rate, releases the background and the picture.
    void End(platform::Camera* main);
    // In focus mode, brings the texture point uv into focus and shows the mark a while.
    void Aim(const platform::Camera& main, Vector2 uv);
};

}  // namespace devezer
