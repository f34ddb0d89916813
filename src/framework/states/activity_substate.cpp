#include "framework/states/activity_substate.h"

#include "engine/reflect/type_builder.h"
#include "framework/logging/log.h"

namespace Velmoran {

void ActivitySubstate::BecameActive(States::State* previousActiveState) {
    Log::InfoFormat("ActivitySubstate became active over '{0}'",
                    previousActiveState ? previousActiveState->Identifier : std::string("null"));
    SubState::BecameActive(previousActiveState);
}

void ActivitySubstate::ProcessBackRequest() {
    Log::Info("ActivitySubstate blocking back requests during activity");
}

void ActivitySubstate::Describe(engine::TypeBuilder<ActivitySubstate>& type) {
    type.Base<States::SubState>();
}

} // namespace Velmoran
