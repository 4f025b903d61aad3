// The consent step: asks the consent service whether the user must consent, shows its form
// when required, and completes when the form is dismissed. Every outcome lets start-up go on.
#pragma once

#include "quillmoor/Monetization/Advertisement/LoadingTask.h"

namespace Quillmoor {

class UMPLoadingTask final : public LoadingTask {
public:
    UMPLoadingTask();

protected:
    void OnTaskActivated() override;
};

}  // namespace Quillmoor
