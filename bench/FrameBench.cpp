// The frame cost of the game's own code at the heavy moments of the morning: the scene's update
// phase, its after-frame update (the posing) and its GUI phase, with the real apartment and
// controller, each timed apart from rendering. Every benchmark plays the morning up to its
// moment untimed, starts the moment the way a player would, and then times exactly as many
// frames as the moment lasts at 60 frames a second. The reported time is the game's share of
// a frame; the counters split it by phase (microseconds per frame) and give the worst frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/GameSession.h"
#include "character/BedroomWalk.h"
#include "content/OpenSiddur.h"
#include "controller/ObjectGlow.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

namespace devezer::bench {
namespace {

struct Moment {
    Stage stage;
    int count = 0;
    bool wardrobe = false;  // the changing screen open
    // Act: walks there and starts the step; Walk: walks there; Watch: walks there, and the pages
    // open watch closely, which the moment keeps open.
    enum class Start { None, Act, Walk, Watch } start = Start::Act;
    bool render = false;  // also draw the frames (the render time is reported apart)
    bool mirror = false;  // the camera looks into the washstand mirror over his shoulder
    bool glow = true;     // the usable objects glow (off: they are only labelled for picking)
    std::vector<Command> pages;  // sent one frame each before the timing: a study page opened
    bool pointed = false;        // the prayer card reads in pointed Hebrew (from the word atlas)
};

// Over his shoulder at the washstand, the glass large on screen: the mirror renders every frame.
void LookIntoTheMirror(RuzuvodPlayer& p) {
    if (!p.view) return;
    p.view->GetTransform().SetPosition({-4.85f, 1.78f, 0.55f});
    p.view->GetTransform().LookAt({-5.1f, 1.45f, -0.85f});
    p.view->SetFieldOfView(50);
}

void Play(benchmark::State& state, const Moment& m) {
    try {
        GameSession session;
        session.PlayTo(m.stage, m.count, m.wardrobe);
        RuzuvodPlayer& p = session.Player();
        session.WaitForDoors();
        if (m.start == Moment::Start::Act || m.start == Moment::Start::Watch) session.WalkThere();
        p.objectGlow = m.glow;
        if (m.pointed) {
            p.script = Script::Hebrew;
            p.pointed = true;
        }
        double opening = 0;  // the worst frame that opened a page (its glyphs are new)
        for (Command page : m.pages) {
            p.pending = page;
            opening = std::max(opening, session.Frame(false).Game());
        }
        const BedroomWalk* walk = p.walk.Get();
        auto busy = [&] {
            if (m.start == Moment::Start::None) return true;
            if (m.start == Moment::Start::Watch) return p.watching;
            const bool walking = p.guideQueued || (walk && walk->Guiding());
            return p.stage == m.stage && p.count == m.count && (p.duration > 0 || p.approach || walking);
        };

        FrameTimes sum;
        double worst = 0;
        int frames = 0;
        std::vector<double> each;
        each.reserve(static_cast<std::size_t>(state.max_iterations));
        for (auto _ : state) {
            if (frames == 0 && m.start != Moment::Start::None && m.start != Moment::Start::Watch)
                p.pending = m.start == Moment::Start::Walk ? Command::Guide : session.NextCommand();
            if (m.mirror) LookIntoTheMirror(p);
            const FrameTimes t = session.Frame(m.render);
            state.SetIterationTime(t.Game());
            sum.update += t.update;
            sum.late += t.late;
            sum.gui += t.gui;
            sum.render += t.render;
            sum.engine += t.engine;
            worst = std::max(worst, t.Game());
            each.push_back(t.Game());
            ++frames;
            if (!busy()) {
                state.SkipWithError(("the moment ended after " + std::to_string(frames) + " frames").c_str());
                break;
            }
        }
        if (session.Errors() > 0) state.SkipWithError("the game logged errors");
        const double us = 1e6 / std::max(frames, 1);
        state.counters["update_us"] = sum.update * us;
        state.counters["late_us"] = sum.late * us;
        state.counters["gui_us"] = sum.gui * us;
        state.counters["engine_us"] = sum.engine * us;
        state.counters["worst_us"] = worst * 1e6;
        if (!m.pages.empty()) state.counters["opening_us"] = opening * 1e6;
        if (!each.empty()) {
            std::sort(each.begin(), each.end());
            auto at = [&](double q) { return each[static_cast<std::size_t>(q * static_cast<double>(each.size() - 1))]; };
            state.counters["p50_us"] = at(0.5) * 1e6;
            state.counters["p99_us"] = at(0.99) * 1e6;
        }
        if (m.render) state.counters["render_ms"] = sum.render * 1e3 / std::max(frames, 1);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// A press on the washstand: one drawn frame, then the pixel under the pointer read back (the
// read waits for that frame's drawing to finish, as a press does in the game). Only the read is
// timed.
void PickUnderPointer(benchmark::State& state) {
    try {
        GameSession session;
        session.PlayTo(Stage::Freshen);
        RuzuvodPlayer& p = session.Player();
        if (!session.RunWhile([&] { return p.ObjectStop() < 2; }, 600)) throw std::runtime_error("nothing to press");
        const platform::SceneObject* washstand = session.GetScene().Find("Washstand");
        const auto* r = washstand ? washstand->GetComponent<platform::Renderer>() : nullptr;
        if (!r || !p.view) throw std::runtime_error("no washstand in view");
        const platform::Vector3 v = p.view->WorldToViewportPoint(r->WorldBounds().center);
        int found = 0;  // the reads that found the washstand
        for (auto _ : state) {
            session.Frame(true);
            const auto begin = std::chrono::steady_clock::now();
            const bool ready = p.activeObjects && p.activeObjects->Ready(p.ObjectStop());
            found += ready && p.activeObjects->Read({v.x, v.y}) == 1 ? 1 : 0;
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        }
        state.counters["found"] = found;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The printed book's leaf bent for every frame of a 2.18 s turn, with its normals and upload.
void TurnTheLeaf(benchmark::State& state) {
    try {
        GameSession session;
        RuzuvodPlayer& p = session.Player();
        if (!p.printed) throw std::runtime_error("no book on the desk");
        OpenSiddur& book = *p.printed;
        if (!book.Prepare(1)) throw std::runtime_error("the book does not turn");
        int frame = 0;
        for (auto _ : state) {
            const auto begin = std::chrono::steady_clock::now();
            book.Bend(static_cast<float>(frame++ % 131) / 130.0f);
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        }
        book.Settle();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void Register(const char* name, Moment m, int frames) {
    benchmark::RegisterBenchmark(name, [m](benchmark::State& state) { Play(state, m); })
        ->Iterations(frames)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
}

using S = Moment::Start;
const int registered = [] {
    // Lying in bed before anything is asked: the breathing and the first shot.
    Register("Frame/LyingInBed", {Stage::Wake, 0, false, S::None}, 120);
    // The first pour over the basin beside the bed (1.47 s): the seated rig and the cup's water.
    Register("Frame/BedsidePour", {Stage::BedWash, 0}, 86);
    // The other five pours beside the bed, alternating the hands, and before them the taking of
    // the cup out of the basin on the chair (5.27 s).
    static const char* const pours[] = {"Frame/BedsidePour/2", "Frame/BedsidePour/3", "Frame/BedsidePour/4",
                                        "Frame/BedsidePour/5", "Frame/BedsidePour/6"};
    for (int i = 1; i < 6; ++i) Register(pours[i - 1], {Stage::BedWash, i}, 86);
    Register("Frame/BedsideCup", {Stage::BedCup, 0}, 315);
    // Standing up with the basin (10.64 s): the cup set down, the switch to the walking body, the
    // quilt pulled off the legs and the stand-up shot.
    Register("Frame/Rising", {Stage::Rise, 0}, 630);
    // The guided walk from beside the bed to the drain.
    Register("Frame/WalkToStation", {Stage::Drain, 0, false, S::Walk}, 200);
    // Through the bathroom doors to the WC and back (13.742 s): the passage and the doors.
    Register("Frame/BathroomPassage", {Stage::Bathroom, 0}, 810);
    // At the drain (3.89 s): the basin tipped low over the bowl, its water emptied from the lip
    // into the sink, the basin set on the rack.
    Register("Frame/EmptyBasin", {Stage::Drain, 0}, 230);
    // The sink cup filled at the tap (10.31 s).
    Register("Frame/Refill", {Stage::Refill, 0}, 615);
    // The first pour at the sink (1.47 s): the standing rig and the tap.
    Register("Frame/SinkPour", {Stage::Wash, 0}, 86);
    // The mouth rinse from the right hand (5.56 s), and the face wash's water part (3.96 s):
    // the tap's stream onto the palms, the palm water and the rinse water, the hand history.
    Register("Frame/MouthRinse", {Stage::Freshen, 0}, 330);
    Register("Frame/FaceWash", {Stage::Freshen, 1}, 235);
    // The hands rubbed together (1.95 s).
    Register("Frame/Rub", {Stage::Dry, 0}, 115);
    // The hand towel: taken from its rail, wrapped round the hands and hung back (7.188 s), its
    // 15,450 vertices rebuilt every frame it is held.
    Register("Frame/HandTowel", {Stage::Dry, 1}, 430);
    // The first garment behind the changing screen.
    Register("Frame/Dressing", {Stage::Dress, 0, true}, 88);
    // The first page of the morning blessings recited at the desk: the voice, its playback clock
    // and the face curves (the first passage lasts longer than these frames).
    Register("Frame/Reciting", {Stage::Devezer, 0}, 120);
    // The same in pointed Hebrew: the first frame composes the card's lines from the word atlas
    // (the atlas read on that frame too), every later one draws the stored words.
    Register("Frame/RecitingPointedHebrew", {Stage::Devezer, 0, false, S::Act, false, false, true, {}, true}, 120);
    // The sink pour seen in the washstand mirror: the mirror's after-frame update, and with the
    // frames drawn the reflection's rendering.
    Register("Frame/WashstandMirror", {Stage::Wash, 0, false, S::Act, false, true}, 86);
    Register("Frame/WashstandMirrorRendered", {Stage::Wash, 0, false, S::Act, true, true}, 20);
    // The bedside pour again with the frames drawn, to set the game's share beside rendering.
    Register("Frame/BedsidePourRendered", {Stage::BedWash, 0, false, S::Act, true}, 20);
    // Standing at the washstand before rinsing, the washstand bound for picking: drawn with its
    // glow, and with the labels alone, so the glow's share of the render time shows.
    Register("Frame/WashstandGlowRendered", {Stage::Freshen, 0, false, S::None, true}, 30);
    Register("Frame/WashstandLabelsRendered", {Stage::Freshen, 0, false, S::None, true, false, false}, 30);
    benchmark::RegisterBenchmark("Book/PageTurn", TurnTheLeaf)
        ->Iterations(131)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Pick/UnderThePointer", PickUnderPointer)
        ->Iterations(30)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    // The study pages over the paused morning: the book's lesson, its sources, the review quiz
    // and the settings.
    auto study = [](std::vector<Command> pages) {
        return Moment{Stage::Wake, 0, false, S::None, false, false, true, std::move(pages)};
    };
    Register("Frame/StudyBook", study({Command::Journal}), 120);
    // Watch closely, its sample playing: the bedside study, a pour and the doorpost.
    auto watch = [](Stage stage, std::vector<Command> pages) {
        return Moment{stage, 0, false, S::Watch, false, false, true, std::move(pages)};
    };
    Register("Frame/WatchBedsideStudy", watch(Stage::Wake, {Command::Examine, Command::Guide}), 120);
    Register("Frame/WatchBedsidePour", watch(Stage::BedWash, {Command::Examine, Command::Guide}), 200);
    Register("Frame/WatchDoorpost", watch(Stage::Door, {Command::Examine, Command::Guide}), 200);
    // Hand practice at taking the cup, its first beat answered and playing; the still picture
    // over the bedside, developing and then shown with its cards and note.
    Register("Frame/HandPractice", watch(Stage::BedCup, {Command::Examine, Command::Practice, Command::Right}), 200);
    Register("Frame/StillPicture", study({Command::Still, Command::Notes}), 120);
    Register("Frame/StudySources", study({Command::Journal, Command::Sources}), 120);
    Register("Frame/StudyBookTurning", study({Command::Journal, Command::Next, Command::Next, Command::Next}),
             120);
    Register("Frame/ReviewQuiz", study({Command::Review}), 120);
    Register("Frame/Settings", study({Command::Settings}), 120);
    return 0;
}();

}  // namespace
}  // namespace devezer::bench

BENCHMARK_MAIN();
