// The level countdown, its display (alarm colour, pulse, frozen indicator) and the level label.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/constants.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/LevelManager.h"
#include "game/LoseWinPanelManager.h"
#include "game/SoundManager.h"
#include "game/TangleHopGame.h"

namespace Brisklane {
namespace {

// Runs the level clock and keeps its label in step. Each UpdateTimer call spends the frame's time
// on either the freeze or the countdown, then settles a loss, the frozen indicator and the label,
// in that order. The last seconds turn the label red and pulse it once per whole second.
constexpr float ALARM_THRESHOLD = 5.0f;
const Engine::Color ALARM_COLOR{1.0f, 0.0f, 0.0f, 1.0f};
constexpr float PULSE_LENGTH = 0.3f;
constexpr float PULSE_STRENGTH = 0.25f;

// Longer times show as this many seconds: any float then turns into an int without overflow.
constexpr float MAX_SHOWN_SECONDS = 99999.0f * 60.0f;

// "M:SS" with minutes up to 99999; `timeLeft` is never negative here.
void FormatCountdown(float timeLeft, char (&out)[24]) {
    const float shown = timeLeft < MAX_SHOWN_SECONDS ? timeLeft : MAX_SHOWN_SECONDS;
    // Both parts round down: 125.7 seconds gives 2 minutes and 5 seconds, shown as "2:05", and the
    // last second reads "0:00" while the clock still runs.
    const int minutes = static_cast<int>(std::floor(shown / 60.0f));
    const int seconds = static_cast<int>(std::floor(std::fmod(shown, 60.0f)));
    std::snprintf(out, sizeof out, "%d:%02d", minutes, seconds);
}

}  // namespace

// Nothing here tests gameOver_, so the caller must stop calling once it is set, or the loss would
// be played again.
void TangleHopGame::UpdateTimer() {
    const float dt = world().time.deltaTime;
    if (_timeFrozen) {
        _freezeTimeLeft -= dt;
        if (_freezeTimeLeft <= 0.0f) {
            _timeFrozen = false;
            _freezeTimeLeft = 0.0f;
        }
    } else {
        timeLeft_ -= dt;
    }

    Engine::Text* label = _countBackText.Get();
    if (timeLeft_ <= 0.0f) {
        timeLeft_ = 0.0f;
        gameOver_ = true;
        if (label) label->text = "0:00";
        SoundManager::PlayIfPresent(&SoundManager::PlayGameOver);
        if (LoseWinPanelManager* panel = panelManager_.Get()) panel->ShowLose();
        return;
    }

    char text[24];
    FormatCountdown(timeLeft_, text);

    GameObject* frozen = _frozenImage.Get();
    if (!_wasFrozenLastFrame && _timeFrozen && frozen) frozen->SetActive(true);
    if (_wasFrozenLastFrame && !_timeFrozen && frozen) frozen->SetActive(false);
    // Stored after both comparisons, so the indicator is switched only on the frame where the
    // freeze starts or ends.
    _wasFrozenLastFrame = _timeFrozen;

    if (!label) return;
    if (label->text != text) label->text = text;
    Transform& labelTransform = label->gameObject().transform;

    if (timeLeft_ > ALARM_THRESHOLD || _timeFrozen) {
        label->color = _countBackDefaultColor;
        labelTransform.localScale = Vec3(1.0f);
        // No whole second equals -1, so the first frame in the alarm range starts a pulse at once.
        _lastWholeSec = -1;
        _countBackPulseTimer = -1.0f;
        return;
    }

    label->color = ALARM_COLOR;
    const int wholeSecond = static_cast<int>(std::floor(timeLeft_));
    if (wholeSecond == _lastWholeSec) {
        // A negative timer means this second's pulse has finished.
        if (_countBackPulseTimer < 0.0f) return;
    } else {
        _lastWholeSec = wholeSecond;
        _countBackPulseTimer = 0.0f;
    }
    _countBackPulseTimer += dt;
    if (_countBackPulseTimer < PULSE_LENGTH) {
        // Half a sine wave: the scale rises from 1 to 1.25 at 0.15 seconds and is back at 1 by
        // 0.3.
        const float k = 1.0f + PULSE_STRENGTH *
                                   std::sin(glm::pi<float>() * _countBackPulseTimer / PULSE_LENGTH);
        labelTransform.localScale = Vec3(k);
    } else {
        labelTransform.localScale = Vec3(1.0f);
        _countBackPulseTimer = -1.0f;
    }
}

void TangleHopGame::ShowStartingTime() {
    Engine::Text* label = _countBackText.Get();
    if (!label) return;
    char text[24];
    // Clamped because FormatCountdown expects no negative time.
    FormatCountdown(std::max(timeLeft_, 0.0f), text);
    label->text = text;
}

void TangleHopGame::UpdateLevelText() {
    if (Engine::Text* label = currentLevelText_.Get()) {
        label->text = "Level " + std::to_string(LevelManager::CurrentLevelIndex() + 1);
    }
}

}  // namespace Brisklane
