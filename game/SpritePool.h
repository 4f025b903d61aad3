// Sprite objects made once and lent out again and again, so that short effects (the dots a hole
// bursts out) create and destroy nothing while a level plays.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/render/Renderers.h"

namespace Engine {
class GameObject;
class Sprite;
class World;
}  // namespace Engine

namespace Brisklane {

class SpritePool {
public:
    // `count` hidden objects named `name` under `parent`, each drawing `sprite`.
    SpritePool(Engine::World& world, Engine::GameObject& parent, std::string name,
               std::shared_ptr<Engine::Sprite> sprite, int count);

    // A shown object of the pool; a new one joins the pool when every object is lent out.
    Engine::SpriteRenderer* Take();
    // Hides a taken object and makes it free again.
    void Give(Engine::SpriteRenderer& renderer);

    int size() const { return made_; }

private:
    void Grow();

    Engine::World& world_;
    Engine::Handle<Engine::GameObject> parent_;
    std::string name_;
    std::shared_ptr<Engine::Sprite> sprite_;
    std::vector<Engine::Handle<Engine::SpriteRenderer>> free_;  // capacity: every object made
    int made_ = 0;
};

}  // namespace Brisklane
