#include "platform/stand_in_settings.h"

#include "engine/reflect/type_builder.h"
#include "engine/resources/json_value.h"
#include "platform/stand_in.h"

namespace holdvane::platform {

void StandInSettings::ApplyTo(StandIn& standIn, std::string_view where) const {
    engine::JsonValue::Members callOutcomes;
    for (const auto& [call, callOutcome] : calls)
        callOutcomes.emplace_back(call, callOutcome);
    engine::JsonValue::Members members;
    members.emplace_back("outcome", outcome);
    members.emplace_back("calls", std::move(callOutcomes));
    members.emplace_back("delay", static_cast<double>(delay));
    members.emplace_back("lateDelay", static_cast<double>(lateDelay));
    try {
        standIn.Configure(engine::JsonValue(std::move(members)));
    } catch (const engine::ContentError& error) {
        throw engine::ContentError(std::string(where) + "." + error.what());
    }
}

void StandInCallOutcome::Describe(engine::TypeBuilder<StandInCallOutcome>& type) {
    type.Field("call", &StandInCallOutcome::call);
    type.Field("outcome", &StandInCallOutcome::outcome);
}

void StandInSettings::Describe(engine::TypeBuilder<StandInSettings>& type) {
    type.Field("outcome", &StandInSettings::outcome);
    type.Field("calls", &StandInSettings::calls);
    type.Field("delay", &StandInSettings::delay);
    type.Field("lateDelay", &StandInSettings::lateDelay);
}

void RegisterPlatformServiceTypes() {
    engine::TypeRegistry::Add<StandInCallOutcome, StandInSettings>();
}

} // namespace holdvane::platform
