#pragma once
// The game as the executable runs it headless: the engine with the layers the game adds, the
// generated apartment and the controller built by BuildGame, the OpenGL ES device on an EGL
// frame. A player plays it frame by frame by posting commands into the controller's pending
// command; the session watches what a player would notice: the stages entered, where the
// walking capsule goes and whether it passes through anything, what the log says, and it
// writes stills of the moments asked for.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controller/Enumerations.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/io/Png.h"
#include "platform/math/Vector.h"

namespace platform {
class Camera;
class CharacterController;
class RenderLayer;
}  // namespace platform

namespace devezer {

class BedroomWalk;
class RuzuvodPlayer;

namespace e2e {

class StillShot;

// Places the camera for one still, after every other pose of that frame and before the mirror
// takes its eye from it.
using Shot = std::function<void(RuzuvodPlayer&, platform::Camera&)>;

// A shot of the walking body from eye toward aim, both given in his own frame (x to his right,
// y up, z ahead, from the point between his feet): from that eye, or from the first one turned
// about him (then nearer) with nothing of the apartment between the camera and him.
Shot BodyView(platform::Vector3 eye, platform::Vector3 aim);

// A moment to keep as a still: the first frame at which the stage and step are current, the
// changing screen is open or not as asked, and the action has run at least this far. With a
// shot, the still is taken where the shot puts the camera; the camera goes back afterwards.
struct Moment {
    std::string name;  // the file name without extension
    Stage stage;
    int count = 0;
    bool wardrobe = false;
    float progress = 0;
    Shot shot;
    // When passing is set, the moment comes on the way instead: the first frame of that stage
    // and step in which a guided walk runs with the body within 0.2 m of `at` (flat).
    bool passing = false;
    platform::Vector3 at{};
};

// A still as it was written, with where the camera saw the world when it was drawn.
struct Still {
    std::string name;
    std::filesystem::path file;
    platform::Image image;
    std::function<platform::Vector2(platform::Vector3)> toPixel;  // world point to image pixel
    double clockTime = 0;  // the apartment clocks' time of day when it was drawn, seconds
    platform::Vector3 eye{};  // where the camera stood
    // The walking body as it was drawn, when it stands: its frame (a point in the body's frame to
    // the world), its limbs (shoulder to wrist and hip to ankle, world points) and its ankles.
    bool standing = false;
    std::function<platform::Vector3(platform::Vector3)> fromBody;
    std::vector<std::pair<platform::Vector3, platform::Vector3>> limbs;
    std::vector<platform::Vector3> ankles;
    // The laced shoes' lasts, right then left (none without the laced pair).
    std::vector<platform::Vector3> shoes;
    // Where the choreography put him when it was drawn: the middle of the face of the body shown
    // (the walking one, else the lying one), the lying body's eyes open or shut, the index pad of
    // the right hand (the free one when standing), the point between the praying wrists, and the
    // pull handle of the bath door's left leaf (hall side), and the bedside rig's cup (zero
    // without one).
    platform::Vector3 face{}, index{}, palms{}, handle{}, cup{};
    // The pinch pad of the standing body's carrying (left) hand; the origin before he stands.
    platform::Vector3 pinch{};
    bool eyesOpen = false;
    // The shown body's neck as it was drawn: a point in the neck's frame (x to his right, -y
    // ahead, z up) to the world.
    std::function<platform::Vector3(platform::Vector3)> fromNeck;
};

// The camera in a frame of a guided walk: where it stood and where his head was, in the world
// and in the picture (viewport x, y; z the distance ahead), and what of the apartment stood
// between them then (empty for nothing; his head counts as a ball of 0.1 m).
struct Sighting {
    Stage stage;
    int count;
    platform::Vector3 eye, head, seen;
    std::string between;
    bool view;  // a special view (washstand, shoes, desk) frames something other than him
};

// The capsule's flat move in one frame went through a collider.
struct Crossing {
    Stage stage;
    int count;
    platform::Vector3 from, to;
    std::string collider;
};

// What was heard of one passage of a recitation.
struct Recital {
    Stage stage;
    std::string key;
    StudyLocale voice;
    int words = 0;        // the spoken words of its clock, 0 without one
    int lastWord = -1;    // the last word the clock reached
    bool inOrder = true;  // the clock's word never went back
    bool whole = false;   // heard to the end of the recitation
    float duration = 0;   // s, the passage's length
    float endedAt = -1;   // s of voice clock when the recitation came to its end (heard whole)
    float lips = 0;       // the widest lip opening seen, 0..1
};

// A change of voice in the middle of a passage.
struct VoiceChange {
    std::string key;
    StudyLocale from, to;
    int groupBefore, groupAfter;  // the Hebrew phrase group being said before and after
    bool playing;                 // the new voice plays on
};

// Where a walk of the morning ended.
struct Arrival {
    Stage stage;
    int count;
    std::string station;
    float distance;  // flat, from the station's stand point, metres
    int frames;      // the walk's length in frames
};

// How his face and hair lived while the walking body was shown: the blinks (the lids closing
// past 0.7 from below 0.3), the saccades, and how far the beard's and the forelock's hair tips
// swung in the frames where he moved (the widest range of one axis of their displacement) and
// their largest displacement, metres.
struct FaceLife {
    int blinks = 0;
    int glances = 0;
    platform::Vector3 beardLow{1, 1, 1}, beardHigh{-1, -1, -1}, forelockLow{1, 1, 1}, forelockHigh{-1, -1, -1};
    float beardMost = 0, forelockMost = 0;
    float BeardSwing() const { return Widest(beardLow, beardHigh); }
    float ForelockSwing() const { return Widest(forelockLow, forelockHigh); }
    static float Widest(platform::Vector3 low, platform::Vector3 high) {
        return std::max({high.x - low.x, high.y - low.y, high.z - low.z, 0.0f});
    }
};

class PlayedMorning {
public:

    // Starts the engine with a frame of width x height pixels and builds the game; stills are
    // written into folder. With phone, the phone layouts are on (as --phone gives them); the
    // study language is stored before the start, as a player's earlier choice. Throws with the
    // game's message when it cannot be created.
    PlayedMorning(int width, int height, std::filesystem::path folder, std::vector<Moment> moments,
                  bool phone = false, StudyLocale language = StudyLocale::English);
    ~PlayedMorning();
    PlayedMorning(const PlayedMorning&) = delete;
    PlayedMorning& operator=(const PlayedMorning&) = delete;

    RuzuvodPlayer& Player() { return *player; }
    platform::Engine& GetEngine() { return *engine; }

    // One frame of 1/60 s. Only the frames of the moments are drawn: they run through the
    // engine's own frame; every other frame runs the same phases without the cameras and the
    // overlay's drawing.
    void Frame();
    // Posts a command for the next frame, as a key or a button would, and runs that frame.
    void Send(Command command);
    // Draws the next frame and keeps it as a still named name, taken where the shot puts the
    // camera when one is given.
    void Snap(std::string name, Shot shot = nullptr);
    // Starts the morning over as a player does: the study book opened with Tab, then R. The
    // session follows the new morning.
    void Restart();
    // Runs frames while the condition holds, at most limit of them; false when it still holds.
    bool RunWhile(const std::function<bool()>& condition, int limit);

    // Plays the current step as a player would: waits for the bathroom doors, walks there with
    // Guide when the station is not near, looks at it for a frame, asks for the action with the
    // command the step takes (changing in the shower room or beside the bed as asked) and lets
    // it run out. A recited step is listened to: the first prayer of the morning to its end,
    // every other passage for its first words before Use moves on; in the first blessing after
    // the washing the voice is changed to the next one and back. False, with the reason in
    // Failure(), when the morning stalls.
    bool PlayStep(bool bathroomRoute);

    int Frames() const { return frames; }
    const std::vector<Stage>& Entered() const { return entered; }
    const std::vector<Crossing>& Crossings() const { return crossings; }
    const std::vector<Arrival>& Arrivals() const { return arrivals; }
    const std::vector<Sighting>& Sightings() const { return sightings; }
    const std::vector<Recital>& Recitals() const { return recitals; }
    const std::vector<VoiceChange>& VoiceChanges() const { return voiceChanges; }
    const std::vector<Still>& Stills() const { return stills; }
    const FaceLife& Face() const { return face; }
    // The frames in which the carry shot filmed the walk.
    int CarryFrames() const { return carryFrames; }
    const std::string& Failure() const { return failure; }
    // Log entries of this level written since the game was started.
    std::vector<platform::LogEntry> Logged(platform::LogLevel level) const;
    // The capsule's lowest and highest height seen, metres.
    float LowestY() const { return lowestY; }
    float HighestY() const { return highestY; }

private:
    std::string snapNext;  // the name of a still asked for by Snap
    Shot snapShot;         // and where it is taken from, when given
    bool restarting = false;  // a scene reload is what the player asked for
    // Finds the controller, the walk and the capsule of the scene and follows them.
    void Bind();
    bool Fail(const std::string& why);
    bool Due(const Moment& m) const;
    void Watch();
    void Capture(const Moment& m);
    bool WalkThere();
    bool Recite();
    void Listen(Recital& r);
    Command NextCommand(bool bathroomRoute) const;

    std::filesystem::path folder;
    std::vector<Moment> moments;
    std::vector<bool> taken;
    std::string preferences;
    std::unique_ptr<platform::Engine> engine;
    platform::RenderLayer* render = nullptr;
    RuzuvodPlayer* player = nullptr;
    BedroomWalk* walk = nullptr;
    platform::CharacterController* capsule = nullptr;
    StillShot* shooter = nullptr;

    int frames = 0;
    std::size_t logFrom = 0;
    std::vector<Stage> entered;
    std::vector<Crossing> crossings;
    std::vector<Arrival> arrivals;
    std::vector<Sighting> sightings;
    std::vector<Recital> recitals;
    std::vector<VoiceChange> voiceChanges;
    std::vector<Still> stills;
    std::string failure;
    platform::Vector3 last{};
    float lowestY = 1e9f, highestY = -1e9f;
    FaceLife face;
    int carryFrames = 0;
    bool lidsShut = false;  // the lids were last seen closed
    int lastGlance = -1;    // the portrait's saccade count last frame
};

}  // namespace e2e
}  // namespace devezer
