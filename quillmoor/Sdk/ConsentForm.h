// The consent stand-in's form, built in code from the engine's interface: a persistent overlay
// canvas above the game with a dimmed backdrop and a panel holding a title, a short text and
// the buttons "Accept" and "Decline". Main thread only.
#pragma once

#include <functional>

#include "engine/core/Component.h"

namespace Engine {
class World;
}

namespace Quillmoor::Sdk {

class ConsentForm : public Engine::Component {
public:
    using AnswerCallback = std::function<void(bool accepted)>;

    static constexpr const char* OBJECT_NAME = "[Consent Form]";
    static constexpr const char* ACCEPT_BUTTON = "ConsentAcceptButton";
    static constexpr const char* DECLINE_BUTTON = "ConsentDeclineButton";
    // Above every canvas of the game's scenes.
    static constexpr int SORTING_ORDER = 1000;

    // Builds the form as a root object of `world` that scene loads keep. `onAnswer` runs once,
    // with the button that was pressed first; the form then removes itself. When the world has
    // no event system the form brings its own, so a pointer can still answer it.
    static ConsentForm* Show(Engine::World& world, AnswerCallback onAnswer);

    bool answered() const { return answered_; }

private:
    void Answer(bool accepted);

    AnswerCallback onAnswer_;
    bool answered_ = false;
};

}  // namespace Quillmoor::Sdk
