/*
 * Builds the placeholder advertisement overlay in code and shows or hides its three elements by
 * switching their objects active. CreateObject makes the root canvas, then the controller, then
 * the banner and both panels; Init has to follow, because the elements start out visible. A panel
 * stays up until one of its buttons is pressed, which hides it, hands the result to AdsManager and
 * then reports the advertisement closed. The elements are reached through handles, so when one
 * yields no object, showing and hiding do nothing and the queries answer false.
 */
#include "quillmoor/Monetization/Advertisement/Providers/Dummy/AdDummyController.h"

#include <cassert>

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenInsets.h"
#include "quillmoor/Monetization/Advertisement/AdsManager.h"

namespace Quillmoor {
namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Vec2;

constexpr int SORTING_ORDER = 9999;
constexpr Vec2 REFERENCE_RESOLUTION{1080.0f, 1920.0f};
constexpr float MATCH_WIDTH_OR_HEIGHT = 0.5f;
// Sizes and positions here are canvas units measured against REFERENCE_RESOLUTION, not device
// pixels, so changing that resolution rescales the whole overlay.
constexpr float BANNER_HEIGHT = 84.0f;
constexpr Vec2 TITLE_SIZE{600.0f, 80.0f};
constexpr Vec2 BUTTON_SIZE{300.0f, 60.0f};
constexpr int BANNER_FONT_SIZE = 28;
constexpr int TITLE_FONT_SIZE = 36;
constexpr int BUTTON_FONT_SIZE = 24;
const Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
const Color BANNER_COLOR{0.2f, 0.6f, 0.2f, 0.9f};
const Color INTERSTITIAL_COLOR{0.1f, 0.1f, 0.1f, 0.95f};
const Color REWARDED_COLOR{0.1f, 0.1f, 0.3f, 0.95f};
const Color CLOSE_COLOR{0.8f, 0.2f, 0.2f, 1.0f};
const Color REWARD_COLOR{0.2f, 0.6f, 0.2f, 1.0f};

GameObject* CreateChild(GameObject& parent, const std::string& name) {
    return parent.world().CreateObject(name, &parent);
}

// Adds the RectTransform itself, so it is meant for a freshly created child that has none yet.
Engine::RectTransform* FillParent(GameObject& object) {
    auto* rect = object.AddComponent<Engine::RectTransform>();
    rect->FillParent();
    return rect;
}

// Anchors and pivot at the parent's centre.
void PlaceCentred(GameObject& object, Vec2 position, Vec2 size) {
    auto* rect = object.AddComponent<Engine::RectTransform>();
    // With both anchors on one point there is no stretching, so sizeDelta is the real size and
    // anchoredPosition the offset between the two centres.
    rect->anchorMin = rect->anchorMax = rect->pivot = Vec2(0.5f);
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
}

void AddImage(GameObject& object, Color color) {
    object.AddComponent<Engine::Image>()->color = color;
}

void AddLabel(GameObject& object, const std::string& text, int fontSize) {
    auto* label = object.AddComponent<Engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = Engine::TextAnchor::MiddleCenter;
    label->color = WHITE;
}

// A centred white title over a full-screen panel.
void CreateTitle(GameObject& panel, const std::string& text, Vec2 position) {
    GameObject* title = CreateChild(panel, "Title");
    PlaceCentred(*title, position, TITLE_SIZE);
    AddLabel(*title, text, TITLE_FONT_SIZE);
}

void SetShown(const Engine::Handle<GameObject>& object, bool shown) {
    if (GameObject* o = object.Get()) o->SetActive(shown);
}

bool IsShown(const Engine::Handle<GameObject>& object) {
    const GameObject* o = object.Get();
    // Asks for the state in the hierarchy, so an element under an inactive root counts as hidden
    // even if its own switch is on.
    return o && o->activeInHierarchy();
}

}  // namespace

AdDummyController* AdDummyController::CreateObject() {
    Engine::World* world = Engine::World::Current();
    assert(world && "the test provider builds its overlay inside a World");
    GameObject* root = world->CreateObject("[Ad Dummy Controller]");
    // The elements are children of this root, so keeping it across scene loads keeps them too.
    world->DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Engine::Canvas>();
    canvas->renderMode = Engine::RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = SORTING_ORDER;
    auto* scaler = root->AddComponent<Engine::CanvasScaler>();
    scaler->uiScaleMode = Engine::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = REFERENCE_RESOLUTION;
    scaler->matchWidthOrHeight = MATCH_WIDTH_OR_HEIGHT;
    root->AddComponent<Engine::GraphicRaycaster>();
    // The controller has to exist before the elements are built, since each Create...UI call
    // stores its handle in a member.
    auto* controller = root->AddComponent<AdDummyController>();
    controller->CreateBannerUI(*root);
    controller->CreateInterstitialUI(*root);
    controller->CreateRewardedVideoUI(*root);
    return controller;
}

void AdDummyController::Init(std::shared_ptr<const AdsSettings> settings) {
    adsSettings = std::move(settings);
    // Reads the member because the parameter has just been moved from. Without settings the banner
    // goes to the bottom edge.
    SetBannerPosition(adsSettings ? adsSettings->DummyContainer().BannerPosition()
                                  : BannerPosition::Bottom);
    HideBanner();
    SetShown(interstitialObject, false);
    SetShown(rewardedVideoObject, false);
}

void AdDummyController::SetBannerPosition(BannerPosition position) {
    // Recorded even when there is no banner, so that CreateBannerUI can apply it once the strip
    // exists.
    bannerPosition_ = position;
    GameObject* banner = bannerObject.Get();
    auto* rect = banner ? banner->GetComponent<Engine::RectTransform>() : nullptr;
    if (!rect) return;
    // Top gives 1: anchors (0,1) to (1,1) and pivot (0.5,1), so the strip hangs down from the
    // upper edge. Bottom gives 0 and the strip rises from the lower edge. The height is not
    // touched here.
    const float edge = position == BannerPosition::Top ? 1.0f : 0.0f;
    rect->anchorMin = {0.0f, edge};
    rect->anchorMax = {1.0f, edge};
    rect->pivot = {0.5f, edge};
    rect->anchoredPosition = Vec2(0.0f);
}

void AdDummyController::ShowBanner() {
    SetShown(bannerObject, true);
}

void AdDummyController::HideBanner() {
    SetShown(bannerObject, false);
}

void AdDummyController::ShowInterstitial() {
    SetShown(interstitialObject, true);
}

void AdDummyController::ShowRewardedVideo() {
    SetShown(rewardedVideoObject, true);
}

bool AdDummyController::IsBannerShown() const {
    return IsShown(bannerObject);
}

bool AdDummyController::IsInterstitialShown() const {
    return IsShown(interstitialObject);
}

bool AdDummyController::IsRewardedVideoShown() const {
    return IsShown(rewardedVideoObject);
}

void AdDummyController::CreateBannerUI(GameObject& parent) {
    GameObject* banner = CreateChild(parent, "Dummy Banner");
    auto* rect = banner->AddComponent<Engine::RectTransform>();
    // The width is added to the span between the anchors, which SetBannerPosition stretches from 0
    // to 1, so zero means exactly the parent's width.
    rect->sizeDelta = {0.0f, BANNER_HEIGHT};
    AddImage(*banner, BANNER_COLOR);
    // The game's canvases keep clear of the strip while it is shown.
    banner->AddComponent<Engine::ScreenEdgeReservation>();
    GameObject* text = CreateChild(*banner, "Text");
    FillParent(*text);
    AddLabel(*text, "TEST BANNER", BANNER_FONT_SIZE);
    // Must come before SetBannerPosition, which finds the strip through this handle and would
    // otherwise return without anchoring it.
    bannerObject = banner;
    SetBannerPosition(bannerPosition_);
}

void AdDummyController::CreateInterstitialUI(GameObject& parent) {
    GameObject* panel = CreateChild(parent, "Dummy Interstitial");
    FillParent(*panel);
    AddImage(*panel, INTERSTITIAL_COLOR);
    CreateTitle(*panel, "TEST INTERSTITIAL", {0.0f, 50.0f});
    // Assigned before the button is made, because the click handler copies the handle; in the
    // other order it would copy one that does not point at this panel.
    interstitialObject = panel;
    CreateButton(*panel, "CLOSE", {0.0f, -80.0f}, CLOSE_COLOR, [panel = interstitialObject] {
        // Hidden first, so code run by the two calls below already finds the panel gone and may
        // show another advertisement.
        SetShown(panel, false);
        AdsManager::ExecuteInterstitialCallback(true);
        AdsManager::OnProviderAdClosed(AdProvider::Dummy, AdType::Interstitial);
    });
}

void AdDummyController::CreateRewardedVideoUI(GameObject& parent) {
    GameObject* panel = CreateChild(parent, "Dummy Rewarded Video");
    FillParent(*panel);
    AddImage(*panel, REWARDED_COLOR);
    CreateTitle(*panel, "TEST REWARDED VIDEO", {0.0f, 80.0f});
    rewardedVideoObject = panel;
    // Shared by both buttons, which differ only in the result: false closes without a reward, true
    // grants it. The handle is captured by value, so the handlers do not depend on the controller.
    const auto closeWith = [panel = rewardedVideoObject](bool rewarded) {
        SetShown(panel, false);
        AdsManager::ExecuteRewardVideoCallback(rewarded);
        AdsManager::OnProviderAdClosed(AdProvider::Dummy, AdType::RewardedVideo);
    };
    // The offsets keep the rows apart: the title covers 40 to 120, CLOSE -50 to 10 and GET REWARD
    // -150 to -90, leaving gaps of 30 and 40 units.
    CreateButton(*panel, "CLOSE", {0.0f, -20.0f}, CLOSE_COLOR, [closeWith] { closeWith(false); });
    CreateButton(*panel, "GET REWARD", {0.0f, -120.0f}, REWARD_COLOR,
                 [closeWith] { closeWith(true); });
}

GameObject* AdDummyController::CreateButton(GameObject& parent, const std::string& label,
                                            Vec2 position, Color color,
                                            std::function<void()> onClick) {
    GameObject* object = CreateChild(parent, "Button_" + label);
    PlaceCentred(*object, position, BUTTON_SIZE);
    auto* image = object->AddComponent<Engine::Image>();
    image->color = color;
    auto* button = object->AddComponent<Engine::Button>();
    button->targetGraphic = image;
    // The listener takes over the function, so whatever it captured must stay valid for as long as
    // the button can be pressed.
    button->onClick.AddListener(std::move(onClick));
    GameObject* text = CreateChild(*object, "Text");
    FillParent(*text);
    AddLabel(*text, label, BUTTON_FONT_SIZE);
    return object;
}

}  // namespace Quillmoor
