// The consent form: one answer per form, the game below unreachable while it is up, kept
// across scene loads, usable in a scene without an event system, and drawn on top.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"
#include "quillmoor/Sdk/ConsentForm.h"
#include "tests/core/TestSupport.h"
#include "tests/platform/OffscreenFixture.h"

namespace {

using Engine::GameObject;
using Engine::Vec2;
using Quillmoor::Sdk::ConsentForm;

constexpr float DT = 1.0f / 60.0f;

class ConsentFormTest : public ::testing::Test {
protected:
    void AddEventSystem() {
        GameObject* events = world_.CreateObject("EventSystem");
        events->AddComponent<Engine::EventSystem>();
        events->AddComponent<Engine::StandaloneInputModule>();
    }

    ConsentForm* Show() {
        return ConsentForm::Show(world_, [this](bool accepted) { answers_.push_back(accepted); });
    }

    Engine::Button* ButtonNamed(const char* name) {
        GameObject* object = world_.Find(name);
        return object ? object->GetComponent<Engine::Button>() : nullptr;
    }

    // The screen point at the centre of the form's element named `name`.
    Vec2 ScreenCentreOf(const std::string& name) {
        Engine::CanvasLayout layout;
        Engine::LayoutCanvas(*world_.Find(ConsentForm::OBJECT_NAME)->GetComponent<Engine::Canvas>(),
                             layout);
        for (const Engine::UiElement& element : layout.elements) {
            if (element.graphic->gameObject().name == name) {
                return layout.ToScreen(element.rect.center());
            }
        }
        ADD_FAILURE() << "no element " << name;
        return {};
    }

    void Click(Vec2 point) {
        world_.input.BeginFrame();
        world_.input.PointerDown(point);
        world_.Step(DT);
        world_.input.BeginFrame();
        world_.input.PointerUp(point);
        world_.Step(DT);
    }

    Engine::World world_;
    std::vector<bool> answers_;
};

TEST_F(ConsentFormTest, OnlyTheFirstPressAnswersAndTheFormGoesAtTheEndOfTheFrame) {
    Show();
    Engine::Button* accept = ButtonNamed(ConsentForm::ACCEPT_BUTTON);
    Engine::Button* decline = ButtonNamed(ConsentForm::DECLINE_BUTTON);
    ASSERT_NE(accept, nullptr);
    ASSERT_NE(decline, nullptr);
    EXPECT_TRUE(decline->Press());
    accept->Press();
    decline->Press();
    EXPECT_EQ(answers_, std::vector<bool>{false});
    world_.Step(DT);
    EXPECT_EQ(world_.Find(ConsentForm::OBJECT_NAME), nullptr);
}

TEST_F(ConsentFormTest, ButtonsCarryTheirCaptions) {
    Show();
    for (const auto& [button, caption] : {std::pair{ConsentForm::ACCEPT_BUTTON, "Accept"},
                                          std::pair{ConsentForm::DECLINE_BUTTON, "Decline"}}) {
        const auto* label = world_.Find(button)->GetComponentInChildren<Engine::Text>();
        ASSERT_NE(label, nullptr) << button;
        EXPECT_EQ(label->text, caption);
    }
}

// A full-screen game button under the form: while the form is up only the form answers.
TEST_F(ConsentFormTest, GameBelowCannotBePressedWhileTheFormIsUp) {
    AddEventSystem();
    GameObject* gameCanvas = world_.CreateObject("GameCanvas");
    gameCanvas->AddComponent<Engine::Canvas>()->sortingOrder = 20;
    gameCanvas->AddComponent<Engine::GraphicRaycaster>();
    GameObject* gameButton = world_.CreateObject("GameButton", gameCanvas);
    gameButton->AddComponent<Engine::RectTransform>()->FillParent();
    gameButton->AddComponent<Engine::Image>();
    int gamePresses = 0;
    gameButton->AddComponent<Engine::Button>()->onClick.AddListener([&] { ++gamePresses; });
    world_.Step(DT);

    Show();
    Click({3.0f, 3.0f});  // the backdrop
    EXPECT_EQ(gamePresses, 0);
    EXPECT_TRUE(answers_.empty());
    Click(ScreenCentreOf(ConsentForm::ACCEPT_BUTTON));
    EXPECT_EQ(answers_, std::vector<bool>{true});
    EXPECT_EQ(gamePresses, 0);

    Click({3.0f, 3.0f});  // the form is gone: the game has the pointer again
    EXPECT_EQ(gamePresses, 1);
}

// Without an event system in the scene the form brings one, so a pointer still answers it;
// with one it adds none (two would each handle the same click).
TEST_F(ConsentFormTest, BringsAnEventSystemOnlyWhenTheSceneHasNone) {
    ConsentForm* form = Show();
    EXPECT_NE(form->gameObject().GetComponent<Engine::EventSystem>(), nullptr);
    Click(ScreenCentreOf(ConsentForm::DECLINE_BUTTON));
    EXPECT_EQ(answers_, std::vector<bool>{false});
    world_.Step(DT);

    AddEventSystem();
    EXPECT_EQ(Show()->gameObject().GetComponent<Engine::EventSystem>(), nullptr);
}

TEST_F(ConsentFormTest, ScenesLoadedWhileTheFormIsUpKeepIt) {
    TestSupport::TempDir dir;
    dir.Write("Scenes/Next.json", R"({"objects": [{"name": "SceneObject"}]})");
    world_.assets.SetRoot(dir.path());
    Show();
    ASSERT_TRUE(world_.LoadSceneNow("Next"));
    world_.Step(DT);
    EXPECT_NE(world_.Find(ConsentForm::OBJECT_NAME), nullptr);
    ASSERT_NE(ButtonNamed(ConsentForm::ACCEPT_BUTTON), nullptr);
    EXPECT_TRUE(ButtonNamed(ConsentForm::ACCEPT_BUTTON)->Press());
    EXPECT_EQ(answers_, std::vector<bool>{true});
}

// Drawn by the GL renderer over a white game canvas of a higher order than any of the game's:
// the backdrop dims the corners, the panel and the accept button show their own colours.
class ConsentFormRenderTest : public PlatformTest::OffscreenFixture {
protected:
    // The drawn pixel at `fraction` of the form's element named `name`.
    Engine::Color PixelIn(const std::string& name, Vec2 fraction) {
        Engine::CanvasLayout layout;
        Engine::LayoutCanvas(*world_.Find(ConsentForm::OBJECT_NAME)->GetComponent<Engine::Canvas>(),
                             layout);
        for (const Engine::UiElement& element : layout.elements) {
            if (element.graphic->gameObject().name != name) continue;
            const Vec2 p = layout.ToScreen(element.rect.min + element.rect.size() * fraction);
            return Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
        }
        ADD_FAILURE() << "no element " << name;
        return {};
    }
};

TEST_F(ConsentFormRenderTest, DrawsOverTheGameWithADimmedBackdrop) {
    GameObject* game = world_.CreateObject("GameCanvas");
    game->AddComponent<Engine::Canvas>()->sortingOrder = 20;
    GameObject* white = world_.CreateObject("White", game);
    white->AddComponent<Engine::RectTransform>()->FillParent();
    white->AddComponent<Engine::Image>()->color = Engine::Color(1.0f);
    ConsentForm::Show(world_, [](bool) {});
    Render();

    EXPECT_NEAR(Pixel(1, 1).x, 0.4f, 0.02f) << "white under a 60 % black backdrop";
    // Between the text and the buttons the panel shows; low left in the accept button, clear
    // of its caption, the button's green.
    const Engine::Color panel = PixelIn("ConsentPanel", {0.5f, 0.285f});
    EXPECT_GT(Brightness(panel), 0.85f) << "the light panel";
    const Engine::Color accept = PixelIn(ConsentForm::ACCEPT_BUTTON, {0.15f, 0.2f});
    EXPECT_GT(accept.y, accept.x + 0.2f) << "the green accept button";
}

}  // namespace
