// The washstand: the scripted close shot of each stage as a function of the action's progress,
// the shot while the blessings are said there, and the towel steps (the face towel after rinsing
// the face, the hand towel after rubbing the hands), in which the hands take the hanging towel,
// wrap or press it and hang it back.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "character/ArmPose.h"
#include "character/BedroomWalk.h"
#include "character/WalkingAvatar.h"
#include "clothing/Linen.h"
#include "controller/RuzuvodPlayer.h"
#include "interface/StudyKit.h"
#include "platform/core/Transform.h"
#include "platform/io/Device.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"
#include "washing/WashChair.h"
#include "washing/WashingPose.h"

namespace devezer {

using platform::Quaternion;
using platform::Vector3;

namespace {
constexpr float stationReach = 0.112f;  // m, the washstand shots hold this near the station
constexpr float towelHung = 6.715f;     // s into the hand towel, the blessing shot takes over
constexpr float narrowGui = 1050;       // GUI units, below which a read prayer keeps no note room
}  // namespace

void RuzuvodPlayer::AtTheBasin(float t) {
    if (!closeViews || approach || Destination() != Place::Sink || Distance() > stationReach || !view) return;
    const float sway = 0.007f * std::sin(0.49f * breath);
    const float M = WideMargin();
    const bool running = Busy();
    Vector3 eye, aim;
    float F = 0;
    bool band = false;
    float bandNear = 0, bandFar = 0, bandRadius = focus.radius;

    const bool faceTowel = stage == Stage::Freshen && count == 1 && elapsed > GroomSeconds;
    const bool handTowel = stage == Stage::Dry && count == 1 && running;
    if (faceTowel || handTowel) {
        if (handTowel && elapsed > towelHung) {
            SinkBlessing(sway);
            return;
        }
        const float U = platform::Clamp01((elapsed - (faceTowel ? GroomSeconds : 0)) / TowelSeconds);
        const float m = std::min(U, 1 - U);
        if (m < 0.305f && (faceTowel || U < 0.961f)) {
            const float X = Ease(0.188f, 0.333f, m), W = Ease(0.011f, 0.114f, m) * (1 - 0.824f * X);
            eye = {-4.114f - 0.156f * W, 1.294f - 0.183f * W, 0.178f - 0.057f * W};
            aim = {-4.915f + 0.143f * W, 1.071f - 0.299f * W + 0.095f * X, -0.292f - 0.081f * M};
            F = 54.5f - 14.9f * W;
        } else if (handTowel && U >= 0.961f) {
            const float S = Ease(6.26f, 6.76f, elapsed);
            eye = {-4.074f - 0.136f * S, 1.394f + 0.118f * S, -0.641f};
            aim = {-5.1f, 1.177f + 0.063f * S, -0.234f - 0.153f * M};
            F = 62 - 4.7f * S;
        } else {
            const float W = Ease(0.299f, 0.445f, m), A = Ease(0.317f, 0.638f, U), Wf = faceTowel ? W : 0;
            eye = {-4.348f - 0.127f * W - 0.038f * A, 1.439f + 0.068f * W, -0.716f - 0.064f * W};
            aim = {-5.1f, 1.242f + 0.136f * W + 0.041f * Wf, -0.309f - 0.119f * M};
            F = 54 - 11 * W - 6 * Wf;
            band = true;
            bandNear = Vector3::Distance(aim, eye) + 0.106f;
            bandFar = bandNear + 1.03f;
            bandRadius = 1.29f;
        }
    } else {
        switch (stage) {
            case Stage::Drain: {
                if (!running) return;
                if (t < 0.745f) {
                    const float a = Ease(0.557f, 0.743f, t), b = Ease(0.109f, 0.323f, t);
                    eye = {-4.179f - 0.163f * b, 1.669f - 0.137f * b, -0.315f - 0.281f * b + 0.097f * a};
                    aim = {-5.052f - 0.104f * a, 1.134f - 0.071f * a, -0.429f - 0.045f * b - 0.121f * M};
                    F = 46 - 3 * b;
                } else {
                    if (!washstand) return;
                    const float h = Ease(0.635f, 0.864f, t);
                    const Vector3 L = washstand->LeavingPoint(), K = WashChair::Rack;
                    eye = {-6.012f, 1.277f - 0.153f * h, 0.535f};
                    aim = Vector3::LerpUnclamped(L + Vector3{0.087f + 0.118f * M, -0.032f, 0.041f + 0.076f * M},
                                                 K + Vector3{0.083f + 0.122f * M, 0.077f, 0.042f + 0.077f * M}, 0.488f);
                    F = 50;
                }
                break;
            }
            case Stage::Freshen: {
                const bool mouth = count == 0;
                const float tau = mouth ? t : platform::Clamp01(elapsed / GroomSeconds);
                const float e = Ease(0.019f, mouth ? 0.123f : 0.154f, tau);
                const float g = Ease(mouth ? 0.237f : 0.343f, mouth ? 0.389f : 0.521f, tau);
                const float r = Ease(mouth ? 0.521f : 0.741f, mouth ? 0.714f : 0.926f, tau);
                const float u = platform::Clamp01(g * (1 - r)), E = e * (1 - g);
                const float Ty = mouth ? -0.013f : 0.045f, Tz = mouth ? -0.137f : -0.073f;
                eye = {-4.175f - 0.393f * u - 0.439f * E, 1.544f + Ty * u - 0.168f * E, -0.611f - 0.131f * u + 0.196f * E};
                aim = {-5.101f - 0.024f * u - 0.021f * E, 1.365f + Tz * u - 0.294f * E,
                       platform::LerpUnclamped(-0.445f - 0.108f * M, -0.382f - 0.096f * M, u) + (0.052f * M - 0.159f) * E};
                F = 54 - 10.51f * u - 10 * E;
                band = true;
                bandNear = Vector3::Distance(aim, eye) + 0.109f;
                bandFar = Vector3::Distance(aim, eye) + 1.519f;
                break;
            }
            case Stage::Refill: {
                if (!running) return;
                const float V = Ease(0.043f, 0.285f, t) * (1 - Ease(0.836f, 1, t)), Q = 1 - Ease(0.081f, 0.237f, t);
                eye = Vector3::LerpUnclamped({-4.228f - 0.28f * V, 1.72f - 0.208f * V, -0.37f - 0.064f * V},
                                             {-4.126f, 1.542f, -0.178f}, Q);
                aim = Vector3::LerpUnclamped({-5.105f, 1.145f - 0.114f * V, -0.482f - 0.115f * V - 0.09f * M},
                                             {-4.758f, 1.023f, -0.504f - 0.066f * M}, Q);
                F = 43 - 10 * V + 5 * Q;
                break;
            }
            case Stage::Wash: {
                const bool sixth = count == 5;
                const float A = sixth ? Ease(0.469f, 0.751f, t) : 0;
                const float tau = sixth ? std::min(1.0f, elapsed / PourSeconds) : t;
                const float w = Ease(0.002f, 0.326f, tau) * (1 - Ease(0.649f, 1, tau));
                const float sigma = count % 2 == 0 ? -1.0f : 1.0f;
                eye = {-5.1f - 0.052f * A + 0.149f * sigma * w, 1.77f + 0.125f * A, -0.788f};
                aim = {-5.097f - 0.087f * M + 0.068f * A, 1.275f - 0.169f * A, -0.492f - 0.039f * w - 0.068f * A};
                F = 56 + 2.8f * A;
                break;
            }
            case Stage::Dry: {
                // Far and high enough that his head stays in the picture above the rubbing
                // hands; with the towel it comes in to the hands.
                const float B = count == 1 ? Ease(0.671f, 0.96f, t) : 0;
                eye = {-4.17f + 0.017f * B, 1.52f - 0.013f * B, -0.66f - 0.037f * B};
                aim = {-5.112f, 1.47f - 0.115f * B, -0.39f - 0.105f * M};
                F = 50 - 2 * B;
                break;
            }
            case Stage::Netilah:
            case Stage::Asher:
            case Stage::Soul: SinkBlessing(sway); return;
            case Stage::AfterDress:
            case Stage::Clean: {
                if (!running && (!walk || walk->Guiding() || walk->Speed() >= 0.14f)) return;
                const float C = Ease(0.366f, 0.586f, t), D = 1 - Ease(0.024f, 0.256f, t);
                eye = {-4.576f + 0.202f * C + 0.142f * D, 1.426f + 0.059f * C + 0.128f * D, -0.465f - 0.116f * C + 0.104f * D};
                aim = {-5.106f, 1.051f + 0.221f * C + 0.019f * D, -0.553f + 0.172f * C - 0.079f * M + 0.018f * D};
                F = 43 + 1.7f * C + 5 * D;
                break;
            }
            default: return;
        }
    }
    PlaceCamera(eye + Vector3{sway, 0, 0}, aim, std::max(F, VerticalFor(1.31f * F)));
    if (band) SetFocus(bandNear, bandFar, bandRadius);
}

void RuzuvodPlayer::SinkBlessing(float sway) {
    if (!view) return;
    const float G = std::max(1.0f, static_cast<float>(platform::Device::ScreenWidth()) / StudyKit::LessonScale());
    const float r = Reciting() && G < narrowGui ? 0 : NoteRoom();
    float n = 0.234f * G;
    n = n < 256 ? 280 : std::min(n, 343.0f) + 24;
    float c = 0;
    if (stage == Stage::Dry || stage == Stage::Netilah) c = 1;
    else if (stage == Stage::Asher) c = 1 - Ease(0.206f, 1.47f, timeHere);
    const float k = Reciting() ? CardRoom() : 0;
    const float q = 3.94f * n * r / G;
    const float aspect = CameraAspect();
    const float F = std::max(40.6f + 8.6f * c,
                             platform::Camera::HorizontalToVerticalFieldOfView(48.5f + 12.5f * c, (1 - 0.304f * q) * aspect));
    const float g = std::tan(0.5f * F * platform::Deg2Rad);
    const Vector3 eye{-4.689f - 0.252f * c + sway, 1.625f + 0.021f * c, -0.804f}, aim{-5.1f, 1.498f, -0.194f};
    const Quaternion offset =
        Quaternion::LookRotation({aspect * 0.241f * q * g, (0.008f + 0.096f * platform::Clamp01(k)) * g, 1}, Vector3::Up());
    view->GetTransform().SetPositionAndRotation(
        eye, Quaternion::LookRotation(aim - eye, Vector3::Up()) * Quaternion::Inverse(offset));
    view->SetFieldOfView(F);
    const float d = Vector3::Distance(aim, eye);
    SetFocus(d + 0.139f, d + 1.28f, 1.41f);
}

// --- The towel -------------------------------------------------------------------------------------

namespace {
Vector3 Perpendicular(Vector3 v, Vector3 line) {
    return line.SqrMagnitude() > 1e-12f ? Vector3::ProjectOnPlane(v, line) : v;
}
}  // namespace

void RuzuvodPlayer::DryHands(float u, bool face) {
    WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr;
    if (!avatar || !standingSpine) return;
    const platform::Transform& body = avatar->GetTransform();
    const float m = std::min(u, 1 - u);
    if (u < 0.126f && washstand) washstand->ReadyForTowel(u < 0.0005f);
    // The towel takes up the wetness from the moment the towel step began.
    if (towel && ((u > 0 && u < 1) || (watching && (stage == Stage::Dry || stage == Stage::Freshen))))
        towel->Absorb(face, breath / 1.65f - TowelSeconds * u, TowelSeconds);
    if (m < 0.0005f) {
        if (towel) towel->Hang(false);
        return;
    }
    const float d = Ease(0.009f, 0.126f, m), c = Ease(0.264f, 0.376f, m), beta = 4 * c * (1 - c);
    const float k = Ease(0.009f, 0.126f, m) * (1 - c) * (1 - 0.22f * Ease(0.166f, 0.297f, m));
    const float q = Ease(0.387f, 0.463f, m), a = Ease(0.281f, 0.373f, m);
    const float theta = platform::Clamp01((u - 0.401f) / 0.211f) * 4 * platform::Pi;

    // The trunk bends to the rail and back up; the neck follows.
    const Quaternion Rb = body.Rotation();
    const Quaternion bend = Rb * Quaternion::Euler(0, -23 * k, 0) * Quaternion::AngleAxis(14 * k, Vector3::Forward()) *
                            Quaternion::Euler(8 * c + 30 * k - 90 + (face ? 4 * q : 0), 0, 0);
    standingSpine->SetRotation(Quaternion::Slerp(standingSpine->Rotation(), bend, d));
    platform::Transform* neck = standingSpine->Find("Neck");
    if (neck)
        neck->SetLocalRotation(
            Quaternion::Slerp(neck->LocalRotation(), Quaternion::Euler(11 + 3 * k + 7 * q, -7 * k, -5 * k), d));
    avatar->SettleNeck();

    // The towel's frame: off the rail, to the chest, then to the face or between the hands.
    const float off = Ease(0.166f, 0.297f, m);
    const Vector3 o = Rb * Vector3{0.012f * off, 0.373f * off, -0.014f * Ease(0.29f, 0.31f, m)};
    const Vector3 chest = body.TransformPoint({0, 1.354f, 0.332f});
    Vector3 centre = Vector3::LerpUnclamped(Linen::Rail + o, chest, c) +
                     std::sin(platform::Pi * c) * (Rb * Vector3{0.037f, -0.087f, -0.021f});
    Quaternion rotation = Rb * Quaternion::AngleAxis(-6 * beta, Vector3::Forward()) *
                          Quaternion::AngleAxis(-5 * beta, Vector3::Right()) * Quaternion::AngleAxis(-15 * beta, Vector3::Up());
    const float h = 0.154f - 0.0205f * std::sin(theta) * q;
    float bendFactor = 0.65f, shear = 0;
    if (face && neck) {
        const Quaternion N = neck->Rotation() * Quaternion::AngleAxis(90, Vector3::Right());
        centre = Vector3::LerpUnclamped(centre, body.TransformPoint({0, 1.538f, 0.302f}), Ease(0.338f, 0.452f, m));
        centre = Vector3::Lerp(centre, neck->Position() + N * Vector3{0, h, 0.11805f}, q) +
                 0.091f * q * (1 - q) * (N * Vector3::Forward());
        rotation = Quaternion::Slerp(rotation, N, q);
    } else if (!face) {
        const float B = (1 - std::cos(theta)) / 2;
        centre += q * (Rb * Vector3{0.016f * std::sin(theta), 0.037f - 0.009f * B, -0.003f});
        rotation = rotation * Quaternion::Euler(2.5f * q, 2.04f * q * std::sin(theta), 0);
        bendFactor = 0.084f + 0.092f * B;
        shear = 0.0195f * std::sin(theta) * q;
    }
    const Linen::Contact held(centre, rotation, 8 * a + 1, q * bendFactor, shear);
    if (towel) {
        if (d > 0) towel->Move(held, c, q, face, h, ClothDelta());
        else towel->Hang(false);
    }

    const Vector3 spinePoint = standingSpine->Position();
    for (const std::string_view name : ArmNames) {
        const bool right = name == "Right";
        const ArmPose& arm = right ? freeArm : carryArm;
        if (!arm.upper) continue;
        const float sigma = right ? 1.0f : -1.0f;

        const float kappa = right ? 10 - Ease(0.382f, 0.408f, m) : 8 * a + Ease(0.124f, 0.164f, m);
        const int i = std::min(static_cast<int>(std::floor(kappa)), 9);
        const float f = kappa - static_cast<float>(i);
        Vector3 G = Vector3::LerpUnclamped(OnTowel[static_cast<std::size_t>(i)], OnTowel[static_cast<std::size_t>(i + 1)], f);
        G.x *= sigma;
        const Vector3 turn =
            Vector3::LerpUnclamped(FoldAngle[static_cast<std::size_t>(i)], FoldAngle[static_cast<std::size_t>(i + 1)], f);
        const Quaternion T = Quaternion::AngleAxis(turn.z * sigma, Vector3::Forward()) *
                             Quaternion::AngleAxis(-turn.x, Vector3::Right()) *
                             Quaternion::AngleAxis(turn.y * sigma, Vector3::Up()) * Quaternion::AngleAxis(-90, Vector3::Right());
        Vector3 Cp;
        Quaternion Cr;
        held.Corner(sigma, Cp, Cr);
        const float w = right ? Ease(0.342f, 0.382f, m) : Ease(0.074f, 0.123f, m);
        Vector3 Y = Cp + Cr * (G * 0.001f) + (1 - w) * (Cr * (right ? Vector3{0.091f, 0, 0} : Vector3{0, 0.107f, 0}));
        Quaternion Rg = Cr * T;

        const Vector3 restPoint = right ? spinePoint + Rb * Vector3{0.238f * sigma, 0.161f, 0.176f}
                                        : body.TransformPoint({-0.464f, 0.904f, 0.023f});
        const Quaternion restTurn =
            right ? Rb * Quaternion::LookRotation({0.514f * sigma, 0.082f, -1}, {sigma, -0.4f, 0.16f})
                  : Rb * Quaternion::AngleAxis(-56, Vector3::Right());

        const bool fromWet = !right && !face && u < 0.113f;
        Vector3 target, openTarget, openPole;
        Quaternion hand, openTurn;
        float omega = 1, p = 1;
        if (!fromWet) {
            if (right) {
                const float C = Ease(0.297f, 0.372f, m);
                Y = Vector3::LerpUnclamped(chest + Rb * Vector3{0.285f, -0.123f, -0.053f}, Y, C);
                Rg = Quaternion::Slerp(Rb * T, Rg, C);
                p = Ease(0.221f, 0.367f, m);
                target = Vector3::LerpUnclamped(restPoint, Y, p);
                hand = Quaternion::Slerp(restTurn, Rg, Ease(0.196f, 0.374f, m));
                omega = Ease(0.121f, 0.258f, m);
            } else {
                p = Ease(0.023f, 0.079f, m);
                target = Vector3::LerpUnclamped(restPoint, Y, p);
                hand = Quaternion::Slerp(restTurn, Rg, p);
                omega = Ease(0.003f, 0.069f, m);
            }
        } else {
            WashingPose::OpenWetHand(arm, Rb, spinePoint, openTarget, openPole, openTurn);
            const float E = Ease(0, 0.113f, u);
            target = Vector3::LerpUnclamped(openTarget, Y, E) + 4 * E * (1 - E) * (Rb * Vector3{-0.042f, 0.02f, -0.106f});
            hand = Quaternion::Slerp(openTurn, Rg, Ease(0, 0.109f, u));
        }

        // The elbow out to the side, turning toward the hand's forward as the hand turns.
        const Vector3 line = target - arm.upper->Position();
        const Vector3 P0 = Perpendicular(Rb * Vector3{0.83f * sigma, -0.88f, -0.514f}, line);
        const Vector3 phi = Perpendicular(hand * Vector3::Forward(), line);
        const float lambda = right ? 0.721f : 0.76f + c * beta;
        Vector3 pole = Vector3::Slerp(P0, phi, lambda * Ease(0.005f, 0.075f, phi.SqrMagnitude()));
        if (fromWet) {
            const float D = Ease(0.001f, 0.108f, u);
            pole = Vector3::Slerp(openPole, pole, D);
            hand = arm.FitDigit(target, pole, hand, {}, 20 + 16 * D);
        } else if (right && p < 1) {
            hand = arm.FitDigit(target, pole, hand, {}, 16 + 24 * p);
        }
        if (omega < 1 && !face && u < 0.304f) WashingPose::WaitForTowel(arm, Rb, spinePoint);
        arm.Palm(target, pole, hand, fromWet ? 0.046f + 0.218f * Ease(0, 0.052f, u) : 0.264f, omega, 0);
        arm.OnFold(i, f, right ? Ease(0.296f, 0.356f, m) : Ease(0.022f, 0.071f, m));
    }
}

}  // namespace devezer
