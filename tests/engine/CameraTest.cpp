// The orthographic play camera's conversions between pixels and world units.
#include "engine/Camera.hpp"

#include "engine/SceneObject.hpp"
#include "engine/headless/HeadlessApp.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Checks the camera's pixel-to-world mapping in both directions, and which camera counts as the
// main one. Each case pairs a screen point with the world point it should become; the test
// converts it there and feeds the result back. The screen's height spans 10 world units, so 1080
// pixels give 108 pixels a unit.
struct ScreenCase {
    int width;
    int height;
    Vector3 screen;
    Vector3 world;
};

TEST(Camera, ScreenToWorldSpansTheHalfHeightOfFive) {
    // At 1440 x 1080 the right edge is 720 / 108 = 6.666667 units from the centre; at 1080 x 2400
    // a unit is 240 pixels and the top is still 5. World z is screen z minus 10.
    const ScreenCase cases[] = {
        {1920, 1080, {960, 540, 10}, {0, 0, 0}},           {1920, 1080, {0, 0, 10}, {-8.888889f, -5, 0}},
        {1920, 1080, {1920, 1080, 8}, {8.888889f, 5, -2}}, {1440, 1080, {1440, 540, 10}, {6.666667f, 0, 0}},
        {1080, 2400, {540, 2400, 10}, {0, 5, 0}},
    };
    for (const ScreenCase& c : cases) {
        HeadlessApp app(120, c.width, c.height);
        Camera& camera = SceneObject::Create("Main Camera").AddComponent<Camera>();
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const Vector3 world = camera.ScreenToWorldPoint(c.screen);
        EXPECT_NEAR(world.x, c.world.x, 1e-4f);
        EXPECT_NEAR(world.y, c.world.y, 1e-4f);
        EXPECT_NEAR(world.z, c.world.z, 1e-4f);
        const Vector3 back = camera.WorldToScreenPoint(world);
        // Looser than the world check because an error of 1e-4 units is already about 0.01 pixel
        // at 108 pixels a unit.
        EXPECT_NEAR(back.x, c.screen.x, 1e-2f);
        EXPECT_NEAR(back.y, c.screen.y, 1e-2f);
        EXPECT_NEAR(back.z, c.screen.z, 1e-4f);
    }
}

TEST(Camera, FollowsItsObjectAndTheMainOneIsFound) {
    HeadlessApp app;
    EXPECT_EQ(Camera::main(), nullptr);
    SceneObject& object = SceneObject::Create("Main Camera");
    Camera& camera = object.AddComponent<Camera>();
    SceneObject::Create("Other").AddComponent<Camera>().isMain = false;
    EXPECT_EQ(Camera::main(), &camera);
    object.SetLocalPosition({2, 1, -10});
    const Vector3 centre = camera.ScreenToWorldPoint({960, 540, 10});
    EXPECT_NEAR(centre.x, 2, 1e-5f);
    EXPECT_NEAR(centre.y, 1, 1e-5f);
    camera.SetEnabled(false);
    // The other camera is still enabled, but with isMain off it does not step in.
    EXPECT_EQ(Camera::main(), nullptr);
}

} // namespace
} // namespace tovi
