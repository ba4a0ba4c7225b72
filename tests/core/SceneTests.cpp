/*
 * Drives a scene by hand and checks the order in which component hooks run, and how creating,
 * waking, destroying, cloning and finding objects behave. Recorder components append "tag.Hook"
 * strings to one shared trace, and Only reduces that trace to the tags that ran a given hook,
 * still in order. A test usually adds components, runs phases, and calls EndFrame where deferred
 * destruction has to be carried out. The trace outlives a single test, so the fixture empties it
 * first, and some tests empty it again midway to look at one step alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

using namespace platform;

namespace {
// Kept outside the fixture so that Recorders in another scene, such as the FrameLoop's own, write
// to it too.
std::vector<std::string> trace;

class Recorder : public Component {
public:
    explicit Recorder(std::string tag) : tag(std::move(tag)) {}
    void Awake() override { trace.push_back(tag + ".Awake"); }
    void OnEnable() override { trace.push_back(tag + ".OnEnable"); }
    void Start() override { trace.push_back(tag + ".Start"); }
    void Update() override { trace.push_back(tag + ".Update"); }
    void LateUpdate() override { trace.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { trace.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { trace.push_back(tag + ".OnDestroy"); }
    std::string tag;
};

// Every R gives a separate type with its own Rank, while the tag and the hooks stay Recorder's. A
// plain Recorder declares no Rank, and the tests expect it ahead of even rank 5.
template <int R>
class Ranked : public Recorder {
public:
    static constexpr int Rank = R;
    using Recorder::Recorder;
};

// Hooks only after the frame: its Update is the base class's, which the scene then leaves out,
// while its Start and LateUpdate keep their places among the others.
class AfterOnly : public Component {
public:
    static constexpr int Rank = 10;
    void Start() override { trace.push_back("after.Start"); }
    void LateUpdate() override { trace.push_back("after.LateUpdate"); }
};

// Picks the entries that end in "." plus the hook and returns their tags in trace order. The dot
// matters: without it "Update" would also match "r.LateUpdate". For "r.Update" and "Update" the
// last 7 of 8 characters are compared and "r" is kept. The size test comes first because the
// unsigned subtraction would wrap round on a shorter entry.
std::vector<std::string> Only(const std::string& hook) {
    std::vector<std::string> out;
    for (const auto& t : trace)
        if (t.size() > hook.size() + 1 && t.compare(t.size() - hook.size() - 1, hook.size() + 1, "." + hook) == 0)
            out.push_back(t.substr(0, t.size() - hook.size() - 1));
    return out;
}

class SceneTest : public ::testing::Test {
protected:
    // Each test gets a new fixture and so a new scene, but the trace is file-wide and would still
    // hold the last test's entries.
    void SetUp() override { trace.clear(); }
    Scene scene;
};
}  // namespace

TEST_F(SceneTest, PhasesRunByRankThenCreationOrder) {
    // Created out of rank order on purpose; the ranks are those the game uses.
    auto* a = scene.CreateObject("a");
    a->AddComponent<Ranked<31000>>("mirror");
    a->AddComponent<Ranked<600>>("history");
    a->AddComponent<Recorder>("plain1");
    a->AddComponent<Ranked<50>>("player");
    // On a second object, so that its place between ranks 50 and 600 shows the order holds across
    // the scene and not object by object.
    scene.CreateObject("b")->AddComponent<Ranked<140>>("tailoring");
    a->AddComponent<Recorder>("plain2");
    a->AddComponent<Ranked<50>>("player2");
    scene.RunPhase(Phase::Update);
    scene.RunPhase(Phase::LateUpdate);
    // The unranked pair comes first in creation order, then the two at rank 50, again in creation
    // order, then 140, 600 and 31000.
    const std::vector<std::string> want = {"plain1", "plain2", "player", "player2", "tailoring", "history", "mirror"};
    EXPECT_EQ(Only("Start"), want);
    EXPECT_EQ(Only("Update"), want);
    EXPECT_EQ(Only("LateUpdate"), want);
}

TEST_F(SceneTest, LifecycleOrderAndStartOnce) {
    auto* o = scene.CreateObject("o");
    o->AddComponent<Recorder>("r");
    scene.RunPhase(Phase::Update);
    scene.RunPhase(Phase::Update);
    // Start comes once, just ahead of the first Update; the second phase adds nothing but another
    // Update.
    EXPECT_EQ(trace, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.Update"}));
}

TEST_F(SceneTest, ComponentAddedDuringAPhaseJoinsTheNextFrame) {
    class Spawner : public Component {
    public:
        void Update() override {
            if (!spawned) Owner().AddComponent<Recorder>("late");
            // Keeps the second phase from adding another Recorder.
            spawned = true;
        }
        bool spawned = false;
    };
    scene.CreateObject("o")->AddComponent<Spawner>();
    scene.RunPhase(Phase::Update);
    // The new component exists by now, but the phase that was running when it was added must not
    // update it.
    EXPECT_EQ(Only("Update"), std::vector<std::string>{});
    scene.RunPhase(Phase::Update);
    EXPECT_EQ(Only("Update"), std::vector<std::string>{"late"});
}

TEST_F(SceneTest, AHookLeftEmptyIsSkippedAndTheOthersKeepTheirOrder) {
    auto frame = [&] {
        scene.RunPhase(Phase::Update);
        scene.RunPhase(Phase::LateUpdate);
    };
    auto* a = scene.CreateObject("a");
    a->AddComponent<AfterOnly>();
    a->AddComponent<Recorder>("first");
    auto* asleep = scene.CreateObject("asleep");
    // Put to sleep before it has a component, so "woken" has neither woken nor started during the
    // first two frames.
    asleep->SetActive(false);
    asleep->AddComponent<Recorder>("woken");
    // Two whole frames let "first" and "after" get their Start over, so the later check sees only
    // the newcomers' Start.
    frame();
    frame();
    a->AddComponent<Ranked<5>>("ranked");
    asleep->SetActive(true);
    trace.clear();
    frame();
    // "ranked" was added before the other object was woken, yet rank decides: the unranked "woken"
    // starts ahead of rank 5.
    EXPECT_EQ(Only("Start"), (std::vector<std::string>{"woken", "ranked"}));
    EXPECT_EQ(Only("Update"), (std::vector<std::string>{"first", "woken", "ranked"}));
    // AfterOnly was the first component created but has rank 10, so it runs last, behind rank 5.
    EXPECT_EQ(Only("LateUpdate"), (std::vector<std::string>{"first", "woken", "ranked", "after"}));
    // Takes effect at once, with no EndFrame, and removes "first", "ranked" and the AfterOnly
    // together.
    scene.DestroyImmediate(a);
    trace.clear();
    frame();
    EXPECT_EQ(Only("LateUpdate"), std::vector<std::string>{"woken"});
}

TEST_F(SceneTest, DestroyIsDeferredAndHandlesGoStale) {
    auto* parent = scene.CreateObject("parent");
    auto* child = scene.CreateObject("child", &parent->GetTransform());
    auto* rec = child->AddComponent<Recorder>("c");
    Handle<SceneObject> hp(parent), hc(child);
    Handle<Recorder> hr(rec);
    // Only the parent is named; the child and its component must go with it.
    scene.Destroy(parent);
    EXPECT_TRUE(hp && hc && hr);  // still there until the frame ends
    EXPECT_EQ(scene.ObjectCount(), 2);
    scene.RunPhase(Phase::Update);
    EXPECT_EQ(Only("Update"), std::vector<std::string>{});  // no updates once marked
    scene.EndFrame();
    EXPECT_FALSE(hp);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hr);
    // A stale handle gives null, not the old address, which is why the checks after destruction go
    // through handles and not through child or rec.
    EXPECT_EQ(hr.Get(), nullptr);
    EXPECT_EQ(scene.ObjectCount(), 0);
    EXPECT_EQ(Only("OnDisable"), std::vector<std::string>{"c"});
    EXPECT_EQ(Only("OnDestroy"), std::vector<std::string>{"c"});
    EXPECT_EQ(scene.Find("child"), nullptr);
}

TEST_F(SceneTest, DestroyingAComponentKeepsItsObject) {
    auto* o = scene.CreateObject("o");
    Handle<Recorder> r(o->AddComponent<Recorder>("r"));
    // Passing a component instead of an object removes just that component, again not before
    // EndFrame.
    scene.Destroy(r.Get());
    scene.EndFrame();
    EXPECT_FALSE(r);
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(scene.Find("o"), o);
}

TEST_F(SceneTest, ActivationWakesLateAndDisablesTheSubtree) {
    auto* root = scene.CreateObject("root");
    auto* child = scene.CreateObject("child", &root->GetTransform());
    root->SetActive(false);
    child->AddComponent<Recorder>("c");
    EXPECT_TRUE(trace.empty());  // asleep under an inactive parent
    root->SetActive(true);
    // Awake and OnEnable run inside SetActive itself. Start is absent because no phase has been
    // run.
    EXPECT_EQ(trace, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    trace.clear();
    child->SetActive(false);
    root->SetActive(false);  // child already inactive: nothing more
    EXPECT_EQ(trace, std::vector<std::string>{"c.OnDisable"});
    EXPECT_FALSE(child->ActiveInHierarchy());
    auto* r = child->GetComponent<Recorder>();
    // Switched off while its object is inactive, so no second OnDisable is due. With both objects
    // active again below, this flag alone keeps the component from an OnEnable.
    r->SetEnabled(false);
    child->SetActive(true);
    root->SetActive(true);
    EXPECT_EQ(trace, std::vector<std::string>{"c.OnDisable"});  // disabled components stay quiet
}

TEST_F(SceneTest, FindByNameAndPathIncludingInactive) {
    auto* furn = scene.CreateObject("Revu furnishings");
    auto* bed = scene.CreateObject("TurnedBed", &furn->GetTransform());
    auto* other = scene.CreateObject("Other");
    // A second object of the same name under a later root, to show which one a bare name finds and
    // that a path can tell them apart.
    scene.CreateObject("TurnedBed", &other->GetTransform());
    furn->SetActive(false);
    EXPECT_EQ(scene.Find("Revu furnishings/TurnedBed"), bed);
    EXPECT_EQ(scene.Find("Revu furnishings"), furn);
    EXPECT_EQ(scene.Find("TurnedBed"), bed);  // depth first over the roots in order
    EXPECT_EQ(scene.Find("Other/TurnedBed")->Parent(), other);
    EXPECT_EQ(scene.Find("/TurnedBed"), nullptr);  // not a root
    EXPECT_EQ(scene.Find("turnedbed"), nullptr);   // case-sensitive
    EXPECT_EQ(scene.Find("Revu furnishings/Nothing"), nullptr);
    EXPECT_EQ(scene.FindAll("TurnedBed").size(), 2u);
}

TEST_F(SceneTest, CloneRemapsReferencesIntoTheCopy) {
    class Points : public Component {
    public:
        Transform* target = nullptr;
        Transform* outside = nullptr;
        // Adds a Points to the copy and passes each pointer through the map: one into the cloned
        // tree becomes its counterpart in the copy, one to anything outside comes back unchanged.
        void CloneTo(SceneObject& to, const CloneMap& map) const override {
            auto* c = to.AddComponent<Points>();
            c->target = map.Map(target);
            c->outside = map.Map(outside);
        }
    };
    // Serves both as the outside target and as the copy's parent; being outside Spine's tree, it
    // is not cloned.
    auto* world = scene.CreateObject("World");
    auto* spine = scene.CreateObject("Spine");
    spine->GetTransform().SetPosition({1, 2, 3});
    auto* hand = scene.CreateObject("Hand", &spine->GetTransform());
    auto* p = spine->AddComponent<Points>();
    p->target = &hand->GetTransform();
    p->outside = &world->GetTransform();
    auto* copy = scene.Instantiate(*spine, &world->GetTransform());
    auto* cp = copy->GetComponent<Points>();
    // Fatal, because cp is dereferenced below.
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->target, copy->GetTransform().Find("Hand"));
    EXPECT_NE(cp->target, &hand->GetTransform());
    EXPECT_EQ(cp->outside, &world->GetTransform());
    EXPECT_EQ(copy->GetTransform().Position(), (Vector3{1, 2, 3}));
    EXPECT_EQ(copy->Parent(), world);
}

TEST_F(SceneTest, FrameLoopRunsPhasesThenDestroys) {
    std::vector<std::string> order;
    // Fills the loop's own scene; the fixture's scene plays no part in this test.
    FrameLoop loop([](Scene& s) { s.CreateObject("o")->AddComponent<Recorder>("r"); });
    loop.AddHooks({"probe", [&] { order.push_back("begin"); }, [&](Scene&) { order.push_back("render"); },
                   [&](Scene& s) {
                       order.push_back("gui");
                       // Destroyed in the gui hook, after the frame's Update, so "r" is still
                       // updated once and is gone when RunFrame returns, with no EndFrame call
                       // here.
                       s.Destroy(s.Find("o"));
                   },
                   [&] { order.push_back("end"); }});
    loop.Load();
    loop.RunFrame(0.016);
    EXPECT_EQ(order, (std::vector<std::string>{"begin", "render", "gui", "end"}));
    EXPECT_EQ(Only("Update"), std::vector<std::string>{"r"});
    EXPECT_EQ(loop.GetScene().ObjectCount(), 0);
    EXPECT_EQ(Only("OnDestroy"), std::vector<std::string>{"r"});
}

TEST_F(SceneTest, ClearRunsEveryDestroyHook) {
    scene.CreateObject("a")->AddComponent<Recorder>("a");
    scene.CreateObject("b")->AddComponent<Recorder>("b");
    scene.Clear();
    // The reverse of creation order: the object made last is destroyed first.
    EXPECT_EQ(Only("OnDestroy"), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(scene.ObjectCount(), 0);
}

TEST_F(SceneTest, AThrowingComponentIsLoggedOnceAndSwitchedOff) {
    class Faulty : public Component {
    public:
        void Update() override {
            ++calls;
            // Thrown on the first frame. The scene catches it and disables the component, so calls
            // stays at 1 over three frames.
            throw std::runtime_error("bad table");
        }
        int calls = 0;
    };
    auto* o = scene.CreateObject("Lamp");
    auto* faulty = o->AddComponent<Faulty>();
    // Added after Faulty, so its updates show that the throw does not cut the phase short.
    o->AddComponent<Recorder>("next");
    // The log is shared beyond this scene, and older errors would spoil the count of one below.
    Log::Clear();
    for (int frame = 0; frame < 3; ++frame) scene.RunPhase(Phase::Update);
    EXPECT_EQ(faulty->calls, 1);
    EXPECT_FALSE(faulty->Enabled());
    EXPECT_EQ(Only("Update").size(), 3u);  // the others play on
    // Fatal, because back() on the next line needs an entry to exist.
    ASSERT_EQ(Log::Count(LogLevel::Error), 1);
    EXPECT_NE(Log::Entries().back().message.find("bad table"), std::string::npos);
}
