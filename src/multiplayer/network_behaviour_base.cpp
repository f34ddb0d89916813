/*
 * Keeps the behaviour's transform from creation on, and looks it up again on access when the
 * reference is empty, as when a derived OnCreate does not call this one.
 */
#include "multiplayer/network_behaviour_base.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/transform.h"

namespace holdvane {

void NetworkBehaviourBase::OnCreate() {
    cachedTransform = GetTransform();
}

engine::Transform& NetworkBehaviourBase::CachedTransform() {
    if (!cachedTransform)
        cachedTransform = GetTransform();
    return *cachedTransform;
}

void NetworkBehaviourBase::Describe(engine::TypeBuilder<NetworkBehaviourBase>& type) {
    type.Base<engine::SessionBehaviour>();
}

} // namespace holdvane
