// The garment card in the played morning: at three dressing steps of each route the card stands at
// the right edge of the screen with its study picture in the mirror, its heading, the garment's
// name, the side labels (the side that acts next in brass) and its guidance, in English, Hebrew
// (set from the right) and Russian. The stills are judged by regions of the card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "clothing/Dressing.h"
#include "clothing/GarmentStudio.h"
#include "controller/RuzuvodPlayer.h"
#include "interface/StudyKit.h"
#include "tests/e2e/PlayedMorning.h"

namespace devezer::e2e {
namespace {

using platform::Vector2;

constexpr int width = 960, height = 540;
constexpr int frameBudget = 60 * 60 * 5;

struct Rgb {
    float r = 0, g = 0, b = 0;
};

Rgb Pixel(const platform::Image& image, int x, int y) {
    x = std::clamp(x, 0, image.width - 1);
    y = std::clamp(y, 0, image.height - 1);
    const std::uint8_t* px = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f};
}

// The card in screen pixels: a point given in card units (centre origin, y down).
struct Card {
    float scale, size;
    Vector2 centre;
    Card() {
        scale = StudyKit::ScaleFor(width, height, false);
        const float w = width / scale, h = height / scale;
        size = Dressing::Size(w, h);
        centre = Dressing::Centre(w, h);
    }
    Vector2 operator()(float x, float y) const {
        return {(centre.x + x * size) * scale, (centre.y + y * size) * scale};
    }
};

// The share of the pixels of a card rectangle that pass a test.
template <class Test>
float Share(const platform::Image& image, const Card& card, platform::Rect r, Test test) {
    const Vector2 a = card(r.x, r.y), b = card(r.x + r.width, r.y + r.height);
    int hit = 0, all = 0;
    for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
        for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x) {
            hit += test(Pixel(image, x, y)) ? 1 : 0;
            ++all;
        }
    return all > 0 ? static_cast<float>(hit) / static_cast<float>(all) : 0.0f;
}

bool Gold(Rgb c) { return c.r > 0.75f && c.g > 0.55f && c.b < c.r - 0.25f; }
bool Pale(Rgb c) { return c.r + c.g + c.b > 3 * 0.6f; }
bool Dark(Rgb c) { return c.r + c.g + c.b < 3 * 0.2f; }
// Neither the card's ink, nor its teal rim, nor the mirror's velvet: the garment.
bool Cloth(Rgb c) {
    const float dv = std::fabs(c.r - Dressing::Velvet.r) + std::fabs(c.g - Dressing::Velvet.g) +
                     std::fabs(c.b - Dressing::Velvet.b);
    return dv > 0.25f;
}

struct Language {
    const char* name;
    Command command;
};
constexpr Language languages[] = {
    {"english", Command::StudyEnglish}, {"hebrew", Command::StudyHebrew}, {"russian", Command::StudyRussian}};

struct Route {
    const char* name;
    bool bathroom;
    int steps[3];
};

void PrintTo(const Route& r, std::ostream* out) { *out << r.name; }

class GarmentCardOfTheMorning : public ::testing::TestWithParam<Route> {};

TEST_P(GarmentCardOfTheMorning, ShowsEveryStepInThreeLanguages) {
    const Route route = GetParam();
    const std::filesystem::path folder = std::filesystem::path(DEVEZER_E2E_STILLS) / (std::string("garment-") + route.name);
    PlayedMorning m(width, height, folder, {});
    RuzuvodPlayer& p = m.Player();
    const Card card;

    for (const int step : route.steps) {
        // Play on to the step, with the change begun and no action running.
        while (!(p.stage == Stage::Dress && p.WardrobeOpen() && p.count == step && p.duration <= 0)) {
            ASSERT_LT(m.Frames(), frameBudget) << "the morning reached step " << step;
            ASSERT_NE(p.stage, Stage::AfterDress) << "the change ended before step " << step;
            ASSERT_TRUE(m.PlayStep(route.bathroom)) << m.Failure();
        }
        // The change fades in at its first step.
        ASSERT_TRUE(m.RunWhile([&] { return p.fade > 0; }, 240)) << "the screen faded in";
        ASSERT_NE(p.studio, nullptr) << "the garment studio is made once the change begins";
        const int drawn = p.studio->Drawn();
        platform::Image english;
        for (const Language& language : languages) {
            m.Send(language.command);
            const std::string name = std::string("garment-") + route.name + "-" + std::to_string(step) + "-" + language.name;
            m.Snap(name);
            SCOPED_TRACE(name);
            const Still& s = m.Stills().back();
            ASSERT_EQ(s.name, name);
            const platform::Image& image = s.image;
            if (language.command == Command::StudyEnglish) english = image;

            // The card's dark body beside the mirror, and the garment in the mirror.
            EXPECT_GT(Share(image, card, {-322, -140, 60, 40}, Dark), 0.9f) << "the card's body";
            EXPECT_GT(Share(image, card, {-120, -110, 240, 240}, Cloth), 0.08f) << "the study picture";
            // The heading's motion word in gold, left of the dot in English and Russian, right of
            // it in Hebrew; the counter on the other side.
            const float word = Share(image, card, {-130, -210, 120, 26}, Gold);
            const float counter = Share(image, card, {10, -210, 120, 26}, Gold);
            EXPECT_GT(word, 0.02f) << "the left of the heading";
            EXPECT_GT(counter, 0.02f) << "the right of the heading";
            // The garment's name in ivory, and the two guidance lines.
            EXPECT_GT(Share(image, card, {-200, -182, 400, 32}, Pale), 0.015f) << "the garment's name";
            EXPECT_GT(Share(image, card, {-300, 152, 600, 28}, Pale), 0.01f) << "the mirror line";
            EXPECT_GT(Share(image, card, {-300, 183, 600, 30}, Pale), 0.02f) << "the guidance";
            // The label of the side that acts next is brass, the other one teal.
            const int next = Dressing::IsRight(step) ? 1 : -1;
            for (const int sign : {-1, 1}) {
                const platform::Rect tag = Dressing::Choice(step, sign, p.studio.get());
                const float gold = Share(image, card, {tag.x + 4, tag.y + 30, 30, 8}, Gold);
                if (sign == next)
                    EXPECT_GT(gold, 0.8f) << "the current label, side " << sign;
                else
                    EXPECT_LT(gold, 0.1f) << "the other label, side " << sign;
            }
            // Hebrew and Russian write the garment's name and the guidance in their own letters.
            if (language.command != Command::StudyEnglish) {
                const auto differs = [&](platform::Rect r) {
                    const Vector2 a = card(r.x, r.y), b = card(r.x + r.width, r.y + r.height);
                    int n = 0, all = 0;
                    for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
                        for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x, ++all) {
                            const Rgb c = Pixel(image, x, y), e = Pixel(english, x, y);
                            n += std::fabs(c.r - e.r) + std::fabs(c.g - e.g) + std::fabs(c.b - e.b) > 0.3f ? 1 : 0;
                        }
                    return all > 0 ? static_cast<float>(n) / static_cast<float>(all) : 0.0f;
                };
                EXPECT_GT(differs({-200, -182, 400, 32}), 0.01f) << "the garment's name";
                EXPECT_GT(differs({-300, 183, 600, 30}), 0.01f) << "the guidance";
            }
        }
        // Changing the language does not draw the picture again.
        EXPECT_EQ(p.studio->Drawn(), drawn);
    }
    m.Send(Command::StudyEnglish);
}

INSTANTIATE_TEST_SUITE_P(PlayedMorning, GarmentCardOfTheMorning,
                         ::testing::Values(Route{"bed", false, {0, 6, 11}}, Route{"shower-room", true, {4, 9, 13}}),
                         [](const ::testing::TestParamInfo<Route>& info) {
                             return std::string(info.param.bathroom ? "ShowerRoom" : "Bed");
                         });

}  // namespace
}  // namespace devezer::e2e
