#include "quillmoor/Sdk/AdNetworkOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenInsets.h"

namespace Quillmoor::Sdk {
namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Vec2;

// The sizes and offsets below are in pixels of this layout, which the canvas scaler fits to the
// real screen.
constexpr Vec2 REFERENCE_RESOLUTION{1080.0f, 1920.0f};
// Reference pixels per density-independent pixel: the 1080-wide layout is a 360 dp screen.
constexpr float PIXELS_PER_DP = REFERENCE_RESOLUTION.x / STAND_IN_SCREEN_WIDTH_DP;
constexpr float MARGIN = 40.0f;
constexpr Vec2 CARD_SIZE{900.0f, 1100.0f};
constexpr Vec2 BADGE_SIZE{110.0f, 64.0f};
constexpr Vec2 CLOSE_SIZE{110.0f, 110.0f};
constexpr Vec2 COUNTDOWN_SIZE{460.0f, 64.0f};
constexpr Vec2 ACTION_SIZE{520.0f, 130.0f};
constexpr float PROGRESS_HEIGHT = 18.0f;

constexpr Color PAGE_COLOR{0.95f, 0.96f, 0.98f, 1.0f};
constexpr Color CARD_COLOR{0.09f, 0.55f, 0.6f, 1.0f};
constexpr Color ACTION_COLOR{0.98f, 0.55f, 0.15f, 1.0f};
constexpr Color BADGE_COLOR{0.98f, 0.77f, 0.18f, 1.0f};
constexpr Color CLOSE_COLOR{0.2f, 0.2f, 0.22f, 0.85f};
constexpr Color DARK_TEXT{0.15f, 0.15f, 0.18f, 1.0f};
constexpr Color GREY_TEXT{0.42f, 0.44f, 0.48f, 1.0f};
constexpr Color BANNER_COLOR{0.99f, 0.99f, 0.99f, 1.0f};
constexpr Color PROGRESS_BACK{0.8f, 0.82f, 0.85f, 1.0f};
constexpr Color WHITE{1.0f};

constexpr const char* ADVERTISER = "Brightleaf Seeds";
constexpr const char* TAGLINE = "Grow something wonderful. Free delivery all week.";

GameObject* AddElement(GameObject& parent, const std::string& name,
                       const Engine::RectPlacement& placement) {
    return Engine::CreateUiElement(parent.world(), &parent, name, placement);
}

// An image takes pointer hits only on request. The banner, the page and the close button ask for
// it; the badge, the card and the progress bar are decoration.
void AddImage(GameObject& object, Color color, bool raycastTarget = false) {
    auto* image = object.AddComponent<Engine::Image>();
    image->color = color;
    image->raycastTarget = raycastTarget;
}

Engine::Text* AddLabel(GameObject& parent, const std::string& name, const std::string& text,
                       int fontSize, Color color,
                       Engine::TextAnchor alignment = Engine::TextAnchor::MiddleCenter) {
    // The anchors span the parent, so a label is placed and sized through the element that holds
    // it.
    GameObject* object = AddElement(parent, name, {.anchorMin = {0, 0}, .anchorMax = {1, 1}});
    auto* label = object->AddComponent<Engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = alignment;
    label->richText = false;
    return label;
}

// The yellow "Ad" mark every advertisement of the network carries, at its parent's top-left.
void AddBadge(GameObject& parent, const std::string& name, float scale) {
    // The offset and the size shrink with the scale. At 1.0 the badge sits 20 pixels in from the
    // corner; at 0.6 it sits 12 pixels in, measures 66 by 38.4 and has a font size of 24.
    GameObject* badge = AddElement(parent, name,
                                   {.anchorMin = {0, 1},
                                    .anchorMax = {0, 1},
                                    .pivot = {0, 1},
                                    .position = {MARGIN * scale * 0.5f, -MARGIN * scale * 0.5f},
                                    .size = BADGE_SIZE * scale});
    AddImage(*badge, BADGE_COLOR);
    AddLabel(*badge, "Text", "Ad", static_cast<int>(40 * scale), DARK_TEXT);
}

// Both callers first give the object an image that takes pointer hits, which is the area that can
// be pressed.
Engine::Button* AddButton(GameObject& object, std::function<void()> onClick) {
    auto* button = object.AddComponent<Engine::Button>();
    button->onClick.AddListener(std::move(onClick));
    return button;
}

GameObject* AddCanvas(Engine::World& world) {
    GameObject* root = world.CreateObject(AdNetworkOverlay::OBJECT_NAME);
    // Scene loads would otherwise take the canvas away while an advertisement is showing.
    world.DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Engine::Canvas>();
    canvas->renderMode = Engine::RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = AdNetworkOverlay::SORTING_ORDER;
    auto* scaler = root->AddComponent<Engine::CanvasScaler>();
    scaler->uiScaleMode = Engine::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = REFERENCE_RESOLUTION;
    scaler->matchWidthOrHeight = 0.5f;
    root->AddComponent<Engine::GraphicRaycaster>();
    return root;
}

// Whether the world has an active event system other than `own`.
bool AnotherEventSystem(const Engine::World& world, const Engine::GameObject* own) {
    // Walks through the components of the whole world. The overlay's own system must be left out:
    // counted as another one, it would make Sync switch it off in one frame and on again in the
    // next.
    for (Engine::Component* c : world.AllComponents()) {
        auto* system = dynamic_cast<Engine::EventSystem*>(c);
        if (system && &system->gameObject() != own && system->isActiveAndEnabled()) return true;
    }
    return false;
}

// Interstitials and banners share the general caption, as would a value outside the enumeration.
// Without a default case a compiler can warn when a new format is not handled.
const char* FormatCaption(AdFormat format) {
    switch (format) {
        case AdFormat::Rewarded:
            return "Rewarded video";
        case AdFormat::AppOpen:
            return "Welcome back";
        case AdFormat::Interstitial:
        case AdFormat::Banner:
            break;
    }
    return "Sponsored";
}

// Does nothing when the object is gone or already in the wanted state, so it can be called each
// frame without activating anything again.
void SetShown(const Engine::Handle<GameObject>& object, bool shown) {
    if (GameObject* o = object.Get(); o && o->activeSelf() != shown) o->SetActive(shown);
}

}  // namespace

// The button listeners keep the raw overlay pointer, so the buttons must stay under the overlay's
// own root and go away with it.
AdNetworkOverlay* AdNetworkOverlay::Create(Engine::World& world, Controls controls) {
    GameObject* root = AddCanvas(world);
    auto* overlay = root->AddComponent<AdNetworkOverlay>();
    overlay->controls_ = std::move(controls);

    // No placement is given, because SyncBanner sets the anchors, pivot and size whenever the
    // banner is shown.
    GameObject* banner = AddElement(*root, BANNER, {});
    AddImage(*banner, BANNER_COLOR, true);
    // The game lays itself out clear of the banner's band, as it does of the test banner's.
    banner->AddComponent<Engine::ScreenEdgeReservation>();
    AddButton(*banner, [overlay] {
        // The control is looked up at the moment of the press, and an empty one is skipped.
        if (overlay->controls_.bannerClick) overlay->controls_.bannerClick();
    });
    AddBadge(*banner, "AdNetworkBannerBadge", 0.6f);
    AddLabel(*banner, "AdNetworkBannerText", std::string(ADVERTISER) + " - grow something today",
             34, DARK_TEXT);
    overlay->banner_ = banner;

    // The page takes every pointer hit, so nothing of the game below can be pressed.
    GameObject* page = AddElement(*root, FULL_SCREEN, {.anchorMin = {0, 0}, .anchorMax = {1, 1}});
    AddImage(*page, PAGE_COLOR, true);
    AddBadge(*page, "AdNetworkBadge", 1.0f);
    // Starts 170 pixels below the top edge, which is 20 pixels below the close button: that one
    // covers 40 to 150.
    GameObject* caption = AddElement(*page, "AdNetworkFormat",
                                     {.anchorMin = {0.5f, 1},
                                      .anchorMax = {0.5f, 1},
                                      .pivot = {0.5f, 1},
                                      .position = {0, -MARGIN - 130},
                                      .size = {700, 60}});
    overlay->formatLabel_ = AddLabel(*caption, "Text", "", 38, GREY_TEXT);

    GameObject* card = AddElement(*page, "AdNetworkCard", {.size = CARD_SIZE});
    AddImage(*card, CARD_COLOR);
    GameObject* headline = AddElement(*card, "AdNetworkHeadline",
                                      {.position = {0, 260}, .size = {CARD_SIZE.x - 80, 120}});
    AddLabel(*headline, "Text", ADVERTISER, 80, WHITE);
    GameObject* tagline = AddElement(*card, "AdNetworkTagline",
                                     {.position = {0, 40}, .size = {CARD_SIZE.x - 120, 200}});
    AddLabel(*tagline, "Text", TAGLINE, 46, WHITE);
    // Drawn to look like a button but without a button component, so a press on it calls neither
    // control.
    GameObject* action =
        AddElement(*card, "AdNetworkAction", {.position = {0, -330}, .size = ACTION_SIZE});
    AddImage(*action, ACTION_COLOR);
    AddLabel(*action, "Text", "INSTALL", 56, WHITE);

    // The right edge lies 40 + 110 + 20 = 170 pixels from the screen's edge, 20 pixels clear of
    // the close button. The text is right-aligned, so longer texts grow away from the button.
    GameObject* countdown = AddElement(*page, "AdNetworkCountdown",
                                       {.anchorMin = {1, 1},
                                        .anchorMax = {1, 1},
                                        .pivot = {1, 1},
                                        .position = {-MARGIN - CLOSE_SIZE.x - 20, -MARGIN - 20},
                                        .size = COUNTDOWN_SIZE});
    overlay->countdown_ =
        AddLabel(*countdown, "Text", "", 40, DARK_TEXT, Engine::TextAnchor::MiddleRight);

    GameObject* close = AddElement(*page, CLOSE_BUTTON,
                                   {.anchorMin = {1, 1},
                                    .anchorMax = {1, 1},
                                    .pivot = {1, 1},
                                    .position = {-MARGIN, -MARGIN},
                                    .size = CLOSE_SIZE});
    AddImage(*close, CLOSE_COLOR, true);
    AddLabel(*close, "Text", "X", 60, WHITE);
    AddButton(*close, [overlay] {
        if (overlay->controls_.close) overlay->controls_.close();
    });
    overlay->closeButton_ = close;

    // The anchors stretch the bar along the page's bottom edge; the width of 0 adds nothing to
    // that stretch.
    GameObject* progress = AddElement(*page, "AdNetworkProgress",
                                      {.anchorMin = {0, 0},
                                       .anchorMax = {1, 0},
                                       .pivot = {0.5f, 0},
                                       .size = {0, PROGRESS_HEIGHT}});
    AddImage(*progress, PROGRESS_BACK);
    // Both anchors start at the left edge, which gives an empty bar. SyncFullScreen moves the
    // right one, so 0.25 fills a quarter of the width whatever the screen's size.
    GameObject* fill = AddElement(*progress, "AdNetworkProgressFill",
                                  {.anchorMin = {0, 0}, .anchorMax = {0, 1}, .pivot = {0, 0.5f}});
    AddImage(*fill, ACTION_COLOR);
    overlay->progress_ = progress;
    overlay->progressFill_ = fill->GetComponent<Engine::RectTransform>();

    // Pointers reach the overlay through the scene's event system; this one stands in only
    // while the overlay shows something and the scene has none.
    GameObject* events = world.CreateObject("AdNetworkEventSystem", root);
    events->AddComponent<Engine::EventSystem>();
    events->AddComponent<Engine::StandaloneInputModule>();
    events->SetActive(false);
    overlay->eventSystem_ = events;

    overlay->fullScreen_ = page;
    // Hidden last, when the tree is complete; the first Sync shows what its snapshot asks for.
    banner->SetActive(false);
    page->SetActive(false);
    return overlay;
}

void AdNetworkOverlay::Sync(const AdNetworkSnapshot& snapshot,
                            const AdNetworkStandInSettings& settings, double secondsShown) {
    SyncBanner(snapshot);
    SyncFullScreen(snapshot, settings, secondsShown);
    const bool showing = snapshot.shown || snapshot.bannerShown;
    // The world is searched for another event system only while something is showing, so idle
    // frames do not pay for it. Asking again on each Sync lets the overlay's system give way once
    // a scene brings its own.
    SetShown(eventSystem_, showing && !AnotherEventSystem(world(), eventSystem_.Get()));
}

void AdNetworkOverlay::SyncBanner(const AdNetworkSnapshot& snapshot) {
    SetShown(banner_, snapshot.bannerShown);
    GameObject* banner = banner_.Get();
    if (!banner || !snapshot.bannerShown) return;
    auto* rect = banner->GetComponent<Engine::RectTransform>();
    // Anything but Top goes to the bottom edge.
    const float edge = snapshot.bannerPosition == AdPosition::Top ? 1.0f : 0.0f;
    // With anchor and pivot on the same edge, a position of zero puts the banner flush against it.
    rect->anchorMin = rect->anchorMax = {0.5f, edge};
    rect->pivot = {0.5f, edge};
    rect->anchoredPosition = {0.0f, 0.0f};
    // One dp is three reference pixels, so a banner of 320 by 50 dp becomes 960 by 150.
    rect->sizeDelta = Vec2(static_cast<float>(snapshot.bannerSize.width),
                           static_cast<float>(snapshot.bannerSize.height)) *
                      PIXELS_PER_DP;
}

void AdNetworkOverlay::SyncFullScreen(const AdNetworkSnapshot& snapshot,
                                      const AdNetworkStandInSettings& settings,
                                      double secondsShown) {
    SetShown(fullScreen_, snapshot.shown.has_value());
    if (!snapshot.shown) {
        // Forgetting the format makes the next advertisement write its caption and countdown
        // afresh, even if it has the same format as this one.
        drawnFormat_.reset();
        return;
    }
    const bool rewarded = *snapshot.shown == AdFormat::Rewarded;
    if (drawnFormat_ != snapshot.shown) {
        drawnFormat_ = snapshot.shown;
        if (Engine::Text* caption = formatLabel_.Get())
            caption->text = FormatCaption(*drawnFormat_);
        // SetText is called with 0 or more, so -1 matches no value and forces the next text to be
        // written. Without it, a number left by the previous format could equal the new one and
        // keep the old wording.
        countdownValue_ = -1;
    }
    SetShown(closeButton_, snapshot.closeAvailable);
    SetShown(progress_, rewarded);
    if (rewarded) {
        // The lower bound prevents a division by zero when the configured length is 0.
        const double length = std::max(settings.rewardedLengthSeconds, 1e-6);
        // An earned reward fills the bar outright, because the reward comes from a timer that need
        // not agree with the frame clock. Before that, 7.5 of 30 seconds gives 0.25.
        const double played =
            snapshot.rewardEarned ? 1.0 : std::clamp(secondsShown / length, 0.0, 1.0);
        if (Engine::RectTransform* fill = progressFill_.Get()) {
            fill->anchorMax.x = static_cast<float>(played);
        }
        // Rounded up, so with a length of 5 and 3.2 seconds shown it reads 2. It stays at 1 until
        // the reward is really earned, since 0 stands for the finished text.
        const int left =
            std::max(1, static_cast<int>(std::ceil(settings.rewardedLengthSeconds - secondsShown)));
        if (snapshot.rewardEarned) {
            SetText(countdown_.Get(), countdownValue_, 0, "Reward earned", "");
        } else {
            SetText(countdown_.Get(), countdownValue_, left, "Reward in ", " s");
        }
        // Rewarded videos stop here: the countdown label is shared and already holds the reward
        // text, so the close countdown below must not overwrite it.
        return;
    }
    // Also held at 1 or more until the snapshot says the advertisement can be closed, so the
    // countdown never runs out ahead of the button.
    const int left =
        snapshot.closeAvailable
            ? 0
            : std::max(
                  1, static_cast<int>(std::ceil(settings.closeButtonDelaySeconds - secondsShown)));
    if (snapshot.closeAvailable) {
        SetText(countdown_.Get(), countdownValue_, 0, "", "");
    } else {
        SetText(countdown_.Get(), countdownValue_, left, "Close in ", "");
    }
}

// Compares the number and not the wording, so a caller that changes the prefix while the number
// may stay the same must reset `shownValue` first. A value of 0 writes the prefix and suffix
// without a number. If the label is gone, the remembered value is left alone.
void AdNetworkOverlay::SetText(Engine::Text* label, int& shownValue, int value, const char* prefix,
                               const char* suffix) {
    if (!label || shownValue == value) return;
    shownValue = value;
    const bool withNumber = value > 0;
    label->text = std::string(prefix) + (withNumber ? std::to_string(value) : "") + suffix;
}

}  // namespace Quillmoor::Sdk
