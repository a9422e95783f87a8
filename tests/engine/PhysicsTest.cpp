// 2D physics: bodies fall under gravity, take impulses in their own axes and torque, and their
// objects follow.
#include "engine/Physics2D.hpp"
#include "engine/SceneObject.hpp"
#include "engine/headless/HeadlessApp.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace tovi {
namespace {

TEST(Physics2D, ABodyFallsUnderGravityAndItsObjectFollows) {
    // The argument is the frame rate, so the 120 frames run below make one second and y should end
    // near 2 - 4.905 = -2.905.
    HeadlessApp app(120);
    SceneObject& note = SceneObject::Create("Note");
    note.SetLocalPosition({1, 2, 3});
    Rigidbody2D& body = note.AddComponent<Rigidbody2D>();
    EXPECT_FLOAT_EQ(body.mass(), 1);
    app.RunFrames(120);
    // Half of g t^2 after one second, within what a stepped integration gives.
    EXPECT_NEAR(note.position().y, 2 - 0.5f * 9.81f, 0.1f);
    EXPECT_FLOAT_EQ(note.position().x, 1);
    // The simulation has no z axis, so the object's own depth has to survive each pose written
    // back from the body.
    EXPECT_FLOAT_EQ(note.position().z, 3);
    EXPECT_NEAR(body.velocity().y, -9.81f, 0.01f);
}

TEST(Physics2D, ImpulsesActInTheBodysOwnAxesAndTorqueTurnsIt) {
    HeadlessApp app(100);
    // Without gravity the impulse is the only source of linear velocity, so the value it gives can
    // be checked unchanged a second later.
    Physics2D::SetGravity({0, 0});
    SceneObject& line = SceneObject::Create("Line");
    // A quarter turn maps the body's (2, 0) to (0, 2) in the world. At the default mass of 1 the
    // impulse gives 2 units a second, hence y near 2 after 100 frames.
    line.SetLocalRotation(90);
    Rigidbody2D& body = line.AddComponent<Rigidbody2D>();
    body.AddRelativeForce({2, 0}, ForceMode2D::Impulse); // along the body's x, which points up
    body.AddTorque(0.05f, ForceMode2D::Impulse);
    app.RunFrames(100);
    EXPECT_NEAR(body.velocity().x, 0, 1e-4f);
    EXPECT_NEAR(body.velocity().y, 2, 1e-4f);
    EXPECT_NEAR(line.position().y, 2, 0.05f);
    EXPECT_GT(line.rotation(), 90.0f + 1.0f);
}

TEST(Physics2D, AChildBodyWritesItsWorldPoseThroughItsParent) {
    HeadlessApp app(100);
    SceneObject& root = SceneObject::Create("Root");
    root.SetLocalPosition({10, 0, 0});
    // The scale makes a missing conversion show: local x 1 lies at 10 + 1 * 2 = 12 in the world,
    // and local y is half of world y.
    root.SetLocalScale({2, 2, 1});
    SceneObject& note = SceneObject::Create("Note", &root);
    note.SetLocalPosition({1, 0, 0});
    note.AddComponent<Rigidbody2D>();
    app.RunFrames(50);
    EXPECT_NEAR(note.position().x, 12, 1e-4f);
    EXPECT_LT(note.position().y, -1);
    EXPECT_NEAR(note.localPosition().y * 2, note.position().y, 1e-4f);
}

TEST(Physics2D, RemovingTheBodyLeavesTheObjectWhereItWas) {
    HeadlessApp app(100);
    SceneObject& note = SceneObject::Create("Note");
    Rigidbody2D& body = note.AddComponent<Rigidbody2D>();
    app.RunFrames(10);
    Destroy(body);
    // The height is sampled only after this frame, so the check does not depend on when within it
    // the removal takes effect.
    app.RunFrames(1);
    const float y = note.position().y;
    app.RunFrames(10);
    EXPECT_EQ(note.position().y, y);
    EXPECT_EQ(app.engine().physics().bodyCount(), 0);
}

} // namespace
} // namespace tovi
