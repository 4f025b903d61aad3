// The test provider's configuration, stored inside the ads settings.
#pragma once

#include "quillmoor/Monetization/Enums.h"

namespace Quillmoor {

class AdDummyContainer {
public:
    // The screen edge of the test banner.
    Quillmoor::BannerPosition BannerPosition() const { return bannerPosition; }

private:
    friend class SettingsParser;

    Quillmoor::BannerPosition bannerPosition = Quillmoor::BannerPosition::Bottom;
};

}  // namespace Quillmoor
