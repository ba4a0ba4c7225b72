#pragma once
// The dressing lesson: the fixed table of the fifteen garment steps of the change under the
// cover, in the order the custom teaches (taking off from the feet up, left before right;
// dressing from the top down, right before left).
#include <array>
#include <string_view>

#include "platform/math/Vector.h"

namespace devezer {

class Dressing {
public:
    enum class Garment : int { NightSocks = 0, Bottoms = 1, Top = 2, Shirt = 3, Pants = 4, Socks = 5 };
    enum class Motion : int { Remove = 0, Gather = 1, PutOn = 2, Button = 3 };

    struct Step {
        Garment garment;
        Motion motion;
        bool right;               // done on the right side
        std::string_view action;  // the short English instruction
        std::string_view hint;    // the English hint under it

        constexpr Step(Garment g, Motion m, bool r, std::string_view a, std::string_view h)
            : garment(g), motion(m), right(r), action(a), hint(h) {}
    };

    // The body's pose while changing behind the screen: the walking body adds `hips` to its hip
    // position, and when `height` > 0 lifts the foot of side `side` (+1 right, -1 left) by
    // `height`, moves it forward by `forward` and pitches it by `pitch` degrees; the posing turns
    // the spine and neck by the Euler angles `spine` and `neck` and looks at `focus`. All zero
    // when nobody is changing.
    struct ChangePose {
        platform::Vector3 hips{}, spine{}, neck{}, focus{};
        int side = 0;
        float height = 0, forward = 0, pitch = 0;
    };

    static const std::array<Step, 15> Steps;
    static constexpr int Count = 15;

    // Seconds of the step's action by its motion: gathering 3.74, buttoning 2.84, taking off
    // and putting on 1.55. Callers pass 0..Count − 1.
    static float Duration(int index);
    static bool IsRight(int index) { return At(index).right; }
    static std::string_view Action(int index) { return At(index).action; }
    static std::string_view Hint(int index) { return At(index).hint; }
    static int Piece(int index) { return static_cast<int>(At(index).garment); }

private:
    static const Step& At(int index);
};

}  // namespace devezer
