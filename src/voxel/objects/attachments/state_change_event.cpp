/*
 * Stores each reported state or progress, turned round if asked, before raising the matching
 * event, so a listener that reads State() or Progress() already gets the new value.
 */
#include "voxel/objects/attachments/state_change_event.h"

#include "engine/reflect/type_builder.h"

namespace holdvane {

void StateChangeEvent::StateChanged(bool value) {
    state = inverseState ? !value : value;
    OnStateChanged.Raise(state);
}

void StateChangeEvent::OnProgress(float value) {
    // Not clamped; turned round, 0.25 becomes 0.75.
    progress = inverseProgress ? 1 - value : value;
    OnProgressChanged.Raise(progress);
}

void StateChangeEvent::OnDestroy() {
    OnDestroyCallback.Raise(*this);
}

void StateChangeEvent::Describe(engine::TypeBuilder<StateChangeEvent>& type) {
    type.Base<engine::Component>();
    type.Field("inverseState", &StateChangeEvent::inverseState);
    type.Field("inverseProgress", &StateChangeEvent::inverseProgress);
}

} // namespace holdvane
