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

namespace holdvane::platform {

/// What scenarios and the tester ask of the desktop's consent platform and analytics.
class StandInCommands {
public:
    /// 0 when no consent window is open, 1 for the banner, 2 for the detailed screen.
    static int ConsentLayer();
    static bool ConsentDecided();
    static bool ConsentWindowShown();
    /// Whether the analytics collect, and how many events of that name they received.
    static bool AnalyticsCollect();
    static int AnalyticsDelivered(std::string eventName);

    static void Describe(engine::TypeBuilder<StandInCommands>& type);
};

} // namespace holdvane::platform
