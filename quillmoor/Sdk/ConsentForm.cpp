/*
 * Builds a modal question with two buttons out of engine UI objects and reports a single answer
 * through a callback. Show creates an overlay canvas, puts the form component on its root, and
 * nests the backdrop, panel, header, text and buttons below it with the helpers of the unnamed
 * namespace. Both button listeners lead to Answer, which lets the first press through, asks the
 * world to destroy the root and then runs the callback.
 */
#include "quillmoor/Sdk/ConsentForm.h"

#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"

namespace Quillmoor::Sdk {
namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Vec2;

// The layout is made for a 1080 x 1920 screen, scaled like the game's own canvases.
constexpr Vec2 REFERENCE_RESOLUTION{1080.0f, 1920.0f};
// Sizes are in canvas units of the reference resolution: a panel 900 wide on a canvas 1080 wide
// leaves 90 free on either side.
constexpr Vec2 PANEL_SIZE{900.0f, 860.0f};
constexpr float HEADER_HEIGHT = 170.0f;
constexpr Vec2 BUTTON_SIZE{360.0f, 140.0f};
constexpr float BUTTON_MARGIN = 70.0f;

constexpr Color BACKDROP_COLOR{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Color PANEL_COLOR{0.98f, 0.96f, 0.91f, 1.0f};
constexpr Color HEADER_COLOR{0.3f, 0.62f, 0.92f, 1.0f};
constexpr Color BODY_TEXT_COLOR{0.2f, 0.2f, 0.25f, 1.0f};
constexpr Color ACCEPT_COLOR{0.27f, 0.7f, 0.36f, 1.0f};
constexpr Color DECLINE_COLOR{0.78f, 0.78f, 0.8f, 1.0f};
constexpr Color WHITE{1.0f};

constexpr const char* TITLE = "Your privacy";
constexpr const char* BODY =
    "This game shows ads. With your consent, we and our partners use data from this device, "
    "such as identifiers, to choose and measure them.";

GameObject* AddElement(Engine::World& world, GameObject* parent, std::string name,
                       const Engine::RectPlacement& placement) {
    return Engine::CreateUiElement(world, parent, std::move(name), placement);
}

Engine::Image* AddImage(GameObject* object, Color color, bool raycastTarget) {
    auto* image = object->AddComponent<Engine::Image>();
    image->color = color;
    image->raycastTarget = raycastTarget;
    return image;
}

// A label filling `parent`, inset by `inset` canvas units on each side.
void AddLabel(Engine::World& world, GameObject* parent, std::string name, std::string text,
              int fontSize, Color color, float inset = 0.0f) {
    // The anchors span the whole parent and the size is added to that span, hence the negative
    // values: an inset of 10 in a parent 360 wide leaves a label 340 wide.
    GameObject* object =
        AddElement(world, parent, std::move(name),
                   {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {-2 * inset, -2 * inset}});
    auto* label = object->AddComponent<Engine::Text>();
    label->text = std::move(text);
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = Engine::TextAnchor::MiddleCenter;
    // The text is shown literally, so markup characters in a caption are not interpreted.
    label->richText = false;
}

// Anchors and pivot sit on the panel's bottom edge, so `anchorX` is the button's centre as a
// fraction of the panel's width, and the button covers heights 70 to 210.
Engine::Button* AddButton(Engine::World& world, GameObject* panel, std::string name, float anchorX,
                          Color color, std::string caption, Color captionColor) {
    GameObject* object = AddElement(world, panel, std::move(name),
                                    {.anchorMin = {anchorX, 0},
                                     .anchorMax = {anchorX, 0},
                                     .pivot = {0.5f, 0},
                                     .position = {0, BUTTON_MARGIN},
                                     .size = BUTTON_SIZE});
    // This image is the surface that receives the pointer hits for the button.
    AddImage(object, color, true);
    AddLabel(world, object, "Label", std::move(caption), 56, captionColor);
    return object->AddComponent<Engine::Button>();
}

GameObject* AddCanvas(Engine::World& world) {
    GameObject* root = world.CreateObject(ConsentForm::OBJECT_NAME);
    world.DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Engine::Canvas>();
    canvas->renderMode = Engine::RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = ConsentForm::SORTING_ORDER;
    auto* scaler = root->AddComponent<Engine::CanvasScaler>();
    scaler->uiScaleMode = Engine::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = REFERENCE_RESOLUTION;
    // Width and height weigh equally, so neither alone decides the scale on a screen that is not
    // 9:16.
    scaler->matchWidthOrHeight = 0.5f;
    root->AddComponent<Engine::GraphicRaycaster>();
    // An event system already running is reused, since a second one could deliver the same press
    // twice. One added here lives on the root and goes away with the form.
    if (!Engine::EventSystem::current()) {
        root->AddComponent<Engine::EventSystem>();
        root->AddComponent<Engine::StandaloneInputModule>();
    }
    return root;
}

}  // namespace

ConsentForm* ConsentForm::Show(Engine::World& world, AnswerCallback onAnswer) {
    GameObject* root = AddCanvas(world);
    // The component must sit on the canvas root, because Answer destroys the component's own
    // object to remove the whole form.
    auto* form = root->AddComponent<ConsentForm>();
    form->onAnswer_ = std::move(onAnswer);

    // The backdrop takes every pointer hit outside the panel, so nothing of the game below
    // can be pressed while the form is up.
    GameObject* backdrop =
        AddElement(world, root, "ConsentBackdrop", {.anchorMin = {0, 0}, .anchorMax = {1, 1}});
    AddImage(backdrop, BACKDROP_COLOR, true);
    GameObject* panel = AddElement(world, backdrop, "ConsentPanel", {.size = PANEL_SIZE});
    AddImage(panel, PANEL_COLOR, true);
    GameObject* header = AddElement(
        world, panel, "ConsentHeader",
        {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .size = {0, HEADER_HEIGHT}});
    // The header takes no hits itself; the panel behind it does.
    AddImage(header, HEADER_COLOR, false);
    AddLabel(world, header, "ConsentTitle", TITLE, 66, WHITE);
    // With a centred pivot the text area is 900 - 110 = 790 wide and 860 - 450 = 410 high, its
    // centre raised by 55 to height 485. It spans 280 to 690, ending exactly under the header (860
    // - 170) and 70 above the buttons.
    GameObject* body = AddElement(
        world, panel, "ConsentBody",
        {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .position = {0, 55}, .size = {-110, -450}});
    AddLabel(world, body, "ConsentText", BODY, 46, BODY_TEXT_COLOR);

    // Centres at 0.27 and 0.73 of 900 are 243 and 657, so the buttons cover 63 to 423 and 477 to
    // 837: equal side margins and a gap of 54.
    Engine::Button* decline =
        AddButton(world, panel, DECLINE_BUTTON, 0.27f, DECLINE_COLOR, "Decline", BODY_TEXT_COLOR);
    Engine::Button* accept =
        AddButton(world, panel, ACCEPT_BUTTON, 0.73f, ACCEPT_COLOR, "Accept", WHITE);
    // The raw `form` pointer is enough here, as the buttons holding these listeners are
    // descendants of the form's own object.
    decline->onClick.AddListener([form] { form->Answer(false); });
    accept->onClick.AddListener([form] { form->Answer(true); });
    return form;
}

void ConsentForm::Answer(bool accepted) {
    // Two event systems, or a click and a key in one frame, may press twice before the form
    // is gone at the end of the frame; only the first press answers.
    if (answered_) return;
    // Set before the callback runs, so a press triggered from inside the callback is ignored too.
    answered_ = true;
    // Destruction waits for the end of the frame, which keeps `onAnswer_` usable on the next line.
    world().Destroy(&gameObject());
    if (onAnswer_) onAnswer_(accepted);
}

}  // namespace Quillmoor::Sdk
