// Scene objects: weak handles, deferred destruction, hierarchy, transforms and lookup.
#include "engine/SceneObject.hpp"

#include "TestBehaviours.hpp"
#include "engine/Factory.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/TransformUtils.hpp"
#include "engine/headless/HeadlessApp.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

using test::Recorder;

// Rotations go through sines and cosines in float, so a turn by 90 degrees does not land exactly
// on whole numbers. The checks therefore allow this much on each axis.
constexpr float kTolerance = 1e-4f;

void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

TEST(SceneObject, HandlesStayUntilTheFrameEndsThenReadAbsent) {
    std::vector<std::string> journal;
    HeadlessApp app;
    SceneObject& parent = SceneObject::Create("Line");
    SceneObject& child = SceneObject::Create("Note", &parent);
    Recorder& recorder = child.AddComponent<Recorder>(journal);
    const Ref<SceneObject> parentRef(parent);
    const Ref<SceneObject> childRef(child);
    const Ref<Recorder> recorderRef(recorder);
    app.RunFrames(1);

    // Destroy only marks the objects. The mark reaches the child at once, yet both handles still
    // resolve until the frame that follows has ended, so code running in between can go on using
    // them.
    Destroy(parent);
    EXPECT_TRUE(parentRef);
    EXPECT_TRUE(childRef->IsDestroying());
    app.RunFrames(1);

    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recorderRef);
    EXPECT_EQ(recorderRef.get(), nullptr);
    // OnDestroy has to be the last entry: a later one would mean a hook ran on a component already
    // told that it is gone.
    EXPECT_EQ(journal.back(), "Note.OnDestroy");
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 0);
}

TEST(SceneObject, ADestroyedSlotReusedByANewObjectDoesNotReviveOldHandles) {
    HeadlessApp app;
    const Ref<SceneObject> old(SceneObject::Create("Old"));
    Destroy(*old);
    app.RunFrames(1);
    SceneObject& fresh = SceneObject::Create("Fresh");
    EXPECT_FALSE(old);
    EXPECT_FALSE(old.Is(&fresh));
    // A handle to the new object does resolve, so the absent result above belongs to the old
    // handle and not to the slot.
    EXPECT_TRUE(Ref<SceneObject>(fresh));
}

TEST(SceneObject, DestroyingAComponentKeepsItsObject) {
    std::vector<std::string> journal;
    HeadlessApp app;
    SceneObject& object = SceneObject::Create("Note");
    const Ref<Recorder> recorder(object.AddComponent<Recorder>(journal));
    app.RunFrames(1);
    Destroy(*recorder);
    app.RunFrames(1);
    // Counted after the frame that carries out the destruction, so the test does not depend on
    // whether that frame still ran an Update. The two frames below must add none.
    const auto updates = std::count(journal.begin(), journal.end(), "Note.Update");
    app.RunFrames(2);
    EXPECT_FALSE(recorder);
    EXPECT_EQ(object.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Note.Update"), updates);
}

TEST(SceneObject, DelayedDestructionWaitsForScaledTime) {
    HeadlessApp app(100);
    const Ref<SceneObject> effect(SceneObject::Create("Effect"));
    Destroy(*effect, 0.5f);
    // At 100 frames a second 0.5 s is 50 frames: after 49 the object is still there, and the 50th
    // removes it.
    app.RunFrames(49);
    EXPECT_TRUE(effect);
    app.RunFrames(1);
    EXPECT_FALSE(effect);
}

TEST(SceneObject, WorldMatrixFollowsTheParentChain) {
    HeadlessApp app;
    SceneObject& root = SceneObject::Create("Root");
    root.SetLocalPosition({1, 2, 0});
    root.SetLocalRotation(90);
    root.SetLocalScale({2, 2, 1});
    SceneObject& child = SceneObject::Create("Child", &root);
    child.SetLocalPosition({1, 0, 0});
    // (1, 0) scaled by 2 and turned a quarter counter-clockwise lands 2 units above the root.
    ExpectNear(child.position(), {1, 4, 0});
    EXPECT_NEAR(child.rotation(), 90, kTolerance);

    // No frame runs between the move and the check, so the child's position has to follow its
    // parent at once. Moving the root by (-1, -2) takes the child from (1, 4) to (0, 2).
    root.SetLocalPosition({0, 0, 0});
    ExpectNear(child.position(), {0, 2, 0});
}

// One placement of a line and one world point. The line has no parent, so its local values are
// also its world values. The expected point is the world point minus the position, turned back by
// the rotation and divided by the scale. For the row turned by 180: (0, 1) - (2, 0) = (-2, 1),
// turned back (2, -1), divided by (2, 0.5) gives (1, -2).
struct LocalPositionCase {
    Vector3 linePosition;
    float lineRotation;
    Vector3 lineScale;
    Vector3 world;
    Vector3 expected;
};

TEST(TransformUtils, GetLocalPositionUndoesPositionRotationAndScale) {
    const LocalPositionCase cases[] = {
        {{0, 0, 0}, 0, {1, 1, 1}, {3, 4, 0}, {3, 4, 0}},
        {{1, -1, 0}, 0, {1, 1, 1}, {3, 4, 0}, {2, 5, 0}},
        {{0, 0, 0}, 90, {1, 1, 1}, {0, 2, 0}, {2, 0, 0}},   // along the turned line
        {{0, 0, 0}, -90, {1, 1, 1}, {0, 2, 0}, {-2, 0, 0}}, // across it the other way
        {{2, 0, 0}, 180, {2, 0.5f, 1}, {0, 1, 0}, {1, -2, 0}},
        {{0, 0, 5}, 0, {1, 1, 1}, {0, 0, 0}, {0, 0, -5}},
    };
    HeadlessApp app;
    for (const LocalPositionCase& c : cases) {
        SceneObject& line = SceneObject::Create("Line");
        line.SetLocalPosition(c.linePosition);
        line.SetLocalRotation(c.lineRotation);
        line.SetLocalScale(c.lineScale);
        // ExpectNear reports the same source lines for each row, so the rotation is added to its
        // failure messages.
        SCOPED_TRACE(c.lineRotation);
        ExpectNear(TransformUtils::GetLocalPosition(c.world, line), c.expected);
    }
}

TEST(SceneObject, ReparentingKeepsTheWorldPlacementWhenAsked) {
    HeadlessApp app;
    SceneObject& a = SceneObject::Create("A");
    a.SetLocalPosition({5, 0, 0});
    SceneObject& b = SceneObject::Create("B");
    b.SetLocalPosition({-1, 3, 0});
    b.SetLocalRotation(30);
    b.SetLocalScale({2, 2, 1});
    SceneObject& moved = SceneObject::Create("Moved", &a);
    moved.SetLocalPosition({1, 1, 0});

    // Under A the object sits at (5, 0) + (1, 1) = (6, 1), unturned and at scale 1. Keeping that
    // under B means new local values: a rotation of -30 and a scale of 0.5 cancel those of B.
    moved.SetParent(&b, true);
    ExpectNear(moved.position(), {6, 1, 0});
    EXPECT_NEAR(moved.rotation(), 0, kTolerance);
    ExpectNear(moved.lossyScale(), {1, 1, 1});

    moved.SetParent(&a, false);
    // A is neither turned nor scaled, so a local position under it is the plain difference of the
    // two world positions.
    ExpectNear(moved.localPosition(), moved.position() - a.position());
    // The object is a child of A by now, so this would close a loop in the hierarchy. It is
    // refused with an exception.
    EXPECT_THROW(a.SetParent(&moved), std::invalid_argument);
}

TEST(SceneObject, DeactivatingAParentStopsItsChildrenAndFindSkipsThem) {
    std::vector<std::string> journal;
    HeadlessApp app;
    SceneObject& panel = SceneObject::Create("Panel");
    SceneObject& button = SceneObject::Create("Start", &panel);
    button.AddComponent<Recorder>(journal);
    app.RunFrames(1);
    EXPECT_EQ(SceneObject::Find("Start"), &button);
    EXPECT_EQ(panel.FindChild("Start"), &button);

    panel.SetActive(false);
    // Drops the entries of the first frame, so anything found below was written while the panel
    // was inactive.
    journal.clear();
    app.RunFrames(2);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(SceneObject::Find("Start"), nullptr);
    EXPECT_EQ(panel.FindChild("Start"), &button); // children are found by path, active or not
    EXPECT_FALSE(button.activeInHierarchy());
    // The button keeps its own flag; it is inactive only through its parent. That is why
    // reactivating the panel is enough to bring it back.
    EXPECT_TRUE(button.activeSelf());

    panel.SetActive(true);
    app.RunFrames(1);
    // A single Update and nothing else: Awake and Start are not repeated when an object becomes
    // active again.
    EXPECT_EQ(journal, std::vector<std::string>{"Start.Update"});
}

TEST(SceneObject, FindChildFollowsAPathOfNames) {
    HeadlessApp app;
    SceneObject& root = SceneObject::Create("UIRoot");
    SceneObject& menu = SceneObject::Create("Menu", &root);
    SceneObject& start = SceneObject::Create("Start", &menu);
    EXPECT_EQ(root.FindChild("Menu/Start"), &start);
    EXPECT_EQ(root.FindChild("Menu/Missing"), nullptr);
    // Each name in a path is matched against direct children, so a grandchild is not found by its
    // bare name.
    EXPECT_EQ(root.FindChild("Start"), nullptr);
}

// Copies value at the moment Awake runs. A seenInAwake of -1 means Awake has not run, and 0 means
// it ran before value was assigned.
struct Configured : Behaviour {
    int value{0};
    int seenInAwake{-1};
    void Awake() override { seenInAwake = value; }
};

TEST(Factory, AwakeSeesWhatTheFactorySetAndRunsBeforeItReturns) {
    HeadlessApp app;
    SceneObject& line = SceneObject::Create("Line");
    const Factory<Configured> make = [](SceneObject* parent) -> Configured& {
        SceneObject& object = SceneObject::Create("Note", parent);
        Configured& made = object.AddComponent<Configured>();
        // Awake must not run inside AddComponent above, or it would see 0. It has to wait for this
        // assignment and still be done when make returns, since no frame is run before the check.
        made.value = 7;
        return made;
    };
    Configured& first = make(&line);
    EXPECT_EQ(first.seenInAwake, 7);
    EXPECT_EQ(first.object().parent(), &line);
    EXPECT_EQ(line.childCount(), 1);
    EXPECT_THROW(Factory<>()(), std::logic_error);
}

TEST(Component, CannotBeMadeOutsideAnObject) {
    // Components come from AddComponent, which supplies the owning object. Recorder relies on this
    // when it reads object() in its initializer list.
    EXPECT_THROW(Configured(), std::logic_error);
}

} // namespace
} // namespace tovi
