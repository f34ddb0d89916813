#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <vector>

namespace engine {
class BoxCollider;
class Collider;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class PathAI;

/// A bot's collision probe: a trigger box ahead of the car that holds the bot's `inCollision` while something stands
/// between the car and its target. Made by the bot as the child "AICollision".
class AICollision : public engine::Component {
public:
    /// Forgets every obstacle and lets the bot drive on.
    void Clear();
    std::size_t ObstacleCount() const { return obstacles.size(); }

    static void Describe(engine::TypeBuilder<AICollision>& type);

protected:
    void OnStart() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    /// Colliders that were, when they entered, at least as near to the bot's target as the probe.
    std::vector<engine::Ref<engine::Collider>> obstacles;
    engine::Ref<PathAI> pathAi;
    engine::Ref<engine::BoxCollider> box;
};

} // namespace holdvane
