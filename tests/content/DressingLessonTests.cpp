// The dressing lesson's tables against the study book's index, and the garment card's texts of
// every step in English, Hebrew and Russian.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "ContentFixtures.h"
#include "clothing/Dressing.h"
#include "content/RussianText.h"
#include "content/StudyContent.h"
#include "platform/io/Resources.h"

using namespace devezer;
using namespace devezer::test;

namespace {

using G = Dressing::Garment;
using M = Dressing::Motion;

bool HasLatin(std::string_view t) {
    for (const char c : t)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return false;
}

bool HasHebrew(std::string_view t) { return t.find("\xD7") != std::string_view::npos; }  // U+05C0..U+05FF

}  // namespace

// The fifteen steps as the lesson teaches them (taking off from the feet up, left first; dressing
// from the top down, right first, the shirt and the trousers gathered before their sides), the
// playing times, and the index of the study book on both routes: the set-up page, then one page
// per step with the step's instruction as its title.
TEST(DressingLesson, TheTablesFollowTheLessonIndexOnBothRoutes) {
    struct Expected {
        G garment;
        M motion;
        bool right;
        float seconds;
    };
    const Expected table[15] = {
        {G::NightSocks, M::Remove, false, 1.55f}, {G::NightSocks, M::Remove, true, 1.55f},
        {G::Bottoms, M::Remove, false, 1.55f},    {G::Bottoms, M::Remove, true, 1.55f},
        {G::Top, M::Remove, false, 1.55f},        {G::Top, M::Remove, true, 1.55f},
        {G::Shirt, M::Gather, true, 3.74f},       {G::Shirt, M::PutOn, true, 1.55f},
        {G::Shirt, M::PutOn, false, 1.55f},       {G::Shirt, M::Button, true, 2.84f},
        {G::Pants, M::Gather, true, 3.74f},       {G::Pants, M::PutOn, true, 1.55f},
        {G::Pants, M::PutOn, false, 1.55f},       {G::Socks, M::PutOn, true, 1.55f},
        {G::Socks, M::PutOn, false, 1.55f},
    };
    ASSERT_EQ(Dressing::Count, 15);
    for (int i = 0; i < 15; ++i) {
        const Expected& e = table[i];
        EXPECT_EQ(Dressing::Piece(i), static_cast<int>(e.garment)) << i;
        EXPECT_EQ(Dressing::MotionOf(i), e.motion) << i;
        EXPECT_EQ(Dressing::IsRight(i), e.right) << i;
        EXPECT_FLOAT_EQ(Dressing::Duration(i), e.seconds) << i;
        EXPECT_FALSE(Dressing::Teaching(i).empty()) << i;
        EXPECT_NE(Dressing::Source(i).find("Shulchan Aruch HaRav"), std::string_view::npos) << i;
    }
    EXPECT_EQ(Dressing::Action(0), "Take off the left sock");
    EXPECT_EQ(Dressing::Action(9), "Fasten right over left");
    EXPECT_EQ(Dressing::Names[3], "Day shirt");
    EXPECT_EQ(Dressing::NamesHe[4], "מכנסיים");
    // Only steps 0 to 14 exist.
    for (const int bad : {-1, 15, 99}) {
        EXPECT_THROW(Dressing::Action(bad), std::out_of_range) << bad;
        EXPECT_THROW(Dressing::BehindScreen(bad, 0.5f), std::out_of_range) << bad;
        EXPECT_THROW(Dressing::Texts(bad, false, false, false, false, true, false), std::out_of_range) << bad;
    }

    ResourceFolder folder;
    WriteCompleteTables(folder);
    StudyContent c;
    c.LoadSiddur();
    c.LoadLessons(false, Garments());
    for (const bool bathroom : {false, true}) {
        c.BuildIndex(bathroom);
        for (int i = -1; i < Dressing::Count; ++i) ASSERT_EQ(c.topicNumber.count({Stage::Dress, i}), 1u) << i;
        EXPECT_EQ(c.topicNumber.count({Stage::Dress, Dressing::Count}), 0u);
        for (int i = 0; i < Dressing::Count; ++i) {
            const Entry& e = c.entries[static_cast<std::size_t>(c.topicNumber.at({Stage::Dress, i}))];
            EXPECT_EQ(e.title, Dressing::Action(i)) << i << (bathroom ? " behind the screen" : " in bed");
            EXPECT_EQ(c.TaskPage(Stage::Dress, i, bathroom).action, Dressing::Action(i));
        }
        // One page follows the other, the set-up first.
        EXPECT_EQ(c.topicNumber.at({Stage::Dress, 0}), c.topicNumber.at({Stage::Dress, -1}) + 1);
        EXPECT_EQ(c.topicNumber.at({Stage::Dress, 14}), c.topicNumber.at({Stage::Dress, -1}) + 15);
    }
}

// Every text the card shows, for every step and state, in the three languages: the English
// texts have their Russian captions, the Hebrew ones are Hebrew; and the values the lesson gives.
TEST(DressingLesson, TheCardTextsOfEveryStepInThreeLanguages) {
    platform::Resources::SetRoots({DEVEZER_ASSETS_DIR});
    const RussianText ru({"Study/InterfaceRu", "Study/BookRu", "Study/DetailsRu"});
    for (int i = 0; i < Dressing::Count; ++i)
        for (const bool passing : {false, true})
            for (const bool bathroom : {false, true})
                for (const bool quiz : {false, true})
                    for (const bool eligible : {false, true})
                        for (const bool guiding : {false, true}) {
                            if (passing && i != 6 && i != 10) continue;
                            const auto en = Dressing::Texts(i, passing, bathroom, quiz, false, eligible, guiding);
                            const auto he = Dressing::Texts(i, passing, bathroom, quiz, true, eligible, guiding);
                            for (std::string_view t : {en.motion, en.name, en.left, en.right, en.instruction,
                                                       en.guidance, en.done}) {
                                EXPECT_FALSE(t.empty()) << i;
                                EXPECT_TRUE(ru.Has(t)) << "no Russian caption for \"" << t << "\"";
                            }
                            for (std::string_view t : {he.motion, he.name, he.left, he.right, he.instruction,
                                                       he.guidance, he.done}) {
                                EXPECT_TRUE(HasHebrew(t) && !HasLatin(t)) << i << ": " << t;
                            }
                            EXPECT_EQ(en.leftCurrent, he.leftCurrent);
                            EXPECT_EQ(en.rightDone, he.rightDone);
                        }

    // Step 0 (left sock off): the left label is current and nothing is done yet; step 1: the
    // left side shows Done and the right label is current.
    const auto first = Dressing::Texts(0, false, false, false, false, true, false);
    EXPECT_TRUE(first.leftCurrent);
    EXPECT_FALSE(first.rightCurrent || first.leftDone || first.rightDone);
    EXPECT_EQ(first.motion, "TAKE OFF");
    EXPECT_EQ(first.left, "Left sock");
    EXPECT_EQ(first.guidance, "Change under a cover, from the bottom up.");
    EXPECT_EQ(first.instruction, "Mirror view  ·  Select a side on the garment or label");
    const auto second = Dressing::Texts(1, false, true, false, false, false, false);
    EXPECT_TRUE(second.leftDone && second.rightCurrent && !second.rightDone && !second.leftCurrent);
    EXPECT_EQ(second.guidance, "Keep covered behind the screen.");
    EXPECT_EQ(second.instruction, "Mirror view  ·  Your left and right");
    // The recall question: plain sides, none current, the question below.
    const auto quiz = Dressing::Texts(7, false, false, true, false, true, false);
    EXPECT_EQ(quiz.left, "Left");
    EXPECT_EQ(quiz.right, "Right");
    EXPECT_FALSE(quiz.leftCurrent || quiz.rightCurrent);
    EXPECT_EQ(quiz.guidance, "Which side next?");
    EXPECT_EQ(Dressing::Texts(7, false, false, true, true, true, false).guidance, "איזה צד עכשיו?");
    // Fastening right over left, in both languages.
    const auto fasten = Dressing::Texts(9, false, false, false, false, true, false);
    EXPECT_EQ(fasten.motion, "FASTEN");
    EXPECT_EQ(fasten.left, "Underneath");
    EXPECT_EQ(fasten.right, "Right over");
    EXPECT_EQ(fasten.guidance, "Chassidic custom   /   Right over left");
    const auto fastenHe = Dressing::Texts(9, false, false, false, true, true, false);
    EXPECT_EQ(fastenHe.motion, "כפתור");
    EXPECT_EQ(fastenHe.right, "ימין מעל");
    EXPECT_EQ(fastenHe.guidance, "מנהג חסידים, ימין מעל שמאל");
    // Gathering, then passing the left side behind the back: the left hand becomes current.
    const auto gather = Dressing::Texts(10, false, false, false, false, false, false);
    EXPECT_EQ(gather.motion, "GATHER");
    EXPECT_EQ(gather.right, "Right hand");
    EXPECT_TRUE(gather.rightCurrent);
    const auto pass = Dressing::Texts(10, true, false, false, false, false, false);
    EXPECT_EQ(pass.motion, "PASS");
    EXPECT_TRUE(pass.leftCurrent && !pass.rightCurrent);
    EXPECT_EQ(pass.guidance, "Pass the left side behind you to your left hand.");
    EXPECT_EQ(Dressing::Texts(11, false, false, false, true, true, false).left, "רגל שמאל");
    EXPECT_EQ(Dressing::Texts(12, false, false, false, false, true, true).instruction, "Drag the ring to the dot");
    EXPECT_EQ(ru.Get("Right over"), "Правая сверху");
    EXPECT_EQ(ru.Get("Pajama shirt"), "Пижамная рубашка");
    platform::Resources::SetRoots({});
}

// The card's scale and centre for two interfaces, worked from the lesson's rule.
TEST(DressingLesson, TheCardSitsAtTheRightEdge) {
    EXPECT_FLOAT_EQ(Dressing::Size(1920, 1080), 1.19f);
    EXPECT_NEAR(Dressing::Centre(1920, 1080).x, 1497.73f, 0.01f);
    EXPECT_FLOAT_EQ(Dressing::Centre(1920, 1080).y, 530);
    EXPECT_NEAR(Dressing::Size(800, 714), 0.5586f, 1e-4f);
}
