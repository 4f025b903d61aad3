// A soak of 2,000 reloads of the game scene in one headless session: wins, losses and the
// developer keys move between levels while advertising requests and banners come and go.
// Nothing of a board may outlive its scene: the live objects, components and routines, the
// renderer's GPU copies of textures and meshes (when a GL context can be made) and the memory
// in use come back to the same level after every reload.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "apps/tanglehop/HeadlessSession.h"
#include "engine/core/World.h"
#include "engine/gl/GlContext.h"
#include "engine/gl/GlRenderer.h"
#include "tests/core/TestSupport.h"

namespace {

using TangleHop::AdsOperation;
using TangleHop::ScriptEvent;

constexpr int RELOADS = 2000;
constexpr int MAX_FRAMES_PER_RELOAD = 120;
constexpr int GL_WIDTH = 135;
constexpr int GL_HEIGHT = 240;
// Headroom for the allocator's own bookkeeping; a board leaked per reload exceeds it long
// before the end.
constexpr long RESIDENT_HEADROOM_BYTES = 24L << 20;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer holds freed memory in quarantine, so resident memory grows by design there;
// its leak checker looks for what the soak looks for.
constexpr bool MEASURE_RESIDENT_MEMORY = false;
#else
constexpr bool MEASURE_RESIDENT_MEMORY = true;
#endif

long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// With a GL context the software driver maps memory of its own, outside the heap, and keeps
// it as it sees fit; the heap in use is then what the game's own memory is measured by.
long MemoryInUse(bool glContext) {
    return glContext ? static_cast<long>(mallinfo2().uordblks) : ResidentBytes();
}

ScriptEvent Click(const std::string& name) {
    ScriptEvent event;
    event.kind = ScriptEvent::Kind::Click;
    event.click = name;
    return event;
}

ScriptEvent Key(Engine::Key key) {
    ScriptEvent event;
    event.kind = ScriptEvent::Kind::Key;
    event.key = key;
    return event;
}

ScriptEvent Ads(AdsOperation operation) {
    ScriptEvent event;
    event.kind = ScriptEvent::Kind::Ads;
    event.ads = operation;
    return event;
}

// What must come back after every reload of the same kind.
struct Census {
    size_t objects = 0;
    size_t components = 0;
    size_t routines = 0;
    int glObjects = -1;  // the renderer's GPU copies of textures and meshes; -1: no GL context
    int levelIndex = -1;

    bool operator==(const Census&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Census& c) {
    return os << "{objects " << c.objects << ", components " << c.components << ", routines "
              << c.routines << ", GL objects " << c.glObjects << ", level index " << c.levelIndex
              << "}";
}

size_t CountObjects(const Engine::World& world) {
    size_t count = 0;
    std::vector<Engine::GameObject*> pending = world.RootObjects();
    while (!pending.empty()) {
        Engine::GameObject* object = pending.back();
        pending.pop_back();
        ++count;
        for (Engine::GameObject* child : object->children())
            pending.push_back(child);
    }
    return count;
}

class SoakTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("prefs.json", R"({"TangleHop_CurrentLevel": 1})");
        TangleHop::SessionConfig config;
        config.dataDir = std::string(TANGLEHOP_SOURCE_DIR) + "/assets";
        config.prefsFile = (dir / "prefs.json").string();
        config.firstScene = "Game";
        config.dt = 0.1f;  // the panels' delays pass in a few frames
        std::ostringstream errors;
        ASSERT_TRUE(session.Start(config, errors)) << errors.str();
        last = session.Step({});  // the scene's first frame, which reports its load
        std::string error;
        gl = Engine::OffscreenGl::Create(GL_WIDTH, GL_HEIGHT, &error);
        if (gl) {
            renderer = std::make_unique<Engine::GlRenderer>();
            if (!renderer->Init(&error)) renderer.reset();
        }
    }

    // Runs frames, with `frames[i]` in the i-th, until the scene is reloaded; false when it
    // never is.
    bool StepUntilReloaded(std::vector<std::vector<ScriptEvent>> frames) {
        for (int i = 0; i < MAX_FRAMES_PER_RELOAD; ++i) {
            const auto events =
                i < static_cast<int>(frames.size()) ? frames[i] : std::vector<ScriptEvent>{};
            last = session.Step(events);
            if (last.contains("scene")) return true;
        }
        return false;
    }

    Census Take() {
        Engine::World& world = session.world();
        Census census{CountObjects(world), world.AllComponents().size(), world.routineCount()};
        census.levelIndex = last.value("levelIndex", -2);
        if (renderer) {
            gl->Bind();
            // Drawn once, then the GPU copies of what is gone freed at once rather than at the
            // renderer's next periodic sweep.
            renderer->RenderFrame(world, GL_WIDTH, GL_HEIGHT);
            census.glObjects = static_cast<int>(renderer->ReleaseUnused());
        }
        return census;
    }

    TestSupport::TempDir dir;
    TestSupport::LogCapture quiet;
    TangleHop::HeadlessSession session;
    std::unique_ptr<Engine::OffscreenGl> gl;
    std::unique_ptr<Engine::GlRenderer> renderer;
    nlohmann::json last;
};

TEST_F(SoakTest, TwoThousandReloadsLeaveNothingBehind) {
    // One round of five reloads that ends on the level it started on (index 1): a win moves on,
    // a loss retries, two steps back and one forward by the developer keys. Advertising
    // requests and the banner run alongside.
    const std::vector<std::vector<std::vector<ScriptEvent>>> round{
        {{Click("DeveloperButton"), Ads(AdsOperation::RequestInterstitial)},
         {Click("TriggerWinButton")}},
        {{Click("DeveloperButton"), Ads(AdsOperation::ShowBanner)},
         {Click("TriggerLoseButton")},
         {},
         {Click("RetryButton")}},
        {{Key(Engine::Key::LeftArrow), Ads(AdsOperation::RequestRewardedVideo)}},
        {{Key(Engine::Key::LeftArrow), Ads(AdsOperation::HideBanner)}},
        {{Key(Engine::Key::RightArrow)}},
    };
    const size_t kinds = round.size();
    std::vector<Census> baseline(kinds);
    long residentLimit = 0;
    for (int reload = 0; reload < RELOADS; ++reload) {
        const size_t kind = static_cast<size_t>(reload) % kinds;
        ASSERT_TRUE(StepUntilReloaded(round[kind])) << "reload " << reload << " never came";
        const Census census = Take();
        // The first two rounds settle what lives for the whole run (persistent objects, the
        // renderer's shared resources); from then on every round must match the second.
        if (reload < static_cast<int>(2 * kinds)) {
            baseline[kind] = census;
        } else {
            ASSERT_EQ(census, baseline[kind]) << "reload " << reload;
        }
        if (MEASURE_RESIDENT_MEMORY && reload == static_cast<int>(2 * kinds)) {
            residentLimit = MemoryInUse(renderer != nullptr) + RESIDENT_HEADROOM_BYTES;
        }
        if (residentLimit) {
            ASSERT_LE(MemoryInUse(renderer != nullptr), residentLimit) << "reload " << reload;
        }
    }
    EXPECT_EQ(baseline[0].levelIndex, 2) << "the win moved on";
    EXPECT_EQ(baseline[1].levelIndex, 2) << "the loss retried the same level";
    EXPECT_EQ(baseline[4].levelIndex, 1) << "each round ends where it began";
}

}  // namespace
