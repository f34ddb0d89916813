#pragma once

#include "engine/core/event.h"
#include "framework/config/config_node.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QORVX {

/// The settings of the async-multiplayer framework and its competitive modes, under "QORVX" in the configuration.
/// Above all it names the data container of every value that the framework stores.
class QORVXConfig : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "QORVX";
    std::string Key() const override { return std::string(ConfigKey); }

    /// Which server the client talks to.
    enum class Enviroment { Test = 0, Production = 1, Local = 2 };

    Enviroment enviroment = Enviroment::Test;
    std::string testApplicationId = "0";
    std::string testApplicationCode;
    std::string productionApplicationId = "0";
    std::string productionApplicationCode;
    std::string localApplicationId = "0";
    std::string localApplicationCode;
    std::string localhost = "http://127.0.0.1:8080";
    /// The data container of every stored value of the framework.
    std::optional<std::string> dataContainerKey;
    float waitingForOpponentTimeOut = 10; ///< s
    float forcedBotWaitingTime = 2;       ///< s
    bool isMatchmakingBotWithNoInternetEnabled = true;
    std::optional<std::string> bettingCurrency;
    std::optional<std::string> bettingSecondaryCurrency;
    bool isLevellingEnabled = false;
    std::int32_t dailySpinIntervalInSeconds = 86400;
    float botFbAvatarProbability = 0.65f;
    bool dontUseFacebookAvatars = false;
    bool dontUseFakeBotNames = false;
    bool dontUseGameCenterNames = false;
    std::optional<std::string> shopWindowKey;
    std::int32_t noStakeLevelExperienceGain = 0;
    bool showRewardsAsSum = true;
    bool displayInvitationPopupForRematches = true;
    bool disableInvitationQueue = false;
    std::optional<std::vector<std::string>> categories;
    bool allowHighscoreLowering = false;
    bool leagueManagedByClient = false;
    std::string leaguesBadgesPath = "QORVXResources/LeagueBadges/";
    bool setFbPhotoAsAvatarAutomaticaly = true;

    static void Describe(engine::TypeBuilder<QORVXConfig>& type);
};

/// The same settings under the older key "Betting", read when there is no "QORVX" section.
class BettingConfig : public QORVXConfig {
public:
    static constexpr std::string_view LegacyConfigKey = "Betting";
    std::string Key() const override { return std::string(LegacyConfigKey); }
    static void Describe(engine::TypeBuilder<BettingConfig>& type);
};

/// Where the framework's components find the loaded settings.
class Betting {
public:
    /// Read on first use from "QORVX", else from "Betting", else the defaults.
    static const BettingConfig& Config();
    /// The container of the framework's stored values; the data service's default one when none is configured.
    static std::string DataContainerKey();
    static void Reset() { config.reset(); }

    /// Raised with the new and the old league when the player's league changes on the server.
    static inline engine::Event<int, int> PromotedToLeague;

private:
    static inline std::shared_ptr<BettingConfig> config;
};

} // namespace QORVX
