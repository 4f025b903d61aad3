#include "apps/tanglehop/OverlayTrace.h"

#include "engine/core/World.h"
#include "quillmoor/Monetization/Advertisement/Providers/Dummy/AdDummyController.h"
#include "quillmoor/Monetization/Enums.h"

namespace TangleHop {

void DescribeOverlay(const Engine::World& world, nlohmann::json& line) {
    const auto* overlay = world.FindObjectOfType<Quillmoor::AdDummyController>();
    nlohmann::json& out = line["overlay"];
    out["banner"] = overlay && overlay->IsBannerShown()
                        ? nlohmann::json(Quillmoor::EnumName(overlay->BannerEdge()))
                        : nlohmann::json(nullptr);
    out["interstitial"] = overlay && overlay->IsInterstitialShown();
    out["rewarded"] = overlay && overlay->IsRewardedVideoShown();
}

}  // namespace TangleHop
