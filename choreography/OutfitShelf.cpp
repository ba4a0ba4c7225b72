#include "choreography/OutfitShelf.h"

#include <cmath>

#include "clothing/BundleFlex.h"
#include "content/BuiltInTables.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Renderer.h"

namespace devezer {

using platform::Quaternion;
using platform::Vector3;

namespace {
constexpr float panelTravel = 0.467f;   // m, the panel's opening
constexpr float shelfTravel = 0.435f;   // m, how far the shelf slides out
constexpr float socksDrop = -0.06936f;  // m, the socks' fall once the trousers are gone
const Vector3 pileOffset{0, -0.07f, -0.27f};  // m, world: the bundle's origin from the shelf's

float Ease(float a, float b, float t) { return RuzuvodPlayer::Ease(a, b, t); }
}  // namespace

OutfitShelf::OutfitShelf(platform::Transform& rack_) : rack(&rack_) {
    door = rack->Find("Sliding panel");
    slide = rack->Find("Gliding shelf");
    shirt = rack->Find("Folded shirt");
    socks = rack->Find("Folded socks");
    pants = rack->Find("Folded trousers");
    if (door) closed = door->Position();
    if (slide) stowed = slide->Position();
    else stowed = rack->Position();
    platform::SceneObject* made = rack->Owner().GetScene().CreateObject("Day clothes", rack);
    bundle = &made->GetTransform();
    // The bundle's frame has its origin under the middle of the folded pile, the shirt's top
    // about 0.155 m above it: the pile lies that far into the shelf and above the shelf's origin.
    layered = stowed + pileOffset;
    bundle->SetPositionAndRotation(layered, Wearer());
    for (platform::Transform* piece : {pants, socks, shirt})
        if (piece) piece->SetParent(bundle, true);
    if (const platform::Renderer* folded = pants ? pants->Owner().GetComponent<platform::Renderer>() : nullptr)
        underside = folded->WorldBounds().Min().y - layered.y;
    int i = 0;
    for (platform::Transform* piece : {pants, socks, shirt}) {
        if (piece) layers[static_cast<std::size_t>(i)] = BundleFlex::Fit(piece->Owner(), piece == shirt);
        ++i;
    }
}

void OutfitShelf::Flex(float t, float step, float setDown) {
    const float e = Ease(0.754f, 0.801f, t) * (1 - Ease(0.602f, 0.648f, setDown));
    const float wobble = Ease(0.771f, 0.801f, t) - 2 * Ease(0.801f, 0.845f, t) + Ease(0.845f, 0.907f, t);
    const float load = e * (0.00572f + 0.00183f * wobble + 0.00087f * step);
    const float edge = e * (0.00723f + 0.00214f * wobble + 0.00106f * step);
    const float press = 0.00327f * RuzuvodPlayer::PocketTouch(t), stroke = RuzuvodPlayer::PocketStroke(t);
    for (const auto& layer : layers)
        if (BundleFlex* flex = layer.Get()) flex->Shape(load, edge, press, stroke);
}

void OutfitShelf::ClosePanel() {
    if (bundle) bundle->Owner().SetActive(false);
}

Vector3 OutfitShelf::Hem() const { return bundle ? bundle->TransformPoint({0.093f, 0.155f, 0.008f}) : lookAt; }

void OutfitShelf::Present(const platform::Transform& body, float t, float step, float clock, float tuck) {
    if (!bundle) return;
    if (!bundle->Owner().ActiveSelf()) bundle->Owner().SetActive(true);

    const float open = panelTravel * Ease(0.155f, 0.302f, t) +
                       0.0046f * (Ease(0.282f, 0.316f, t) - Ease(0.316f, 0.373f, t));
    const Vector3 panel = closed - Vector3::Right() * open;
    if (door) door->SetPosition(panel);
    pull = Bar + (panel - closed);

    const float out = shelfTravel * Ease(0.307f, 0.448f, t) + 0.004f * (Ease(0.424f, 0.458f, t) - Ease(0.458f, 0.52f, t));
    const Vector3 o = layered + Vector3::Forward() * out;
    if (slide) slide->SetPosition(Vector3::Lerp(stowed + Vector3::Forward() * out, stowed, Ease(0.872f, 0.999f, t)));

    const Vector3 held = body.TransformPoint(
        {0.0018f * step, 1.062f + 0.0084f * step + 0.0021f * std::sin(clock), 0.387f + 0.004f * step - 0.083f * tuck});
    const float d = Ease(0.817f, 0.977f, t);
    const Vector3 lifted = o + Vector3::Up() * (0.089f * Ease(0.754f, 0.841f, t));
    const float w = 1.63f * step * Ease(0.871f, 1, t);
    bundle->SetPositionAndRotation(
        Vector3::Lerp(lifted, held, d) + Vector3::Up() * (0.016f * Ease(0.819f, 0.898f, t) * (1 - Ease(0.909f, 0.977f, t))),
        Quaternion::Slerp(Wearer(), body.Rotation(), d) * Quaternion::Euler(2.71f * d + 0.38f * w, 0.59f * w, -0.5f * w));
    lookAt = Vector3::Lerp(pull, Hem(), Ease(0.217f, 0.423f, t));
}

void OutfitShelf::Stow(bool screened) {
    for (const auto& layer : layers)
        if (BundleFlex* flex = layer.Get()) flex->Shape(0, 0, 0, 0);
    if (slide) slide->SetPosition(stowed);
    if (door) door->SetPosition(closed - Vector3::Right() * panelTravel);
    pull = Bar - Vector3::Right() * panelTravel;
    if (!bundle) return;
    bundle->SetLocalScale(Vector3::One());
    bundle->Owner().SetActive(!screened);
    if (!screened) bundle->SetPositionAndRotation(BuiltInTables::SeatTop, BuiltInTables::SeatGrain());
}

void OutfitShelf::Dress(int piece) {
    if (!bundle || !bundle->Owner().ActiveSelf()) return;
    if (shirt) shirt->Owner().SetActive(piece < 6);
    if (pants) pants->Owner().SetActive(piece < 10);
    if (socks) {
        socks->Owner().SetActive(piece < 13);
        if (piece > 9) socks->SetLocalPosition({0, socksDrop, 0});
    }
}

}  // namespace devezer
