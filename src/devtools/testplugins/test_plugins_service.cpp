/*
 * Runs the test plug-ins as one service and supplies what they share: the config node, outcome
 * records and delayed answers. The service constructs its plug-ins first and starts them in
 * OnInitialize, where they can take their settings from the node. A plug-in answers by passing a
 * closure to Utils, which lists it as pending and hands it to the engine host; when it runs,
 * TestEvent::PerformAction turns the configured result into one of three actions. OnDeinitialize
 * cancels what is still pending before it stops the plug-ins. The Describe functions give the
 * reflection system the names of the config fields and enum values.
 */
#include "devtools/testplugins/test_plugins_service.h"

#include "devtools/testplugins/ads_plugins.h"
#include "devtools/testplugins/core_ui_interactive_icon.h"
#include "devtools/testplugins/social_plugins.h"
#include "devtools/testplugins/store_native.h"
#include "engine/math/random.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "framework/config/config.h"
#include "framework/config/property_tree.h"
#include "framework/core/core.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace Velmoran::TestPlugins {

namespace {

// One list for the whole process, created on first use. It holds the same pointers the host was
// given, so that an entry can be found and cancelled by identity. Nothing locks it, so scheduling,
// running and cancelling belong on one thread.
std::vector<IEngineHostService::DelayedCall>& Pending() {
    static std::vector<IEngineHostService::DelayedCall> pending;
    return pending;
}

// Used for log text only. The return after the switch catches a number outside the enum, which a
// cast can produce.
std::string_view NameOf(ActionResultExtended result) {
    switch (result) {
    case ActionResultExtended::Success: return "Success";
    case ActionResultExtended::Fail: return "Fail";
    case ActionResultExtended::Cancel: return "Cancel";
    }
    return "Unknown";
}

std::string_view NameOf(GameState state) {
    switch (state) {
    case GameState::Gameplay: return "Gameplay";
    case GameState::MainMenu: return "MainMenu";
    case GameState::Store: return "Store";
    }
    return "Unknown";
}

// Shared by the two result enums, so that Success and Fail carry the same names in both.
template <class Enum>
void ActionResultValues(engine::TypeBuilder<Enum>& type) {
    type.Value("Success", Enum::Success).Value("Fail", Enum::Fail);
}

} // namespace

// Builds 32 random hex digits with a dash before digits 8, 12, 16 and 20, counted from 0. That
// gives groups of 8, 4, 4, 4 and 12, 36 characters in all. Every digit is random, so none of them
// marks a GUID version.
std::string NewGuidText() {
    auto& random = engine::Random::Shared();
    std::string text;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20)
            text += '-';
        // The mask keeps the index between 0 and 15, inside the digit string, whatever number
        // Range returns.
        text += "0123456789abcdef"[random.Range(0, 16) & 15];
    }
    return text;
}

// Turns the list of pairs into properties named by their keys, so the pair ("a", "1") becomes a
// property a with the value 1. Pairs with an empty key are left out, and an empty list gives an
// empty tree, not null.
std::shared_ptr<PropertyTree> ParametersDictionary::Serialize() const {
    auto tree = std::make_shared<PropertyTree>();
    for (const auto& parameter : parameterList)
        if (!parameter.key.empty())
            tree->AddOrUpdateProperty(parameter.key, parameter.value);
    return tree;
}

// Null as long as there is no Core::Config. The plug-in code here keeps the pointer and tests it
// at each use, falling back to a fixed answer.
std::shared_ptr<TestPluginsConfigNode> SharedNode() {
    if (!Core::Config)
        return nullptr;
    return Core::Config->GetConfigNode<TestPluginsConfigNode>(TestPluginsConfigNode::DefaultConfigKey);
}

// Outcomes

void TestEvent::PerformAction(ActionResult result) const {
    // The cast keeps the number, so Success and Fail must have equal values in both enums.
    PerformAction(static_cast<ActionResultExtended>(result));
}

void TestEvent::PerformAction(ActionResultExtended result) const {
    Log::Info(fmt::format("PerformAction {}", NameOf(result)));
    // Calling an empty std::function throws, so an action that was not supplied ends in a warning
    // instead. The store, for example, leaves its cancel action empty.
    const auto run = [](const std::function<void()>& action, std::string_view missing) {
        if (action)
            action();
        else
            Log::Warning(missing);
    };
    // A result outside the three cases runs nothing; the only trace is the "Unknown" in the log
    // line above.
    switch (result) {
    case ActionResultExtended::Success: run(SuccessAction, "Undefined succes action"); break;
    case ActionResultExtended::Fail: run(FailAction, "Undefined fail action"); break;
    case ActionResultExtended::Cancel: run(CancelAction, "Undefined cancel action"); break;
    }
}

// Delayed actions

void Utils::InvokeAfterRealtimeRandom(std::function<void()> action, float lower, float upper) {
    auto wrapper = std::make_shared<std::function<void()>>();
    // Weak on purpose: a shared pointer stored in the closure it points to would form a cycle, and
    // the closure would never be freed.
    std::weak_ptr<std::function<void()>> self = wrapper;
    *wrapper = [action = std::move(action), self] {
        // Removed before it runs, so that an action that schedules another leaves the list consistent.
        auto& pending = Pending();
        // This strong reference also keeps the wrapper, and with it the captured action, alive
        // until the action has returned, even if the host lets go of its own pointer meanwhile.
        const auto mine = self.lock();
        // Entries are compared by pointer, so two calls scheduled with equal actions remain
        // separate. From here on CancelAllPendingActions no longer sees this call.
        pending.erase(std::remove(pending.begin(), pending.end(), mine), pending.end());
        if (action)
            action();
    };
    const auto host = Core::EngineHost;
    // Without a host the action is neither run nor listed, so whoever waits for its event gets no
    // answer and PendingCount does not change.
    if (!host) {
        Log::Error("No engine host: a delayed plug-in answer is dropped");
        return;
    }
    // Listed before the host gets it. In the other order, a call that ran at once would find
    // nothing to remove, and its entry would then be added and stay behind.
    Pending().push_back(wrapper);
    host->InvokeAfterRealtime(wrapper, engine::Random::Shared().Range(lower, upper));
}

// Cancels by passing back the very pointers the host was given. Without a host it returns early
// and leaves the list as it is.
void Utils::CancelAllPendingActions() {
    const auto host = Core::EngineHost;
    if (!host)
        return;
    // The entries are moved to a local list first, so the loop does not walk the shared one while
    // calls into the host could change it. The clear is needed because a moved-from vector is only
    // promised to be valid, not empty.
    auto pending = std::move(Pending());
    Pending().clear();
    for (const auto& wrapper : pending) {
        Log::Error(fmt::format("CANCELING delayed plug-in answer {}", static_cast<const void*>(wrapper.get())));
        host->CancelInvokeAfter(wrapper);
    }
}

// Counts calls that have been scheduled but have not started; a running action has already left
// the list.
std::size_t Utils::PendingCount() {
    return Pending().size();
}

// Remote parameters

void Config::Initialize() {
    // Dropped first, so that a second Initialize without the section does not go on answering from
    // the old tree.
    parameters.reset();
    const auto tree = Core::Config;
    // Walks the raw property tree one key at a time, testing each level before entering it. The
    // warning covers a section without "config"; if the section itself or "parameters" is absent,
    // parameters just stays null and GetParameter returns its defaults.
    if (tree && tree->ContainsPropertyTreeKey(TestPluginsConfigNode::DefaultConfigKey)) {
        const auto section = tree->GetPropertyTree(TestPluginsConfigNode::DefaultConfigKey);
        if (section->ContainsPropertyTreeKey("config")) {
            const auto config = section->GetPropertyTree("config");
            if (config->ContainsPropertyTreeKey("parameters"))
                parameters = config->GetPropertyTree("parameters");
        } else {
            Log::Warning("Requested path config/parameters cannot be resolved in property tree ");
        }
    }
    // The typed node serves IsInReview, while GetParameter reads the raw tree, because parameter
    // names are free and have no fields of their own.
    node = SharedNode();
}

// False without a node.
bool Config::IsInReview() const {
    return node && node->config.isInReview;
}

// Takes the first property whose name matches exactly and which has a leaf; a match without one is
// passed over. With no tree or no match the caller's default comes back, so a missing key cannot
// be told from one set to that same value.
std::string Config::GetParameter(std::string_view key, std::string_view defaultValue) const {
    if (parameters)
        for (const auto& [name, leaf] : parameters->GetProperties())
            if (name == key && leaf)
                return leaf->Value();
    return std::string(defaultValue);
}

// The service

TestPluginsService::TestPluginsService()
    : node(SharedNode()), ads(std::make_unique<Adverts::Ads>()), store(std::make_unique<Store::StoreNative>()),
      tracking(std::make_unique<TestPlugins::Tracking>()), system(std::make_unique<SystemNative>()),
      push(std::make_unique<PushNotification>()), local(std::make_unique<LocalNotification>()),
      config(std::make_unique<TestPlugins::Config>()), social(std::make_unique<SocialPlugins>()),
      gameServices(std::make_unique<GameServicesPlugin>()) {}

// Destroying a unique_ptr needs the complete type it points to, so the destructor is defined here,
// where the plug-in headers are included.
TestPluginsService::~TestPluginsService() = default;

GameState TestPluginsService::CurrentGameState() const {
    return node ? node->gameState : GameState::MainMenu;
}

// Only logs the request; CurrentGameState goes on reporting the configured state.
void TestPluginsService::SetGameState(GameState state) {
    Log::Info(fmt::format("Set game state to {}", NameOf(state)));
}

// Throws on every call, so a caller must not use it as a query.
void TestPluginsService::Privacy() const {
    throw std::logic_error("Privacy is no longer implemented. Used Core.GetService<IConsentService>() instead.");
}

void TestPluginsService::OnInitialize() {
    ads->Initialize();
    // The store is not among the native plug-ins that start here, but it needs the node and its outcome records.
    store->Initialize();
    tracking->Initialize();
    system->Initialize();
    push->Initialize();
    config->Initialize();
    social->Initialize();
    gameServices->Initialize();
    // Raised last, so that handlers find the plug-ins above already started and can make requests
    // right away.
    Initialized.Raise();
}

void TestPluginsService::OnDeinitialize() {
    // Comes first, because a delayed answer captures its plug-in and could otherwise still arrive
    // after that plug-in was stopped.
    Utils::CancelAllPendingActions();
    ads->Deinitialize();
    tracking->Deinitialize();
    system->Deinitialize();
    push->Deinitialize();
    config->Deinitialize();
    social->Deinitialize();
    gameServices->Deinitialize();
}

// Reflection

void ConfigParameter::Describe(engine::TypeBuilder<ConfigParameter>& type) {
    type.Field("key", &ConfigParameter::key);
    type.Field("value", &ConfigParameter::value);
}
// No fields are described: the contents go through the custom serialization of the base, where
// Serialize writes each key as a property of its own.
void ParametersDictionary::Describe(engine::TypeBuilder<ParametersDictionary>& type) {
    type.Base<ICustomJsonSerialization>();
}
void FacebookAccessToken::Describe(engine::TypeBuilder<FacebookAccessToken>& type) {
    type.Field("TokenString", &FacebookAccessToken::TokenString);
    type.Field("UserId", &FacebookAccessToken::UserId);
    type.Field("ExpirationTime", &FacebookAccessToken::ExpirationTime);
    type.Field("Permissions", &FacebookAccessToken::Permissions);
}
void FacebookLoginResult::Describe(engine::TypeBuilder<FacebookLoginResult>& type) {
    type.Field("accessToken", &FacebookLoginResult::accessToken);
}
void Push::Describe(engine::TypeBuilder<Push>& type) {
    type.Field("text", &Push::text);
    type.Field("additionalData", &Push::additionalData);
    type.Field("when", &Push::when);
    type.Field("type", &Push::type);
}
void AchievementState::Describe(engine::TypeBuilder<AchievementState>& type) {
    type.Field("achievementId", &AchievementState::achievementId);
    type.Field("achievementProgress", &AchievementState::achievementProgress);
}
void GameCenterUserVerificationParameters::Describe(engine::TypeBuilder<GameCenterUserVerificationParameters>& type) {
    type.Field("publicKeyURL", &GameCenterUserVerificationParameters::publicKeyURL);
    type.Field("signature", &GameCenterUserVerificationParameters::signature);
    type.Field("salt", &GameCenterUserVerificationParameters::salt);
    type.Field("timestamp", &GameCenterUserVerificationParameters::timestamp);
}
void ConfigurationConfig::Describe(engine::TypeBuilder<ConfigurationConfig>& type) {
    type.Field("isInReview", &ConfigurationConfig::isInReview);
    // Config::Initialize looks up this name by hand in the raw tree, so the two texts must change
    // together.
    type.Field("parameters", &ConfigurationConfig::parameters);
}
void BannerConfig::Describe(engine::TypeBuilder<BannerConfig>& type) {
    type.Field("showBannerResult", &BannerConfig::showBannerResult);
}
void InterstitialConfig::Describe(engine::TypeBuilder<InterstitialConfig>& type) {
    type.Field("showInterstitialResult", &InterstitialConfig::showInterstitialResult);
    type.Field("isMoreGamesAvailable", &InterstitialConfig::isMoreGamesAvailable);
}
void InteractiveIconsConfig::Describe(engine::TypeBuilder<InteractiveIconsConfig>& type) {
    type.Field("isAvailable", &InteractiveIconsConfig::isAvailable);
}
void VideoConfig::Describe(engine::TypeBuilder<VideoConfig>& type) {
    type.Field("isAvailable", &VideoConfig::isAvailable);
    type.Field("showVideoResult", &VideoConfig::showVideoResult);
}
void AdsConfig::Describe(engine::TypeBuilder<AdsConfig>& type) {
    type.Field("banner", &AdsConfig::banner);
    type.Field("interstitial", &AdsConfig::interstitial);
    type.Field("interactiveIcons", &AdsConfig::interactiveIcons);
    type.Field("video", &AdsConfig::video);
}
void InappConfig::Describe(engine::TypeBuilder<InappConfig>& type) {
    type.Field("key", &InappConfig::key);
    type.Field("price", &InappConfig::price);
}
void StoreNativeConfig::Describe(engine::TypeBuilder<StoreNativeConfig>& type) {
    type.Field("initItemsResult", &StoreNativeConfig::initItemsResult);
    type.Field("purchaseItemResult", &StoreNativeConfig::purchaseItemResult);
    type.Field("defaultFormattedPriceFormat", &StoreNativeConfig::defaultFormattedPriceFormat);
    type.Field("defaultFormattedNamePriceFormat", &StoreNativeConfig::defaultFormattedNamePriceFormat);
    type.Field("defaultPrice", &StoreNativeConfig::defaultPrice);
    type.Field("defaultSubscriptionState", &StoreNativeConfig::defaultSubscriptionState);
    // The order of the entries matters for duplicates, since the store's price lookup stops at the
    // first matching key.
    type.Field("inappPrices", &StoreNativeConfig::inappPrices);
    type.Field("restoreItemsResult", &StoreNativeConfig::restoreItemsResult);
    // Ids the store reports as purchased after a successful restore; an empty list still gives
    // RestoreSuccess.
    type.Field("restoredItemsIds", &StoreNativeConfig::restoredItemsIds);
    type.Field("activeSubscriptionItems", &StoreNativeConfig::activeSubscriptionItems);
}
void SystemConfig::Describe(engine::TypeBuilder<SystemConfig>& type) {
    type.Field("deviceLocalization", &SystemConfig::deviceLocalization);
    type.Field("deviceLanguage", &SystemConfig::deviceLanguage);
    type.Field("deviceTypeString", &SystemConfig::deviceTypeString);
}
void FacebookConfig::Describe(engine::TypeBuilder<FacebookConfig>& type) {
    type.Field("isAvailable", &FacebookConfig::isAvailable);
    type.Field("isInitialized", &FacebookConfig::isInitialized);
    type.Field("isLoggedIn", &FacebookConfig::isLoggedIn);
    type.Field("userId", &FacebookConfig::userId);
    type.Field("userName", &FacebookConfig::userName);
    type.Field("loginResult", &FacebookConfig::loginResult);
    type.Field("loginResultData", &FacebookConfig::loginResultData);
    type.Field("inviteResult", &FacebookConfig::inviteResult);
    type.Field("appRequestResult", &FacebookConfig::appRequestResult);
}
void TwitterConfig::Describe(engine::TypeBuilder<TwitterConfig>& type) {
    type.Field("canTweet", &TwitterConfig::canTweet);
    type.Field("isFollowed", &TwitterConfig::isFollowed);
    type.Field("followResult", &TwitterConfig::followResult);
    type.Field("followCheckResult", &TwitterConfig::followCheckResult);
}
void WhatsappConfig::Describe(engine::TypeBuilder<WhatsappConfig>& type) {
    type.Field("isAvailable", &WhatsappConfig::isAvailable);
}
void SmsConfig::Describe(engine::TypeBuilder<SmsConfig>& type) {
    type.Field("isAvailable", &SmsConfig::isAvailable);
    type.Field("showComposerResult", &SmsConfig::showComposerResult);
}
// Has no settings to name, but SocialConfig holds a field of this type, so it is described and
// registered like its neighbours.
void MailConfig::Describe(engine::TypeBuilder<MailConfig>&) {}
void RatingConfig::Describe(engine::TypeBuilder<RatingConfig>& type) {
    type.Field("isAvailable", &RatingConfig::isAvailable);
    type.Field("ratingResult", &RatingConfig::ratingResult);
}
void SocialConfig::Describe(engine::TypeBuilder<SocialConfig>& type) {
    type.Field("facebook", &SocialConfig::facebook);
    type.Field("twitter", &SocialConfig::twitter);
    type.Field("whatsapp", &SocialConfig::whatsapp);
    type.Field("sms", &SocialConfig::sms);
    type.Field("mail", &SocialConfig::mail);
    type.Field("rating", &SocialConfig::rating);
}
void PushNotificationsConfig::Describe(engine::TypeBuilder<PushNotificationsConfig>& type) {
    type.Field("notifications", &PushNotificationsConfig::notifications);
    type.Field("pushToken", &PushNotificationsConfig::pushToken);
}
void GameServicesConfig::Describe(engine::TypeBuilder<GameServicesConfig>& type) {
    type.Field("isAvailable", &GameServicesConfig::isAvailable);
    type.Field("playerName", &GameServicesConfig::playerName);
    type.Field("playerUniqueId", &GameServicesConfig::playerUniqueId);
    type.Field("appleGamePlayerId", &GameServicesConfig::appleGamePlayerId);
    type.Field("appleTeamPlayerId", &GameServicesConfig::appleTeamPlayerId);
    type.Field("isLoggedIn", &GameServicesConfig::isLoggedIn);
    type.Field("autoLoginOnInitialization", &GameServicesConfig::autoLoginOnInitialization);
    type.Field("googlePlayGamesServerAuthCode", &GameServicesConfig::googlePlayGamesServerAuthCode);
    type.Field("loginResult", &GameServicesConfig::loginResult);
    type.Field("achievementStates", &GameServicesConfig::achievementStates);
    type.Field("gameCenterUserVerificationParameters", &GameServicesConfig::gameCenterUserVerificationParameters);
}
// The root of the configured settings, stored under DefaultConfigKey; each field is a section
// handed to one area of the plug-ins, apart from gameState, which the service reads itself.
void TestPluginsConfigNode::Describe(engine::TypeBuilder<TestPluginsConfigNode>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("gameState", &TestPluginsConfigNode::gameState);
    type.Field("ads", &TestPluginsConfigNode::ads);
    // Config::Initialize also enters this section by its text name, before it looks for the
    // parameters.
    type.Field("config", &TestPluginsConfigNode::config);
    type.Field("system", &TestPluginsConfigNode::system);
    type.Field("store", &TestPluginsConfigNode::store);
    type.Field("social", &TestPluginsConfigNode::social);
    type.Field("pushNotification", &TestPluginsConfigNode::pushNotification);
    type.Field("gameServices", &TestPluginsConfigNode::gameServices);
}
void TestPluginsService::Describe(engine::TypeBuilder<TestPluginsService>& type) {
    type.Base<IPluginsService, CoreService>();
    type.Attribute(RequiredServices{});
    // The host has to be there first, since InvokeAfterRealtimeRandom drops an answer when
    // Core::EngineHost is null.
    type.Attribute(InitializeAfterServices{{"Velmoran.IEngineHostService"}});
}

} // namespace Velmoran::TestPlugins
namespace Velmoran::TestPlugins::TestConfig {
// Enums cannot have member functions, so they are described by free overloads chosen by the
// builder's type.
void Describe(engine::TypeBuilder<ActionResult>& type) {
    ActionResultValues(type);
}
void Describe(engine::TypeBuilder<ActionResultExtended>& type) {
    ActionResultValues(type);
    // Cancel exists only in the extended enum, so a setting of the plain type cannot name it.
    type.Value("Cancel", ActionResultExtended::Cancel);
}
} // namespace Velmoran::TestPlugins::TestConfig
namespace Velmoran::TestPlugins {
void Describe(engine::TypeBuilder<GameState>& type) {
    type.Value("Gameplay", GameState::Gameplay).Value("MainMenu", GameState::MainMenu).Value("Store", GameState::Store);
}

void Describe(engine::TypeBuilder<SubscriptionState>& type) {
    type.Value("Inactive", SubscriptionState::Inactive)
        .Value("Active", SubscriptionState::Active)
        .Value("FreeTrial", SubscriptionState::FreeTrial)
        .Value("OnHold", SubscriptionState::OnHold)
        .Value("GracePeriod", SubscriptionState::GracePeriod);
}

// The service keeps ownership, so the reference is good only as long as the service lives. The
// constructor always creates the object, which is why there is no null test.
ITracking& TestPluginsService::Tracking() {
    return *tracking;
}

ISystem& TestPluginsService::System() {
    return *system;
}

// Writing a Describe function does not register a type by itself; this call adds just the types
// named in its list.
void RegisterTestPluginsTypes() {
    engine::TypeRegistry::Add<ActionResult, ActionResultExtended, GameState, ConfigParameter, ParametersDictionary,
                              FacebookAccessToken, FacebookLoginResult, Push, AchievementState,
                              GameCenterUserVerificationParameters, BannerConfig, InterstitialConfig,
                              InteractiveIconsConfig, VideoConfig, AdsConfig, ConfigurationConfig, SystemConfig,
                              FacebookConfig, TwitterConfig, WhatsappConfig, SmsConfig, MailConfig, RatingConfig,
                              SocialConfig, PushNotificationsConfig, GameServicesConfig, TestPluginsConfigNode,
                              TestPluginsService, Adverts::CoreUIInteractiveIcon>();
}

} // namespace Velmoran::TestPlugins
