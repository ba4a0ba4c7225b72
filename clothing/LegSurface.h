#pragma once
// The outline of one trouser leg: 48 rows of one centimetre, from 5.2 cm above the garments'
// origin down to 42.8 cm below it, each row the support distance of the leg's cross-section in
// 9 directions fanned over +-1.436 rad around the leg's side. The trouser leg's fitting fills it
// from the fitted shape every frame; the fringe ends push their points out of it.
//
// Coordinates are those of the garments' object (on the hips): z the body's vertical axis, x
// across; the outline covers only the leg's side of the body (side * x >= 0.006 m).
#include <array>
#include <span>
#include <vector>

#include "platform/math/Vector.h"

namespace devezer {

class LegSurface {
public:
    static constexpr int Rows = 48;
    static constexpr float Above = 0.052f;
    static constexpr float Density = 100.0f;
    static constexpr int Directions = 9;
    static constexpr int Size = Rows * Directions;

    explicit LegSurface(int side);

    int Side() const { return side; }
    const std::array<platform::Vector3, Directions>& Planes() const { return planes; }
    std::span<const float> Extent() const { return extent; }

    // Rebuilds an outline from leg-surface points: -1 where a row holds no point. Touches only its
    // arguments (callable from a fitting job); outline holds Size entries.
    static void Fit(std::span<const platform::Vector3> vertices, int side, std::span<const platform::Vector3> planes,
                    std::span<float> outline);
    // Takes a fitted outline in (main thread, after the fitting job).
    void Store(std::span<const float> outline);
    // The shortest push along one outline direction that puts point on the outline plus
    // clearance; zero outside the rows, outside the outline in any direction, or deeper than
    // 0.3 m in every one.
    platform::Vector3 Unfold(platform::Vector3 point, float clearance) const;

private:
    int side;
    std::array<platform::Vector3, Directions> planes{};
    std::array<float, Size> extent{};
};

}  // namespace devezer
