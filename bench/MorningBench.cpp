// The whole morning measured, each part in a fresh process of its own:
//   route      every frame of a morning played on one route (waking to ready, every passage
//              heard for a while), the game's own phases in the processor time of the frame's
//              thread, per stage: median, 99th percentile and maximum;
//   start      the start of the game as a process: from the launch to the end of its first
//              drawn frame, its pixels read back;
//   light      the game's frame and a plain frame of the same view (one unlit material, no
//              shadows, no post effects) drawn in alternating pairs at 1280 x 720 in the bedroom;
//   memory     the peak resident set size of a morning with frames drawn all through it, and
//              the drawn frames whose game code went over the budget;
//   passes     (only when asked for) where the drawn frame's time goes in the bedroom at waking
//              and at the washstand: every stage of the camera's rendering waited for and timed;
//   first-passes  (only when asked for) the same for the first three frames of a start;
//   keys       the pages and choices a key opens, each asked for once during the first prayer
//              (in Hebrew) and closed again: the most game code of a frame from the key to 30
//              frames on.
// The timed parts run pinned to one processor (--core N, else the last one this process may
// use); the drawn ones and the start leave the graphics driver its threads. A short table ends
// the run.
//
//   morning_bench [--only route|start|light|memory|passes|first-passes|keys] [--core N] [--draw-every N]
//                 [--starts N]
//
// With DEVEZER_SLOW_FRAMES=file the route part appends every frame over the budget to the file:
// route, stage, step, frame, its start and end on the monotonic clock (s), update, late, gui (us).
#include <epoxy/gl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/GameSession.h"
#include "bench/PlainFrame.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderPass.h"
#include "platform/render/RenderSettings.h"

extern char** environ;

namespace devezer::bench {
namespace {

double Clock(clockid_t id) {
    timespec t{};
    clock_gettime(id, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The value below which a share q of the sorted values lies (nearest rank).
double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(values.size()) + 0.999999);
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

double Median(std::vector<double> values) { return Quantile(std::move(values), 0.5); }

// A result line for the table at the end: "= key value".
void Result(const std::string& key, double value) { std::printf("= %s %.17g\n", key.c_str(), value); }

void Pin(int core) {
    if (core < 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) std::perror("morning_bench: pinning");
}

// The game's own code of one frame: updates, posing, interface and the end-of-frame hooks;
// beside it the deferred device work (the ripple fields' compute steps) of the frame's thread.
struct GameFrame {
    double update, late, gui, hooks, device = 0;
    double Total() const { return update + late + gui + hooks; }
};

// Passages are heard this long before Use moves on (the first prayer of the morning plays on
// its own to its end; the others long enough for the voice and the word highlight to run).
constexpr int ListenFrames = 150;
// The most a frame of the game's own code may take, seconds.
constexpr double FrameBudget = 1e-3;
// Frames kept at the end of the morning, on the last card.
constexpr int ReadyFrames = 120;

// A frame whose game code went over the budget: where in the morning, and its phases.
struct SlowFrame {
    Stage stage;
    int count, frame;
    GameFrame times;
    double from = 0, to = 0;  // the frame on the monotonic clock, s
};

// The count of the slow frames and the first 3 of each stage, so that one slow stage does not
// fill the list.
void PrintSlow(const std::vector<SlowFrame>& slow, const char* what) {
    if (slow.empty()) return;
    std::printf("%zu %s over %.0f us, the first 3 of each stage (stage, step, frame: update, late, gui, hooks):\n",
                slow.size(), what, FrameBudget * 1e6);
    std::map<Stage, int> listed;
    for (const SlowFrame& f : slow) {
        if (++listed[f.stage] > 3) continue;
        std::printf("  %s %d, frame %d: %.0f, %.0f, %.0f, %.0f\n", std::string(StageName(f.stage)).c_str(), f.count,
                    f.frame, f.times.update * 1e6, f.times.late * 1e6, f.times.gui * 1e6, f.times.hooks * 1e6);
    }
}

void Route(bool bathroom) {
    const char* route = bathroom ? "bathroom" : "bedside";
    std::map<Stage, std::vector<GameFrame>> stages;
    std::vector<GameFrame> all;
    std::vector<SlowFrame> slow;  // the frames over the budget
    GameSession session({.bathroomRoute = bathroom});
    const RuzuvodPlayer& p = session.Player();
    session.Watch([&](Stage stage, const FrameTimes& wall, const FrameTimes& t) {
        stages[stage].push_back({t.update, t.late, t.gui, t.hooks, t.device});
        all.push_back(stages[stage].back());
        if (all.back().Total() > FrameBudget) {
            const double to = Clock(CLOCK_MONOTONIC);
            slow.push_back({stage, p.count, session.Frames(), all.back(),
                            to - wall.update - wall.late - wall.gui - wall.render - wall.engine, to});
        }
    });
    session.PlayTo(Stage::Ready, 0, false, ListenFrames);
    for (int i = 0; i < ReadyFrames; ++i) session.Frame();
    if (session.Errors() > 0) std::printf("warning: the game logged %d errors\n", session.Errors());

    auto column = [](const std::vector<GameFrame>& frames, double GameFrame::*part) {
        std::vector<double> v;
        v.reserve(frames.size());
        for (const GameFrame& f : frames) v.push_back(part ? f.*part : f.Total());
        return v;
    };
    std::printf("\nThe %s route, game code per frame in thread processor time (us)\n", route);
    std::printf("%-13s %6s %8s %8s %8s | %8s %8s %8s %8s %8s | %6s | %8s %8s\n", "stage", "frames", "median",
                "p99", "max", "update", "late", "gui", "gui max", "hooks", "> 1 ms", "device", "dev max");
    double worst = 0;
    Stage worstStage = Stage::Wake;
    for (const auto& [stage, frames] : stages) {
        const std::vector<double> total = column(frames, nullptr);
        const double most = *std::max_element(total.begin(), total.end());
        if (most > worst) worst = most, worstStage = stage;
        const std::vector<double> gui = column(frames, &GameFrame::gui);
        const auto over = std::count_if(total.begin(), total.end(), [](double t) { return t > FrameBudget; });
        const std::vector<double> device = column(frames, &GameFrame::device);
        std::printf("%-13s %6zu %8.1f %8.1f %8.1f | %8.1f %8.1f %8.1f %8.1f %8.1f | %6td | %8.1f %8.1f\n",
                    std::string(StageName(stage)).c_str(), frames.size(), Median(total) * 1e6,
                    Quantile(total, 0.99) * 1e6, most * 1e6, Median(column(frames, &GameFrame::update)) * 1e6,
                    Median(column(frames, &GameFrame::late)) * 1e6, Median(gui) * 1e6,
                    *std::max_element(gui.begin(), gui.end()) * 1e6, Median(column(frames, &GameFrame::hooks)) * 1e6,
                    over, Median(device) * 1e6, *std::max_element(device.begin(), device.end()) * 1e6);
    }
    const std::vector<double> total = column(all, nullptr);
    const std::string key = std::string("route.") + route;
    std::printf("%-13s %6zu %8.1f %8.1f %8.1f   (first frame %.1f us; the worst in %s)\n", "morning", all.size(),
                Median(total) * 1e6, Quantile(total, 0.99) * 1e6, worst * 1e6, all.front().Total() * 1e6,
                std::string(StageName(worstStage)).c_str());
    Result(key + ".stages", static_cast<double>(stages.size()));
    Result(key + ".frames", static_cast<double>(all.size()));
    Result(key + ".median", Median(total));
    Result(key + ".p99", Quantile(total, 0.99));
    Result(key + ".max", worst);
    Result(key + ".first", all.front().Total());
    double stageP99 = 0;  // the worst stage's 99th percentile
    for (const auto& [stage, frames] : stages) stageP99 = std::max(stageP99, Quantile(column(frames, nullptr), 0.99));
    Result(key + ".stage-p99", stageP99);
    Result(key + ".slow", static_cast<double>(slow.size()));
    // The device work of the morning's frames: its share of the frame thread's processor time.
    double deviceSum = 0, gameSum = 0;
    for (const GameFrame& f : all) deviceSum += f.device, gameSum += f.Total();
    const std::vector<double> device = column(all, &GameFrame::device);
    Result(key + ".device-median", Median(device));
    Result(key + ".device-max", *std::max_element(device.begin(), device.end()));
    Result(key + ".device-share", deviceSum / std::max(1e-12, deviceSum + gameSum));
    // Every slow frame with its span on the monotonic clock, for cutting a profile recorded
    // alongside (perf record -k mono) down to those frames.
    if (const char* list = std::getenv("DEVEZER_SLOW_FRAMES"))
        if (FILE* out = std::fopen(list, "a")) {
            for (const SlowFrame& f : slow)
                std::fprintf(out, "%s %s %d %d %.6f %.6f %.0f %.0f %.0f\n", route, std::string(StageName(f.stage)).c_str(),
                             f.count, f.frame, f.from, f.to, f.times.update * 1e6, f.times.late * 1e6, f.times.gui * 1e6);
            std::fclose(out);
        }
    PrintSlow(slow, "frames");
}

// The child of one start: the game as the executable starts it, then its first frame drawn
// and read back; prints when that frame was done on the system's monotonic clock.
void FirstFrame() {
    Result("main-at", Clock(CLOCK_MONOTONIC));
    GameSession session;
    const double drawing = Clock(CLOCK_MONOTONIC);
    session.Frame(true);
    (void)platform::Graphics::ReadScreen();
    Result("first-frame-at", Clock(CLOCK_MONOTONIC));
    Result("first-frame-draw", Clock(CLOCK_MONOTONIC) - drawing);
    // Processor time since the process began: its main thread's, and all of its threads'.
    Result("main-work", Clock(CLOCK_THREAD_CPUTIME_ID));
    Result("process-work", Clock(CLOCK_PROCESS_CPUTIME_ID));
    Result("resident-peak", ResidentMemory::Read().peak);
    // The game code of the first 60 frames (the later ones undrawn): what a start leaves to
    // its first frames shows here.
    std::vector<double> game{session.ThreadTimes().Game()};
    for (int i = 1; i < 60; ++i) {
        session.Frame();
        game.push_back(session.ThreadTimes().Game());
    }
    Result("first-frame-game", game.front());
    Result("first-60-median", Median(game));
    Result("first-60-max", *std::max_element(game.begin() + 1, game.end()));
    Result("layers", session.LayerSeconds());
    Result("build", session.BuildSeconds());
}

void Light() {
    GameSession session;
    // The bedroom at waking, nothing asked for: the view holds still, so both frames of a pair
    // show the same picture. The first frames compile the shaders and upload the textures.
    for (int i = 0; i < 3; ++i) session.Frame(true);
    (void)platform::Graphics::ReadScreen();
    PlainFrame plain(session.GetScene());
    struct Cost {
        std::vector<double> wall, work;
    } lit, flat;
    auto draw = [&](Cost& into) {
        const double wall = Clock(CLOCK_MONOTONIC), work = Clock(CLOCK_PROCESS_CPUTIME_ID);
        session.Frame(true);
        (void)platform::Graphics::ReadScreen();
        into.wall.push_back(Clock(CLOCK_MONOTONIC) - wall);
        into.work.push_back(Clock(CLOCK_PROCESS_CPUTIME_ID) - work);
    };
    constexpr int Pairs = 12;
    for (int i = 0; i < Pairs; ++i) {
        draw(lit);
        plain.Apply();
        draw(flat);
        plain.Restore();
    }
    if (session.Errors() > 0) std::printf("warning: the game logged %d errors\n", session.Errors());
    const double litWall = Median(lit.wall), flatWall = Median(flat.wall);
    const double litWork = Median(lit.work), flatWork = Median(flat.work);
    std::printf("\nThe bedroom at 1280 x 720, %d pairs (median ms): lit %.1f, plain %.1f, ratio %.2f; "
                "processor time of the process: lit %.1f, plain %.1f, ratio %.2f\n",
                Pairs, litWall * 1e3, flatWall * 1e3, litWall / flatWall, litWork * 1e3, flatWork * 1e3,
                litWork / flatWork);
    Result("light.lit", litWall);
    Result("light.plain", flatWall);
    Result("light.ratio", litWall / flatWall);
    Result("light.lit-work", litWork);
    Result("light.plain-work", flatWork);
    Result("light.work-ratio", litWork / flatWork);
}

// The drawn frame taken apart: each stage the pipeline names, from its start to the next one's,
// with the graphics work waited for at every boundary, so that the time of each lands on it.
// Waiting serialises what the driver would overlap, so the stages sum to more than a frame
// drawn freely; the shares are what count.
class StageClock {
public:
    StageClock() = default;
    StageClock(const StageClock&) = delete;
    StageClock& operator=(const StageClock&) = delete;

    // One frame drawn and read back; its stages' seconds.
    void Frame(GameSession& session) {
        platform::RenderPipeline::WatchStages([this](std::string_view next) { Close(next); });
        glFinish();
        current = "Before the shadows (game code, culling)";
        wall = Clock(CLOCK_MONOTONIC);
        work = Clock(CLOCK_PROCESS_CPUTIME_ID);
        session.Frame(true);
        Close("Interface, read-back");
        (void)platform::Graphics::ReadScreen();
        Close("");
        platform::RenderPipeline::WatchStages({});
        for (auto& [name, cost] : frame) {
            stages[name].wall.push_back(cost.first);
            stages[name].work.push_back(cost.second);
        }
        frame.clear();
    }

    // The table of the frames so far: the median of each stage, by the wall clock and in
    // processor time, and each one's share of the sum of the medians.
    void Print(const char* where) const {
        double wallSum = 0, workSum = 0;
        for (const std::string& name : order) {
            wallSum += Median(stages.at(name).wall);
            workSum += Median(stages.at(name).work);
        }
        std::printf("\n%s, %zu frames, every stage waited for (median ms)\n", where,
                    stages.empty() ? std::size_t{0} : stages.begin()->second.wall.size());
        std::printf("%-42s %8s %6s %8s %6s\n", "stage", "wall", "share", "process", "share");
        for (const std::string& name : order) {
            const double w = Median(stages.at(name).wall), p = Median(stages.at(name).work);
            std::printf("%-42s %8.2f %5.1f%% %8.2f %5.1f%%\n", name.c_str(), w * 1e3, 100 * w / wallSum,
                        p * 1e3, 100 * p / workSum);
        }
        std::printf("%-42s %8.2f %6s %8.2f\n", "sum", wallSum * 1e3, "", workSum * 1e3);
    }

private:
    void Close(std::string_view next) {
        glFinish();
        const double w = Clock(CLOCK_MONOTONIC), p = Clock(CLOCK_PROCESS_CPUTIME_ID);
        if (!current.empty()) {
            auto [at, fresh] = frame.try_emplace(current, 0.0, 0.0);
            at->second.first += w - wall;
            at->second.second += p - work;
            if (std::find(order.begin(), order.end(), current) == order.end()) order.push_back(current);
        }
        current = std::string(next);
        wall = w;
        work = p;
    }

    struct Cost {
        std::vector<double> wall, work;
    };
    std::map<std::string, Cost> stages;
    std::map<std::string, std::pair<double, double>> frame;  // this frame's (wall, processor) seconds
    std::vector<std::string> order;
    std::string current;
    double wall = 0, work = 0;
};

void Passes() {
    constexpr int Frames = 8;
    GameSession session;
    const platform::PipelineSettings& s = platform::RenderSettings::Pipeline();
    std::printf(
        "\nThe picture's settings: render scale %.2f, %d shadow cascade(s) over %.1f m at %d texels, "
        "the spot atlas %d texels for %d light(s), %d lights per object\n",
        s.renderScale, s.shadowCascadeCount, s.shadowDistance, s.mainLightShadowResolution,
        s.additionalLightShadowResolution, s.shadowedSpotLightLimit, s.perObjectLightLimit);
    auto measure = [&](const char* where) {
        for (int i = 0; i < 3; ++i) session.Frame(true);
        (void)platform::Graphics::ReadScreen();
        PlainFrame plain(session.GetScene());
        StageClock lit, flat;
        for (int i = 0; i < Frames; ++i) {
            lit.Frame(session);
            plain.Apply();
            flat.Frame(session);
            plain.Restore();
        }
        lit.Print(where);
        flat.Print((std::string(where) + ", the plain frame").c_str());
    };
    measure("The bedroom at waking");
    session.PlayTo(Stage::Wash);
    measure("At the washstand");
    if (session.Errors() > 0) std::printf("warning: the game logged %d errors\n", session.Errors());
}

// The first frames of a start taken apart the same way: the first one makes the programs, the
// targets and the driver's shader variants, the later ones show what is left of that.
void FirstPasses() {
    GameSession session;
    for (int i = 0; i < 3; ++i) {
        StageClock clock;
        clock.Frame(session);
        clock.Print(i == 0 ? "The first frame" : "A following frame");
    }
}

// The first opening of what a key opens, in the bedroom during the first prayer read in Hebrew
// (so that B points it): the most game code of a frame from the key to 30 frames on, then the
// page closed (the key again, or V).
void Keys() {
    GameSession session;
    session.PlayTo(Stage::Thanks);
    session.Send(Command::Hebrew);
    for (int i = 0; i < 30; ++i) session.Frame();
    struct Key {
        const char* name;
        Command open, close;
    };
    const Key keys[] = {
        {"B (vowels)", Command::Vowels, Command::Vowels},   {"Tab (journal)", Command::Journal, Command::Journal},
        {"F1 (settings)", Command::Settings, Command::Settings}, {"F2 (picture)", Command::Picture, Command::Picture},
        {"N (notes)", Command::Notes, Command::Notes},      {"K (review)", Command::Review, Command::CloseViews},
        {"I (examine)", Command::Examine, Command::CloseViews}, {"L (language)", Command::Language, Command::Language},
        {"H (study language)", Command::StudyLanguage, Command::StudyLanguage},
    };
    std::printf("\nThe first opening of a page or choice, the most game code of a frame (us), the key's own frame "
                "and the 30 after it\n");
    double worst = 0;
    for (const Key& k : keys) {
        double most = 0;
        session.Send(k.open);
        most = session.ThreadTimes().Game();
        for (int i = 0; i < 30; ++i) {
            session.Frame();
            most = std::max(most, session.ThreadTimes().Game());
        }
        std::printf("  %-22s %8.0f\n", k.name, most * 1e6);
        worst = std::max(worst, most);
        session.Send(k.close);
        for (int i = 0; i < 30; ++i) session.Frame();
    }
    if (session.Errors() > 0) std::printf("warning: the game logged %d errors\n", session.Errors());
    Result("keys.worst", worst);
}

void Memory(int drawEvery) {
    const ResidentMemory before = ResidentMemory::Read();
    double heapPeak = 0, gameDrawn = 0;
    int drawn = 0;
    std::vector<SlowFrame> slow;  // the drawn frames whose game code went over the budget
    GameSession session;
    const ResidentMemory started = ResidentMemory::Read();
    session.DrawEvery(drawEvery);
    std::vector<std::pair<Stage, double>> byStage;  // resident bytes at each stage's first frame
    session.Watch([&](Stage stage, const FrameTimes&, const FrameTimes& t) {
        if (byStage.empty() || byStage.back().first != stage) byStage.push_back({stage, ResidentMemory::Read().current});
        if (!t.drawn) return;
        ++drawn;
        gameDrawn = std::max(gameDrawn, t.Game());
        if (t.Game() > FrameBudget)
            slow.push_back({stage, session.Player().count, session.Frames(), {t.update, t.late, t.gui, t.hooks}});
        heapPeak = std::max(heapPeak, ResidentMemory::Read().heap);
    });
    session.PlayTo(Stage::Ready, 0, false, ListenFrames);
    const ResidentMemory played = ResidentMemory::Read();
    if (session.Errors() > 0) std::printf("warning: the game logged %d errors\n", session.Errors());
    constexpr double MiB = 1024.0 * 1024.0;
    std::printf("\nA drawn morning (every %d-th of %d frames drawn, %d in all), MiB: resident before the "
                "start %.0f, after it %.0f (peak %.0f), at the end %.0f, peak %.0f; heap at the end %.0f, "
                "its peak while drawing %.0f; the worst drawn frame's game code %.0f us\n",
                drawEvery, session.Frames(), drawn, before.current / MiB, started.current / MiB,
                started.peak / MiB, played.current / MiB, played.peak / MiB, played.heap / MiB, heapPeak / MiB,
                gameDrawn * 1e6);
    PrintSlow(slow, "drawn frames");
    std::printf("Resident at the start of each stage, MiB:");
    for (const auto& [stage, bytes] : byStage) std::printf(" %s %.0f", std::string(StageName(stage)).c_str(), bytes / MiB);
    std::printf("\n");
    Result("memory.started", started.peak);
    Result("memory.peak", played.peak);
    Result("memory.heap-peak", heapPeak);
    Result("memory.drawn", drawn);
}

// Runs this program again with args, the lines of its output echoed; returns the results it
// printed, or none when it failed. launched is when it was started, on the monotonic clock.
std::map<std::string, double> Child(const std::vector<std::string>& args, double* launched = nullptr) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> all{"/proc/self/exe"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    pid_t pid = 0;
    if (launched) *launched = Clock(CLOCK_MONOTONIC);
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::map<std::string, double> results;
    if (spawned != 0) {
        close(out[0]);
        std::fprintf(stderr, "morning_bench: could not start itself: %s\n", std::strerror(spawned));
        return {};
    }
    FILE* in = fdopen(out[0], "r");
    std::array<char, 4096> line{};
    while (std::fgets(line.data(), static_cast<int>(line.size()), in)) {
        char key[256];
        double value = 0;
        if (std::sscanf(line.data(), "= %255s %lf", key, &value) == 2)
            results[key] = value;
        else
            std::fputs(line.data(), stdout);
    }
    std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("(%s failed)\n", args.empty() ? "" : args.front().c_str());
        return {};
    }
    return results;
}

int LastCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return -1;
    for (int c = CPU_SETSIZE - 1; c >= 0; --c)
        if (CPU_ISSET(c, &set)) return c;
    return -1;
}

int Run(int argc, char** argv) {
    std::string only, section;
    int core = -1, drawEvery = 20, starts = 5, pin = -1;
    bool bathroom = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--only" && more) only = argv[++i];
        else if (a == "--core" && more) core = std::atoi(argv[++i]);
        else if (a == "--draw-every" && more) drawEvery = std::max(1, std::atoi(argv[++i]));
        else if (a == "--starts" && more) starts = std::max(1, std::atoi(argv[++i]));
        else if (a == "--section" && more) section = argv[++i];
        else if (a == "--pin" && more) pin = std::atoi(argv[++i]);
        else if (a == "--bathroom") bathroom = true;
        else {
            std::fprintf(stderr, "usage: morning_bench [--only route|start|light|memory|passes|first-passes|keys] [--core N] "
                                 "[--draw-every N] [--starts N]\n");
            return 2;
        }
    }
    if (!section.empty()) {
        Pin(pin);
        try {
            if (section == "route") Route(bathroom);
            else if (section == "start") FirstFrame();
            else if (section == "light") Light();
            else if (section == "memory") Memory(drawEvery);
            else if (section == "passes") Passes();
            else if (section == "first-passes") FirstPasses();
            else if (section == "keys") Keys();
            else return 2;
        } catch (const std::exception& e) {
            std::printf("%s: %s\n", section.c_str(), e.what());
            return 1;
        }
        std::fflush(stdout);
        return 0;
    }

    if (core < 0) core = LastCore();
    const std::string pinned = std::to_string(core);
    std::printf("Load average at the start:");
    if (FILE* load = std::fopen("/proc/loadavg", "r")) {
        double one = 0, five = 0;
        if (std::fscanf(load, "%lf %lf", &one, &five) == 2) std::printf(" %.1f (1 min), %.1f (5 min)", one, five);
        std::fclose(load);
    }
    std::printf(" on %ld processors; timed parts pinned to processor %d\n", sysconf(_SC_NPROCESSORS_ONLN), core);
    auto wanted = [&](const char* part) { return only.empty() || only == part; };

    std::map<std::string, double> r;
    auto take = [&r](const std::map<std::string, double>& more) { r.insert(more.begin(), more.end()); };
    if (wanted("start")) {
        // Started as the executable is, not pinned: the start spreads over the driver's
        // rasterising threads and the decoding and synthesis threads.
        std::vector<double> times, game, mainWork, work, later;
        std::printf("\nStart to the first drawn frame (ms): to main, the layers, the game built, the first "
                    "frame drawn; the whole; processor time of the main thread and of the process; peak "
                    "resident MiB; game code (us) of the first frame, the median of the first 60 and the "
                    "most of frames 2 to 60\n");
        for (int i = 0; i < starts; ++i) {
            double launched = 0;
            const auto one = Child({"--section", "start"}, &launched);
            if (!one.count("first-frame-at")) continue;
            times.push_back(one.at("first-frame-at") - launched);
            game.push_back(one.at("first-frame-game"));
            mainWork.push_back(one.at("main-work"));
            work.push_back(one.at("process-work"));
            later.push_back(one.at("first-60-max"));
            std::printf("  %6.0f %6.0f %6.0f %6.0f   %6.0f   %6.0f %6.0f   %4.0f   %5.0f %5.0f %5.0f\n",
                        (one.at("main-at") - launched) * 1e3, one.at("layers") * 1e3, one.at("build") * 1e3,
                        one.at("first-frame-draw") * 1e3, times.back() * 1e3, mainWork.back() * 1e3,
                        work.back() * 1e3, one.at("resident-peak") / (1024.0 * 1024.0), game.back() * 1e6,
                        one.at("first-60-median") * 1e6, later.back() * 1e6);
        }
        if (!times.empty()) {
            r["start.first"] = times.front();
            r["start.median"] = Median(times);
            r["start.game"] = Median(game);
            r["start.main-work"] = Median(mainWork);
            r["start.work"] = Median(work);
            r["start.later"] = Median(later);
        }
    }
    if (wanted("route")) {
        take(Child({"--section", "route", "--pin", pinned}));
        take(Child({"--section", "route", "--bathroom", "--pin", pinned}));
    }
    if (wanted("light")) take(Child({"--section", "light"}));
    if (wanted("memory")) take(Child({"--section", "memory", "--draw-every", std::to_string(drawEvery)}));
    if (only == "passes") take(Child({"--section", "passes"}));
    if (only == "first-passes") take(Child({"--section", "first-passes"}));
    if (wanted("keys")) take(Child({"--section", "keys", "--pin", pinned}));

    auto has = [&](const char* key) { return r.count(key) > 0; };
    std::printf("\n%-54s %s\n", "The morning", "figure");
    for (const char* route : {"bedside", "bathroom"}) {
        const std::string k = std::string("route.") + route;
        if (!has((k + ".median").c_str())) continue;
        std::printf("%-54s %.0f stages, %.0f frames\n", ("game code per frame, " + std::string(route) + " route").c_str(),
                    r[k + ".stages"], r[k + ".frames"]);
        std::printf("%-54s %.0f / %.0f / %.0f us (worst stage p99 %.0f us)\n", "  median / p99 / max",
                    r[k + ".median"] * 1e6, r[k + ".p99"] * 1e6, r[k + ".max"] * 1e6, r[k + ".stage-p99"] * 1e6);
        std::printf("%-54s %.0f us\n", "  the first frame", r[k + ".first"] * 1e6);
        std::printf("%-54s %.0f\n", "  frames over 1 ms", r[k + ".slow"]);
        std::printf("%-54s %.0f / %.0f us (%.1f %% of the thread's game and device time)\n",
                    "  ripple fields' device work, median / max", r[k + ".device-median"] * 1e6,
                    r[k + ".device-max"] * 1e6, r[k + ".device-share"] * 100);
    }
    if (has("start.median"))
        std::printf("%-54s %.0f ms (the first %.0f ms; its game code %.0f us, frames 2-60 at most %.0f us; "
                    "processor time: main thread %.0f ms, process %.0f ms)\n",
                    "start to the first drawn frame, median", r["start.median"] * 1e3, r["start.first"] * 1e3,
                    r["start.game"] * 1e6, r["start.later"] * 1e6, r["start.main-work"] * 1e3,
                    r["start.work"] * 1e3);
    if (has("light.ratio"))
        std::printf("%-54s %.0f / %.0f ms, ratio %.2f (processor time %.2f)\n", "lit / plain frame, 1280 x 720",
                    r["light.lit"] * 1e3, r["light.plain"] * 1e3, r["light.ratio"], r["light.work-ratio"]);
    if (has("keys.worst"))
        std::printf("%-54s %.1f ms\n", "the first opening of a page by a key, worst frame", r["keys.worst"] * 1e3);
    if (has("memory.peak"))
        std::printf("%-54s %.0f MiB (heap peak %.0f MiB, %.0f frames drawn)\n", "peak resident memory, drawn morning",
                    r["memory.peak"] / (1024.0 * 1024.0), r["memory.heap-peak"] / (1024.0 * 1024.0),
                    r["memory.drawn"]);
    return 0;
}

}  // namespace
}  // namespace devezer::bench

int main(int argc, char** argv) { return devezer::bench::Run(argc, argv); }
