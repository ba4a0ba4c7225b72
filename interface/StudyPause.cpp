#include "interface/StudyPause.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"

namespace devezer {

void StudyPause::Zoom(float factor, Vector2 pivot) {
    if (factor == 0) {
        zoom = 1;
        centre = {0.5f, 0.5f};
        return;
    }
    const float old = zoom, now = std::clamp(zoom * factor, 1.0f, MostZoom);
    centre = centre + pivot * (1 / old - 1 / now);
    zoom = now;
    Clamp();
}

void StudyPause::Pan(float dx, float dy) {
    centre = centre + Vector2{dx, dy} * (1 / zoom);
    Clamp();
}

void StudyPause::Clamp() {
    const float half = 0.5f / zoom;
    centre.x = std::clamp(centre.x, half, 1 - half);
    centre.y = std::clamp(centre.y, half, 1 - half);
}

void StudyPause::BeginLimit(bool verticalSync, int rate, double now) {
    oldRate = lastRate = rate;
    limiting = !verticalSync && !(rate >= 1 && rate <= ActiveRate);
    touched = now;
}

int StudyPause::Limit(int rate, double now) {
    if (!limiting) return rate;
    if (rate != lastRate) {
        limiting = false;  // someone else sets the rate now
        return rate;
    }
    lastRate = now - touched > RestAfter ? RestingRate : ActiveRate;
    return lastRate;
}

void StudyPause::Show(platform::Camera& main, bool input) {
    const double now = platform::Time::RealtimeSinceStartup();
    if (!held) {
        platform::SceneObject* holder = main.GetScene().CreateObject("Study background");
        auto* black = holder->AddComponent<platform::Camera>();
        black->SetOrthographic(true);
        black->SetCullingMask(0);
        black->SetClearFlags(platform::CameraClearFlags::SolidColor);
        black->SetBackgroundColor({0, 0, 0, 1});
        black->SetAllowHDR(false);
        background = holder;
        BeginLimit(platform::Graphics::VerticalSync(), platform::Time::TargetFrameRate(), now);
        held = true;
        main.SetEnabled(false);
    }
    if (input || !image || !image->Ready()) touched = now;
    platform::Time::SetTargetFrameRate(Limit(platform::Time::TargetFrameRate(), now));
}

void StudyPause::End(platform::Camera* main) {
    platform::Time::SetTargetFrameRate(RateAfter(platform::Time::TargetFrameRate()));
    if (held && main) main->SetEnabled(true);
    if (platform::SceneObject* holder = background.Get()) holder->GetScene().Destroy(holder);
    background = nullptr;
    held = false;
    if (image) image->Dispose();
}

void StudyPause::Aim(const platform::Camera& main, Vector2 uv) {
    if (!image || !image->Focusing() || !image->CanFocus()) return;
    image->Select(uv, main);
    markUntil = platform::Time::RealtimeSinceStartup() + 1.1;
}

}  // namespace devezer
