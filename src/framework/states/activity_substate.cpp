/*
 * Puts the activity overlay's behaviour on the stack and its static shortcuts side by side. The
 * static calls do not touch the state stack themselves: they go to the activity service, which
 * counts entries and exits and decides when the sub-state is really entered or left.
 */
#include "framework/states/activity_substate.h"

#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/states/activity_service.h"

namespace Velmoran {

void ActivitySubstate::BecameActive(States::State* previousActiveState) {
    Log::InfoFormat("ActivitySubstate became active over '{0}'",
                    previousActiveState ? previousActiveState->Identifier : std::string("null"));
    SubState::BecameActive(previousActiveState);
}

void ActivitySubstate::ProcessBackRequest() {
    Log::Info("ActivitySubstate blocking back requests during activity");
}

namespace {

// Folds two callbacks into the single bool callback that the activity service takes. Either may be
// empty: the result picks one, and an empty function is skipped, because calling an empty
// std::function throws.
std::function<void(bool)> Split(std::function<void()> success, std::function<void()> cancel) {
    return [success = std::move(success), cancel = std::move(cancel)](bool result) {
        if (result && success)
            success();
        else if (!result && cancel)
            cancel();
    };
}

} // namespace

void ActivitySubstate::Enter(bool withTransition, std::function<void()> success, std::function<void()> cancel) {
    if (const auto activity = std::dynamic_pointer_cast<ActivityService>(Core::Activity))
        activity->Enter(withTransition, Split(std::move(success), std::move(cancel)));
}

void ActivitySubstate::Exit(bool withTransition, std::function<void()> success, std::function<void()> cancel) {
    if (const auto activity = std::dynamic_pointer_cast<ActivityService>(Core::Activity))
        activity->Exit(withTransition, Split(std::move(success), std::move(cancel)));
}

void ActivitySubstate::Describe(engine::TypeBuilder<ActivitySubstate>& type) {
    type.Base<States::SubState>();
}

} // namespace Velmoran
