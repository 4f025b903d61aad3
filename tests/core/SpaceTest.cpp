// Transforms (world values through the hierarchy, Euler angles applied about z, then x, then
// y), the camera's screen mapping and the seeded random numbers.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <set>

#include "engine/core/Camera.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace {

using Engine::Camera;
using Engine::GameObject;
using Engine::Random;
using Engine::Vec2;
using Engine::Vec3;
using Engine::World;

// Compares engine results with values worked out by hand or by a second, simpler route, using
// small tolerances for float rounding. The transform tests change a parent, then read world values
// below it, since these are kept between reads and must follow each change. The camera fixture
// builds one tagged camera per case and sends points to the screen and back as rays. The random
// tests use fixed seeds, so a run that passes once gives the same draws the next time.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The angles are given per axis as (x, y, z), which is not the order in which they are applied.
struct EulerCase {
    Vec3 degrees;
    Vec3 input;
    Vec3 expected;  // worked out by hand, one axis at a time, right-handed
};

void PrintTo(const EulerCase& c, std::ostream* os) {
    *os << "euler (" << c.degrees.x << ", " << c.degrees.y << ", " << c.degrees.z << ")";
}

class EulerTest : public ::testing::TestWithParam<EulerCase> {};

// For {90, 90, 90} and input (1, 0, 0), the turn about z gives (0, 1, 0), the one about x gives
// (0, 0, 1), and the one about y gives (1, 0, 0) again.
TEST_P(EulerTest, RotatesAboutZThenXThenY) {
    const EulerCase c = GetParam();
    ExpectNear(Engine::QuatFromEuler(c.degrees) * c.input, c.expected);
}

// The mixed cases tell the order apart: x then z would give (0, 1, 0) for the first one.
INSTANTIATE_TEST_SUITE_P(Angles, EulerTest,
                         ::testing::Values(EulerCase{{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
                                           EulerCase{{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                           EulerCase{{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
                                           EulerCase{{90, 90, 90}, {1, 0, 0}, {1, 0, 0}},
                                           EulerCase{{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
                                           EulerCase{{0, 90, 90}, {0, 1, 0}, {0, 0, 1}},
                                           EulerCase{{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
                                           EulerCase{{0, 0, -90}, {0, 1, 0}, {1, 0, 0}}));

TEST(TransformTest, WorldValuesFollowTheParentChain) {
    World world;
    GameObject* parent = world.CreateObject("Parent");
    GameObject* child = world.CreateObject("Child", parent);
    parent->transform.localPosition = {10, 0, 0};
    parent->transform.SetLocalEulerAngles({0, 90, 0});
    parent->transform.localScale = Vec3(2.0f);
    child->transform.localPosition = {0, 1, 1};
    child->transform.SetLocalEulerAngles({0, 90, 0});

    // (0, 1, 1) scaled to (0, 2, 2), turned about y to (2, 2, 0), moved by (10, 0, 0).
    ExpectNear(child->transform.position(), {12, 2, 0});
    ExpectNear(child->transform.forward(), {0, 0, -1});  // two quarter turns about y
    // The parent's scale of 2 times the child's own 1.
    ExpectNear(child->transform.lossyScale(), Vec3(2.0f));
    ExpectNear(child->transform.TransformPoint({0, 0, 0}), {12, 2, 0});

    child->transform.SetPosition({10, 0, 4});
    // The world target is taken back through the parent: minus (10, 0, 0) leaves (0, 0, 4),
    // undoing the quarter turn about y gives (-4, 0, 0), and halving gives (-2, 0, 0).
    ExpectNear(child->transform.localPosition, {-2, 0, 0});
    ExpectNear(child->transform.position(), {10, 0, 4});

    // This sets the world rotation, so the parent's turn about y must not show in the result: x
    // goes straight to y.
    child->transform.SetRotation(Engine::QuatFromEuler({0, 0, 90}));
    ExpectNear(child->transform.rotation() * Vec3(1, 0, 0), {0, 1, 0});
}

TEST(TransformTest, ReparentingKeepsLocalValuesAndFindWalksNames) {
    World world;
    GameObject* a = world.CreateObject("A");
    GameObject* b = world.CreateObject("B");
    GameObject* c = world.CreateObject("C", b);
    a->transform.localPosition = {5, 0, 0};
    b->transform.localPosition = {1, 0, 0};
    // The local position stays (1, 0, 0), so the object moves in the world from x = 1 to x = 6,
    // and its child C moves with it.
    b->SetParent(a);
    ExpectNear(b->transform.localPosition, {1, 0, 0});
    ExpectNear(c->transform.position(), {6, 0, 0});
    // The path starts below the transform it is called on, so "A" itself is not part of it. A step
    // that matches no name gives null.
    EXPECT_EQ(a->transform.Find("B/C"), &c->transform);
    EXPECT_EQ(a->transform.Find("B/X"), nullptr);
    EXPECT_EQ(a->transform.GetChild(0), &b->transform);
    EXPECT_EQ(a->transform.GetChild(1), nullptr);
    // Objects with a parent are not listed, so B leaves the roots when it moves under A.
    EXPECT_EQ(world.RootObjects(), std::vector<GameObject*>{a});
}

// The world matrix straight from the local values up the chain, as a check on the kept one.
Engine::Mat4 ChainMatrix(const GameObject* object) {
    // Each parent is multiplied on the left, so the object's own matrix acts on a point first and
    // the root's last.
    Engine::Mat4 m(1.0f);
    for (const GameObject* o = object; o; o = o->parent())
        m = o->transform.LocalMatrix() * m;
    return m;
}

void ExpectWorldValuesFresh(const GameObject* object) {
    const Engine::Mat4 expected = ChainMatrix(object);
    const Engine::Mat4& kept = object->transform.LocalToWorldMatrix();
    // glm indexes a matrix by column first, then by row.
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(kept[c][r], expected[c][r], 1e-5f)
                << object->name << " [" << c << "][" << r << "]";
    }
    // Column 3 holds the translation, and column 2 shows where the local z axis points. The latter
    // is normalized because scale in the chain changes its length.
    ExpectNear(object->transform.position(), Vec3(expected[3]));
    ExpectNear(object->transform.forward(), glm::normalize(Vec3(expected[2])));
}

// Each change lands on world values that were already asked for (and so kept) below it.
TEST(TransformTest, KeptWorldValuesFollowEveryChangeAboveAndAfterReparenting) {
    World world;
    GameObject* board = world.CreateObject("Board");
    GameObject* other = world.CreateObject("Other");
    GameObject* snake = world.CreateObject("Snake", board);
    GameObject* eye = world.CreateObject("Eye", snake);
    other->transform.localPosition = {-3, 1, 0};
    eye->transform.localPosition = {0.5f, 0, 0.25f};
    // The changes build on each other, so their order matters: "other turned after the move" only
    // reaches the eye because the snake was put under that root just before.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"board moved",
         [&] {
             board->transform.localPosition = {1, 2, 3};
         }},
        {"board turned",
         [&] {
             board->transform.SetLocalEulerAngles({0, 90, 0});
         }},
        {"snake scaled", [&] { snake->transform.localScale = Vec3(2.0f, 1.0f, 0.5f); }},
        {"snake set to a world position",
         [&] {
             snake->transform.SetPosition({4, 0, 4});
         }},
        {"snake moved under another root", [&] { snake->SetParent(other); }},
        {"other turned after the move",
         [&] {
             other->transform.SetLocalEulerAngles({30, 0, 0});
         }},
        {"snake made a root", [&] { snake->SetParent(nullptr); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // Besides checking the state before the change, this read fills the kept values, so a
        // change that failed to mark them stale would show up in the checks after it.
        ExpectWorldValuesFresh(eye);
        change();
        ExpectWorldValuesFresh(snake);
        ExpectWorldValuesFresh(eye);
        // SetPosition inverts the parent's kept matrix: it must be the moved parent's.
        eye->transform.SetPosition({0.5f, 0.25f, -1});
        // The position passes through an inverted matrix and back, which adds rounding, hence the
        // wider tolerance.
        ExpectNear(eye->transform.position(), {0.5f, 0.25f, -1}, 1e-4f);
    }
}

// An object is active in the hierarchy only if it and its whole parent chain are active. The steps
// run in order on the same objects, each starting from the state the last one left.
TEST(TransformTest, ActiveInHierarchyFollowsActivationAndReparenting) {
    World world;
    GameObject* root = world.CreateObject("Root");
    GameObject* hidden = world.CreateObject("Hidden");
    GameObject* middle = world.CreateObject("Middle", root);
    GameObject* leaf = world.CreateObject("Leaf", middle);
    hidden->SetActive(false);
    struct Step {
        const char* name;
        std::function<void()> change;
        bool middleActive, leafActive;
    };
    // The second step changes nothing visible because the root is already off. The leaf's own flag
    // shows in the third: the root comes back and middle with it, but the leaf stays inactive.
    const std::vector<Step> steps = {
        {"root deactivated", [&] { root->SetActive(false); }, false, false},
        {"leaf deactivated below an inactive root", [&] { leaf->SetActive(false); }, false, false},
        {"root reactivated", [&] { root->SetActive(true); }, true, false},
        {"leaf reactivated", [&] { leaf->SetActive(true); }, true, true},
        {"middle moved under a hidden object", [&] { middle->SetParent(hidden); }, false, false},
        {"hidden object shown", [&] { hidden->SetActive(true); }, true, true},
        {"middle made a root", [&] { middle->SetParent(nullptr); }, true, true},
        {"middle moved back under an inactive root",
         [&] {
             root->SetActive(false);
             middle->SetParent(root);
         },
         false, false},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(middle->activeInHierarchy(), step.middleActive) << step.name;
        EXPECT_EQ(leaf->activeInHierarchy(), step.leafActive) << step.name;
        // A new object takes its state from the chain above it at once, without waiting for a
        // later activation change. Each round leaves one more child under the leaf.
        EXPECT_EQ(world.CreateObject("New", leaf)->activeInHierarchy(), step.leafActive)
            << step.name << ": a child made now";
    }
}

struct CameraCase {
    const char* name;
    bool orthographic;
    Vec3 position;
    Vec3 euler;
};

void PrintTo(const CameraCase& c, std::ostream* os) {
    *os << c.name;
}

class CameraTest : public ::testing::TestWithParam<CameraCase> {
protected:
    // The 540 by 960 screen puts the centre at (270, 480), which the test relies on. The tag is
    // what makes Camera::main() find this camera.
    CameraTest() {
        world.screen = {540, 960};
        GameObject* object = world.CreateObject("Main Camera");
        object->tag = "MainCamera";
        camera = object->AddComponent<Camera>();
        const CameraCase c = GetParam();
        camera->orthographic = c.orthographic;
        camera->nearClipPlane = 0.1f;
        object->transform.localPosition = c.position;
        object->transform.SetLocalEulerAngles(c.euler);
    }

    // The distance from `point` to the line of `ray`.
    static float DistanceToRay(const Engine::Ray& ray, Vec3 point) {
        // Taking away the part of v that runs along the ray leaves the perpendicular part. For a
        // ray along z from the origin and the point (3, 0, 7), that part is (0, 0, 7) and the
        // distance is 3. The line has no start, so points behind the origin count too.
        const Vec3 d = glm::normalize(ray.direction);
        const Vec3 v = point - ray.origin;
        return glm::length(v - d * glm::dot(v, d));
    }

    World world;
    // Owned by the world through its object; this is only a way to reach it.
    Camera* camera = nullptr;
};

TEST_P(CameraTest, ScreenPointAndRayRoundTrip) {
    const Vec3 forward = camera->transform().forward();
    EXPECT_EQ(Camera::main(), camera);
    const Vec3 centre = camera->WorldToScreenPoint(camera->transform().position() + forward * 5.0f);
    EXPECT_NEAR(centre.x, 270.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 480.0f, 1e-3f);
    // The third component is the distance in world units along the camera's forward axis, for
    // perspective and orthographic cameras alike.
    EXPECT_NEAR(centre.z, 5.0f, 1e-4f);

    for (Vec3 point : {Vec3(0.3f, 0.045f, -1.2f), Vec3(-1.0f, 0.045f, 1.5f), Vec3(0.7f, 1, 0.2f)}) {
        const Vec3 screen = camera->WorldToScreenPoint(point);
        const Engine::Ray ray = camera->ScreenPointToRay(screen);
        EXPECT_LT(DistanceToRay(ray, point), 1e-4f) << point.x << "," << point.z;
        // The distance check treats the ray as a full line, so the direction has to be checked
        // separately.
        EXPECT_GT(glm::dot(point - ray.origin, ray.direction), 0.0f) << "in front of the camera";
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    }
    // Screen right and up are the camera's own right and up.
    const Vec3 ahead = camera->transform().position() + forward * 5.0f;
    EXPECT_GT(camera->WorldToScreenPoint(ahead + camera->transform().right()).x, centre.x);
    EXPECT_GT(camera->WorldToScreenPoint(ahead + camera->transform().up()).y, centre.y);
}

// A pitch of 90 degrees turns forward from (0, 0, 1) to (0, -1, 0), so the two board cameras look
// straight down from a height of 6.2 with z as screen up. The tilted ones turn about more than one
// axis, so a mistake in the rotation order can show.
INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraTest,
    ::testing::Values(CameraCase{"BoardPerspective", false, {0, 6.2f, 0}, {90, 0, 0}},
                      CameraCase{"BoardOrthographic", true, {0, 6.2f, 0}, {90, 0, 0}},
                      CameraCase{"TiltedPerspective", false, {0.5f, 5, -4}, {50, 10, 5}},
                      CameraCase{"TiltedOrthographic", true, {1, 3, -3}, {40, -20, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CameraMainTest, IsTheFirstEnabledCameraTaggedMainCamera) {
    World world;
    EXPECT_EQ(Camera::main(), nullptr);
    // Made before the tagged camera, so taking simply the first camera would give the wrong one.
    auto* untagged = world.CreateObject("Side")->AddComponent<Camera>();
    GameObject* tagged = world.CreateObject("Main");
    tagged->tag = "MainCamera";
    auto* main = tagged->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), main);
    EXPECT_NE(Camera::main(), untagged);
    main->SetEnabled(false);
    // A disabled main camera leaves null; the untagged camera does not step in for it.
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST(RandomTest, TheSameSeedRepeatsTheSameSequence) {
    Random a(42);
    Random b(42);
    Random c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const uint32_t x = a.NextUInt();
        EXPECT_EQ(x, b.NextUInt());
        // Single draws of two seeds may agree, so one difference in 100 is enough. Once it is
        // found, the short circuit stops drawing from c, which does not touch a or b.
        differs = differs || x != c.NextUInt();
    }
    EXPECT_TRUE(differs);
    a.Seed(7);
    const float first = a.Range(-3.0f, 3.0f);
    // Moves the generator on, so the equality below can only come from the new seed.
    a.Range(-3.0f, 3.0f);
    a.Seed(7);
    EXPECT_EQ(a.Range(-3.0f, 3.0f), first) << "re-seeding restarts the sequence";
}

TEST(RandomTest, FloatRangesAreClosedAndCovered) {
    Random r(3);
    // Each starts outside the range on the far side, so the first draw replaces both.
    float low = 10.0f;
    float high = -10.0f;
    for (int i = 0; i < 20000; ++i) {
        const float v = r.Range(-2.0f, 5.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 5.0f);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // The outer 0.01 is 1/700 of the range of 7, so 20000 even draws should land there about 28
    // times at each end.
    EXPECT_LT(low, -1.99f);
    EXPECT_GT(high, 4.99f);
    EXPECT_EQ(r.Range(1.5f, 1.5f), 1.5f);
    // Bounds in the wrong order are accepted, and the result still lies between them.
    const float reversed = r.Range(4.0f, 2.0f);
    EXPECT_GE(reversed, 2.0f);
    EXPECT_LE(reversed, 4.0f);
}

TEST(RandomTest, IntegerRangesLeaveOutTheMaximum) {
    Random r(5);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(r.Range(-1, 2));
    // The minimum can be drawn but the maximum cannot, unlike in the float version.
    EXPECT_EQ(seen, (std::set<int>{-1, 0, 1}));
    EXPECT_EQ(r.Range(4, 4), 4);
    // An empty or reversed integer range gives the first argument back, where reversed float
    // bounds still span a range.
    EXPECT_EQ(r.Range(4, 1), 4);
    // The width of this range is 4294967295, which does not fit in a signed 32-bit int, so it must
    // be computed in a wider or unsigned type.
    const int wide = r.Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}

TEST(RandomTest, DiscAndSpherePointsHaveTheRightLengths) {
    Random r(9);
    Vec3 sum(0.0f);
    for (int i = 0; i < 5000; ++i) {
        const Vec2 disc = r.InsideUnitCircle();
        // Points may lie anywhere inside the circle, so only an upper limit applies, whereas
        // directions must have length 1.
        ASSERT_LE(glm::length(disc), 1.0f + 1e-6f);
        const Vec3 direction = r.OnUnitSphere();
        ASSERT_NEAR(glm::length(direction), 1.0f, 1e-5f);
        sum += direction;
    }
    // Even directions cancel out: the mean of 5000 has a length of about 1 / sqrt(5000), or 0.014.
    // Directions from only half the sphere would give about 0.5.
    EXPECT_LT(glm::length(sum / 5000.0f), 0.05f) << "directions spread over the whole sphere";
}

}  // namespace
