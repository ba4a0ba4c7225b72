// Events: raw input to the GUI stream, using an event, the pointer in the matrix's
// coordinates, and synthetic events replaced and restored.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/gui/GuiLayer.h"

using namespace platform;

namespace {

// Calls a function on every GUI event, in rank order with its siblings.
template <int R>
class Probe : public Component {
public:
    static constexpr int Rank = R;
    explicit Probe(std::function<void()> f) : onGui(std::move(f)) {}
    void OnGui() override { onGui(); }
    std::function<void()> onGui;
};

constexpr float kScreenHeight = 720;

}  // namespace

TEST(GuiEvents, RawInputBecomesTopLeftEventsEndingInOneRepaint) {
    InputState input;
    input.FeedMouseMove({100, 700});               // 20 pixels below the top
    input.FeedMouseButton(0, true, 2);
    input.FeedMouseMove({130, 690});               // a drag of (30, +10) on screen
    input.FeedMouseButton(0, false, 2);
    input.FeedMouseMove({140, 600});               // no button: only moves the pointer
    input.FeedScroll({0, 1});                      // away from the user
    input.FeedKey(Key::E, true, false, U'e');
    input.FeedKey(Key::E, false);
    input.FeedMouseButton(1, true);
    input.BeginFrame();

    Scene scene;
    std::vector<GuiEvent> seen;
    scene.CreateObject("probe")->AddComponent<Probe<0>>([&] { seen.push_back(Gui::Current()); });
    GuiLayer layer;
    layer.RunEvents(scene, input, kScreenHeight);

    struct Expect {
        GuiEventType type;
        Vector2 at;
        int button;
        int clicks;
        Vector2 delta;
        Key key;
        char32_t character;
    };
    const Expect expected[] = {
        {GuiEventType::MouseDown, {100, 20}, 0, 2, {}, Key::None, 0},
        {GuiEventType::MouseDrag, {130, 30}, 0, 0, {30, 10}, Key::None, 0},
        {GuiEventType::MouseUp, {130, 30}, 0, 2, {}, Key::None, 0},
        {GuiEventType::ScrollWheel, {140, 120}, 0, 0, {0, -1}, Key::None, 0},
        {GuiEventType::KeyDown, {140, 120}, 0, 0, {}, Key::E, U'e'},
        {GuiEventType::KeyUp, {140, 120}, 0, 0, {}, Key::E, 0},
        {GuiEventType::MouseDown, {140, 120}, 1, 1, {}, Key::None, 0},
        {GuiEventType::Repaint, {140, 120}, 0, 0, {}, Key::None, 0},
    };
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const GuiEvent& e = seen[i];
        const Expect& x = expected[i];
        EXPECT_EQ(e.type, x.type) << i;
        EXPECT_EQ(e.screenPosition, x.at) << i;
        EXPECT_EQ(e.delta, x.delta) << i;
        EXPECT_EQ(e.keyCode, x.key) << i;
        EXPECT_EQ(e.character, x.character) << i;
        if (e.IsMouse() && e.type != GuiEventType::ScrollWheel) {
            EXPECT_EQ(e.button, x.button) << i;
            if (e.type != GuiEventType::MouseDrag) {
                EXPECT_EQ(e.clickCount, x.clicks) << i;
            }
        }
    }

    // The right button is still held next frame: moving drags with it.
    seen.clear();
    input.FeedMouseMove({150, 600});
    input.BeginFrame();
    layer.RunEvents(scene, input, kScreenHeight);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, GuiEventType::MouseDrag);
    EXPECT_EQ(seen[0].button, 1);
    EXPECT_EQ(seen[0].delta, (Vector2{10, 0}));
    EXPECT_EQ(Gui::Current().type, GuiEventType::Used) << "no event outside the GUI phase";
}

TEST(GuiEvents, AUsedEventReachesLaterComponentsAsUsedButRepaintsAlwaysArrive) {
    InputState input;
    input.FeedMouseButton(0, true);
    input.FeedKey(Key::Space, true);
    input.BeginFrame();
    Scene scene;
    std::vector<GuiEventType> first, second;
    auto* o = scene.CreateObject("panel");
    o->AddComponent<Probe<10>>([&] { second.push_back(Gui::Current().type); });
    o->AddComponent<Probe<0>>([&] {
        first.push_back(Gui::Current().type);
        if (Gui::Current().type == GuiEventType::MouseDown || Gui::IsRepaint()) Gui::Use();
    });
    GuiLayer layer;
    layer.RunEvents(scene, input, kScreenHeight);
    EXPECT_EQ(first, (std::vector{GuiEventType::MouseDown, GuiEventType::KeyDown, GuiEventType::Repaint}));
    EXPECT_EQ(second, (std::vector{GuiEventType::Used, GuiEventType::KeyDown, GuiEventType::Repaint}));
}

TEST(GuiEvents, SyntheticEventsReplaceTheRealOneAndRestoreItAndTheMatrix) {
    InputState input;
    input.FeedMouseMove({300, 520});  // (300, 200) from the top
    input.BeginFrame();
    Scene scene;
    std::vector<std::string> log;
    bool threw = false;
    scene.CreateObject("controller")->AddComponent<Probe<0>>([&] {
        if (!Gui::IsRepaint()) return;
        GuiEvent& real = Gui::Current();
        // The pointer in the matrix's units: a uniform GUI scale of 2 halves it.
        Gui::Scale({2, 2});
        EXPECT_EQ(Gui::MousePosition(), (Vector2{150, 100}));
        const Matrix4x4 before = Gui::Matrix();

        GuiEvent touch;
        touch.type = GuiEventType::MouseDown;
        touch.button = 0;
        touch.clickCount = 1;
        touch.screenPosition = {40, 60};
        {
            SyntheticEvent replay(touch);
            EXPECT_EQ(&Gui::Current(), &touch);
            EXPECT_TRUE(Gui::Current().synthetic);
            EXPECT_EQ(Gui::MousePosition(), (Vector2{20, 30}));
            Gui::Translate({5, 5});  // a panel may move the matrix
            Gui::Use();              // and take the press
        }
        EXPECT_EQ(&Gui::Current(), &real);
        EXPECT_EQ(Gui::Current().type, GuiEventType::Repaint);
        EXPECT_EQ(Gui::Matrix(), before);
        EXPECT_EQ(touch.type, GuiEventType::Used);

        // Painting may throw while the synthetic event is current: both still come back.
        try {
            SyntheticEvent replay(touch);
            Gui::RotateAroundPivot(30, {1, 1});
            throw std::runtime_error("panel failed");
        } catch (const std::runtime_error&) {
            threw = true;
        }
        EXPECT_EQ(&Gui::Current(), &real);
        EXPECT_EQ(Gui::Matrix(), before);
        log.push_back("painted");
    });
    GuiLayer layer;
    layer.RunEvents(scene, input, kScreenHeight);
    EXPECT_TRUE(threw);
    EXPECT_EQ(log.size(), 1u);
}

TEST(GuiEvents, EveryEventStartsWithTheIdentityMatrixAndNoTintEvenAfterAThrow) {
    InputState input;
    input.FeedKey(Key::A, true);
    input.BeginFrame();
    Scene scene;
    int checks = 0, throws = 0;
    // The first panel checks and then spoils the state; the second spoils it too and throws.
    scene.CreateObject("panel")->AddComponent<Probe<0>>([&] {
        EXPECT_EQ(Gui::Matrix(), Matrix4x4::Identity());
        EXPECT_EQ(Gui::GetColor(), Color::White());
        ++checks;
        Gui::Scale({3, 3});
        Gui::SetColor({1, 0, 0, 1});
        Gui::PushClip({0, 0, 1, 1});
    });
    scene.CreateObject("faulty")->AddComponent<Probe<1>>([&] {
        Gui::Scale({2, 2});
        ++throws;
        throw std::runtime_error("first event fails");
    });
    GuiLayer layer;
    layer.RunEvents(scene, input, kScreenHeight);  // the scene logs the throw and switches the panel off
    EXPECT_EQ(GuiContext::Current(), nullptr) << "the layer's context is not left current";
    input.FeedKey(Key::A, false);
    input.BeginFrame();
    layer.RunEvents(scene, input, kScreenHeight);
    EXPECT_EQ(throws, 1);
    EXPECT_GE(checks, 3);
}
