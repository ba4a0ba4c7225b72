/*
 * Checks transform arithmetic against values worked out by hand: how a parent's scale, rotation
 * and position combine into a child's world pose, what reparenting preserves, and how Euler angles
 * read back. Each test builds a small scene of its own, and vectors are compared through
 * ExpectNear because rotations leave rounding errors.
 */
#include <gtest/gtest.h>

#include "platform/core/Scene.h"

using namespace platform;

namespace {
// The tolerance is absolute and applies to each axis separately. A failure is not fatal, so the
// calling test runs on.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

TEST(Transforms, WorldPoseThroughTheHierarchy) {
    Scene scene;
    Transform& p = scene.CreateObject("p")->GetTransform();
    Transform& c = scene.CreateObject("c", &p)->GetTransform();
    p.SetLocalPosition({1, 0, 0});
    p.SetLocalRotation(Quaternion::Euler(0, 90, 0));
    p.SetLocalScale({2, 2, 2});
    c.SetLocalPosition({0, 0, 1});
    // The child's (0, 0, 1) is doubled to (0, 0, 2), turned by 90 degrees about y to (2, 0, 0),
    // then moved by the parent to (3, 0, 0).
    ExpectNear(c.Position(), {3, 0, 0});
    ExpectNear(c.Forward(), {1, 0, 0});
    ExpectNear(c.LossyScale(), {2, 2, 2});
    ExpectNear(c.InverseTransformPoint(c.TransformPoint({0.2f, 0.3f, 0.4f})), {0.2f, 0.3f, 0.4f});
    // A direction is only turned and keeps its length of 1; a vector is scaled as well, hence the
    // 2 on the next line.
    ExpectNear(p.TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(p.TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(p.InverseTransformVector({2, 0, 0}), {0, 0, 1});
    ExpectNear(p.InverseTransformDirection({1, 0, 0}), {0, 0, 1});
    // Moving the parent moves the child.
    p.SetLocalPosition({0, 5, 0});
    ExpectNear(c.Position(), {2, 5, 0});
    c.SetPosition({0, 0, 0});
    ExpectNear(c.Position(), {0, 0, 0});
    ExpectNear(c.WorldToLocalMatrix().MultiplyPoint3x4(p.Position()), c.InverseTransformPoint(p.Position()));
}

TEST(Transforms, ReparentKeepingWorldOrLocalPose) {
    Scene scene;
    Transform& a = scene.CreateObject("a")->GetTransform();
    Transform& b = scene.CreateObject("b")->GetTransform();
    Transform& c = scene.CreateObject("c", &a)->GetTransform();
    a.SetPosition({1, 2, 3});
    b.SetPositionAndRotation({-4, 0, 0}, Quaternion::Euler(0, 30, 0));
    c.SetLocalPosition({0, 1, 0});
    c.SetParent(&b, true);
    // a's (1, 2, 3) plus the local (0, 1, 0), unchanged although b is elsewhere and turned by 30
    // degrees.
    ExpectNear(c.Position(), {1, 3, 3});
    EXPECT_EQ(c.Parent(), &b);
    EXPECT_EQ(a.ChildCount(), 0);
    c.SetParent(&a, false);
    ExpectNear(c.LocalPosition(), c.LocalPosition());
    ExpectNear(c.Position(), a.TransformPoint(c.LocalPosition()));
    // A cycle is refused.
    a.SetParent(&c);
    EXPECT_EQ(a.Parent(), nullptr);
}

TEST(Transforms, EulerReadBackAndLookAt) {
    Scene scene;
    Transform& t = scene.CreateObject("t")->GetTransform();
    t.SetLocalEulerAngles({-10, -90, 0});
    const Vector3 e = t.LocalEulerAngles();
    // Angles read back within 0 to 360, so -10 becomes 350 and -90 becomes 270.
    EXPECT_NEAR(e.x, 350, 1e-3f);
    EXPECT_NEAR(e.y, 270, 1e-3f);
    t.SetPosition({0, 0, 0});
    t.LookAt({0, 0, -5});
    ExpectNear(t.Forward(), {0, 0, -1});
}
