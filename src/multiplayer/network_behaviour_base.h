#pragma once

#include "engine/core/ref.h"
#include "engine/session/session_behaviour.h"

namespace engine {
class Transform;
} // namespace engine

namespace holdvane {

/// A networked behaviour that keeps its transform at hand rather than looking it up each time.
class NetworkBehaviourBase : public engine::SessionBehaviour {
public:
    /// The cached transform, looked up first when it is missing.
    engine::Transform& CachedTransform();

    static void Describe(engine::TypeBuilder<NetworkBehaviourBase>& type);

protected:
    void OnCreate() override;

private:
    engine::Ref<engine::Transform> cachedTransform;
};

} // namespace holdvane
