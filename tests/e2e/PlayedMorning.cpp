#include "tests/e2e/PlayedMorning.h"

#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "app/Game.h"
#include "character/BedroomWalk.h"
#include "character/FollowBoom.h"
#include "character/Portrait.h"
#include "character/WalkingAvatar.h"
#include "choreography/PrayerWrist.h"
#include "clothing/DerbyPair.h"
#include "controller/RuzuvodPlayer.h"
#include "washing/WashingPose.h"
#include "interface/PreferenceKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/io/Device.h"
#include "platform/io/Preferences.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderLayer.h"
#include "rendering/BathSuite.h"
#include "rendering/MirrorFinish.h"
#include "rendering/Timepieces.h"

namespace devezer::e2e {

using platform::Vector3;

namespace {
// Limits of one step, in frames: a player who waits this long knows the game is stuck.
constexpr int doorFrames = 600;
constexpr int walkFrames = 60 * 40;
constexpr int stepFrames = 60 * 60;
// Frames of one passage heard in part: long enough for its first words.
constexpr int glanceFrames = 150;
constexpr int wordsGlanced = 1;

// The capsule that checks each frame's move: the walking capsule's radius less a centimetre of
// slack (it slides along walls at its skin's width), lifted over what it may step onto.
constexpr float checkRadius = 0.28f;
constexpr float checkFoot = 0.09f;
constexpr float checkHead = 1.77f;

}  // namespace

// Runs the shot of a still in the frame it is taken, between the game's cameras and the mirror.
class StillShot final : public platform::Component {
public:
    static constexpr int Rank = MirrorFinish::Rank - 1;
    void LateUpdate() override {
        if (shot && player && camera) shot(*player, *camera);
    }
    Shot shot;
    RuzuvodPlayer* player = nullptr;
    platform::Camera* camera = nullptr;
};

Shot BodyView(Vector3 eye, Vector3 aim) {
    return [eye, aim](RuzuvodPlayer& p, platform::Camera& camera) {
        const WalkingAvatar* body = p.walk ? p.walk->Avatar() : nullptr;
        if (!body) return;
        const platform::Transform& frame = body->GetTransform();
        const Vector3 centre = frame.TransformPoint(aim);
        Vector3 at = frame.TransformPoint(eye);
        platform::RaycastHit hit;
        bool found = false;
        for (float nearer : {1.0f, 0.75f, 0.5f})
            for (float turn : {0.0f, -45.0f, 45.0f, -90.0f, 90.0f, -135.0f, 135.0f, 180.0f}) {
                if (found) break;
                const Vector3 candidate = frame.TransformPoint(aim + platform::Quaternion::Euler(0, turn, 0) * (eye - aim) * nearer);
                const Vector3 look = candidate - centre;
                if (!platform::Physics::SphereCast(p.GetScene(), centre, 0.12f, look, hit, look.Magnitude())) {
                    at = candidate;
                    found = true;
                }
            }
        camera.GetTransform().SetPositionAndRotation(at, platform::Quaternion::LookRotation(centre - at));
    };
}

namespace {
std::string FreshPreferences() {
    static int serial = 0;
    const auto file = std::filesystem::temp_directory_path() / ("devezer-e2e-" + std::to_string(::getpid()) +
                                                                "-" + std::to_string(serial++) + ".json");
    std::filesystem::remove(file);
    return file.string();
}
}  // namespace

PlayedMorning::PlayedMorning(int width, int height, std::filesystem::path into, std::vector<Moment> shots, bool phone,
                             StudyLocale language)
    : folder(std::move(into)),
      moments(std::move(shots)),
      taken(moments.size(), false),
      preferences(FreshPreferences()) {
    // The folder holds this run's stills only: none left from an earlier run passes for one of
    // its moments.
    std::error_code gone;
    std::filesystem::remove_all(folder, gone);
    std::filesystem::create_directories(folder);
    platform::Log::Clear();
    platform::EngineOptions o;
    o.headless = true;
    o.width = width;
    o.height = height;
    o.assets = DEVEZER_ASSETS_DIR;
    o.generated = DEVEZER_GENERATED_DIR;
    o.preferences = preferences;
    o.phone = phone;
    platform::PreferenceStore(preferences).SetInt(prefs::StudyLanguage, static_cast<int>(language));
    engine = std::make_unique<platform::Engine>(o);
    AddPlatformLayers(*engine);
    engine->SetSceneBuilder([](platform::Scene& scene) { BuildGame(scene); });
    engine->Start();

    render = engine->FindLayer<platform::RenderLayer>();
    if (!render) throw std::runtime_error("The game was built without its render layer");
    if (std::string(platform::Graphics::BackendName()) != "gles")
        throw std::runtime_error("The frames are not drawn by the OpenGL ES device");
    Bind();
}

void PlayedMorning::Bind() {
    platform::SceneObject* body = engine->Loop().GetScene().Find("Player");
    player = body ? body->GetComponent<RuzuvodPlayer>() : nullptr;
    walk = body ? body->GetComponent<BedroomWalk>() : nullptr;
    capsule = body ? body->GetComponent<platform::CharacterController>() : nullptr;
    if (!player || !walk || !capsule)
        throw std::runtime_error("The game was built without its controller, walk or capsule");
    last = body->GetTransform().Position();
    entered.push_back(player->stage);
    shooter = nullptr;
    if (walk->view)
        if (auto* camera = walk->view->Owner().GetComponent<platform::Camera>()) {
            shooter = walk->view->Owner().AddComponent<StillShot>();
            shooter->player = player;
            shooter->camera = camera;
        }
}

void PlayedMorning::Restart() {
    for (platform::Key key : {platform::Key::Tab, platform::Key::R}) {
        engine->GetInput().FeedKey(key, true);
        restarting = key == platform::Key::R;
        Frame();
        engine->GetInput().FeedKey(key, false);
    }
    restarting = false;
    Frame();
}

PlayedMorning::~PlayedMorning() {
    player = nullptr;
    engine.reset();
    std::error_code ignored;
    std::filesystem::remove(preferences, ignored);
}

bool PlayedMorning::Due(const Moment& m) const {
    if (player->stage != m.stage || player->count != m.count || player->WardrobeOpen() != m.wardrobe) return false;
    if (!m.passing) return player->Progress() >= m.progress;
    const Vector3 d = player->GetTransform().Position() - m.at;
    return walk->Guiding() && d.x * d.x + d.z * d.z < 0.04f;
}

void PlayedMorning::Frame() {
    std::size_t due = moments.size();
    for (std::size_t i = 0; i < moments.size() && due == moments.size(); ++i)
        if (!taken[i] && Due(moments[i])) due = i;
    // The engine's own frame; only the frames kept as stills are drawn.
    const platform::Handle<RuzuvodPlayer> before(player);
    const std::string snap = std::move(snapNext);
    snapNext.clear();
    const Shot snapFrom = std::move(snapShot);
    snapShot = nullptr;
    render->SetDrawing(due < moments.size() || !snap.empty());
    const Shot& from = due < moments.size() && moments[due].shot ? moments[due].shot : snapFrom;
    const bool shoot = from && shooter;
    platform::Transform* eye = shoot ? &shooter->camera->GetTransform() : nullptr;
    const platform::Vector3 wasAt = eye ? eye->Position() : Vector3{};
    const platform::Quaternion wasTurned = eye ? eye->Rotation() : platform::Quaternion::Identity();
    const float wasFov = shoot ? shooter->camera->FieldOfView() : 0;
    if (shoot) shooter->shot = from;
    engine->RunFrame();
    if (!before) {
        if (!restarting) {
            Fail("the game asked for a scene reload");
        } else {
            Bind();  // the morning started over
            return;
        }
    }
    ++frames;
    if (due < moments.size()) {
        taken[due] = true;
        Capture(moments[due]);
    }
    if (!snap.empty()) Capture({snap, player->stage, player->count});
    if (shoot) {
        shooter->shot = nullptr;
        eye->SetPositionAndRotation(wasAt, wasTurned);
        shooter->camera->SetFieldOfView(wasFov);
    }
    Watch();
}

void PlayedMorning::Watch() {
    if (entered.back() != player->stage) entered.push_back(player->stage);
    const Vector3 now = player->GetTransform().Position();
    lowestY = std::min(lowestY, now.y);
    highestY = std::max(highestY, now.y);
    const Vector3 flat{now.x - last.x, 0, now.z - last.z};
    const float moved = flat.Magnitude();
    if (moved > 1e-5f) {
        platform::RaycastHit hit;
        const Vector3 foot = last + Vector3{0, checkFoot + checkRadius, 0};
        const Vector3 head = last + Vector3{0, checkHead - checkRadius, 0};
        if (platform::Physics::CapsuleCast(engine->Loop().GetScene(), foot, head, checkRadius, flat, hit,
                                           moved))
            crossings.push_back({player->stage, player->count, last, now, hit.collider->Owner().Name()});
    }
    last = now;
    // The follow camera along every guided walk but the scripted passage through the bathroom.
    const WalkingAvatar* body = walk->Avatar();
    if (walk->CarryShotRunning()) ++carryFrames;
    if (const Portrait* head = player->portrait.get();
        head && body && body->Built() && body->Owner().ActiveInHierarchy()) {
        if (!lidsShut && head->Closure() > 0.7f) ++face.blinks;
        if (head->Closure() > 0.7f) lidsShut = true;
        else if (head->Closure() < 0.3f) lidsShut = false;
        const int glance = head->GlanceIndex();
        if (lastGlance >= 0 && glance > lastGlance) face.glances += glance - lastGlance;
        lastGlance = glance;
        if (moved > 1e-4f) {
            const Vector3 beard = head->Hair().Chin().offset, forelock = head->Hair().Crest().offset;
            face.beardLow = Vector3::Min(face.beardLow, beard);
            face.beardHigh = Vector3::Max(face.beardHigh, beard);
            face.forelockLow = Vector3::Min(face.forelockLow, forelock);
            face.forelockHigh = Vector3::Max(face.forelockHigh, forelock);
            face.beardMost = std::max(face.beardMost, beard.Magnitude());
            face.forelockMost = std::max(face.forelockMost, forelock.Magnitude());
        }
    }
    const platform::Camera* camera = platform::Camera::Main();
    if (camera && body && body->Built() && walk->Enabled() && walk->Guiding() && player->stage != Stage::Bathroom)
        if (const platform::Transform* neck = body->SpineBone()->Find("Neck")) {
            const Vector3 head = neck->TransformPoint({0, -0.05f, 0.1f});
            const Vector3 eye = camera->GetTransform().Position();
            const Vector3 toHead = head - eye;
            const Vector3 nearSide = eye + toHead * std::max(0.0f, 1 - 0.1f / std::max(toHead.Magnitude(), 0.1f));
            platform::RaycastHit hit;
            const bool blocked =
                platform::Physics::Linecast(engine->Loop().GetScene(), eye, nearSide, hit, FollowBoom::Mask);
            sightings.push_back({player->stage, player->count, eye, head, camera->WorldToViewportPoint(head),
                                 blocked ? hit.collider->Owner().Name() : std::string(),
                                 walk->Framing() > 0.02f});
        }
}

void PlayedMorning::Capture(const Moment& m) {
    Still s;
    s.name = m.name;
    s.file = folder / (m.name + ".png");
    s.image = platform::Graphics::ReadScreen();
    const platform::Camera* camera = platform::Camera::Main();
    if (camera) {
        // The camera as it stood for this frame; the still's rows run top first.
        const platform::Matrix4x4 view = camera->WorldToCameraMatrix();
        const platform::Matrix4x4 projection = camera->ProjectionMatrix();
        const int w = s.image.width, h = s.image.height;
        s.eye = camera->GetTransform().Position();
        s.toPixel = [view, projection, w, h](Vector3 world) {
            const platform::Vector4 clip =
                projection * (view * platform::Vector4{world.x, world.y, world.z, 1});
            const float x = clip.x / clip.w, y = clip.y / clip.w;
            return platform::Vector2{(x * 0.5f + 0.5f) * w, (0.5f - y * 0.5f) * h};
        };
    }
    if (player->clocks) s.clockTime = player->clocks->TimeOfDay();
    const platform::Transform* neck = player->standingSpine ? player->standingSpine->Find("Neck") : nullptr;
    if (!neck || (player->model && player->model->Owner().ActiveInHierarchy())) neck = player->head.Get();
    if (neck) {
        s.face = neck->TransformPoint({0, -0.1f, 0.1f});
        const platform::Matrix4x4 head = neck->LocalToWorldMatrix();
        s.fromNeck = [head](Vector3 p) { return head.MultiplyPoint3x4(p); };
    }
    s.eyesOpen = player->awakeEyes && player->awakeEyes->ActiveSelf();
    s.index = player->freeArm.upper ? player->freeArm.IndexPad() : player->nearArm.IndexPad();
    if (player->carryArm.upper) s.pinch = player->carryArm.FingerPad();
    if (player->nearWrist && player->farWrist && player->nearWrist->Joint() && player->farWrist->Joint())
        s.palms = (player->nearWrist->Joint()->Position() + player->farWrist->Joint()->Position()) * 0.5f;
    if (player->suite) s.handle = player->suite->Bath().HandlePoint(false, 1);
    if (player->bedside && player->bedside->Cup()) s.cup = player->bedside->Cup()->Position();
    if (const WalkingAvatar* body = walk->Avatar(); body && body->Built() && body->Owner().ActiveInHierarchy()) {
        s.standing = true;
        if (const platform::Transform* neck = body->SpineBone()->Find("Neck")) {
            const platform::Matrix4x4 head = neck->LocalToWorldMatrix();
            s.fromNeck = [head](Vector3 p) { return head.MultiplyPoint3x4(p); };
        }
        const platform::Matrix4x4 frame = body->GetTransform().LocalToWorldMatrix();
        s.fromBody = [frame](Vector3 p) { return frame.MultiplyPoint3x4(p); };
        for (int i = 0; i < 2; ++i) {
            const WalkingAvatar::Side& side = body->GetSide(i);
            const Vector3 wrist = side.forearm->TransformPoint({0, 0, -0.245f});
            s.limbs.push_back({side.arm->Position(), wrist});
            s.limbs.push_back({side.thigh->Position(), side.ankle->Position()});
            s.ankles.push_back(side.ankle->Position());
        }
    }
    if (const DerbyPair* pair = player->lacedShoes.Get())
        for (int i = 0; i < 2; ++i) s.shoes.push_back(pair->Pair(i).last->Position());
    std::string error;
    if (!platform::WritePng(s.file, s.image, &error))
        Fail("the still " + s.file.string() + " was not written: " + error);
    stills.push_back(std::move(s));
}

void PlayedMorning::Snap(std::string name, Shot shot) {
    snapNext = std::move(name);
    snapShot = std::move(shot);
    Frame();
}

void PlayedMorning::Send(Command command) {
    player->pending = command;
    Frame();
}

bool PlayedMorning::RunWhile(const std::function<bool()>& condition, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (!condition()) return true;
        Frame();
    }
    return !condition();
}

bool PlayedMorning::Fail(const std::string& why) {
    if (failure.empty())
        failure = "at " + std::string(StageName(player->stage)) + " step " + std::to_string(player->count) +
                  ": " + why;
    return false;
}

Command PlayedMorning::NextCommand(bool bathroomRoute) const {
    const RuzuvodPlayer& p = *player;
    if (p.stage == Stage::ChoosePlace) return bathroomRoute ? Command::Left : Command::Right;
    if (p.Sided()) return p.RightNext() ? Command::Right : Command::Left;
    return Command::Use;
}

bool PlayedMorning::WalkThere() {
    RuzuvodPlayer& p = *player;
    if (p.InBed() || p.Anchored() || p.Nearby()) return true;
    const Stage stage = p.stage;
    const int count = p.count;
    const int start = frames;
    Send(Command::Guide);
    if (!RunWhile([&] { return p.guideQueued || walk->Guiding(); }, walkFrames))
        return Fail("the walk never ended");
    arrivals.push_back({stage, count, std::string(p.Target().name), p.Distance(), frames - start});
    return true;
}

bool PlayedMorning::PlayStep(bool bathroomRoute) {
    RuzuvodPlayer& p = *player;
    const Stage stage = p.stage;
    const int count = p.count;
    const bool wardrobe = p.WardrobeOpen();
    auto same = [&] { return p.stage == stage && p.count == count && p.WardrobeOpen() == wardrobe; };

    if (!RunWhile([&] { return p.suite && !p.suite->Ready(); }, doorFrames))
        return Fail("the bathroom doors never came to rest");
    if (!WalkThere()) return false;
    Frame();  // the step as the player sees it before acting
    if (!same()) return true;  // a step that moves on by itself
    const Command command = NextCommand(bathroomRoute);
    const int start = frames;
    Send(command);
    if (p.retry > 0) return Fail("the action was refused");
    if (p.approach) {
        if (!RunWhile([&] { return p.approach; }, walkFrames)) return Fail("the approach walk never ended");
        arrivals.push_back({stage, count, std::string(p.Target().name), p.Distance(), frames - start});
        if (p.duration <= 0 && same()) return Fail("the approach walk ended away from the station");
    }
    // A new spread at the desk: the leaf is turned before the recitation begins.
    if (p.Turning() && !RunWhile([&] { return p.Turning(); }, stepFrames)) return Fail("the page turn never ended");
    if (p.Reciting() && !Recite()) return false;
    if (!RunWhile([&] { return same() && p.duration > 0; }, stepFrames))
        return Fail("the action never ended");
    if (same()) return Fail("the step did not end");
    return true;
}

void PlayedMorning::Listen(Recital& r) {
    const RuzuvodPlayer& p = *player;
    const int word = p.timeline ? p.timeline->Word(p.elapsed) : -1;
    if (word < r.lastWord) r.inOrder = false;
    r.lastWord = std::max(r.lastWord, word);
    r.lips = std::max(r.lips, p.previousLips.x);
}

bool PlayedMorning::Recite() {
    RuzuvodPlayer& p = *player;
    const bool whole = recitals.empty();
    while (p.Reciting()) {
        const int line = p.line;
        Recital r{p.stage, p.Spoken().key, p.voiceLanguage};
        r.words = p.timeline ? p.timeline->Count() - 1 : 0;
        r.duration = p.duration;
        r.whole = whole;
        const auto here = [&] { return p.Reciting() && p.line == line && !p.atEnd; };
        if (whole) {
            // To the end of the passage; the next one follows by itself, and the end of the
            // recitation waits for Use.
            for (int i = 0; i < stepFrames && here(); ++i) {
                Frame();
                if (here()) Listen(r);
            }
            if (here()) return Fail("the recitation never came to its end");
            if (p.atEnd) r.endedAt = p.voiceElapsed;
            recitals.push_back(r);
            if (p.atEnd) Send(Command::Use);
            continue;
        }
        for (int i = 0; i < glanceFrames && here() && r.lastWord < wordsGlanced; ++i) {
            Frame();
            Listen(r);
        }
        // The first blessing after the washing is heard in the next voice for a moment.
        if (voiceChanges.empty() && p.stage == Stage::Asher && p.timeline) {
            const auto group = [&] {
                return WordClock::Group(p.timeline->BookWord(p.timeline->Word(p.elapsed)),
                                        *p.timeline->hebrew);
            };
            VoiceChange c{r.key, p.voiceLanguage, p.voiceLanguage, group(), -1, false};
            Send(Command::NextVoice);
            c.to = p.voiceLanguage;
            c.groupAfter = p.timeline ? group() : -1;
            Frame();
            c.playing = p.voice && p.voice->IsPlaying();
            voiceChanges.push_back(c);
            const Command back[] = {Command::VoiceEnglish, Command::VoiceHebrew, Command::VoiceRussian};
            Send(back[static_cast<int>(c.from)]);
        }
        recitals.push_back(r);
        Send(Command::Use);
    }
    return true;
}

std::vector<platform::LogEntry> PlayedMorning::Logged(platform::LogLevel level) const {
    std::vector<platform::LogEntry> out;
    for (const platform::LogEntry& e : platform::Log::Entries())
        if (e.level == level) out.push_back(e);
    return out;
}

}  // namespace devezer::e2e
