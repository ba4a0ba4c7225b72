#pragma once
// The dressing lesson: the fixed table of the fifteen garment steps of the change under the
// cover or behind the screen, in the order the custom teaches (taking off from the feet up, left
// before right; dressing from the top down, right before left), the texts of each step, the body's
// pose behind the shower-room screen, and the garment card of the wardrobe panel.
//
// The card is drawn in the immediate-mode interface in card units: 666 x 450 centred on the
// origin, y down, mapped to the screen by Size and Centre. It shows the garment as in a mirror,
// with the study picture of a GarmentStudio, two side labels joined by leader lines to pins on
// the garment and two lines of guidance. Everything runs on the main thread.
#include <array>
#include <string_view>

#include "platform/math/Color.h"
#include "platform/math/Geometry.h"
#include "platform/math/Vector.h"

namespace platform {
class Font;
}

namespace devezer {

class GarmentStudio;
class RussianText;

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
    // the spine and neck by the Euler angles `spine` and `neck` and looks at `focus` (a point in
    // the walking body's frame). All zero when nobody is changing.
    struct ChangePose {
        platform::Vector3 hips{}, spine{}, neck{}, focus{};
        int side = 0;
        float height = 0, forward = 0, pitch = 0;
    };

    static const std::array<Step, 15> Steps;
    static constexpr int Count = 15;
    // The garments' names, by Garment.
    static const std::array<std::string_view, 6> Names, NamesHe;

    // Every operation that takes a step index checks it: an index outside 0..Count − 1 throws
    // std::out_of_range naming it.
    // Seconds of the step's action by its motion: gathering 3.74, buttoning 2.84, taking off
    // and putting on 1.55.
    static float Duration(int index);
    static bool IsRight(int index) { return At(index).right; }
    static std::string_view Action(int index) { return At(index).action; }
    static std::string_view Hint(int index) { return At(index).hint; }
    static int Piece(int index) { return static_cast<int>(At(index).garment); }
    static Motion MotionOf(int index) { return At(index).motion; }
    // The teaching paragraph and the source line of the step (English).
    static std::string_view Teaching(int index);
    static std::string_view Source(int index);
    // The changing pose of the step at normalised time (clamped to 0..1).
    static ChangePose BehindScreen(int index, float time);

    // --- The garment card ---------------------------------------------------------------------
    static constexpr platform::Color Ink{0.035f, 0.115f, 0.15f, 1};
    static constexpr platform::Color Teal{0.083f, 0.28f, 0.3f, 1};
    static constexpr platform::Color Velvet{0.065f, 0.21f, 0.236f, 1};
    static constexpr platform::Color Light{0.72f, 0.876f, 0.85f, 1};
    static constexpr platform::Color Gold{1, 0.79f, 0.43f, 1};
    static constexpr platform::Color Ivory{1, 0.966f, 0.87f, 1};
    static constexpr platform::Color Shadow{0.005f, 0.045f, 0.08f, 0.36f};

    // The card's scale for an interface of width x height GUI units: the smallest of 1.19,
    // width·0.465 / 666 and (height − 228) / 450; and its centre in GUI units.
    static float Size(float width, float height);
    static platform::Vector2 Centre(float width, float height);
    // Draws the card of step index on a repaint event (nothing otherwise, nothing without a
    // studio). bathroom: changing behind the shower-room screen; quiz: the recall question of the
    // next side is asked; rtl: Hebrew texts; hover: the side under the pointer (−1, +1, 0);
    // eligible: a side may be chosen; guiding: the cloth is to be dragged along its path; ru: the
    // Russian captions or nothing.
    static void Draw(float width, float height, int index, const GarmentStudio* studio, bool bathroom, bool quiz,
                     bool rtl, int hover, bool eligible, bool guiding, const RussianText* ru);
    // The side a card point chooses: a side's tag or a point within 12 units of its pin (the left
    // side tested first), else the side of the garment under it from the studio's seam map.
    static int At(int index, const GarmentStudio* studio, platform::Vector2 spot);
    // The card position of a side's pin (sign −1 left, +1 right): the studio's rendered marker
    // when it tracks them, else the fixed pins of the step's kind.
    static platform::Vector2 Pin(int index, int sign, const GarmentStudio* studio);
    // The rectangle of a side's label tag.
    static platform::Rect Choice(int index, int sign, const GarmentStudio* studio);

    // The card's texts of a step, in the order and language the card shows them: the motion
    // word, the garment name, the two label titles, the instruction and the guidance line.
    // Hebrew when rtl, else English (the card passes them through the Russian captions).
    struct CardTexts {
        std::string_view motion, name, left, right, instruction, guidance, done;
        bool leftCurrent = false, rightCurrent = false, leftDone = false, rightDone = false;
    };
    static CardTexts Texts(int index, bool passing, bool bathroom, bool quiz, bool rtl, bool eligible, bool guiding);

private:
    static const Step& At(int index);
    static void Label(float s, platform::Vector2 pin, std::string_view title, bool current, bool done, bool hover);
    static void Box(float x, float y, float w, float h, platform::Color tint, float radius);
    // fit > 0: the size shrinks until the text is no wider than fit units.
    static void Text(float x, float y, std::string_view value, float size, platform::Color color, bool bold,
                     float fit = 0);
    static void Pivot(float x, float y, float angle, float sx, float sy);

    // Set for the duration of one Draw.
    static bool hebrew;
    static const RussianText* russian;
};

}  // namespace devezer
