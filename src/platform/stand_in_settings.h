#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane::platform {

class StandIn;

struct StandInCallOutcome {
    std::string call;
    std::string outcome;
    static void Describe(engine::TypeBuilder<StandInCallOutcome>& type);
};

/// How a stand-in answers, as the configuration gives it: a default outcome, outcomes by call and the delays.
struct StandInSettings {
    std::string outcome = "success";
    std::vector<StandInCallOutcome> calls;
    float delay = 0.1f;
    float lateDelay = 5;

    /// Throws `engine::ContentError` naming `where` and the member that cannot be used.
    void ApplyTo(StandIn& standIn, std::string_view where) const;
    static void Describe(engine::TypeBuilder<StandInSettings>& type);
};

void RegisterPlatformServiceTypes();

} // namespace holdvane::platform
