#include "quillmoor/Sdk/MobileAds.h"

namespace Quillmoor::Sdk {

namespace {
// Installed at start-up, read by the provider on the main thread and by tests.
std::mutex sdkMutex;
std::shared_ptr<IMobileAds> installedSdk;
}  // namespace

void MobileAds::Install(std::shared_ptr<IMobileAds> sdk) {
    std::lock_guard lock(sdkMutex);
    installedSdk = std::move(sdk);
}

std::shared_ptr<IMobileAds> MobileAds::Get() {
    std::lock_guard lock(sdkMutex);
    return installedSdk;
}

}  // namespace Quillmoor::Sdk
