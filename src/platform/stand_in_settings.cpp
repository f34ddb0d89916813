#include "platform/stand_in_settings.h"

#include "engine/reflect/type_builder.h"
#include "engine/resources/json_value.h"
#include "platform/stand_in.h"

#include <fmt/format.h>

namespace holdvane::platform {

void StandInSettings::ApplyTo(StandIn& standIn, std::string_view where) const {
    engine::JsonValue::Members callMembers;
    for (const auto& [call, text] : calls)
        callMembers.emplace_back(call, engine::JsonValue(text));
    engine::JsonValue::Members members;
    members.emplace_back("outcome", engine::JsonValue(outcome));
    members.emplace_back("calls", engine::JsonValue(std::move(callMembers)));
    members.emplace_back("delay", engine::JsonValue(delay));
    members.emplace_back("lateDelay", engine::JsonValue(lateDelay));
    try {
        standIn.Configure(engine::JsonValue(std::move(members)));
    } catch (const engine::ContentError& error) {
        // With "consent" as `where`, a negative delay is reported as "consent.delay: a delay is
        // not negative".
        throw engine::ContentError(fmt::format("{}.{}", where, error.what()));
    }
}

void StandInSettings::Describe(engine::TypeBuilder<StandInSettings>& type) {
    type.Field("outcome", &StandInSettings::outcome);
    type.Field("calls", &StandInSettings::calls);
    type.Field("delay", &StandInSettings::delay);
    type.Field("lateDelay", &StandInSettings::lateDelay);
}

} // namespace holdvane::platform
