#include "app/ErrorScreen.h"

#include <memory>

#include "platform/core/Application.h"
#include "platform/gui/Font.h"
#include "platform/gui/Gui.h"
#include "platform/input/Input.h"
#include "platform/io/Device.h"
#include "platform/render/Camera.h"

namespace devezer {

namespace {

class ErrorPanel final : public platform::Component {
public:
    explicit ErrorPanel(std::string text) : message(std::move(text)) {}

    void Awake() override {
        font = platform::Font::Load("Study/BayitText");
        bold = platform::Font::Load("Study/BayitBold");
    }

    void Update() override {
        if (platform::Input::GetKeyDown(platform::Key::Escape) || platform::Input::GetKeyDown(platform::Key::Return))
            platform::Application::RequestQuit(1);
    }

    void OnGui() override {
        if (!platform::Gui::IsRepaint()) return;
        const float w = static_cast<float>(platform::Device::ScreenWidth());
        const float h = static_cast<float>(platform::Device::ScreenHeight());
        const float panelW = std::min(w - 40, 720.0f), panelH = std::min(h - 40, 300.0f);
        const platform::Rect panel{(w - panelW) / 2, (h - panelH) / 2, panelW, panelH};
        platform::Gui::DrawRect(panel, {0.99f, 0.97f, 0.91f, 1}, 14);
        platform::TextStyle title;
        title.font = bold ? bold.get() : font.get();
        title.fontSize = 24;
        title.textColor = {0.12f, 0.16f, 0.18f, 1};
        platform::Gui::Label({panel.x + 28, panel.y + 24, panel.width - 56, 36}, "Devezer could not start", title);
        platform::TextStyle body = title;
        body.font = font.get();
        body.fontSize = 17;
        body.wordWrap = true;
        body.clipping = true;
        platform::Gui::Label({panel.x + 28, panel.y + 74, panel.width - 56, panel.height - 130}, message, body);
        body.fontSize = 15;
        body.textColor = {0.35f, 0.38f, 0.4f, 1};
        platform::Gui::Label({panel.x + 28, panel.YMax() - 46, panel.width - 56, 24},
                             "Press Esc or Enter, or close the window, to quit.", body);
    }

private:
    std::string message;
    std::unique_ptr<platform::Font> font, bold;
};

}  // namespace

void BuildErrorScreen(platform::Scene& scene, std::string message) {
    platform::SceneObject* camera = scene.CreateObject("Main Camera");
    auto* view = camera->AddComponent<platform::Camera>();
    view->SetClearFlags(platform::CameraClearFlags::SolidColor);
    view->SetBackgroundColor({0.16f, 0.2f, 0.22f, 1});
    scene.CreateObject("Error")->AddComponent<ErrorPanel>(std::move(message));
}

}  // namespace devezer
