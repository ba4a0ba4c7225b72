// The panels' shaping functions and fold tables: per vertex, a radial offset always applied (x)
// and one applied in proportion to the bend of the limb (y).
#include <cmath>
#include <iterator>

#include "clothing/Tailoring.h"
#include "platform/math/MathUtil.h"

namespace devezer {

using platform::Vector2;

namespace {

// One crease of the shirt sleeve: amplitude times Pucker of the run
//   stretch * along + offset + across * sin(theta) + depth * cos(theta) + sided * s
// over width, where along is the length down the sleeve for the radial and the sleeve-head
// folds and the distance past the elbow for the elbow folds; stretch = 1 + 0.3 * slant. Front
// creases are weighted by the front share 0.5 + 0.5 sin(theta).
struct Crease {
    int group;  // 0 radial, 1 sleeve head, 2 elbow
    float amplitude, offset, slant, across, depth, sided, width;
    bool front;
};

// Laid out by hand along the sleeve: thirteen radial creases spread from the armhole to below the
// elbow after the two leading ones, ten about the sleeve head, twelve across the elbow; widths
// 8.4 to 45 mm, amplitudes 1.1 to 3.4 mm, most of them crests and a quarter troughs, some tilted
// round the arm by the fold phase.
constexpr Crease creases[] = {
    {0, 0.0027f, -0.0334f, 0.1020f, -0.0250f, -0.0169f, 0.0011f, 0.0391f, true},
    {0, 0.0018f, -0.0798f, -0.2033f, 0.0329f, -0.0163f, -0.0007f, 0.0418f, false},
    {0, 0.0028f, -0.0919f, 0.1365f, 0.0354f, 0.0154f, 0.0117f, 0.0186f, true},
    {0, 0.0022f, -0.1186f, -0.0021f, -0.0001f, -0.0148f, -0.0034f, 0.0252f, false},
    {0, -0.0033f, -0.1578f, -0.0909f, -0.0074f, 0.0284f, -0.0112f, 0.0236f, true},
    {0, -0.0020f, -0.1777f, -0.0628f, 0.0011f, 0.0294f, -0.0081f, 0.0204f, true},
    {0, 0.0034f, -0.2196f, 0.1249f, 0.0059f, 0.0223f, 0.0038f, 0.0181f, true},
    {0, 0.0033f, -0.2513f, 0.0567f, 0.0033f, -0.0091f, 0.0035f, 0.0303f, false},
    {0, 0.0033f, -0.2794f, 0.2045f, 0.0267f, -0.0409f, 0.0083f, 0.0365f, false},
    {0, 0.0027f, -0.2935f, -0.1154f, -0.0047f, 0.0308f, 0.0006f, 0.0195f, true},
    {0, -0.0020f, -0.3351f, 0.0357f, 0.0202f, -0.0162f, -0.0096f, 0.0112f, false},
    {0, -0.0015f, -0.3485f, -0.1266f, -0.0315f, -0.0442f, -0.0077f, 0.0214f, false},
    {0, 0.0033f, -0.3928f, -0.0064f, -0.0309f, -0.0326f, -0.0113f, 0.0211f, false},
    {1, 0.0013f, 0.0549f, 0.0459f, -0.0099f, 0.0420f, 0.0095f, 0.0341f, false},
    {1, -0.0022f, 0.0182f, -0.1621f, -0.0339f, 0.0237f, -0.0088f, 0.0235f, true},
    {1, 0.0026f, -0.0165f, -0.0944f, 0.0167f, 0.0335f, 0.0109f, 0.0373f, true},
    {1, 0.0012f, -0.0238f, -0.0095f, 0.0182f, -0.0030f, -0.0009f, 0.0191f, false},
    {1, 0.0021f, -0.0615f, 0.2249f, 0.0364f, 0.0168f, 0.0102f, 0.0253f, true},
    {1, -0.0031f, -0.0815f, 0.1694f, -0.0150f, 0.0330f, 0.0028f, 0.0356f, false},
    {1, 0.0015f, -0.1143f, -0.2060f, 0.0110f, 0.0310f, -0.0061f, 0.0402f, true},
    {1, 0.0012f, -0.1347f, 0.0673f, 0.0272f, -0.0127f, -0.0105f, 0.0221f, false},
    {1, 0.0011f, -0.1612f, 0.0273f, -0.0183f, -0.0412f, 0.0056f, 0.0356f, true},
    {1, 0.0017f, -0.1930f, 0.0151f, -0.0307f, -0.0229f, -0.0085f, 0.0101f, false},
    {2, 0.0030f, 0.1836f, -0.0190f, -0.0280f, -0.0097f, -0.0011f, 0.0088f, true},
    {2, -0.0033f, 0.1520f, -0.1381f, -0.0108f, -0.0176f, 0.0108f, 0.0314f, false},
    {2, 0.0022f, 0.1201f, -0.0465f, 0.0448f, -0.0019f, -0.0051f, 0.0237f, true},
    {2, 0.0020f, 0.0702f, 0.0290f, -0.0185f, 0.0335f, 0.0020f, 0.0157f, true},
    {2, -0.0025f, 0.0537f, 0.0738f, -0.0001f, -0.0382f, 0.0071f, 0.0314f, true},
    {2, 0.0012f, 0.0091f, 0.1059f, -0.0280f, 0.0358f, 0.0078f, 0.0314f, false},
    {2, 0.0027f, -0.0103f, 0.0008f, -0.0193f, -0.0078f, 0.0027f, 0.0232f, false},
    {2, -0.0014f, -0.0385f, 0.0277f, 0.0090f, -0.0413f, -0.0028f, 0.0092f, true},
    {2, 0.0015f, -0.0897f, 0.0188f, -0.0374f, 0.0014f, -0.0079f, 0.0286f, false},
    {2, -0.0030f, -0.1077f, 0.0336f, 0.0060f, 0.0065f, 0.0065f, 0.0231f, false},
    {2, 0.0028f, -0.1477f, 0.0955f, 0.0375f, -0.0429f, 0.0043f, 0.0136f, true},
    {2, -0.0011f, -0.1781f, 0.0154f, -0.0347f, 0.0152f, -0.0085f, 0.0432f, false},
};
static_assert(std::size(creases) == 35, "two leading radial folds and 35 more");

}  // namespace

float Tailoring::Panel::Pucker(float run, float width) {
    const float r = run / width;
    const float q = 1 - r * r;
    return (q > 0 ? q * q : 0.0f) - 0.536f * Bell((r - 1.08f) * 1.3f) - 0.182f * Bell((r + 1.28f) * 0.97f);
}

Vector2 Tailoring::Panel::Pleats(float phi, float L, float upper, int sign) {
    const float s = static_cast<float>(sign);
    const float y0 = L - upper;
    const float e = s * phi + 0.51f * s;
    const float w = y0 + 0.027f * std::sin(8 * y0 + 2 * e + 1.7f) + 0.013f * std::cos(3 * e - 14 * L) +
                    0.008f * std::sin(22 * L + e + s) + 0.004f * std::cos(19 * L + 5 * e);
    const float mask = Ease(0.016f, 0.17f, L) * (1 - Ease(0.344f, 0.376f, y0));
    const float sp = std::sin(phi);
    const float x =
        mask * (0.0014f * Bell((std::fabs(sp) - 0.038f) / 0.044f) - 0.0008f * Bell(sp / 0.025f) +
                0.76f * (0.0012f * std::cos(12 * e - 28 * L) + 0.0026f * std::cos(23 * L + 7 * e) + 0.0021f * std::sin(5 * e - 11 * L)) +
                (0.56f * Bell(y0 / 0.19f) + 0.32f + 0.64f * Bell((y0 - 0.315f) / 0.072f)) *
                    (0.0036f * std::sin(e + 82 * w) + 0.0027f * std::sin(137 * w - 2 * e) +
                     0.00125f * std::cos(e + 212 * w - 11 * y0)));
    const float y = mask * Bell(y0 / 0.167f) *
                    (0.0051f * std::sin(122 * w) + 0.0044f * std::cos(e + 164 * w) - 0.0019f * std::cos(239 * w - 2 * e));
    return {x, y};
}

Vector2 Tailoring::Panel::ShirtSleeve(float phi, float L, float y0, float mask, int sign) {
    const float s = static_cast<float>(sign);
    const float theta = s * (phi + 0.038f + 0.3f * L) + 0.16f * std::sin(9 * L + 0.43f * s);
    const float st = std::sin(theta), ct = std::cos(theta);
    const float front = 0.5f + 0.5f * st;
    float radial = 0.0031f * Pucker(L - 0.056f + 0.043f * std::sin(2 * theta - 0.38f) + 0.014f * ct + 0.01f * st * ct, 0.032f) +
                   0.0024f * Pucker(L - 0.081f + 0.023f * st - 0.042f * ct, 0.029f);
    float headFolds = 0, elbowFolds = 0;
    for (const Crease& c : creases) {
        const float along = c.group == 2 ? y0 : L;
        const float run = (1 + 0.3f * c.slant) * along + c.offset + c.across * st + c.depth * ct + c.sided * s;
        const float term = c.amplitude * Pucker(run, c.width) * (c.front ? front : 1.0f);
        (c.group == 0 ? radial : c.group == 1 ? headFolds : elbowFolds) += term;
    }
    // The ripples, about a millimetre each.
    radial += 0.0009f * std::sin(23 * L + 2 * theta) * front;
    headFolds += 0.0007f * std::sin(31 * L - theta);
    elbowFolds += 0.0011f * std::sin(17 * y0 + 3 * theta);
    const float head = Ease(-0.077f, 0.029f, L) * (1 - Ease(0.132f, 0.263f, L));
    return {mask * 1.32f * radial + head * 1.45f * headFolds, mask * 1.16f * Bell((y0 + 0.012f) / 0.247f) * elbowFolds};
}

}  // namespace devezer
