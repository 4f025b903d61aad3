#include <emscripten/eventloop.h>

#include <algorithm>

#include "engine/core/ClockServices.h"

namespace Engine {

struct BrowserOneShotTimer::Pending {
    BrowserOneShotTimer* owner;
    std::function<void()> callback;
    long timeout = 0;
};

BrowserOneShotTimer::~BrowserOneShotTimer() {
    for (Pending* pending : pending_) {
        emscripten_clear_timeout(pending->timeout);
        delete pending;
    }
}

void BrowserOneShotTimer::Schedule(int64_t milliseconds, std::function<void()> callback) {
    if (!callback) return;
    auto* pending = new Pending{this, std::move(callback)};
    pending_.push_back(pending);
    // The browser keeps timeouts of equal delay in the order they were set.
    pending->timeout =
        emscripten_set_timeout(&BrowserOneShotTimer::Fire,
                               static_cast<double>(std::max<int64_t>(milliseconds, 0)), pending);
}

void BrowserOneShotTimer::Fire(void* data) {
    auto* pending = static_cast<Pending*>(data);
    auto& list = pending->owner->pending_;
    list.erase(std::find(list.begin(), list.end(), pending));
    // Taken out first, so the callback may schedule again.
    const std::function<void()> callback = std::move(pending->callback);
    delete pending;
    callback();
}

}  // namespace Engine
