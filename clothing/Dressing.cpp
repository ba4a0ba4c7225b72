#include "clothing/Dressing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "clothing/GarmentStudio.h"
#include "content/RussianText.h"
#include "content/VisualLine.h"
#include "platform/gui/Font.h"
#include "platform/gui/Gui.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/render/RenderTexture.h"

namespace devezer {

using G = Dressing::Garment;
using M = Dressing::Motion;
using platform::Vector2;
using platform::Vector3;

constexpr std::array<Dressing::Step, 15> Dressing::Steps = {{
    {G::NightSocks, M::Remove, false, "Take off the left sock", "Cover your feet first. Start on the left."},
    {G::NightSocks, M::Remove, true, "Take off the right sock", "Keep your feet under the sheet."},
    {G::Bottoms, M::Remove, false, "Slip out of the left pant leg", "Keep covered as you take off your pajamas."},
    {G::Bottoms, M::Remove, true, "Slip out of the right pant leg", "Set the pajama bottoms aside."},
    {G::Top, M::Remove, false, "Slip out of the left sleeve", "Your kippah and tallit katan stay on."},
    {G::Top, M::Remove, true, "Slip out of the right sleeve", "Set the pajama shirt aside."},
    {G::Shirt, M::Gather, true, "Take the shirt in your right hand",
     "Gather both sides. Pass the left side behind you."},
    {G::Shirt, M::PutOn, true, "Put on the right sleeve", "Begin with the right arm."},
    {G::Shirt, M::PutOn, false, "Put on the left sleeve", "Finish the shirt before taking the trousers."},
    {G::Shirt, M::Button, true, "Fasten right over left", "Overlap the right side, then button the shirt."},
    {G::Pants, M::Gather, true, "Take trousers in your right hand", "Check the seams. Gather both sides together."},
    {G::Pants, M::PutOn, true, "Step into the right pant leg", "Put your right foot through first."},
    {G::Pants, M::PutOn, false, "Step into the left pant leg", "Finish putting on the trousers."},
    {G::Socks, M::PutOn, true, "Put on the right sock", "Keep your feet covered. One sock at a time."},
    {G::Socks, M::PutOn, false, "Put on the left sock", "Finish under the sheet, then wash your hands and check the tzitzit."},
}};

const std::array<std::string_view, 6> Dressing::Names = {"Sleep socks", "Pajama bottoms", "Pajama shirt",
                                                         "Day shirt",   "Trousers",       "Clean socks"};
const std::array<std::string_view, 6> Dressing::NamesHe = {"גרבי לילה", "מכנסי פיג׳מה", "חולצת פיג׳מה",
                                                           "חולצה",     "מכנסיים",      "גרביים נקיים"};

bool Dressing::hebrew = false;
const RussianText* Dressing::russian = nullptr;

const Dressing::Step& Dressing::At(int index) {
    if (index < 0 || index >= Count)
        throw std::out_of_range("Dressing step " + std::to_string(index) + " is outside 0 to 14");
    return Steps[static_cast<std::size_t>(index)];
}

float Dressing::Duration(int index) {
    switch (At(index).motion) {
        case M::Gather: return 3.74f;
        case M::Button: return 2.84f;
        case M::Remove:
        case M::PutOn: break;
    }
    return 1.55f;
}

// --- Teaching paragraphs and source lines --------------------------------------------------------

namespace {

bool IsSocks(G g) { return g == G::NightSocks || g == G::Socks; }
bool IsTop(G g) { return g == G::Top || g == G::Shirt; }
bool IsLegs(G g) { return g == G::Bottoms || g == G::Pants; }

// W(a, b) at u: the smoothstep of clamp01((u − a) / b).
float W(float a, float b, float u) { return platform::Smooth01((u - a) / b); }

}  // namespace

std::string_view Dressing::Teaching(int index) {
    const Step& s = At(index);
    if (s.motion == M::Gather)
        return "Check that the garment is right side out. Gather both sides in your right hand. Keep the right side "
               "there and pass the left side behind you to your left hand. Think of the left receiving from the "
               "right. Then put on the right side first.";
    switch (s.garment) {
        case G::NightSocks:
            return "Change under a cover, even in private, and keep your feet under it too. Here the nightclothes come "
                   "off from the bottom up, a choice of this scene; the rule itself is that the left comes off before "
                   "the right.";
        case G::Bottoms:
            return "Give the right side precedence by keeping it covered longer. Take your left leg out first, then "
                   "your right. Here the pajama bottoms come off before the pajama shirt.";
        case G::Top:
            return "Remove the left sleeve before the right. Keep covered as you change. You slept in your tallit "
                   "katan and will keep it on under your day shirt. Your kippah stays in place.";
        case G::Shirt:
            return "Here dressing runs from the top down, a choice of this scene. Start with the right sleeve and then "
                   "the left. In the Kabbalistic practice each garment is put on by itself.";
        case G::Pants:
            return "Once the shirt is on, take the trousers. Put your right leg through first, then your left. This "
                   "applies the principle of giving the right side precedence when dressing.";
        case G::Socks:
            return "Put on the right sock and then the left under the cover. This character wears clean socks before "
                   "his shoes. Tying the shoelaces will follow its own order.";
    }
    return {};
}

std::string_view Dressing::Source(int index) {
    const Step& s = At(index);
    if (s.motion == M::Gather) return "Shulchan Aruch HaRav, first edition 2:3  ·  Shaar HaKavanot, Birkot HaShachar";
    if (s.garment == G::NightSocks || s.garment == G::Shirt)
        return "Shulchan Aruch HaRav, revised edition 2:1–4  ·  Article, Order of dressing";
    return "Shulchan Aruch HaRav, revised edition 2:1–4  ·  Talmud, Shabbat 61a";
}

// --- The changing pose behind the screen ----------------------------------------------------------

Dressing::ChangePose Dressing::BehindScreen(int index, float time) {
    const Step& s = At(index);
    const float u = platform::Clamp01(time);
    const float sigma = s.right ? 1.0f : -1.0f;
    const bool tops = IsTop(s.garment), legs = IsLegs(s.garment), socks = IsSocks(s.garment);
    const bool upper = tops || s.motion == M::Gather;

    const float C = std::sin(platform::Pi * W(0.071f, 0.842f, u));
    const float H = W(0.016f, 0.288f, u) * (1 - W(0.718f, 0.276f, u));
    const float D = W(0.003f, 0.187f, u) * (1 - W(0.754f, 0.232f, u));
    const float E = W(0.138f, 0.325f, u) * (1 - W(0.618f, 0.268f, u));
    const float g = s.motion == M::PutOn ? W(0.15f, 0.675f, u) : 1 - W(0.15f, 0.675f, u);
    const float K = s.motion == M::Button ? W(0.035f, 0.871f, u) : 0.0f;

    float a = 0, b = 0, q = 0, r = 0;
    if (s.motion == M::Gather) {
        const float R = 1 - 2 * W(0.432f, 0.384f, u);
        a = 0.21f * R * C;
        b = 8.4f * R;
        q = 6.1f;
        r = R;
    } else if (s.motion == M::Button) {
        b = 1.4f;
        q = 4.3f;
    } else if (tops) {
        a = 0.21f * sigma * C;
        b = (s.motion == M::Remove ? -6.9f : 7.4f) * sigma;
        q = 3.3f;
        r = sigma;
    } else {
        a = -sigma * H;
        b = 3.2f * sigma;
        q = socks ? 13.6f : 9.1f;
        r = sigma;
    }

    float Y = 0.464f;
    if (s.motion == M::Button)
        Y = 1.389f - 0.43f * K;
    else if (s.motion == M::Gather)
        Y = 1.063f;
    else if (tops)
        Y = 1.257f;

    ChangePose p;
    p.hips = {0.066f * a, upper ? -0.004f * C : -0.027f * H, -0.021f * C};
    p.spine = {q * C, -2.1f * a, b * C};
    p.neck = {8 + D * (tops ? 4.0f : 8.0f) + 5.7f * D * K, 1.4f * a, D * r * (upper ? 9.2f : 6.4f)};
    p.focus = {D * r * (upper ? 0.238f : 0.131f), 1.238f + platform::Clamp01(D) * (Y - 1.238f), 0.406f + 0.046f * C};
    p.side = s.right ? 1 : -1;
    float P = 0, V = 0, F = 0;
    if (!upper) {
        if (socks) {
            P = -10;
            V = 0.202f;
            F = 0.129f;
        } else if (legs) {
            P = 13;
            V = 0.136f;
            F = 0.105f;
        }
    }
    p.pitch = E * P;
    p.height = E * V;
    p.forward = E * F * (0.87f + 0.19f * g);
    return p;
}

// --- The garment card: layout ---------------------------------------------------------------------

float Dressing::Size(float width, float height) {
    return std::min({1.19f, width * 0.465f / 666, (height - 228) / 450});
}

Vector2 Dressing::Centre(float width, float height) {
    return {width - 26 - 333 * Size(width, height), (height - 20) / 2};
}

Vector2 Dressing::Pin(int index, int sign, const GarmentStudio* studio) {
    const Step& s = At(index);
    const float sg = sign < 0 ? -1.0f : 1.0f;
    if (studio && studio->Tracks()) return studio->Point(index, sign, -1);
    const float c = 1 - (studio ? (sign > 0 ? studio->Right() : studio->Left()) : 0.0f);
    const float g = platform::Clamp01(studio ? studio->Gather() : 0.0f);
    const float closure = studio ? studio->Closure() : 0.0f;
    if (s.motion == M::Button) return {((1 - closure) * 14 + 17) * sg, sign < 0 ? -38.0f : 19.0f};
    if (s.motion == M::Gather && IsTop(s.garment))
        return {86 * sg + (49 + 31 * sg - 86 * sg) * g, -62 + (-37 + 62) * g};
    if (s.motion == M::Gather) return {48 * sg + (49 + 31 * sg - 48 * sg) * g, -90 + (-37 + 90) * g};
    if (IsSocks(s.garment)) return {sg * (72 + 5 * c), 87 - 63 * c};
    if (IsTop(s.garment)) return {sg * (104 - 32 * c), 110 - 114 * c};
    return {38 * sg, 118 - 120 * c};
}

platform::Rect Dressing::Choice(int index, int sign, const GarmentStudio* studio) {
    const float sg = sign < 0 ? -1.0f : 1.0f;
    const Vector2 pin = Pin(index, sign, studio);
    return {242 * sg - 74.5f, std::clamp(pin.y, -41.0f, 73.0f) - 21, 149, 42};
}

int Dressing::At(int index, const GarmentStudio* studio, Vector2 spot) {
    for (const int sign : {-1, 1}) {
        const platform::Rect tag = Choice(index, sign, studio);
        const bool inTag = spot.x >= tag.x && spot.x < tag.x + tag.width && spot.y >= tag.y && spot.y < tag.y + tag.height;
        const Vector2 pin = Pin(index, sign, studio);
        const float dx = spot.x - pin.x, dy = spot.y - pin.y;
        if (inTag || dx * dx + dy * dy < 144) return sign;
    }
    return studio ? studio->Under(index, spot) : 0;
}

// --- The garment card: texts ----------------------------------------------------------------------

Dressing::CardTexts Dressing::Texts(int index, bool passing, bool bathroom, bool quiz, bool rtl, bool eligible,
                                    bool guiding) {
    const Step& s = At(index);
    const bool he = rtl;
    CardTexts t;
    switch (s.motion) {
        case M::Button: t.motion = he ? "כפתור" : "FASTEN"; break;
        case M::Gather: t.motion = passing ? (he ? "העברה" : "PASS") : (he ? "איסוף" : "GATHER"); break;
        case M::PutOn: t.motion = he ? "לבישה" : "PUT ON"; break;
        case M::Remove: t.motion = he ? "פשיטה" : "TAKE OFF"; break;
    }
    t.name = (he ? NamesHe : Names)[static_cast<std::size_t>(s.garment)];

    if (quiz) {
        t.left = he ? "שמאל" : "Left";
        t.right = he ? "ימין" : "Right";
    } else if (s.motion == M::Button) {
        t.left = he ? "מתחת" : "Underneath";
        t.right = he ? "ימין מעל" : "Right over";
    } else if (s.motion == M::Gather) {
        t.left = he ? "יד שמאל" : "Left hand";
        t.right = he ? "יד ימין" : "Right hand";
    } else if (IsSocks(s.garment)) {
        t.left = he ? "גרב שמאל" : "Left sock";
        t.right = he ? "גרב ימין" : "Right sock";
    } else if (IsTop(s.garment)) {
        t.left = he ? "שרוול שמאל" : "Left sleeve";
        t.right = he ? "שרוול ימין" : "Right sleeve";
    } else {
        t.left = he ? "רגל שמאל" : "Left leg";
        t.right = he ? "רגל ימין" : "Right leg";
    }
    const bool pairDone = index > 0 && Steps[static_cast<std::size_t>(index - 1)].garment == s.garment &&
                          Steps[static_cast<std::size_t>(index - 1)].motion == s.motion;
    t.leftCurrent = !quiz && (passing || !s.right);
    t.rightCurrent = !quiz && s.right && !passing;
    t.leftDone = s.right && pairDone;
    t.rightDone = !s.right && pairDone;
    t.done = he ? "בוצע" : "Done";

    if (guiding)
        t.instruction = he ? "גררו את הטבעת עד לנקודה" : "Drag the ring to the dot";
    else if (eligible)
        t.instruction = he ? "מבט במראה  ·  בחרו צד בבגד או בתווית" : "Mirror view  ·  Select a side on the garment or label";
    else
        t.instruction = he ? "מבט במראה  ·  הצדדים שלכם" : "Mirror view  ·  Your left and right";

    if (quiz)
        t.guidance = he ? "איזה צד עכשיו?" : "Which side next?";
    else if (passing)
        t.guidance = he ? "מעבירים את צד שמאל מאחורי הגב ליד שמאל." : "Pass the left side behind you to your left hand.";
    else if (s.motion == M::Button)
        t.guidance = he ? "מנהג חסידים, ימין מעל שמאל" : "Chassidic custom   /   Right over left";
    else if (s.motion == M::Gather)
        t.guidance = he ? "אוספים את שני הצדדים ביד ימין." : "Take both sides in the right hand.";
    else if (s.motion == M::PutOn)
        t.guidance = he ? "בגד אחד בכל פעם, מלמעלה למטה." : "One garment at a time, from the top down.";
    else if (bathroom)
        t.guidance = he ? "נשארים מאחורי המחיצה." : "Keep covered behind the screen.";
    else
        t.guidance = he ? "מתחת לסדין, מלמטה למעלה." : "Change under a cover, from the bottom up.";
    return t;
}

// --- The garment card: drawing --------------------------------------------------------------------

namespace {

const platform::Font* CardFont(bool bold) {
    static std::unique_ptr<platform::Font> body, heading;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;  // a missing face is not looked for again
        body = platform::Font::Load("Study/BayitText");
        heading = platform::Font::Load("Study/BayitBold");
    }
    return bold ? heading.get() : body.get();
}

// The first character of a UTF-8 text is a Hebrew letter or later (U+05D0 and up).
bool StartsHebrew(std::string_view v) {
    if (v.empty()) return false;
    const auto c0 = static_cast<unsigned char>(v[0]);
    if (c0 < 0xC0) return false;
    if (c0 >= 0xE0) return true;  // three bytes or more: U+0800 and up
    if (v.size() < 2) return false;
    const unsigned cp = ((c0 & 0x1Fu) << 6) | (static_cast<unsigned char>(v[1]) & 0x3Fu);
    return cp >= 0x05D0;
}

}  // namespace

void Dressing::Pivot(float x, float y, float angle, float sx, float sy) {
    const platform::Matrix4x4 local = platform::Matrix4x4::TRS({x, y, 0}, platform::Quaternion::Euler(0, 0, angle), {sx, sy, 1});
    platform::Gui::SetMatrix(platform::Gui::Matrix() * local);
}

void Dressing::Box(float x, float y, float w, float h, platform::Color tint, float radius) {
    platform::Gui::DrawRect({x - w / 2, y - h / 2, w, h}, tint, radius);
}

void Dressing::Text(float x, float y, std::string_view value, float size, platform::Color color, bool bold, float fit) {
    platform::TextStyle style;
    style.alignment = platform::TextAlign::MiddleCenter;
    style.fontSize = size + 2;
    style.textColor = color;
    std::string shown;
    if (russian) {
        value = russian->Get(value);
        style.font = bold ? russian->bold.get() : russian->text.get();
    } else {
        style.font = CardFont(bold);
        if (hebrew && StartsHebrew(value)) {
            shown = VisualLine(value);
            value = shown;
        }
    }
    if (!style.font) style.font = CardFont(bold);
    if (fit > 0)
        while (style.fontSize > 11 && platform::Gui::CalcSize(value, style).x > fit) style.fontSize -= 1;
    platform::Gui::Label({x - 315, y - 18, 630, 36}, value, style);
}

void Dressing::Label(float s, Vector2 pin, std::string_view title, bool current, bool done, bool hover) {
    const platform::Color c = current ? Gold : Light;
    const float ay = std::clamp(pin.y, -41.0f, 73.0f);
    {
        platform::MatrixScope keep;
        const float dx = 169 * s - pin.x, dy = ay - pin.y;
        const float L = std::sqrt(dx * dx + dy * dy);
        Pivot(pin.x, pin.y, std::atan2(dy, dx) * 180 / platform::Pi, 1, 1);
        Box(L / 2, 0, L, current ? 2.0f : 1.0f, c, 0.5f);
    }
    Box(pin.x, pin.y, 13, 13, Ink, 7);
    Box(pin.x, pin.y, 8, 8, c, 4);
    Box(242 * s, ay + 3, 149, 42, Shadow, 12);
    if (hover) Box(242 * s, ay, 155, 48, Ivory, 15);
    Box(242 * s, ay, 149, 42, current ? Gold : Teal, 12);
    Text(242 * s, ay, title, 17, current ? Ink : Light, true, 137);
    if (done) Text(242 * s, ay + 39, hebrew ? "בוצע" : "Done", 15, Light, false);
}

void Dressing::Draw(float width, float height, int index, const GarmentStudio* studio, bool bathroom, bool quiz,
                    bool rtl, int hover, bool eligible, bool guiding, const RussianText* ru) {
    if (!platform::Gui::IsRepaint() || !studio) return;
    russian = ru;
    hebrew = rtl && !ru;
    struct Clear {
        ~Clear() {
            russian = nullptr;
            hebrew = false;
        }
    } clear;
    const CardTexts t = Texts(index, studio->Passing(), bathroom, quiz, hebrew, eligible, guiding);

    platform::MatrixScope keep;
    const Vector2 centre = Centre(width, height);
    const float size = Size(width, height);
    Pivot(centre.x, centre.y, 0, size, size);

    Box(0, 6, 666, 450, Shadow, 23);
    Box(0, 0, 666, 450, Teal, 23);
    Box(0, 0, 662, 446, Ink, 21);
    Box(0, 8, 301, 301, Velvet, 151);
    Box(0, 8, 285, 285, Teal, 143);
    Box(0, 8, 282, 282, Velvet, 141);

    Text(hebrew ? 53.0f : -53.0f, -197, t.motion, 15, Gold, true);
    Box(0, -197, 4, 4, Teal, 2);
    char counter[24];
    std::snprintf(counter, sizeof counter, "%d / %d", index + 1, Count);
    Text(hebrew ? -53.0f : 53.0f, -197, counter, 15, Gold, true);
    Text(0, -166, t.name, 23, Ivory, true);

    if (const platform::RenderTexture* image = studio->Image()) {
        const platform::Rect r = GarmentStudio::Clothing;
        platform::Gui::DrawTexture(r, image);
    }

    Label(-1, Pin(index, -1, studio), t.left, t.leftCurrent, t.leftDone, hover < 0);
    Label(1, Pin(index, 1, studio), t.right, t.rightCurrent, t.rightDone, hover > 0);

    Text(0, 166, t.instruction, 15, guiding ? Gold : Light, guiding);
    Text(0, 197, t.guidance, 17, Ivory, false);
}

}  // namespace devezer
