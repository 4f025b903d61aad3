#include "apps/tanglehop/HeadlessSession.h"

#include <mutex>
#include <optional>

#include "apps/tanglehop/GameSetup.h"
#include "apps/tanglehop/MonetizationTrace.h"
#include "apps/tanglehop/NetworkAdPause.h"
#include "apps/tanglehop/ScreenTrace.h"
#include "apps/tanglehop/SessionTimer.h"
#include "engine/core/AppState.h"
#include "engine/core/LoadSceneOnStart.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Audio.h"
#include "engine/ui/Button.h"
#include "game/HintSearch.h"
#include "game/LevelManager.h"
#include "game/SoundManager.h"
#include "quillmoor/Monetization/Platform.h"
#include "quillmoor/Sdk/AdNetworkStandIn.h"
#include "quillmoor/Sdk/ConsentStandIn.h"

namespace TangleHop {
namespace {

// Collects log lines between two trace frames. Lines may come from any thread.
class LogCollector {
public:
    LogCollector() {
        id_ = Engine::Log::AddListener([this](Engine::LogLevel level, std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.push_back({level, std::string(line)});
        });
    }
    ~LogCollector() { Engine::Log::RemoveListener(id_); }

    // Writes the lines collected as the array `log` and forgets them.
    void Take(Engine::JsonWriter& out) {
        std::lock_guard lock(mutex_);
        out.Array("log", [&] {
            for (const Line& line : lines_) {
                out.Object([&] {
                    out.Member("level", Engine::LogLevelName(line.level));
                    out.Member("text", line.text);
                });
            }
        });
        lines_.clear();
    }

private:
    struct Line {
        Engine::LogLevel level;
        std::string text;
    };

    std::mutex mutex_;
    std::vector<Line> lines_;
    int id_ = 0;
};

// A click on the button of the first active object with that name, as a pointer would give.
void ClickButton(Engine::World& world, const std::string& name) {
    Engine::GameObject* object = world.Find(name);
    Engine::Button* button = object ? object->GetComponent<Engine::Button>() : nullptr;
    if (!button) {
        Engine::Log::Warning("Script: no active button named " + name + " to click");
        return;
    }
    if (!button->Press()) Engine::Log::Warning("Script: button " + name + " is not interactable");
}

void ApplyEvent(Engine::World& world, MonetizationTrace& monetization, const ScriptEvent& event) {
    Engine::Input& input = world.input;
    switch (event.kind) {
        case ScriptEvent::Kind::Key:
            input.KeyDown(event.key);
            return;
        case ScriptEvent::Kind::Click:
            ClickButton(world, event.click);
            return;
        case ScriptEvent::Kind::Ads:
            monetization.Apply(event);
            return;
        case ScriptEvent::Kind::App:
            if (event.focus) {
                Engine::AppState::ReportFocus(*event.focus);
            } else {
                Engine::AppState::Report(event.app);
            }
            return;
        case ScriptEvent::Kind::Pointer:
            break;
    }
    const Engine::Vec2 p =
        event.cell ? CellToScreen(world, *event.cell)
                   : Engine::Vec2(event.screen->x,
                                  static_cast<float>(world.screen.height) - event.screen->y);
    switch (event.pointer) {
        case ScriptEvent::Pointer::Down:
            input.PointerDown(p);
            break;
        case ScriptEvent::Pointer::Move:
            input.PointerMove(p);
            break;
        case ScriptEvent::Pointer::Up:
            input.PointerUp(p);
            break;
    }
}

}  // namespace

struct HeadlessSession::State {
    // Declared first, so it outlives everything it may call back.
    SessionTimer timer;
    std::optional<LogCollector> log;  // only while traced
    Engine::World world;
    MonetizationTrace monetization;
    SdkStandIns sdks;
    std::unique_ptr<NetworkAdPause> adPause;
    Engine::JsonWriter lineWriter;  // for the lines asked for as documents
    float dt = 1.0f / 60.0f;
    int frame = 0;
    bool sceneLoaded = false;  // the first scene is loaded and not yet traced
    bool sceneInLine = false;  // the frame just run names its scene

    State() {
        // The module's retries and the consent stand-in run on the session's clock.
        Quillmoor::Platform::SetTimer(&timer);
    }
    ~State() {
        // The module and the consent service are process-wide; neither may keep this timer.
        if (&Quillmoor::Platform::Timer() == &timer) Quillmoor::Platform::SetTimer(nullptr);
        if (Quillmoor::Sdk::ConsentSdk::Get() == sdks.consent) {
            Quillmoor::Sdk::ConsentSdk::Install({});
        }
        if (Quillmoor::Sdk::MobileAds::Get() == sdks.adNetwork)
            Quillmoor::Sdk::MobileAds::Install({});
    }

    // One frame of the world, then the timer's callbacks that came due in it. Game time stands
    // still while the ad network's advertisement is on screen.
    void StepWorld() {
        world.Step(adPause ? adPause->GameStep(dt) : dt, dt);
        timer.FireDue(world.time.unscaledTime);
    }
};

HeadlessSession::HeadlessSession() = default;
HeadlessSession::~HeadlessSession() = default;

Engine::World& HeadlessSession::world() {
    return state_->world;
}

bool HeadlessSession::Start(const SessionConfig& config, std::ostream& errors) {
    RegisterAllComponents();
    state_ = std::make_unique<State>();
    if (config.traced) state_->log.emplace();
    Engine::World& world = state_->world;
    state_->dt = config.dt;
    world.screen = {config.screenWidth, config.screenHeight};
    world.random.Seed(config.seed);
    ConfigureWorld(world, config.dataDir, config.prefsFile);
    // A session starts in the foreground, whatever an earlier one in this process left.
    Engine::AppState::Report(Engine::AppLifecycle::Foreground);
    Engine::AppState::ReportFocus(true);
    state_->sdks = InstallSdkStandIns(world, true, state_->timer);
    state_->adPause = std::make_unique<NetworkAdPause>(state_->sdks.adNetwork);
    Brisklane::LevelManager::ForceReload();
    Brisklane::SoundManager::SetRecording(config.traced);
    // The hint's answer lands in the frame after the request on every run.
    Brisklane::HintSearch::SetWaitForAnswers(true);
    if (!world.LoadSceneNow(config.firstScene)) {
        errors << "the first scene '" << config.firstScene << "' could not be loaded\n";
        return false;
    }
    // A start-up scene runs until it has handed over, so that frame 1 is the first frame of
    // the scene it leads into.
    constexpr int MAX_SETUP_FRAMES = 600;
    if (auto* handOver = world.FindObjectOfType<Engine::LoadSceneOnStart>()) {
        if (!config.handOverTo.empty()) handOver->sceneName = config.handOverTo;
        const std::string first = world.activeSceneName();
        for (int i = 0; i < MAX_SETUP_FRAMES && world.activeSceneName() == first; ++i) {
            world.input.BeginFrame();
            state_->StepWorld();
        }
    }
    state_->sceneLoaded = true;
    return true;
}

void HeadlessSession::Advance(const std::vector<ScriptEvent>& events) {
    Engine::World& world = state_->world;
    world.input.BeginFrame();
    Engine::Audio::BeginFrame();
    for (const ScriptEvent& event : events)
        ApplyEvent(world, state_->monetization, event);
    state_->StepWorld();
    state_->frame++;
    state_->sceneInLine = state_->sceneLoaded || world.sceneLoadedThisFrame();
    state_->sceneLoaded = false;
}

nlohmann::json HeadlessSession::Step(const std::vector<ScriptEvent>& events) {
    Advance(events);
    nlohmann::json line;
    Describe(line);
    return line;
}

void HeadlessSession::Describe(nlohmann::json& line) {
    line = nlohmann::json::parse(WriteLine(state_->lineWriter));
}

void HeadlessSession::Describe(Engine::JsonWriter& out) {
    Engine::World& world = state_->world;
    out.Member("frame", state_->frame);
    if (state_->sceneInLine) out.Member("scene", world.activeSceneName());
    DescribeScreen(world, out);
    state_->monetization.Describe(out);
    out.Member("app", Engine::AppLifecycleName(Engine::AppState::Current()));
    out.Array("sounds", [&] {
        for (const char* operation : Brisklane::SoundManager::PlayedOperations())
            out.Value(operation);
    });
    Brisklane::SoundManager::ClearPlayedOperations();
    if (state_->log) {
        state_->log->Take(out);
    } else {
        out.Array("log", [] {});
    }
}

}  // namespace TangleHop
