#include "apps/tanglehop/NetworkAdPause.h"

#include "engine/core/AppState.h"
#include "engine/platform/Audio.h"
#include "quillmoor/Sdk/AdNetworkStandIn.h"

namespace TangleHop {

NetworkAdPause::NetworkAdPause(std::weak_ptr<const Quillmoor::Sdk::AdNetworkStandIn> sdk)
    : sdk_(std::move(sdk)) {
    // Coming back from the background resumes the sound; an advertisement still on screen
    // keeps it paused.
    appStateListener_ = Engine::AppState::Changed().Add([this](Engine::AppLifecycle state) {
        if (holding_ && state == Engine::AppLifecycle::Foreground) Engine::Audio::SetPaused(true);
    });
}

NetworkAdPause::~NetworkAdPause() {
    Engine::AppState::Changed().Remove(appStateListener_);
    if (holding_) Engine::Audio::SetPaused(false);
}

float NetworkAdPause::GameStep(float step) {
    const auto sdk = sdk_.lock();
    const bool adOnScreen = sdk && sdk->Snapshot().shown.has_value();
    if (adOnScreen != holding_) {
        holding_ = adOnScreen;
        Engine::Audio::SetPaused(adOnScreen);
    }
    return adOnScreen ? 0.0f : step;
}

}  // namespace TangleHop
