/*
 * Turns the current state of a board into JSON through a streaming writer, reading the board and
 * changing nothing on it. The writer form of Describe drives the rest: it writes members into an
 * object the caller has already opened, and hands the effects, boosters, drag, snakes and hint to
 * helpers. Some helpers write a bare value and so need an open array or a key just before them,
 * while others write named members into the open object. Handles are resolved at the moment of
 * writing, and a dead one gives null, false or a skipped entry. The panels are described
 * separately, from the panel manager and the current world.
 */
#include "game/BoardTrace.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "game/LoseWinPanelManager.h"
#include "game/TangleHopGame.h"

namespace Brisklane {
namespace {

using Engine::JsonWriter;

// Writes a bare [column, row] pair without a name, so the caller must be inside an array or have
// just written a key.
void CellValue(Cell c, JsonWriter& out) {
    out.Array([&] {
        out.Value(c.x);
        out.Value(c.y);
    });
}

void Cells(std::string_view name, const std::vector<Cell>& cells, JsonWriter& out) {
    out.Array(name, [&] {
        for (Cell c : cells)
            CellValue(c, out);
    });
}

// Bare like CellValue: a name here would be out of place, since the points are elements of an
// array.
void Point(const Engine::Vec3& p, JsonWriter& out) {
    out.Array([&] {
        out.Value(p.x);
        out.Value(p.y);
        out.Value(p.z);
    });
}

void Pair(std::string_view name, float a, float b, JsonWriter& out) {
    out.Array(name, [&] {
        out.Value(a);
        out.Value(b);
    });
}

// Asks the object rather than the renderer, so a sprite under an inactive parent counts as hidden.
// A missing sprite gives false, not null, unlike the panel overload further down.
bool Shown(const Engine::Handle<Engine::SpriteRenderer>& sprite) {
    const Engine::SpriteRenderer* r = sprite.Get();
    return r && r->gameObject().activeInHierarchy();
}

// Looks at the strip component's own enabled state and not at whether its object is active, so the
// answer can differ from what Shown would say for the same object.
bool On(const Engine::Handle<Engine::LineStrip>& strip) {
    const Engine::LineStrip* s = strip.Get();
    return s && s->enabled();
}

// What the snake's drawing shows this frame: points, look direction, face and tail marker.
void SnakeLooks(const TangleSnake& s, JsonWriter& out) {
    out.Array("realWorldPositions", [&] {
        for (const Engine::Vec3& p : s.realWorldPositions)
            Point(p, out);
    });
    const Engine::LineStrip* body = s.lineStrip.Get();
    // Null means there is no strip, while 0 means a strip that has no points.
    out.Member("bodyPoints", body ? std::optional(body->points.size()) : std::nullopt);
    out.Member("bodyShown", On(s.lineStrip));
    out.Member("shadowShown", On(s.shadowRenderer));
    Pair("dragLookDir", s.dragLookDirX, s.dragLookDirZ, out);
    Pair("dragTargetDir", s._dragTargetDirX, s._dragTargetDirZ, out);
    // A pair counts as shown when both halves are; with one eye hidden or missing this is false.
    // The pupils and the tongue's prongs follow the same rule.
    out.Member("eyesShown", Shown(s.eyeWhiteL) && Shown(s.eyeWhiteR));
    out.Member("pupilsShown", Shown(s.pupilL) && Shown(s.pupilR));
    out.Member("blinking", s.isBlinking);
    out.Member("tonguePhase", s.tonguePhase);
    out.Member("tongueExtend", s.tongueExtend);
    out.Member("tongueOut", On(s.tongueProngL) && On(s.tongueProngR));
    out.Member("tailArrow", Shown(s.tailArrowIndicator));
    out.Member("tailCross", Shown(s.tailXIndicator));
    out.Member("particles", s.holeParticles.size());
}

// Null for an empty text.
std::optional<std::string_view> UnlessEmpty(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional<std::string_view>(text);
}

// Writes members into the object open in the writer, so the caller opens one object per snake; the
// drawing state goes into a nested "looks" object to keep it apart from the rules state.
void Snake(const TangleSnake& s, JsonWriter& out) {
    out.Member("colorKey", s.colorKey);
    out.Object("looks", [&] { SnakeLooks(s, out); });
    // Listed in body order with the head at index 0, the order BoardRules::SegmentBlocksStep
    // relies on.
    Cells("segments", s.segments, out);
    out.Member("enteringHole", s.enteringHole);
    out.Member("inHole", s.inHole);
    out.Member("isDragging", s.isDragging);
    out.Member("autoSolving", s.autoSolving);
    out.Member("autoSolveHighlighted", s.autoSolveHighlighted);
    out.Member("nudge", s.nudge);
    // The snake's own flag, which stays true when a parent is inactive, unlike the
    // activeInHierarchy test used for its sprites.
    out.Member("active", s.gameObject().activeSelf());
    out.Member("enteringHoleFrom", UnlessEmpty(s.enteringHoleFrom));
}

// Colour key to shape name of every symbol shown this frame, on holes and snakes.
void Symbols(const TangleHopGame& board, JsonWriter& out) {
    const auto add = [&out](const std::string& key) {
        out.Member(key, ColorSymbols::ShapeName(ColorSymbols::ShapeFor(key)));
    };
    for (const auto& [key, hole] : board.holeRecords()) {
        const Engine::GameObject* symbol = hole.symbol.Get();
        if (symbol && symbol->activeInHierarchy()) add(key);
    }
    for (const auto& handle : board.allSnakes()) {
        const TangleSnake* s = handle.Get();
        if (s && Shown(s->colorSymbol)) add(s->colorKey);
    }
}

// The hint on show: its move, or that the position cannot be won; null otherwise.
void HintValue(const TangleHopGame& board, JsonWriter& out) {
    const Hint* hint = board.hint();
    // Tested before the move, so an unwinnable position is reported as such whatever move the hint
    // holds.
    if (hint && hint->unwinnable()) {
        out.Object([&] { out.Member("unwinnable", true); });
        return;
    }
    // Two levels of absence meet here: the pointer is null without a hint, and the optional it
    // points to is empty when the hint has no move to show. Both must be checked before the move
    // is read.
    const std::optional<Hint::Move>* move = hint ? &hint->shown() : nullptr;
    const auto& snakes = board.allSnakes();
    // The move names its snake by index into allSnakes(), so the index is checked against that
    // list's size before use: with 3 snakes, index 2 is looked up and index 3 gives null. A handle
    // that no longer resolves also ends as null.
    const TangleSnake* snake =
        move && *move && (*move)->snake < snakes.size() ? snakes[(*move)->snake].Get() : nullptr;
    if (!snake) {
        out.Null();
        return;
    }
    out.Object([&] {
        out.Member("snake", snake->colorKey);
        out.Member("end", (*move)->head ? TangleSnake::HEAD : TangleSnake::TAIL);
        // CellValue writes no name of its own, so the key has to come immediately before it.
        out.Key("target");
        CellValue((*move)->target, out);
    });
}

// [r, g, b, a], or null without a colour.
void ColorValue(const Engine::Color* c, JsonWriter& out) {
    if (!c) {
        out.Null();
        return;
    }
    out.Array([&] {
        out.Value(c->x);
        out.Value(c->y);
        out.Value(c->z);
        out.Value(c->w);
    });
}

// Writes a bare value, either an object or null, so the caller writes the key first.
void Countdown(const Engine::Text* label, JsonWriter& out) {
    if (!label) {
        out.Null();
        return;
    }
    out.Object([&] {
        out.Member("text", label->text);
        out.Key("color");
        ColorValue(&label->color, out);
        // One axis stands for the whole scale; a change in y or z alone would not show in the
        // output.
        out.Member("scale", label->gameObject().transform.localScale.value().x);
    });
}

// Keeps three states apart: null when there is no panel, false when it is hidden, true when it is
// on show, parents included.
std::optional<bool> Shown(const Engine::GameObject* panel) {
    return panel ? std::optional(panel->activeInHierarchy()) : std::nullopt;
}

// Caption and button are resolved separately, so a booster lacking one still reports the other,
// with null in place of what is missing.
void Booster(std::string_view name, const TangleHopGame::Booster& booster, JsonWriter& out) {
    const Engine::Text* caption = booster.useCountText.Get();
    const Engine::Button* button = booster.button.Get();
    out.Object(name, [&] {
        out.Member("uses", booster.uses);
        out.Member("locked", booster.locked);
        out.Member("caption",
                   caption ? std::optional<std::string_view>(caption->text) : std::nullopt);
        out.Member("interactable", button ? std::optional(button->interactable) : std::nullopt);
    });
}

// Passes the address of the colour, or null without an image, which ColorValue turns into a JSON
// null; the key is written in both cases.
void ImageColor(std::string_view name, const Engine::Image* image, JsonWriter& out) {
    out.Key(name);
    ColorValue(image ? &image->color : nullptr, out);
}

// The merged wall objects' names and how many objects carry each.
void MergedWallObjects(const TangleHopGame& board, JsonWriter& out) {
    const auto& objects = board.mergedWallObjects();
    // Names are listed in list order with repeats kept, and dead handles are left out.
    out.Array("names", [&] {
        for (const auto& handle : objects) {
            if (const Engine::GameObject* object = handle.Get()) out.Value(object->name);
        }
    });
    out.Object("counts", [&] {
        // Iterators are used because the position splits the list: what lies before it tells
        // whether the name was already counted, and what follows is still to count. For names A,
        // B, A this writes A as 2 and B as 1, and the third entry is skipped because an A precedes
        // it.
        for (auto it = objects.begin(); it != objects.end(); ++it) {
            const Engine::GameObject* object = it->Get();
            if (!object) continue;
            // The other entries can be dead handles too, so each is checked before its name is
            // compared.
            const auto sameName = [object](const Engine::Handle<Engine::GameObject>& other) {
                const Engine::GameObject* o = other.Get();
                return o && o->name == object->name;
            };
            // Counted where the name comes first.
            if (std::any_of(objects.begin(), it, sameName)) continue;
            // Counting from here on gives the full total, since no earlier entry carries this
            // name.
            out.Member(object->name, static_cast<int>(std::count_if(it, objects.end(), sameName)));
        }
    });
}

}  // namespace

void BoardTrace::DescribeEffects(const TangleHopGame& board, JsonWriter& out) {
    out.Object("holes", [&] {
        for (const auto& record : board.holeRecords()) {
            const HoleVisual& hole = record.second;
            const Engine::GameObject* ring = hole.ring.Get();
            const float base = hole.ringBaseScale.x;
            out.Object(record.first, [&] {
                out.Member("bounceTimer", hole.bounceTimer);
                out.Member("completing", hole.completing);
                out.Member("completeTimer", hole.completeTimer);
                // Scale relative to the ring's resting size: a local x scale of 1.5 over a base of
                // 0.5 gives 3. A zero base would mean dividing by zero, so it gives null, as does
                // a missing ring.
                out.Member("scale", ring && base != 0.0f
                                        ? std::optional(ring->transform.localScale.value().x / base)
                                        : std::nullopt);
                out.Member("shown", ring && ring->activeSelf());
            });
        }
    });
    out.Member("tileFlashes", board.liveTileFlashCount());
    // Sums over allSnakes() the same lists whose sizes SnakeLooks reports per snake, skipping
    // handles that no longer resolve.
    size_t particles = 0;
    for (const auto& handle : board.allSnakes()) {
        if (const TangleSnake* s = handle.Get()) particles += s->holeParticles.size();
    }
    out.Member("particles", particles);
    out.Member("debris", board.wallDebrisList_.size());
    out.Object("mergedWallObjects", [&] { MergedWallObjects(board, out); });
}

void BoardTrace::DescribeBoosters(const TangleHopGame& board, JsonWriter& out) {
    out.Object("boosters", [&] {
        Booster("freeze", board._freeze, out);
        Booster("breakWall", board._breakWall, out);
        Booster("autoSolve", board._autoSolve, out);
    });
    out.Member("_breakingWall", board._breakingWall);
    out.Member("_pickingAutoSolve", board._pickingAutoSolve);
    out.Member("_freezeTimeLeft", board._freezeTimeLeft);
    out.Member("_cheatsUnlocked", board._cheatsUnlocked);
    out.Object("popups", [&] {
        out.Member("freeze", Shown(board._freeze.popup.Get()));
        out.Member("breakWall", Shown(board._breakWall.popup.Get()));
        out.Member("autoSolve", Shown(board._autoSolve.popup.Get()));
    });
    // The wall colour is read from the material itself, so a tint applied to it shows up here;
    // without a material the value is null.
    const Engine::Material* wall = board._wallMaterial.get();
    out.Key("wallColor");
    ColorValue(wall ? &wall->color : nullptr, out);
    out.Object("boosterImageColors", [&] {
        ImageColor("breakWall", board._breakWall.image.Get(), out);
        ImageColor("autoSolve", board._autoSolve.image.Get(), out);
    });
}

// The three members are written independently of each other, so their names stay present when
// nothing is held and simply become null.
void BoardTrace::DescribeDrag(const TangleHopGame& board, JsonWriter& out) {
    const TangleSnake* held = board.draggingSnake_.Get();
    out.Member("snake", held ? std::optional<std::string_view>(held->colorKey) : std::nullopt);
    out.Member("end", UnlessEmpty(board.draggingEnd_));
    out.Key("target");
    if (board.targetDragCell_) {
        CellValue(*board.targetDragCell_, out);
    } else {
        out.Null();
    }
}

// The caller must have an object open in the writer. Effects and boosters add their members
// directly to that object, whereas the drag state gets an object of its own, where its short names
// such as "end" cannot collide with the board's.
void BoardTrace::Describe(const TangleHopGame& board, JsonWriter& out) {
    DescribeEffects(board, out);
    out.Member("cols", board.cols_);
    out.Member("rows", board.rows_);
    out.Member("timeLeft", board.timeLeft_);
    out.Member("gameOver", board.gameOver_);
    out.Member("levelComplete", board.levelComplete_);
    out.Key("countdown");
    Countdown(board._countBackText.Get(), out);
    out.Member("_timeFrozen", board._timeFrozen);
    const Engine::GameObject* frozen = board._frozenImage.Get();
    out.Member("frozenIndicator", frozen ? std::optional(frozen->activeSelf()) : std::nullopt);
    const Engine::Text* levelLabel = board.currentLevelText_.Get();
    out.Member("levelLabel",
               levelLabel ? std::optional<std::string_view>(levelLabel->text) : std::nullopt);
    DescribeBoosters(board, out);
    out.Array("snakes", [&] {
        for (const auto& handle : board.snakes_) {
            // A dead handle adds no entry, so a position in this array need not equal the index in
            // the board's list.
            if (const TangleSnake* s = handle.Get()) out.Object([&] { Snake(*s, out); });
        }
    });
    out.Array("levelObstacles", [&] {
        for (const GridPos& p : board.levelObstacles_)
            CellValue({p.x, p.y}, out);
    });
    out.Object("symbols", [&] { Symbols(board, out); });
    const Tutorial* tutorial = board.tutorial();
    // Null both without a tutorial and when the tutorial has no current step; the two cases look
    // the same in the output.
    const Tutorial::Step* step = tutorial ? tutorial->current() : nullptr;
    out.Member("tutorial", step ? std::optional(Tutorial::StepName(*step)) : std::nullopt);
    out.Key("hint");
    HintValue(board, out);
    out.Array("completedHoleColors", [&] {
        for (const auto& key : board.completedHoleColors_)
            out.Value(key);
    });
    out.Object("drag", [&] { DescribeDrag(board, out); });
}

void BoardTrace::Describe(const TangleHopGame& board, nlohmann::json& frame) {
    // Builds a complete document with the writer overload, then merges it at the top level: keys
    // the frame already has are replaced, not merged deeply, and its other keys stay.
    frame.update(Engine::JsonDocument([&](JsonWriter& out) { Describe(board, out); }));
}

// Accepts a null manager, in which case win and lose become null. The level-cleared panel does not
// come from the manager but is looked up by name in the current world, if there is one.
void BoardTrace::DescribePanels(const LoseWinPanelManager* panels, JsonWriter& out) {
    Engine::World* world = Engine::World::Current();
    Engine::GameObject* cleared = world ? world->Find("LevelClearedPanel") : nullptr;
    // The label is sought beneath the panel, and each step passes a null on, so a missing world,
    // panel, label or text component ends in a null label text.
    const Engine::Transform* label =
        cleared ? TangleHopGame::FindDeep(&cleared->transform, "CurrentLevelText") : nullptr;
    const Engine::Text* text = label ? TangleHopGame::LabelOf(&label->gameObject()) : nullptr;
    out.Object("panels", [&] {
        out.Member("win", Shown(panels ? panels->winPanel.Get() : nullptr));
        out.Member("lose", Shown(panels ? panels->losePanel.Get() : nullptr));
        // States that the object was found, not that it is visible, so unlike the two members
        // above it is a plain true or false.
        out.Member("levelCleared", cleared != nullptr);
    });
    out.Member("levelClearedLabel",
               text ? std::optional<std::string_view>(text->text) : std::nullopt);
}

}  // namespace Brisklane
