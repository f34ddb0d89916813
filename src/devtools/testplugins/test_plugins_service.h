#pragma once

#include "engine/core/event.h"
#include "framework/config/config_node.h"
#include "framework/core/service_interfaces.h"
#include "framework/logging/log.h"
#include "framework/serialization/json.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmoran {
class PropertyTree;
}

namespace Velmoran::TestPlugins::TestConfig {

enum class ActionResult { Success = 0, Fail = 1 };
enum class ActionResultExtended { Success = 0, Fail = 1, Cancel = 2 };
void Describe(engine::TypeBuilder<ActionResult>& type);
void Describe(engine::TypeBuilder<ActionResultExtended>& type);

} // namespace Velmoran::TestPlugins::TestConfig

namespace Velmoran::TestPlugins {

using TestConfig::ActionResult;
using TestConfig::ActionResultExtended;

enum class GameState { Gameplay = 0, MainMenu = 1, Store = 2 };

/// A random identifier of 36 characters: lower-case hexadecimal in groups of 8, 4, 4, 4 and 12.
std::string NewGuidText();

struct ConfigParameter {
    std::string key;
    std::string value;
    static void Describe(engine::TypeBuilder<ConfigParameter>& type);
};

/// The parameters as a flat tree of names and texts. Reading leaves the list empty: the parameters are always taken
/// from the raw configuration tree instead.
struct ParametersDictionary : ICustomJsonSerialization {
    std::vector<ConfigParameter> parameterList;
    /// Entries without a key are left out.
    std::shared_ptr<PropertyTree> Serialize() const override;
    void Deserialize(const PropertyTree&) override {}
    static void Describe(engine::TypeBuilder<ParametersDictionary>& type);
};

struct FacebookAccessToken {
    std::string TokenString;
    std::string UserId;
    std::int64_t ExpirationTime = 0; ///< 100 ns ticks from year 1
    std::vector<std::string> Permissions;
    static void Describe(engine::TypeBuilder<FacebookAccessToken>& type);
};
struct FacebookLoginResult {
    FacebookAccessToken accessToken;
    static void Describe(engine::TypeBuilder<FacebookLoginResult>& type);
};

/// A push notification as the device lists it.
struct Push {
    std::string text;
    std::string additionalData;
    std::string when;
    std::string type;
    static void Describe(engine::TypeBuilder<Push>& type);
};

struct AchievementState {
    static constexpr float MaxAchievementProgress = 1.0f;
    std::string achievementId;
    float achievementProgress = 0;
    static void Describe(engine::TypeBuilder<AchievementState>& type);
};

struct GameCenterUserVerificationParameters {
    std::string publicKeyURL;
    std::string signature;
    std::string salt;
    std::string timestamp;
    static void Describe(engine::TypeBuilder<GameCenterUserVerificationParameters>& type);
};

struct ConfigurationConfig {
    bool isInReview = false;
    ParametersDictionary parameters;
    static void Describe(engine::TypeBuilder<ConfigurationConfig>& type);
};

struct BannerConfig {
    ActionResult showBannerResult = ActionResult::Success;
    static void Describe(engine::TypeBuilder<BannerConfig>& type);
};
struct InterstitialConfig {
    ActionResult showInterstitialResult = ActionResult::Success;
    bool isMoreGamesAvailable = true;
    static void Describe(engine::TypeBuilder<InterstitialConfig>& type);
};
struct InteractiveIconsConfig {
    bool isAvailable = true;
    static void Describe(engine::TypeBuilder<InteractiveIconsConfig>& type);
};
struct VideoConfig {
    bool isAvailable = false;
    ActionResultExtended showVideoResult = ActionResultExtended::Success;
    static void Describe(engine::TypeBuilder<VideoConfig>& type);
};
struct AdsConfig {
    BannerConfig banner;
    InterstitialConfig interstitial;
    InteractiveIconsConfig interactiveIcons;
    VideoConfig video;
    static void Describe(engine::TypeBuilder<AdsConfig>& type);
};

struct SystemConfig {
    std::string deviceLocalization = "US";
    std::string deviceLanguage = "en";
    std::string deviceTypeString = "iPhone8,2";
    static void Describe(engine::TypeBuilder<SystemConfig>& type);
};

enum class SubscriptionState { Inactive = 0, Active = 1, FreeTrial = 2, OnHold = 3, GracePeriod = 4 };

struct InappConfig {
    std::string key;
    std::string price = "0.99";
    static void Describe(engine::TypeBuilder<InappConfig>& type);
};
struct StoreNativeConfig {
    ActionResult initItemsResult = ActionResult::Success;
    ActionResult purchaseItemResult = ActionResult::Success;
    std::string defaultFormattedPriceFormat = "${0}";
    std::string defaultFormattedNamePriceFormat = "{0} USD";
    std::string defaultPrice = "0.99";
    SubscriptionState defaultSubscriptionState = SubscriptionState::Inactive;
    std::vector<InappConfig> inappPrices;
    ActionResult restoreItemsResult = ActionResult::Success;
    std::vector<std::string> restoredItemsIds;
    std::vector<std::string> activeSubscriptionItems;
    static void Describe(engine::TypeBuilder<StoreNativeConfig>& type);
};

struct FacebookConfig {
    bool isAvailable = false;
    bool isInitialized = false;
    bool isLoggedIn = false; ///< written by the plug-in for the run, never stored
    std::string userId = "FacebookUserId";
    std::string userName = "FacebookUser";
    ActionResult loginResult = ActionResult::Fail;
    std::optional<FacebookLoginResult> loginResultData;
    ActionResult inviteResult = ActionResult::Fail;
    ActionResult appRequestResult = ActionResult::Fail;
    static void Describe(engine::TypeBuilder<FacebookConfig>& type);
};
struct TwitterConfig {
    bool canTweet = false;
    bool isFollowed = false;
    ActionResult followResult = ActionResult::Fail;
    ActionResult followCheckResult = ActionResult::Fail;
    static void Describe(engine::TypeBuilder<TwitterConfig>& type);
};
struct WhatsappConfig {
    bool isAvailable = false;
    static void Describe(engine::TypeBuilder<WhatsappConfig>& type);
};
struct SmsConfig {
    bool isAvailable = false;
    bool showComposerResult = false;
    static void Describe(engine::TypeBuilder<SmsConfig>& type);
};
struct MailConfig {
    static void Describe(engine::TypeBuilder<MailConfig>& type);
};
struct RatingConfig {
    bool isAvailable = true;
    ActionResult ratingResult = ActionResult::Success;
    static void Describe(engine::TypeBuilder<RatingConfig>& type);
};
struct SocialConfig {
    FacebookConfig facebook;
    TwitterConfig twitter;
    WhatsappConfig whatsapp;
    SmsConfig sms;
    MailConfig mail;
    RatingConfig rating;
    static void Describe(engine::TypeBuilder<SocialConfig>& type);
};

struct PushNotificationsConfig {
    std::vector<Push> notifications;
    std::string pushToken;
    static void Describe(engine::TypeBuilder<PushNotificationsConfig>& type);
};

struct GameServicesConfig {
    bool isAvailable = false;
    std::string playerName = "Player1";
    std::string playerUniqueId = NewGuidText();
    std::string appleGamePlayerId = NewGuidText();
    std::string appleTeamPlayerId = NewGuidText();
    bool isLoggedIn = false; ///< written by the plug-in for the run, never stored
    bool autoLoginOnInitialization = false;
    std::string googlePlayGamesServerAuthCode;
    ActionResult loginResult = ActionResult::Success;
    std::vector<AchievementState> achievementStates;
    GameCenterUserVerificationParameters gameCenterUserVerificationParameters;
    static void Describe(engine::TypeBuilder<GameServicesConfig>& type);
};

/// What the offline plug-ins answer. The configuration tree hands every plug-in the same object, so a login state
/// that one of them writes is seen by all.
class TestPluginsConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view DefaultConfigKey = "testPlugins";
    static constexpr std::string_view DefaultNodeFileName = "Test Plugins Config";
    std::string Key() const override { return std::string(DefaultConfigKey); }
    bool SupportsGoogleSheets() const override { return false; }

    GameState gameState = GameState::MainMenu;
    AdsConfig ads;
    ConfigurationConfig config;
    SystemConfig system;
    StoreNativeConfig store;
    SocialConfig social;
    PushNotificationsConfig pushNotification;
    GameServicesConfig gameServices;

    static void Describe(engine::TypeBuilder<TestPluginsConfigNode>& type);
};

/// The callbacks of one simulated outcome; `PerformAction` runs the one that the configured result names.
struct TestEvent {
    std::function<void()> SuccessAction;
    std::function<void()> FailAction;
    std::function<void()> CancelAction;

    void PerformAction(ActionResult result) const;
    void PerformAction(ActionResultExtended result) const;
};

/// Delayed answers of the plug-ins, in real time so that they also come while the game is paused.
class Utils {
public:
    /// Runs `action` once, between `lower` and `upper` seconds later (both included), on the main thread.
    static void InvokeAfterRealtimeRandom(std::function<void()> action, float lower, float upper);
    /// Drops every action that has not run yet; does nothing while there is no engine host.
    static void CancelAllPendingActions();
    static std::size_t PendingCount();
};

/// Remote parameters from "testPlugins/config/parameters" of the raw configuration tree.
class Config : public IPluginsConfig {
public:
    bool IsConfigDownloaded() const { return true; }
    void Initialize();
    void Deinitialize() {}
    bool IsInReview() const;
    /// Only a leaf under exactly `key` answers; a sub-tree of that name gives `defaultValue`.
    std::string GetParameter(std::string_view key, std::string_view defaultValue) const override;

private:
    std::shared_ptr<PropertyTree> parameters;
    std::shared_ptr<TestPluginsConfigNode> node;
};

namespace Adverts {
class Ads;
}
namespace Store {
class StoreNative;
}
class Facebook;
class SocialPlugins;
class GameServicesPlugin;
class SystemNative;
class Tracking;
class PushNotification;
class LocalNotification;

/// The native plug-ins, all simulated: each call is logged and answered from the "testPlugins" node, the later
/// answers after a short random delay in real time.
class TestPluginsService : public CoreService, public IPluginsService {
public:
    TestPluginsService();
    ~TestPluginsService() override;

    GameState CurrentGameState() const;
    /// Only logs: `CurrentGameState` keeps answering the configured state.
    void SetGameState(GameState state);
    /// Throws: privacy goes through the consent service now.
    [[noreturn]] void Privacy() const;
    /// Offline no purchase is ever taken back: it is never raised.
    engine::Event<> ResetInapps;

    IPluginsConfig& Config() override { return *config; }
    TestPlugins::Config& TestConfig() { return *config; }
    Adverts::Ads& Ads() { return *ads; }
    Store::StoreNative& Store() { return *store; }
    ITracking& Tracking() override;
    TestPlugins::Tracking& GetTracking() { return *tracking; }
    ISystem& System() override;
    SystemNative& SystemPlugin() { return *system; }
    PushNotification& GetPushNotification() { return *push; }
    LocalNotification& GetLocalNotification() { return *local; }
    SocialPlugins& Social() { return *social; }
    GameServicesPlugin& GameServices() { return *gameServices; }
    const std::shared_ptr<TestPluginsConfigNode>& Node() const { return node; }

    static void Describe(engine::TypeBuilder<TestPluginsService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    std::shared_ptr<TestPluginsConfigNode> node;
    std::unique_ptr<Adverts::Ads> ads;
    std::unique_ptr<Store::StoreNative> store;
    std::unique_ptr<TestPlugins::Tracking> tracking;
    std::unique_ptr<SystemNative> system;
    std::unique_ptr<PushNotification> push;
    std::unique_ptr<LocalNotification> local;
    std::unique_ptr<TestPlugins::Config> config;
    std::unique_ptr<SocialPlugins> social;
    std::unique_ptr<GameServicesPlugin> gameServices;
};

void Describe(engine::TypeBuilder<GameState>& type);
void Describe(engine::TypeBuilder<SubscriptionState>& type);

/// The shared node, or null without a configuration.
std::shared_ptr<TestPluginsConfigNode> SharedNode();

void RegisterTestPluginsTypes();

} // namespace Velmoran::TestPlugins
