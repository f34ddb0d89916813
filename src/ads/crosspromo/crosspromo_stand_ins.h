#pragma once

#include "framework/config/config_node.h"
#include "platform/stand_in_settings.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmoran::CrossPromo {

/// The settings under "crossPromoStandIns": which promoted games the desktop's stand-in of the package manager
/// reports as installed, and how the store pages and the web portals' ad SDKs answer.
class CrossPromoStandInsConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "crossPromoStandIns";
    std::string Key() const override { return std::string(ConfigKey); }

    /// Packages of the maker's games that count as installed beside this one.
    std::vector<std::string> installedPackages;
    holdvane::platform::StandInSettings storePages;
    holdvane::platform::StandInSettings portalBreaks;
    holdvane::platform::StandInSettings portalVideos;

    /// The node of the running configuration; its defaults without one.
    static std::shared_ptr<CrossPromoStandInsConfigNode> Current();
    /// Gives the stand-ins their settings; the cross-promotion service calls it as it starts.
    static void Apply();

    static void Describe(engine::TypeBuilder<CrossPromoStandInsConfigNode>& type);
};

} // namespace Velmoran::CrossPromo
