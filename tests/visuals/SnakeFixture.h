// A snake drawn in a world of its own, on a 7 x 10 board, without the rest of the game.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/TangleHopGame.h"
#include "game/TangleSnake.h"

namespace VisualsTest {

using Brisklane::TangleHopGame;
using Brisklane::TangleSnake;
using Engine::Cell;
using Engine::Vec2;
using Engine::Vec3;

constexpr float CELL = TangleHopGame::CELL_SIZE;
constexpr float HALF = CELL / 2.0f;
constexpr float DT = 1.0f / 60.0f;
const Vec3 SHADOW_OFFSET{-0.0315f, 0.0f, 0.0545f};

inline void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class SnakeFixture : public ::testing::Test {
protected:
    TangleSnake& Spawn(const std::vector<Cell>& cells, bool canMoveByTail = true,
                       Engine::Color color = {0.2f, 0.6f, 1.0f, 1.0f}) {
        Engine::GameObject* object = world_.CreateObject("Snake_blue", board_);
        snake_ = object->AddComponent<TangleSnake>();
        snake_->Init("blue", color, cells, CELL, TangleHopGame::GridOriginFor(7, 10),
                     TangleHopGame::CreateDiscSprite(), SHADOW_OFFSET, canMoveByTail);
        return *snake_;
    }
    Vec3 Centre(Cell c) const { return snake_->GridToWorld(c); }
    // Frames of the snake's drawing update at the given step.
    void Frames(int count, float dt = DT) {
        for (int i = 0; i < count; ++i)
            snake_->UpdateVisuals(dt);
    }
    // Holds the head (or the tail end) with the pointer at this world point.
    void Hold(bool head, Vec3 pointer) {
        snake_->isDragging = true;
        snake_->dragFromHead = head;
        snake_->dragWorldPos = pointer;
    }

    Engine::World world_;
    Engine::GameObject* board_ = world_.CreateObject("Board");
    TangleSnake* snake_ = nullptr;
};

}  // namespace VisualsTest
