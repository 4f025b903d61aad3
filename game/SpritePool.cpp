/*
 * Lends sprite renderers from a stack of hidden ones: Take pops the last one returned and shows
 * it, Give hides it and pushes it back, and Grow adds a new one whenever the stack runs empty.
 * Entries are handles, so objects destroyed meanwhile are noticed and dropped.
 */
#include "game/SpritePool.h"

#include <utility>

#include "engine/core/World.h"

namespace Brisklane {

SpritePool::SpritePool(Engine::World& world, Engine::GameObject& parent, std::string name,
                       std::shared_ptr<Engine::Sprite> sprite, int count)
    : world_(world), parent_(&parent), name_(std::move(name)), sprite_(std::move(sprite)) {
    for (int i = 0; i < count; ++i)
        Grow();
}

void SpritePool::Grow() {
    Engine::GameObject* parent = parent_.Get();
    // Without its parent the pool stops growing and free_ stays as it was.
    if (!parent) return;
    Engine::GameObject* object = world_.CreateObject(name_, parent);
    auto* renderer = object->AddComponent<Engine::SpriteRenderer>();
    renderer->sprite = sprite_;
    object->SetActive(false);
    ++made_;
    // Every object made can be free at once: giving one back never reallocates.
    free_.reserve(static_cast<size_t>(made_));
    free_.emplace_back(renderer);
}

Engine::SpriteRenderer* SpritePool::Take() {
    while (true) {
        if (free_.empty()) Grow();
        // Still empty after Grow means the parent is gone.
        if (free_.empty()) return nullptr;
        Engine::SpriteRenderer* renderer = free_.back().Get();
        free_.pop_back();
        if (!renderer) continue;  // destroyed with its parent or by the scene
        renderer->gameObject().SetActive(true);
        return renderer;
    }
}

void SpritePool::Give(Engine::SpriteRenderer& renderer) {
    renderer.gameObject().SetActive(false);
    free_.emplace_back(&renderer);
}

}  // namespace Brisklane
