#pragma once
// The built-in tables of the morning: the stations the man walks to, the task pages of the
// morning blessings, the chapter and review-set names, the arm names, the key tracks and fixed
// points the posing reads, and the two prepared Hebrew lines of the welcome panel. Content held
// in code, built once and never changed. The controller carries them as its static members.
//
// The compile-time tables are constexpr data; the few that need a run-time value (strings
// built from other strings, a rotation) are built on first use inside a function, so no other
// static initialiser can see them half-made.
#include <array>
#include <string>
#include <string_view>

#include "controller/Enumerations.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace devezer {

// A place the man walks to: where he stands to act and the point he faces there.
struct Station {
    std::string_view name;     // display name of the place
    platform::Vector3 stand;   // metres, on the floor (y = 0)
    platform::Vector3 focus;   // metres, the point faced and looked at while acting

    // Note the argument order: the focus height y comes after fx.
    constexpr Station(std::string_view name_, float x, float z, float fx, float y, float fz)
        : name(name_), stand(x, 0, z), focus(fx, y, fz) {}
};

// A task card: chapter (index into Parts), the step's title and one line under it.
struct Page {
    int part = 0;
    std::string action;
    std::string hint;

    Page(int part_, std::string action_, std::string hint_)
        : part(part_), action(std::move(action_)), hint(std::move(hint_)) {}
};

struct BuiltInTables {
    // One station per Place, indexed by the Place value.
    static constexpr std::array<Station, PlaceCount> Stations = {{
        {"Bedside", -0.96f, -0.47f, -0.86f, 0.83f, -1.29f},
        {"Washstand", -5.1f, -0.055f, -5.1f, 1.23f, -0.66f},
        {"WC entrance", -3.58f, -0.39f, -3.58f, 1.37f, -0.89f},
        {"Wardrobe", -1.66f, -0.336f, -1.66f, 1.31f, -1.15f},
        {"Reading table", -7.2f, 2.259f, -7.2f, 1.1f, 2.84f},
        {"Entry bench", -8.05f, 1.654f, -8.73f, 0.98f, 1.654f},
        {"Front door", -8.32f, -0.26f, -8.87f, 1.55f, -0.48f},
        {"Shower room", -4.78f, -1.58f, -4.49f, 1.3f, -1.385f},
    }};

    // Where the man stands to empty the basin: the washstand, 0.101 m further along +z.
    static constexpr Station EmptyPoint{"Washstand", -5.1f, 0.046f, -5.1f, 1.23f, -0.66f};

    // The task cards of the three pages of the morning blessings (chapter 6).
    static const std::array<Page, 3>& RuzuvodPages();

    // Chapter names, English and Hebrew.
    static constexpr std::array<std::string_view, 8> Parts = {
        "Waking up",       "At the bedside",  "Fresh water",     "At the washstand",
        "First blessings", "Getting dressed", "With the siddur", "At the door",
    };
    static constexpr std::array<std::string_view, 8> HebrewParts = {
        "היקיצה",           "ליד המיטה",     "מים נקיים", "ליד הכיור",
        "הברכות הראשונות", "לבישת הבגדים", "עם הסידור", "בפתח הבית",
    };
    // The three review sets.
    static constexpr std::array<std::string_view, 3> EnglishSets = {"First set", "Second set", "Third set"};
    static constexpr std::array<std::string_view, 3> HebrewSets = {"סדרה ראשונה", "סדרה שנייה",
                                                                   "סדרה שלישית"};

    // The arms in the order the posing builds them; + "Arm" names the rig object.
    static constexpr std::array<std::string_view, 2> ArmNames = {"Right", "Left"};

    // The hand that turns a prayer-book page, key k for a turn amount of 0.05 k (0 .. 0.4),
    // sampled as a Catmull-Rom spline. PaperContact: the fingertip relative to the leaf's
    // outer corner in millimetres (x inward, y along the leaf's normal, z their cross product).
    // PaperWrist: a rotation vector of the wrist (axis times degrees).
    static constexpr std::array<platform::Vector3, 9> PaperContact = {{
        {2.82f, 2.205f, 0.01f},
        {1.457f, 1.852f, -0.033f},
        {0.693f, 1.457f, -0.087f},
        {-0.157f, 1.044f, 0.037f},
        {-0.381f, 0.889f, 0.002f},
        {-0.448f, 0.751f, 0.002f},
        {-0.382f, 0.783f, 0.013f},
        {-0.327f, 0.751f, 0.025f},
        {-0.284f, 0.865f, 0.038f},
    }};
    static constexpr std::array<platform::Vector3, 9> PaperWrist = {{
        {1.46f, -4.782f, 0.085f},
        {2.248f, -3.233f, -1.116f},
        {2.611f, -1.599f, -1.786f},
        {1.47f, -0.49f, -1.498f},
        {1.556f, 0.255f, -1.176f},
        {1.621f, 0.91f, -0.828f},
        {1.32f, 2.398f, -0.472f},
        {0.864f, 4.3f, 0.006f},
        {0.148f, 6.388f, -0.294f},
    }};

    // A hand on the towel while drying, 11 keys interpolated linearly. FoldAngle: degrees of
    // the turns by −x about right, y·side about up and z·side about forward. OnTowel: the
    // hand's offset on the towel in millimetres, x times the arm's side.
    static constexpr std::array<platform::Vector3, 11> FoldAngle = {{
        {6.65293f, -9.18987f, -14.24632f},
        {10.25379f, -8.73681f, -15.94482f},
        {10.9082f, -8.48703f, -23.89476f},
        {10.76356f, -5.82878f, -35.50083f},
        {11.18022f, -4.91065f, -51.18f},
        {10.96151f, -4.06344f, -67.68f},
        {10.80612f, -2.58039f, -86.77096f},
        {11.22535f, -2.09453f, -104.48521f},
        {11.66508f, -2.38402f, -119.8167f},
        {13.68233f, 0.12725f, -133.68f},
        {10.0227f, -4.19281f, -133.68f},
    }};
    static constexpr std::array<platform::Vector3, 11> OnTowel = {{
        {100.16233f, 83.5764f, -56.59756f},
        {106.79341f, 84.04284f, -56.03171f},
        {127.00198f, 84.52949f, -54.16844f},
        {153.92476f, 74.96626f, -49.72256f},
        {183.4424f, 51.05432f, -47.3683f},
        {205.89876f, 19.33024f, -46.07692f},
        {222.15251f, -22.29593f, -45.34538f},
        {226.75706f, -62.0113f, -46.34994f},
        {218.4497f, -97.21132f, -47.49932f},
        {197.98788f, -124.75702f, -52.91873f},
        {201.28958f, -122.70509f, -52.80111f},
    }};

    // The doorpost case's touch point (world, metres) and the middle finger's pad in the
    // hand's own frame (metres).
    static constexpr platform::Vector3 CaseMark{-8.876f, 1.55f, -0.4515f};
    static constexpr platform::Vector3 MiddlePad{0.01155f, -0.00669f, -0.16272f};
    // Where the folded clothes bundle lies on the chair (world, metres), and its rotation:
    // 173 degrees about the vertical.
    static constexpr platform::Vector3 SeatTop{-0.873f, 0.51158f, -1.228f};
    static const platform::Quaternion& SeatGrain();
    // Rest values of the three breathing channels of the recitation's face curves.
    static constexpr platform::Vector3 RestingContour{0.45f, 0, 0.5f};

    // The welcome panel's two Hebrew lines, already in display order.
    static const std::string& HebrewSupport();
    static const std::string& HebrewContinue();
    // The maker's web address shown at the start of HebrewSupport.
    static constexpr std::string_view MakerDomain = "devezer.example";
};

}  // namespace devezer
