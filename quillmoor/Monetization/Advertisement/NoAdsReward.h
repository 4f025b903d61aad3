// The no-ads offer. ApplyReward switches forced advertisements (interstitials and banners) off
// for good; every enabled offer then hides its offer object, and an offer enabled while they
// are off hides it at once. Forced advertisements count as off until the ads manager has
// loaded its saved state, so an offer enabled before that hides too. Main thread.
//
//   {"type": "NoAdsReward", "noAdsOfferObject": "Canvas/RemoveAds"}
//
// Bind the offer's confirmation to ApplyReward in the scene: a button's onClick entry
// {"target": <this object>, "method": "ApplyReward"}.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace Quillmoor {

class NoAdsReward : public Engine::Component {
public:
    // The offer to hide once forced advertisements are off; set in the scene.
    Engine::Handle<Engine::GameObject> noAdsOfferObject;

    void OnEnable() override;
    void OnDisable() override;
    // Scene fields: "noAdsOfferObject" (object path).
    void Deserialize(Engine::FieldReader& reader) override;

    // Switches forced advertisements off (saved, raised to every offer, banner removed).
    void ApplyReward();
    // True when forced advertisements are off.
    bool CheckDisableState() const;

private:
    void OnForcedAdDisabled();
    void HideOffer();

    int forcedAdDisabledListener_ = 0;
};

}  // namespace Quillmoor
