#pragma once

#include "engine/core/event.h"
#include "engine/scene/component.h"

namespace engine {
class Collider;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

/// Passes on the trigger contacts of the colliders on its object, for whoever listens from elsewhere.
class ColliderBroadcast : public engine::Component {
public:
    void OnTriggEnter(engine::Collider& other) { TriggEnter.Raise(other); }
    void OnTriggExit(engine::Collider& other) { TriggExit.Raise(other); }

    engine::Event<engine::Collider&> TriggEnter;
    engine::Event<engine::Collider&> TriggExit;

    void OnTriggerEnter(engine::Collider& other) override { OnTriggEnter(other); }
    void OnTriggerExit(engine::Collider& other) override { OnTriggExit(other); }

    static void Describe(engine::TypeBuilder<ColliderBroadcast>& type);
};

} // namespace holdvane
