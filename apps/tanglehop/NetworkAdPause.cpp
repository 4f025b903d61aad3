#include "apps/tanglehop/NetworkAdPause.h"

#include "engine/core/AppState.h"
#include "engine/platform/Audio.h"
#include "game/PauseMenu.h"
#include "quillmoor/Sdk/AdNetworkStandIn.h"

namespace TangleHop {
namespace {

// Whether something other than an advertisement keeps the sound paused.
bool SoundHeldElsewhere() {
    return Brisklane::PauseMenu::IsGamePaused() ||
           Engine::AppState::Current() == Engine::AppLifecycle::Background;
}

}  // namespace

NetworkAdPause::NetworkAdPause(std::weak_ptr<const Quillmoor::Sdk::AdNetworkStandIn> sdk)
    : sdk_(std::move(sdk)) {}

NetworkAdPause::~NetworkAdPause() {
    if (holding_ && !SoundHeldElsewhere()) Engine::Audio::SetPaused(false);
}

float NetworkAdPause::GameStep(float step) {
    const auto sdk = sdk_.lock();
    const bool adOnScreen = sdk && sdk->Snapshot().shown.has_value();
    // Whoever resumed the sound meanwhile (the app coming back, the pause menu closing) did not
    // know of the advertisement: it stays paused until the advertisement goes.
    if (adOnScreen && !Engine::Audio::IsPaused()) Engine::Audio::SetPaused(true);
    if (!adOnScreen && holding_ && !SoundHeldElsewhere()) Engine::Audio::SetPaused(false);
    holding_ = adOnScreen;
    return adOnScreen ? 0.0f : step;
}

}  // namespace TangleHop
