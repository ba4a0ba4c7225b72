#pragma once
// The game as the executable runs it headless (the engine with its rendering, interface and
// audio layers, the apartment and the controller built by BuildGame), driven frame by frame
// with each phase timed on its own, and the morning played forward by posting commands to the
// controller as the keys would.
#include <functional>
#include <memory>
#include <string>

#include "controller/Enumerations.h"
#include "platform/core/Scene.h"
#include "platform/engine/Engine.h"

namespace platform {
class RenderLayer;
}  // namespace platform

namespace devezer {

class BedroomWalk;
class RuzuvodPlayer;

namespace bench {

// Seconds spent in each part of one frame, by the wall clock or in the processor time of the
// frame's thread.
struct FrameTimes {
    double update = 0;  // the scene's update phase
    double late = 0;    // the after-frame update phase (posing)
    double gui = 0;     // every GUI event of the frame through the scene's GUI phase
    double render = 0;  // the cameras and the overlay (only when the frame renders)
    double engine = 0;  // the clock, the layers' begin and end of frame, deferred destruction
    // Of engine: what the game's thread does for the game at the frame's edges (the layers'
    // begin of frame, deferred destruction, the interface's and the audio's end of frame, the
    // dropped overlay of a frame not drawn), without the device work.
    double hooks = 0;
    // The deferred device work (the ripple fields' compute steps) run on the frame's thread,
    // wherever in the frame it ran; counted in none of the game's parts.
    double device = 0;
    bool drawn = false;  // the cameras and the overlay were drawn

    // The game's own code: updates, posing, interface and the end-of-frame hooks.
    double Game() const { return update + late + gui + hooks; }
};

// The resident set size of this process now and its peak so far, and the bytes of the heap in
// use, in bytes.
struct ResidentMemory {
    double current = 0;
    double peak = 0;
    double heap = 0;
    static ResidentMemory Read();
};

struct SessionOptions {
    int width = 1280, height = 720;
    bool phone = false;
    bool bathroomRoute = false;  // at the choice of place, change in the shower room
};

// Told of every frame the session runs: the stage current when it began, and its times by the
// wall clock and in the thread's processor time.
using FrameWatch = std::function<void(Stage stage, const FrameTimes& wall, const FrameTimes& thread)>;

class GameSession {
public:
    // Starts the engine and builds the game; throws with the game's message when it cannot.
    explicit GameSession(SessionOptions options = {});
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Wall-clock seconds of the start: the layers' start, then BuildGame.
    double LayerSeconds() const { return layerSeconds; }
    double BuildSeconds() const { return buildSeconds; }
    // Stops the engine now; the seconds it took.
    double Stop();

    platform::Engine& GetEngine() { return *engine; }
    platform::Scene& GetScene() { return engine->Loop().GetScene(); }
    RuzuvodPlayer& Player() { return *player; }

    // One frame of 1/60 s in the frame loop's order. Without render the cameras are not drawn
    // and the overlay is not handed to the renderer (unless DrawEvery makes it a drawn one);
    // everything else runs as in the game. The wall-clock times.
    FrameTimes Frame(bool render = false);
    // The last frame's times in the processor time of the frame's thread.
    const FrameTimes& ThreadTimes() const { return threadTimes; }
    // Draws every n-th frame of the session (0: only those asked for).
    void DrawEvery(int n) { drawEvery = n; }
    void Watch(FrameWatch watch) { watcher = std::move(watch); }
    int Frames() const { return frames; }
    // Posts a command for the next frame and runs it.
    FrameTimes Send(Command command);
    // Runs frames while the condition holds, at most limit of them; false when it still holds.
    bool RunWhile(const std::function<bool()>& condition, int limit);

    // Walks to the current step's station with a guided walk unless he is there already.
    void WalkThere();
    // Runs frames until the bathroom doors are at rest; throws when they never come to rest.
    void WaitForDoors();
    // The command that acts on the current step as a player would give it: the side the
    // controller expects next on sided steps, changing beside the bed at the choice of place,
    // else Use.
    Command NextCommand() const;
    // Plays the current step to its end: waits for the doors, walks to the station when he is
    // not there, looks at it for a frame, asks for the action and lets it run out; a recited
    // passage is heard for up to listen frames before Use moves on. Throws when the morning
    // stalls.
    void Perform(int listen = 0);
    // Plays the morning forward until this stage and step is current (and, with wardrobe, the
    // changing screen is open). Throws when it cannot be reached.
    void PlayTo(Stage stage, int count = 0, bool wardrobe = false, int listen = 0);
    // Errors the log holds since the session started.
    int Errors() const;

private:
    void Fail(const std::string& what) const;

    std::unique_ptr<platform::Engine> engine;
    platform::RenderLayer* render = nullptr;
    RuzuvodPlayer* player = nullptr;
    BedroomWalk* walk = nullptr;
    std::string preferences;
    double layerSeconds = 0, buildSeconds = 0;
    int errorsBefore = 0;
    bool bathroomRoute = false;
    int drawEvery = 0, frames = 0;
    int renderHook = -1;  // the render layer's index among the frame loop's hooks
    FrameTimes threadTimes;
    FrameWatch watcher;
};

}  // namespace bench
}  // namespace devezer
