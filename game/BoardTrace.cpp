#include "game/BoardTrace.h"

#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "game/LoseWinPanelManager.h"
#include "game/TangleHopGame.h"

namespace Brisklane {
namespace {

nlohmann::json Cells(const std::vector<Cell>& cells) {
    nlohmann::json out = nlohmann::json::array();
    for (Cell c : cells)
        out.push_back({c.x, c.y});
    return out;
}

nlohmann::json Point(const Engine::Vec3& p) {
    return {p.x, p.y, p.z};
}

bool Shown(const Engine::Handle<Engine::SpriteRenderer>& sprite) {
    const Engine::SpriteRenderer* r = sprite.Get();
    return r && r->gameObject().activeInHierarchy();
}

bool On(const Engine::Handle<Engine::LineStrip>& strip) {
    const Engine::LineStrip* s = strip.Get();
    return s && s->enabled();
}

// What the snake's drawing shows this frame: points, look direction, face and tail marker.
nlohmann::json SnakeLooks(const TangleSnake& s) {
    nlohmann::json points = nlohmann::json::array();
    for (const Engine::Vec3& p : s.realWorldPositions)
        points.push_back(Point(p));
    const Engine::LineStrip* body = s.lineStrip.Get();
    return {{"realWorldPositions", std::move(points)},
            {"bodyPoints", body ? nlohmann::json(body->points.size()) : nlohmann::json()},
            {"bodyShown", On(s.lineStrip)},
            {"shadowShown", On(s.shadowRenderer)},
            {"dragLookDir", {s.dragLookDirX, s.dragLookDirZ}},
            {"dragTargetDir", {s._dragTargetDirX, s._dragTargetDirZ}},
            {"eyesShown", Shown(s.eyeWhiteL) && Shown(s.eyeWhiteR)},
            {"pupilsShown", Shown(s.pupilL) && Shown(s.pupilR)},
            {"blinking", s.isBlinking},
            {"tonguePhase", s.tonguePhase},
            {"tongueExtend", s.tongueExtend},
            {"tongueOut", On(s.tongueProngL) && On(s.tongueProngR)},
            {"tailArrow", Shown(s.tailArrowIndicator)},
            {"tailCross", Shown(s.tailXIndicator)},
            {"particles", s.holeParticles.size()}};
}

nlohmann::json Snake(const TangleSnake& s) {
    return {{"colorKey", s.colorKey},
            {"looks", SnakeLooks(s)},
            {"segments", Cells(s.segments)},
            {"enteringHole", s.enteringHole},
            {"inHole", s.inHole},
            {"isDragging", s.isDragging},
            {"autoSolving", s.autoSolving},
            {"autoSolveHighlighted", s.autoSolveHighlighted},
            {"nudge", s.nudge},
            {"active", s.gameObject().activeSelf()},
            {"enteringHoleFrom",
             s.enteringHoleFrom.empty() ? nlohmann::json() : nlohmann::json(s.enteringHoleFrom)}};
}

// Colour key to shape name of every symbol shown this frame, on holes and snakes.
nlohmann::json Symbols(const TangleHopGame& board) {
    nlohmann::json symbols = nlohmann::json::object();
    auto add = [&symbols](const std::string& key) {
        symbols[key] = ColorSymbols::ShapeName(ColorSymbols::ShapeFor(key));
    };
    for (const auto& [key, hole] : board.holeRecords()) {
        const Engine::GameObject* symbol = hole.symbol.Get();
        if (symbol && symbol->activeInHierarchy()) add(key);
    }
    for (const auto& handle : board.allSnakes()) {
        const TangleSnake* s = handle.Get();
        if (s && Shown(s->colorSymbol)) add(s->colorKey);
    }
    return symbols;
}

// The hint on show: its move, or that the position cannot be won; null otherwise.
nlohmann::json HintJson(const TangleHopGame& board) {
    const Hint* hint = board.hint();
    if (!hint) return nullptr;
    if (hint->unwinnable()) return {{"unwinnable", true}};
    const auto& move = hint->shown();
    const auto& snakes = board.allSnakes();
    if (!move || move->snake >= snakes.size() || !snakes[move->snake].Get()) return nullptr;
    return {{"snake", snakes[move->snake].Get()->colorKey},
            {"end", move->head ? TangleSnake::HEAD : TangleSnake::TAIL},
            {"target", {move->target.x, move->target.y}}};
}

nlohmann::json ColorJson(const Engine::Color& c) {
    return {c.x, c.y, c.z, c.w};
}

nlohmann::json Countdown(const Engine::Text* label) {
    if (!label) return nullptr;
    const Engine::Vec3 scale = label->gameObject().transform.localScale;
    return {{"text", label->text}, {"color", ColorJson(label->color)}, {"scale", scale.x}};
}

nlohmann::json Shown(const Engine::GameObject* panel) {
    return panel ? nlohmann::json(panel->activeInHierarchy()) : nlohmann::json();
}

nlohmann::json Booster(const TangleHopGame::Booster& booster) {
    const Engine::Text* caption = booster.useCountText.Get();
    const Engine::Button* button = booster.button.Get();
    return {{"uses", booster.uses},
            {"locked", booster.locked},
            {"caption", caption ? nlohmann::json(caption->text) : nlohmann::json()},
            {"interactable", button ? nlohmann::json(button->interactable) : nlohmann::json()}};
}

nlohmann::json ImageColor(const Engine::Image* image) {
    return image ? ColorJson(image->color) : nlohmann::json();
}

}  // namespace

// Holes, flashes, particles, debris and the merged wall objects.
void BoardTrace::DescribeEffects(const TangleHopGame& board, nlohmann::json& frame) {
    nlohmann::json holes = nlohmann::json::object();
    for (const auto& [key, hole] : board.holeRecords()) {
        const Engine::GameObject* ring = hole.ring.Get();
        const float base = hole.ringBaseScale.x;
        holes[key] = {{"bounceTimer", hole.bounceTimer},
                      {"completing", hole.completing},
                      {"completeTimer", hole.completeTimer},
                      {"scale", ring && base != 0.0f
                                    ? nlohmann::json(ring->transform.localScale.value().x / base)
                                    : nlohmann::json()},
                      {"shown", ring && ring->activeSelf()}};
    }
    frame["holes"] = std::move(holes);
    frame["tileFlashes"] = board.liveTileFlashCount();
    size_t particles = 0;
    for (const auto& handle : board.allSnakes()) {
        if (const TangleSnake* s = handle.Get()) particles += s->holeParticles.size();
    }
    frame["particles"] = particles;
    frame["debris"] = board.wallDebrisList_.size();
    nlohmann::json names = nlohmann::json::array();
    nlohmann::json counts = nlohmann::json::object();
    for (const auto& handle : board.mergedWallObjects()) {
        const Engine::GameObject* object = handle.Get();
        if (!object) continue;
        names.push_back(object->name);
        counts[object->name] = counts.value(object->name, 0) + 1;
    }
    frame["mergedWallObjects"] = {{"names", std::move(names)}, {"counts", std::move(counts)}};
}

void BoardTrace::Describe(const TangleHopGame& board, nlohmann::json& frame) {
    DescribeEffects(board, frame);
    frame["cols"] = board.cols_;
    frame["rows"] = board.rows_;
    frame["timeLeft"] = board.timeLeft_;
    frame["gameOver"] = board.gameOver_;
    frame["levelComplete"] = board.levelComplete_;
    frame["countdown"] = Countdown(board._countBackText.Get());
    frame["_timeFrozen"] = board._timeFrozen;
    const Engine::GameObject* frozen = board._frozenImage.Get();
    frame["frozenIndicator"] = frozen ? nlohmann::json(frozen->activeSelf()) : nlohmann::json();
    const Engine::Text* levelLabel = board.currentLevelText_.Get();
    frame["levelLabel"] = levelLabel ? nlohmann::json(levelLabel->text) : nlohmann::json();
    DescribeBoosters(board, frame);
    nlohmann::json snakes = nlohmann::json::array();
    for (const auto& handle : board.snakes_) {
        if (const TangleSnake* s = handle.Get()) snakes.push_back(Snake(*s));
    }
    frame["snakes"] = std::move(snakes);
    nlohmann::json walls = nlohmann::json::array();
    for (const GridPos& p : board.levelObstacles_)
        walls.push_back({p.x, p.y});
    frame["levelObstacles"] = std::move(walls);
    frame["symbols"] = Symbols(board);
    const Tutorial* tutorial = board.tutorial();
    const Tutorial::Step* step = tutorial ? tutorial->current() : nullptr;
    frame["tutorial"] = step ? nlohmann::json(Tutorial::StepName(*step)) : nlohmann::json();
    frame["hint"] = HintJson(board);
    nlohmann::json completed = nlohmann::json::array();
    for (const auto& key : board.completedHoleColors_)
        completed.push_back(key);
    frame["completedHoleColors"] = std::move(completed);
    const TangleSnake* held = board.draggingSnake_.Get();
    frame["drag"] = {
        {"snake", held ? nlohmann::json(held->colorKey) : nlohmann::json()},
        {"end", board.draggingEnd_.empty() ? nlohmann::json() : nlohmann::json(board.draggingEnd_)},
        {"target", board.targetDragCell_
                       ? nlohmann::json({board.targetDragCell_->x, board.targetDragCell_->y})
                       : nlohmann::json()}};
}

void BoardTrace::DescribePanels(const LoseWinPanelManager* panels, nlohmann::json& frame) {
    Engine::World* world = Engine::World::Current();
    Engine::GameObject* cleared = world ? world->Find("LevelClearedPanel") : nullptr;
    const Engine::Transform* label =
        cleared ? TangleHopGame::FindDeep(&cleared->transform, "CurrentLevelText") : nullptr;
    const Engine::Text* text = label ? TangleHopGame::LabelOf(&label->gameObject()) : nullptr;
    frame["panels"] = {{"win", Shown(panels ? panels->winPanel.Get() : nullptr)},
                       {"lose", Shown(panels ? panels->losePanel.Get() : nullptr)},
                       {"levelCleared", cleared != nullptr}};
    frame["levelClearedLabel"] = text ? nlohmann::json(text->text) : nlohmann::json();
}

void BoardTrace::DescribeBoosters(const TangleHopGame& board, nlohmann::json& frame) {
    frame["boosters"] = {{"freeze", Booster(board._freeze)},
                         {"breakWall", Booster(board._breakWall)},
                         {"autoSolve", Booster(board._autoSolve)}};
    frame["_breakingWall"] = board._breakingWall;
    frame["_pickingAutoSolve"] = board._pickingAutoSolve;
    frame["_freezeTimeLeft"] = board._freezeTimeLeft;
    frame["_cheatsUnlocked"] = board._cheatsUnlocked;
    frame["popups"] = {{"freeze", Shown(board._freeze.popup.Get())},
                       {"breakWall", Shown(board._breakWall.popup.Get())},
                       {"autoSolve", Shown(board._autoSolve.popup.Get())}};
    const Engine::Material* wall = board._wallMaterial.get();
    frame["wallColor"] = wall ? ColorJson(wall->color) : nlohmann::json();
    frame["boosterImageColors"] = {{"breakWall", ImageColor(board._breakWall.image.Get())},
                                   {"autoSolve", ImageColor(board._autoSolve.image.Get())}};
}

}  // namespace Brisklane
