// The ads example screen: one button per ads-manager operation and an on-screen log that
// mirrors every log line of the program, each behind a coloured severity tag ("[ERR]" red,
// "[WRN]" yellow, "[LOG]" white). Log lines may arrive on any thread; they wait in a locked
// queue until the next frame moves them into the label, on the main thread. The log grows
// until it is cleared. Buttons and log widgets are set in the scene; any may be missing.
//
//   {"type": "AdsManagerExampleScript", "showBannerButton": "Canvas/Banner/ShowBannerButton",
//    ..., "logText": "Canvas/Log/View/LogText", "logScrollRect": "Canvas/Log/View"}
#pragma once

#include <atomic>
#include <mutex>
#include <queue>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/ScrollRect.h"

namespace Quillmoor {

class AdsManagerExampleScript : public Engine::Component {
public:
    Engine::Handle<Engine::Button> showBannerButton;
    Engine::Handle<Engine::Button> hideBannerButton;
    Engine::Handle<Engine::Button> destroyBannerButton;
    Engine::Handle<Engine::Button> checkInterstitialStatusButton;
    Engine::Handle<Engine::Button> requestInterstitialButton;
    Engine::Handle<Engine::Button> showInterstitialButton;
    Engine::Handle<Engine::Button> checkRewardedStatusButton;
    Engine::Handle<Engine::Button> requestRewardedButton;
    Engine::Handle<Engine::Button> showRewardedButton;
    Engine::Handle<Engine::Button> resetConsentButton;
    Engine::Handle<Engine::Button> checkConsentStatusButton;
    Engine::Handle<Engine::Button> checkConsentRequirementButton;
    Engine::Handle<Engine::Text> logText;
    Engine::Handle<Engine::ScrollRect> logScrollRect;
    Engine::Handle<Engine::Button> clearLogButton;

    void OnEnable() override;
    void OnDisable() override;
    // Moves the queued lines into the log, once per frame.
    void Update() override;
    // Scene fields: every button and widget above by its object path.
    void Deserialize(Engine::FieldReader& reader) override;

    // The log as shown: each line with its tag, each followed by "\n". Main thread.
    const std::string& LogContent() const { return logContent; }

    // The log listener: queues the line behind its severity tag. Any thread; takes only the
    // queue's lock, and logs nothing. The engine's log has three levels and no stack traces.
    void HandleLog(std::string_view logString, Engine::LogLevel type);

private:
    void OnShowBanner();
    void OnHideBanner();
    void OnDestroyBanner();
    void OnCheckInterstitialStatus();
    void OnRequestInterstitial();
    void OnShowInterstitial();
    void OnCheckRewardedStatus();
    void OnRequestRewarded();
    void OnShowRewarded();
    void OnResetConsent();
    void OnCheckConsentStatus();
    void OnCheckConsentRequirement();
    void OnClearLog();

    // Writes `message` to the program's log as an information line; it reaches the screen
    // through HandleLog like every other line.
    static void Log(const std::string& message);
    void UpdateLogDisplay();
    void Listen(const Engine::Handle<Engine::Button>& button,
                void (AdsManagerExampleScript::*handler)());

    std::string logContent;
    std::queue<std::string> pendingLogMessages;
    // Set with the queue's lock held; read without it to skip frames with nothing new.
    std::atomic<bool> logDirty{false};
    std::mutex pendingLogMessagesLock;

    int logListener_ = 0;
    std::vector<std::pair<Engine::Handle<Engine::Button>, int>> clickListeners_;
};

}  // namespace Quillmoor
