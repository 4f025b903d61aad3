/*
 * Hides an offer object once forced advertisements are off. ApplyReward only tells AdsManager to
 * switch them off; the hiding comes back through the ForcedAdDisabled event, which reaches this
 * offer while it is enabled.
 */
#include "quillmoor/Monetization/Advertisement/NoAdsReward.h"

#include "engine/core/SceneLoader.h"
#include "quillmoor/Monetization/Advertisement/AdsManager.h"

namespace Quillmoor {

void NoAdsReward::Deserialize(Engine::FieldReader& reader) {
    reader.Read("noAdsOfferObject", noAdsOfferObject);
}

void NoAdsReward::OnEnable() {
    // The listener covers a switch-off from now on, the check below one that came earlier.
    forcedAdDisabledListener_ = AdsManager::ForcedAdDisabled.Add([this] { OnForcedAdDisabled(); });
    if (CheckDisableState()) HideOffer();
}

void NoAdsReward::OnDisable() {
    AdsManager::ForcedAdDisabled.Remove(forcedAdDisabledListener_);
    forcedAdDisabledListener_ = 0;
}

void NoAdsReward::ApplyReward() {
    AdsManager::DisableForcedAd();
}

bool NoAdsReward::CheckDisableState() const {
    return !AdsManager::IsForcedAdEnabled();
}

void NoAdsReward::OnForcedAdDisabled() {
    HideOffer();
}

void NoAdsReward::HideOffer() {
    if (Engine::GameObject* offer = noAdsOfferObject.Get()) offer->SetActive(false);
}

}  // namespace Quillmoor
