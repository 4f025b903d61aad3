/*
 * Looks up the dummy ad controller in the world and writes its state as one `overlay` object,
 * whose three members appear even when there is no controller.
 */
#include "apps/tanglehop/OverlayTrace.h"

#include "engine/core/World.h"
#include "quillmoor/Monetization/Advertisement/Providers/Dummy/AdDummyController.h"
#include "quillmoor/Monetization/Enums.h"

namespace TangleHop {

void DescribeOverlay(const Engine::World& world, Engine::JsonWriter& out) {
    const auto* overlay = world.FindObjectOfType<Quillmoor::AdDummyController>();
    out.Object("overlay", [&] {
        // The edge is read only while a banner is shown; otherwise the member gets an empty
        // optional.
        out.Member("banner", overlay && overlay->IsBannerShown()
                                 ? std::optional(Quillmoor::EnumName(overlay->BannerEdge()))
                                 : std::nullopt);
        out.Member("interstitial", overlay && overlay->IsInterstitialShown());
        out.Member("rewarded", overlay && overlay->IsRewardedVideoShown());
    });
}

}  // namespace TangleHop
