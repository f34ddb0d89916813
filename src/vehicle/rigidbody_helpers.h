#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <vector>

namespace engine {
class Rigidbody;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class GameManager;

/// Wakes the rigid bodies of its object and its children once the match's level has loaded, so that loose parts
/// placed asleep in a level start to fall and roll with it.
class AdditionalRigidbodyHelper : public engine::Component {
public:
    /// Wakes every sleeping body among them.
    void WakeUp();

    static void Describe(engine::TypeBuilder<AdditionalRigidbodyHelper>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void Listen(GameManager& match);

    std::vector<engine::Ref<engine::Rigidbody>> rigidbodies;
    engine::Ref<GameManager> listened;
};

/// Shows the velocity of its object's rigid body as a plain field, refreshed every frame.
class ExposeRigidbodyVelocity : public engine::Component {
public:
    engine::Vector3 velo;

    static void Describe(engine::TypeBuilder<ExposeRigidbodyVelocity>& type);

protected:
    void OnFrame() override;
};

} // namespace holdvane
