// The tracking-authorisation step of platforms with a tracking prompt. This platform has none,
// so the task skips itself; the ads manager never creates it here.
#pragma once

#include <string>

#include "quillmoor/Monetization/Advertisement/LoadingTask.h"

namespace Quillmoor {

class IDFALoadingTask final : public LoadingTask {
public:
    explicit IDFALoadingTask(std::string trackingDescription);

    const std::string& TrackingDescription() const { return trackingDescription_; }

protected:
    void OnTaskActivated() override;

private:
    std::string trackingDescription_;
};

}  // namespace Quillmoor
