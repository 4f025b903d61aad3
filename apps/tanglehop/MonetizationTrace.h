// The monetization module in the headless runner: the script's ads events, and the trace
// members `ads` (the ads manager after the frame, with the events it raised and the answers
// its show callbacks delivered during the frame), `consent` (the consent stand-in) and `sdk` (the
// advertising SDK's stand-in: the advertisement on screen, what is loaded, the network
// provider's retry counters).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/tanglehop/Script.h"
#include "engine/core/JsonWriter.h"

namespace TangleHop {

class MonetizationTrace {
public:
    // Starts recording the ads manager's events. Main thread, like everything here.
    MonetizationTrace();
    ~MonetizationTrace();
    MonetizationTrace(const MonetizationTrace&) = delete;
    MonetizationTrace& operator=(const MonetizationTrace&) = delete;

    // Calls the ads manager's operation; the two shows pass callbacks whose answers are
    // recorded (as "interstitial true", "rewarded false").
    void Apply(const ScriptEvent& event);
    // Writes `ads`, `consent` and `sdk` into a frame's trace line and clears the frame's records.
    void Describe(Engine::JsonWriter& out);

private:
    // What happened since the last trace line; shared with the show callbacks, which the ads
    // manager may keep after the session.
    struct Records {
        std::vector<std::string> events;
        std::vector<std::string> answers;
    };

    template <class Event, class Listener>
    void Subscribe(Event& event, Listener listener);

    std::shared_ptr<Records> records_ = std::make_shared<Records>();
    std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace TangleHop
