/*
 * Checks rotation conventions and edge cases of the vector, quaternion, matrix, scalar,
 * half-float, bounds and random helpers, mostly against values worked out by hand. The Conventions
 * tests fix handedness, the order of turns and the order of products, and the later tests build
 * rotations on those same rules. No state passes between tests, so they can run in any order.
 * Float results are compared within a tolerance, while exact equality is kept for defined results
 * such as the zero vector, repeated random sequences and half-float bits.
 */
#include <gtest/gtest.h>

#include "platform/math/Math.h"

using namespace platform;

namespace {
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
// A quaternion and its negative are the same rotation, so the sign of the dot product is dropped.
// Both inputs must be unit length. The dot is the cosine of half the angle between them, so the
// default tolerance still accepts rotations about 1.6 degrees apart.
bool SameRotation(Quaternion a, Quaternion b, float tol = 1e-4f) {
    return std::fabs(std::fabs(Quaternion::Dot(a, b)) - 1.0f) < tol;
}
}  // namespace

TEST(Conventions, PositiveYawCarriesForwardTowardRight) {
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
    ExpectNear(Quaternion::AngleAxis(30, Vector3::Up()) * Vector3::Forward(),
               {std::sin(30 * Deg2Rad), 0, std::cos(30 * Deg2Rad)});
}

TEST(Conventions, WorkedYawQuaternion) {
    // The half angle is atan2(0.57605, 0.81742) = 35.173 degrees, which doubles to the expected
    // yaw.
    const Quaternion q{0, 0.57605f, 0, 0.81742f};
    EXPECT_NEAR(q.EulerAngles().y, 70.346f, 0.01f);
    EXPECT_TRUE(SameRotation(Quaternion::Euler(0, 70.346f, 0), q));
}

TEST(Conventions, EulerTurnsZThenXThenY) {
    const Quaternion e = Quaternion::Euler(20, 35, -50);
    // The rightmost factor acts on a vector first, so this reads as Z, then X, then Y.
    const Quaternion composed =
        Quaternion::AngleAxis(35, Vector3::Up()) * Quaternion::AngleAxis(20, Vector3::Right()) *
        Quaternion::AngleAxis(-50, Vector3::Forward());
    EXPECT_TRUE(SameRotation(e, composed));
}

TEST(Conventions, PositivePitchLooksDown) {
    // A camera at Euler(g, a) looks along (sin a cos g, -sin g, cos a cos g).
    const float g = 25, a = 140;
    ExpectNear(Quaternion::Euler(g, a, 0) * Vector3::Forward(),
               {std::sin(a * Deg2Rad) * std::cos(g * Deg2Rad), -std::sin(g * Deg2Rad),
                std::cos(a * Deg2Rad) * std::cos(g * Deg2Rad)});
}

TEST(Conventions, ProductAppliesRightOperandFirst) {
    const Quaternion yaw = Quaternion::Euler(0, 90, 0), roll = Quaternion::Euler(0, 0, 90);
    // Roll first: +x goes to +y, and yaw leaves +y alone.
    ExpectNear((yaw * roll) * Vector3::Right(), Vector3::Up());
    // Yaw first: +x goes to -z, and roll leaves -z alone.
    ExpectNear((roll * yaw) * Vector3::Right(), Vector3::Back());
}

TEST(Conventions, PictureLeftOfAShot) {
    // A shot's picture left is normalise(up x (eye - aim)).
    const Vector3 eye{0, 0, -2}, aim{0, 0, 0};
    // Here eye - aim is (0, 0, -2), and up crossed with it is (-2, 0, 0). Swapping the operands
    // would give right.
    ExpectNear(Vector3::Cross(Vector3::Up(), eye - aim).Normalized(), Vector3::Left());
}

TEST(Quaternions, EulerRoundTripsInZeroTo360) {
    const Vector3 cases[] = {{10, 20, 30}, {350, 5, 270}, {-30, -120, 45}, {80, 200, 10}, {0, 0, 0}};
    for (Vector3 c : cases) {
        const Quaternion q = Quaternion::Euler(c);
        const Vector3 back = q.EulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Compares rotations, not angles, since different triples can describe the same turn and
        // negative inputs must come back wrapped into range.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(back), q)) << c.x << " " << c.y << " " << c.z;
    }
}

TEST(Quaternions, LookRotationKeepsUpAndHandlesParallel) {
    const Vector3 f = Vector3{1, -0.5f, 2}.Normalized();
    const Quaternion q = Quaternion::LookRotation(f, Vector3::Up());
    ExpectNear(q * Vector3::Forward(), f);
    EXPECT_NEAR(Vector3::Dot(q * Vector3::Right(), Vector3::Up()), 0.0f, 1e-5f);
    // A level right vector also fits an upside-down result; this rules that out.
    EXPECT_GT((q * Vector3::Up()).y, 0.0f);
    // With forward parallel to up, their cross product is zero and gives no right axis, so only
    // the forward direction is checked.
    ExpectNear(Quaternion::LookRotation(Vector3::Up(), Vector3::Up()) * Vector3::Forward(), Vector3::Up());
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
}

TEST(Quaternions, FromToAngleAxisAndRotationVector) {
    const Vector3 a{1, 0, 0}, b = Vector3{0, 1, 1}.Normalized();
    ExpectNear(Quaternion::FromToRotation(a, b) * a, b);
    // Opposite vectors have many valid half-turn axes, so the test checks where the vector lands
    // and not which axis was used.
    ExpectNear(Quaternion::FromToRotation(a, -a) * a, -a);
    // A rotation vector is the axis scaled by the angle in degrees: this one is 45 degrees about
    // z.
    const Quaternion q = Quaternion::FromRotationVector({0, 0, 45});
    ExpectNear(q * Vector3::Right(), {std::sqrt(0.5f), std::sqrt(0.5f), 0});
    ExpectNear(q.ToRotationVector(), {0, 0, 45}, 1e-3f);
}

TEST(Quaternions, SlerpClampedAndUnclamped) {
    const Quaternion a = Quaternion::Identity(), b = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Slerp(a, b, 0.5f).EulerAngles().y, 45, 1e-3f);
    EXPECT_NEAR(Quaternion::Slerp(a, b, 1.5f).EulerAngles().y, 90, 1e-3f);
    EXPECT_NEAR(Quaternion::SlerpUnclamped(a, b, 1.5f).EulerAngles().y, 135, 1e-2f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::RotateTowards(a, b, 30), a), 30, 1e-2f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Inverse(b) * b, a), 0, 1e-3f);
}

TEST(Vectors, SlerpRotateTowardsAndNormalizeFloor) {
    // Direction and length are blended separately: halfway between lengths 1 and 2 is 1.5, along
    // the 45 degree direction.
    ExpectNear(Vector3::Slerp({1, 0, 0}, {0, 0, 2}, 0.5f), Vector3{std::sqrt(0.5f), 0, std::sqrt(0.5f)} * 1.5f);
    // The step is in radians here, while Quaternion::RotateTowards takes degrees.
    ExpectNear(Vector3::RotateTowards({1, 0, 0}, {0, 0, 1}, 45 * Deg2Rad, 0),
               {std::sqrt(0.5f), 0, std::sqrt(0.5f)});
    // A length of 0.000005 falls below the floor, so the result is exactly zero and not a unit
    // vector.
    EXPECT_EQ(Vector3(0.000005f, 0, 0).Normalized(), Vector3::Zero());
}

TEST(Matrices, TrsInverseAndPointTransforms) {
    const Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 70, -20), {2, 0.5f, 3});
    const Vector3 p{0.3f, -1.2f, 4};
    ExpectNear(m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
    ExpectNear(m.LossyScale(), {2, 0.5f, 3});
    EXPECT_TRUE(SameRotation(m.Rotation(), Quaternion::Euler(10, 70, -20)));
    // Scale comes before rotation, and the translation must not affect a direction.
    ExpectNear(m.MultiplyVector({1, 0, 0}), Quaternion::Euler(10, 70, -20) * Vector3{2, 0, 0});
}

TEST(Matrices, PerspectiveMapsNearAndFar) {
    const Matrix4x4 p = Matrix4x4::Perspective(60, 1.5f, 0.1f, 100);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, 0.1f}).z, -1, 1e-4f);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, 100}).z, 1, 1e-4f);
    // The 60 is the full vertical angle in degrees: at depth 5 the half height is 5 * tan 30 =
    // 2.89, which lands on the top edge.
    EXPECT_NEAR(p.MultiplyPoint({0, std::tan(30 * Deg2Rad) * 5, 5}).y, 1, 1e-4f);
}

TEST(Scalars, EasingAndAngles) {
    struct Case { float a, b, x, want; };
    // The third case is t = 0.25, and 3t² - 2t³ = 0.15625. The fourth has an empty window and
    // gives 0 even though x lies beyond it.
    const Case windows[] = {{0, 1, -1, 0}, {0, 1, 0.5f, 0.5f}, {0.2f, 0.4f, 0.25f, 0.15625f}, {1, 1, 5, 0},
                            {0, 1, 2, 1}};
    for (const Case& c : windows) EXPECT_NEAR(Window(c.a, c.b, c.x), c.want, 1e-6f);
    EXPECT_FLOAT_EQ(DeltaAngle(10, 190), 180);   // (-180, 180]
    EXPECT_FLOAT_EQ(DeltaAngle(190, 10), 180);
    EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(MoveTowards(0, 1, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(MoveTowards(0.9f, 1, 0.3f), 1);
    EXPECT_FLOAT_EQ(InverseLerp(2, 4, 3), 0.5f);
    // A range of zero width gives 0 instead of dividing by zero.
    EXPECT_FLOAT_EQ(InverseLerp(2, 2, 3), 0);
    EXPECT_FLOAT_EQ(Accent(0.1f, 0.2f, 0.6f, 0.5f), 0.1f);
    EXPECT_FLOAT_EQ(Accent(0.4f, 0.2f, 0.6f, 0.5f), 0.9f);
}

TEST(Scalars, RoundHalfToEven) {
    const std::pair<double, int> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.6, 3}};
    for (auto [v, want] : cases) EXPECT_EQ(RoundHalfEven(v), want) << v;
}

TEST(Scalars, SmoothDampFollowsTheCriticallyDampedFormula) {
    // One step from rest, worked by hand: T = 0.5, h = 0.1, target 1.
    float v = 0;
    const float omega = 4, x = 0.4f;
    // This cubic stands in for e^x: at x = 0.4 it gives k = 0.6703, so one step moves from 0 to
    // about 0.0616.
    const float k = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float tmp = omega * -1 * 0.1f;
    const float want = 1 + (-1 + tmp) * k;
    EXPECT_NEAR(SmoothDamp(0, 1, v, 0.5f, 1000, 0.1f), want, 1e-6f);
    EXPECT_NEAR(v, (0 - omega * tmp) * k, 1e-5f);
    // It never passes the target and stops there.
    float c = 0;
    // The velocity is carried from call to call through v, so it must be cleared before each new
    // run.
    v = 0;
    for (int i = 0; i < 200; ++i) {
        c = SmoothDamp(c, 1, v, 0.2f, 1000, 0.05f);
        EXPECT_LE(c, 1.0f);
    }
    EXPECT_NEAR(c, 1, 1e-4f);
    // The speed cap: at most maxSpeed * T of change is seen.
    v = 0;
    const float capped = SmoothDamp(0, 100, v, 1, 2, 0.01f);
    EXPECT_LT(capped, 0.1f);
    // The angle form takes the short way round.
    v = 0;
    EXPECT_GT(SmoothDampAngle(350, 10, v, 0.1f, 1000, 0.02f), 350);
}

TEST(Halfs, RoundTripAndRounding) {
    // Includes the largest finite half (65504), the smallest normal and the smallest subnormal.
    const float exact[] = {0.0f, 1.0f, -2.0f, 0.5f, 65504.0f, 6.1035156e-05f, 5.9604645e-08f};
    for (float f : exact) EXPECT_EQ(HalfToFloat(FloatToHalf(f)), f) << f;
    // Halves just above 1 are 1/1024 apart, so 1/2048 is a tie that goes down and 3/2048 a tie
    // that goes up.
    EXPECT_EQ(FloatToHalf(1.0f + 1.0f / 2048), FloatToHalf(1.0f));          // tie to even
    EXPECT_EQ(FloatToHalf(1.0f + 3.0f / 2048), FloatToHalf(1.0f + 2.0f / 1024));
    EXPECT_TRUE(std::isinf(HalfToFloat(FloatToHalf(1e6f))));
    EXPECT_TRUE(std::isnan(HalfToFloat(FloatToHalf(NAN))));
}

TEST(Geometry, BoundsTransformAndRect) {
    Bounds b = Bounds::MinMax({-1, -1, -1}, {1, 1, 1});
    const Bounds t = b.Transformed(Matrix4x4::TRS({5, 0, 0}, Quaternion::Euler(0, 45, 0), {1, 1, 1}));
    // Turned 45 degrees, a half extent of 1 grows to cos 45 + sin 45 = 1.414.
    EXPECT_NEAR(t.extents.x, std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(t.center.x, 5, 1e-5f);
    const Rect r{10, 20, 30, 40};
    EXPECT_TRUE(r.Contains({10, 20}));
    // The right edge, 10 + 30 = 40, is outside, although the left and lower edges count as inside.
    EXPECT_FALSE(r.Contains({40, 30}));
}

TEST(RandomNumbers, SameSeedSameSequence) {
    Random a(317), b(317), c(318);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const float x = a.Value();
        EXPECT_EQ(x, b.Value());
        EXPECT_GE(x, 0.0f);
        EXPECT_LT(x, 1.0f);
        // The |= does not short-circuit, so c draws on every pass and stays in step with a.
        differs |= x != c.Value();
    }
    EXPECT_TRUE(differs);
}
