#pragma once

#include "framework/config/config_node.h"

#include <map>
#include <string>
#include <vector>

namespace holdvane::platform {

class StandIn;

/// How one desktop stand-in answers: its default outcome, the outcomes of single calls and its delays.
struct StandInSettings {
    std::string outcome = "success";
    std::map<std::string, std::string> calls;
    double delay = 0.1;
    double lateDelay = 5;

    /// Throws `engine::ContentError` naming `where` and the member that cannot be used.
    void ApplyTo(StandIn& standIn, std::string_view where) const;

    static void Describe(engine::TypeBuilder<StandInSettings>& type);
};

/// The settings under "desktopStandIns": how the desktop stand-ins of the consent platform, the advertising id, the
/// analytics and the remote configuration answer.
class DesktopStandInsConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "desktopStandIns";
    std::string Key() const override { return std::string(ConfigKey); }

    StandInSettings consent;
    /// The consent platform's ids of the outside services it manages.
    std::vector<std::string> consentTemplateIds;
    /// What a player who is not shown the banner chooses: "acceptAll" or "denyAll".
    std::string consentChoice = "acceptAll";
    StandInSettings advertisingId;
    bool limitAdTracking = false;
    StandInSettings analytics;
    StandInSettings remoteConfig;
    /// The test values that the remote configuration delivers where the data folder has no "RemoteValues.json".
    std::map<std::string, std::string> remoteValues;

    /// The node of the running configuration; its defaults without one.
    static std::shared_ptr<DesktopStandInsConfigNode> Current();

    static void Describe(engine::TypeBuilder<DesktopStandInsConfigNode>& type);
};

void RegisterDesktopStandInTypes();

} // namespace holdvane::platform
