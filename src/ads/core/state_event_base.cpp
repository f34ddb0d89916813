/*
 * Moves an object from one ad state to the next in three ways: logged and guarded, silent, or
 * bare. Where the event is raised, `state` is written first, so a handler that reads it sees the
 * new value. Setting the state it already has still raises the event.
 */
#include "ads/core/ad_unit_contracts.h"
#include "ads/core/advertisements_config_node.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"

#include <stdexcept>

namespace Velmoran::Advertisements {

void StateEventBase::SetState(AdState newState) {
    // Looked up again on each call until a node is found, then kept for the life of this object.
    if (!configNode && Core::Config)
        configNode = Core::Config->GetConfigNode<AdvertisementsConfigNode>(AdvertisementsConfigNode::ConfigKey);
    if (configNode && configNode->debugProviderStateChanges) {
        if (newState == state)
            Log::InfoFormat("[Advertisements:{0}]: warning, state was already {1}", LogName(), AdStateName(state));
        else
            Log::InfoFormat("[Advertisements:{0}]: {1} -> setting state {2} ", LogName(), "SetState",
                            AdStateName(newState));
    }
    state = newState;
    // A `std::logic_error` from the handlers is logged and ends here, with the new state kept;
    // other exception types go on to the caller.
    try {
        stateChanged.Raise(newState);
    } catch (const std::logic_error& error) {
        Log::ErrorFormat("[Advertisements:{0}]: exception captured {1}", LogName(), error.what());
    }
}

// Code that waits on the event is not woken by this change. The line is logged whatever the debug
// setting says.
void StateEventBase::SetStateWithoutNotify(AdState newState) {
    Log::InfoFormat("[Advertisements:{0}] : {1} : {2}: was {3} [silent state change]", LogName(), "SetState",
                    AdStateName(newState), AdStateName(state));
    state = newState;
}

// Neither logs nor catches: an exception from a handler reaches the caller, with the state already
// changed.
void StateEventBase::SetStateRaw(AdState newState) {
    state = newState;
    stateChanged.Raise(newState);
}

void Describe(engine::TypeBuilder<IAdvertisementsService>& type) {
    type.Base<ICoreService>();
}

} // namespace Velmoran::Advertisements
