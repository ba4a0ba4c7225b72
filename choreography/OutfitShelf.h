#pragma once
// The clothes shelf in the bedroom: the "Sliding panel" door and the "Gliding shelf" under its
// rack, with the bundle of day clothes ("Day clothes": the folded trousers, socks and shirt) that
// is shown, lifted to the chest, carried and laid out before the change.
//
// World metres, y up. Made at creation when the rack exists; main thread only. The bundle object
// is made under the rack and lives with the scene.
#include <array>

#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace devezer {

class BundleFlex;

class OutfitShelf {
public:
    // The handle of the panel while it is shut, and the bundle's rotation on the shelf.
    static constexpr platform::Vector3 Bar{-1.635f, 1.303f, -1.038f};
    static platform::Quaternion Wearer() { return platform::Quaternion::Euler(0, 180, 0); }

    // Finds the panel, the shelf and the three folded garments under rack (any of them may be
    // missing: what is missing is not moved) and regroups the garments under "Day clothes" at
    // the shelf, their world poses kept.
    explicit OutfitShelf(platform::Transform& rack);
    virtual ~OutfitShelf() = default;
    OutfitShelf(const OutfitShelf&) = delete;
    OutfitShelf& operator=(const OutfitShelf&) = delete;

    // Hides the bundle.
    virtual void ClosePanel();
    // The wardrobe sequence at progress t for the walking body's transform: the panel pulled
    // open, the shelf slid out and back, the bundle lifted to the held point (step: the walking
    // bob, clock: the breathing phase, tuck: 0..1 closer to the chest).
    void Present(const platform::Transform& body, float t, float step, float clock, float tuck);
    // The folded layers' bend at progress t: they sag in the hands as the bundle is lifted (step:
    // the walking bob), and the shirt gives under the finger on its pocket; setDown (0..1 of
    // laying the bundle on the chair) lets them settle again.
    void Flex(float t, float step, float setDown);
    // Puts the shelf away as changing begins: the panel left open, the shelf in, the bundle on
    // the chair, or hidden when screened.
    virtual void Stow(bool screened);
    // Hides the garment of dressing step `piece` as the step begins.
    virtual void Dress(int piece);
    // The world point the eyes follow while the wardrobe is worked, and the hem of the folded
    // shirt.
    virtual platform::Vector3 LookAt() const { return lookAt; }
    virtual platform::Vector3 Hem() const;
    // The panel's handle.
    platform::Vector3 Pull() const { return pull; }
    // The height of the pile's underside in the bundle's frame: the lowest point of the folded
    // trousers (the bottom layer, which the hands carry), as they lie on the shelf.
    float Underside() const { return underside; }

    platform::Transform* rack = nullptr;
    platform::Transform* door = nullptr;
    platform::Transform* slide = nullptr;
    platform::Transform* bundle = nullptr;  // the clothes bundle
    platform::Transform *shirt = nullptr, *pants = nullptr, *socks = nullptr;
    platform::Vector3 closed{}, stowed{};
    platform::Vector3 layered{};  // the bundle's origin while it lies on the stowed shelf
    // The bend of the trousers, the socks and the shirt (the top layer), where they have a mesh.
    std::array<platform::Handle<BundleFlex>, 3> layers{};

private:
    platform::Vector3 pull = Bar, lookAt = Bar;
    float underside = 0;
};

}  // namespace devezer
