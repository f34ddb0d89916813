#pragma once

#include <map>
#include <string>
#include <string_view>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane::platform {

class StandIn;

/// How one desktop stand-in answers, as the configuration gives it: its default outcome, the outcomes of single calls
/// and its delays.
struct StandInSettings {
    std::string outcome = "success";
    std::map<std::string, std::string> calls;
    double delay = 0.1;
    double lateDelay = 5;

    /// Throws `engine::ContentError` naming `where` and the member that cannot be used.
    void ApplyTo(StandIn& standIn, std::string_view where) const;

    static void Describe(engine::TypeBuilder<StandInSettings>& type);
};

} // namespace holdvane::platform
