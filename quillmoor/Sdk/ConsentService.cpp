#include "quillmoor/Sdk/ConsentService.h"

#include <mutex>

namespace Quillmoor::Sdk {

namespace {
// Installed once at start-up, read from the consent step and its SDK callbacks.
std::mutex serviceMutex;
std::shared_ptr<IConsentService> installedService;
}  // namespace

void ConsentSdk::Install(std::shared_ptr<IConsentService> service) {
    std::lock_guard lock(serviceMutex);
    installedService = std::move(service);
}

std::shared_ptr<IConsentService> ConsentSdk::Get() {
    std::lock_guard lock(serviceMutex);
    return installedService;
}

}  // namespace Quillmoor::Sdk
