/*
 * Supplies the competitive layer's settings, opens two of its windows, and registers the
 * configuration types with the engine's reflection. The settings are held in one shared object
 * that Betting::Config() fills on first use and then hands out by reference; DataContainerKey()
 * goes through it, so asking for the container can itself trigger the load. League rewards and
 * badges are not taken as loaded: they are filled in once per settings object, before the first
 * caller sees it. The Describe functions hold no logic and pair a registered name with a member,
 * so a new setting needs an entry there as well as in its class.
 */
#include "async/modes/qorvx_config.h"

#include "async/client/response_records.h"
#include "async/screens/basic_leaderboards/basic_leaderboards_window.h"
#include "async/screens/profile/player_profile_window_control.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/sprite.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "ui/service/ui_service.h"

namespace QORVX {

// Three steps run in order: find the settings, fall back to defaults, prepare the leagues. The
// reference points into the shared object, which SetConfig and Reset let go of, so callers should
// ask again rather than keep it across either call.
const BettingConfig& Betting::Config() {
    // Skipped once any settings are held, including defaults. Velmoran::Core::Config therefore has
    // to be in place before the first call: if it is null then, the defaults below are stored and
    // the tree is not consulted again until Reset or SetConfig clears the pointer.
    if (!config && Velmoran::Core::Config) {
        const auto& tree = *Velmoran::Core::Config;
        // The newer section wins outright when both exist; the two are not merged here. With
        // neither present the older key is still asked for, and a null result leads to the
        // defaults. The node is read as a BettingConfig under either key, because that is the type
        // the cache holds.
        const std::string_view key = tree.ContainsPropertyTreeKey(QORVXConfig::ConfigKey)
                                         ? QORVXConfig::ConfigKey
                                         : BettingConfig::LegacyConfigKey;
        config = Velmoran::Core::Config->GetConfigNode<BettingConfig>(key);
    }
    // Covers both a missing configuration tree and a lookup that gave no node, so the dereferences
    // below always have an object.
    if (!config)
        config = std::make_shared<BettingConfig>();
    // Kept apart from the loading above because settings can also arrive through SetConfig, which
    // clears this flag so that the new object's leagues get prepared too.
    if (!leaguesPrepared) {
        // Set before the work, so a call to Config() made while a badge loads would return the
        // settings instead of starting the preparation again.
        leaguesPrepared = true;
        PrepareLeagues(*config);
    }
    return *config;
}

// Changes the given settings in place, and running it twice gives the same rewards. The third
// entry has position 2, so it gets reward 2000 and, with the default folder, the badge
// "QORVXResources/LeagueBadges/2".
void Betting::PrepareLeagues(QORVXConfig& settings) {
    if (!settings.leagues)
        return;
    std::int32_t position = 0;
    for (const auto& league : *settings.leagues) {
        if (league) {
            league->reward = position * 1000;
            // A badge that is already set is kept, unlike the reward, which is overwritten each
            // time.
            if (!league->leagueBadge)
                league->leagueBadge =
                    engine::Resources::Load<engine::Sprite>(settings.leaguesBadgesPath + std::to_string(position));
        }
        // Advances for null entries too, so a gap does not shift the leagues after it: in a list
        // of league, null, league, the last one still gets 2000 and badge 2.
        ++position;
    }
}

std::optional<std::string> QORVXConfig::GetMessage(int index) const {
    // The negative test has to precede the cast to size_t below, which would turn -1 into a huge
    // index. With three messages, 0 to 2 give a text, while 3 and -1 give none.
    if (!messages || index < 0 || index >= static_cast<int>(messages->size()))
        return std::nullopt;
    return (*messages)[static_cast<std::size_t>(index)];
}

void Betting::ShowBasicLeaderboardsWindow(const std::optional<std::string>& category, const std::string& title,
                                          ChallengeRankingFilter filter) {
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    // The daily challenge's window comes first where the league's ranking has a window of the same kind beside it.
    IBasicLeaderboardsWindow* window =
        ui ? ui->GetWindow<IBasicLeaderboardsWindow>(BasicLeaderboardsWindowControlExtension::DailyWindowKey) : nullptr;
    // Second try by interface type alone, for a setup that has no window registered under the
    // daily key.
    if (!window && ui)
        window = ui->GetWindow<IBasicLeaderboardsWindow>();
    // Reached with null either when no UI service is running or when both lookups failed; the two
    // cases share one warning.
    if (!window) {
        engine::LogWarning("No basic leaderboards window to show");
        return;
    }
    window->Show(category, title, filter);
}

void Betting::ShowPlayerProfileWindow() {
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    // The lookup yields the profile interface, but showing goes through the general Window class,
    // hence the cast across. The cast gives null for a null input and also for an implementation
    // that is not a Window, so both end in the warning below.
    auto* window = ui ? dynamic_cast<Velmoran::UI::Window*>(ui->GetWindow<IPlayerProfileWindow>()) : nullptr;
    if (!window) {
        engine::LogWarning("No player profile window to show");
        return;
    }
    // Shown through the window system, a profile window shows the player's own profile.
    window->Show();
}

std::string Betting::DataContainerKey() {
    // An empty key in the settings counts as not configured, just like an absent one.
    if (const auto& key = Config().dataContainerKey; key && !key->empty())
        return *key;
    // Without a data service there is no default to ask for, and the result is an empty string
    // that callers must be ready for.
    return Velmoran::Core::Data ? Velmoran::Core::Data->DefaultContainerKey() : std::string();
}

// The strings are registered names in their own right, odd spellings such as "enviroment"
// included. Renaming a member does not rename its string, and changing a string changes the name
// that data has to use.
void QORVXConfig::Describe(engine::TypeBuilder<QORVXConfig>& type) {
    using C = QORVXConfig;
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("enviroment", &C::enviroment);
    type.Field("testApplicationId", &C::testApplicationId);
    type.Field("testApplicationCode", &C::testApplicationCode);
    type.Field("productionApplicationId", &C::productionApplicationId);
    type.Field("productionApplicationCode", &C::productionApplicationCode);
    type.Field("localApplicationId", &C::localApplicationId);
    type.Field("localApplicationCode", &C::localApplicationCode);
    type.Field("localhost", &C::localhost);
    type.Field("dataContainerKey", &C::dataContainerKey);
    type.Field("waitingForOpponentTimeOut", &C::waitingForOpponentTimeOut);
    type.Field("forcedBotWaitingTime", &C::forcedBotWaitingTime);
    type.Field("isMatchmakingBotWithNoInternetEnabled", &C::isMatchmakingBotWithNoInternetEnabled);
    type.Field("bettingCurrency", &C::bettingCurrency);
    type.Field("bettingCurrencyPicturePath", &C::bettingCurrencyPicturePath);
    type.Field("bettingSecondaryCurrency", &C::bettingSecondaryCurrency);
    type.Field("bettingSecondaryCurrencyPicturePath", &C::bettingSecondaryCurrencyPicturePath);
    type.Field("itemsPicturesPath", &C::itemsPicturesPath);
    type.Field("isLevellingEnabled", &C::isLevellingEnabled);
    type.Field("isManualHidingDrawingOpponentWindowEnabled", &C::isManualHidingDrawingOpponentWindowEnabled);
    type.Field("isManualShowingLevelUpWindowEnabled", &C::isManualShowingLevelUpWindowEnabled);
    type.Field("isNextMatchButtonOnResultScreenEnabled", &C::isNextMatchButtonOnResultScreenEnabled);
    type.Field("levelPicturesPath", &C::levelPicturesPath);
    type.Field("dailySpinIntervalInSeconds", &C::dailySpinIntervalInSeconds);
    type.Field("botFbAvatarProbability", &C::botFbAvatarProbability);
    type.Field("botRematchProbability", &C::botRematchProbability);
    type.Field("botRematchTimeOutInSeconds", &C::botRematchTimeOutInSeconds);
    type.Field("botAsksForRematchProbability", &C::botAsksForRematchProbability);
    type.Field("dontUseFacebookAvatars", &C::dontUseFacebookAvatars);
    type.Field("dontUseFakeBotNames", &C::dontUseFakeBotNames);
    type.Field("dontUseGameCenterNames", &C::dontUseGameCenterNames);
    type.Field("shouldShowMessageBoxBeforeOpeningShop", &C::shouldShowMessageBoxBeforeOpeningShop);
    type.Field("shopWindowKey", &C::shopWindowKey);
    type.Field("optionalAfterChooseStakeWindowKey", &C::optionalAfterChooseStakeWindowKey);
    type.Field("stakeLevels", &C::stakeLevels);
    type.Field("noStakeLevelExperienceGain", &C::noStakeLevelExperienceGain);
    type.Field("messages", &C::messages);
    type.Field("showRewardsAsSum", &C::showRewardsAsSum);
    type.Field("rematchDisabledAfterFirstGame", &C::rematchDisabledAfterFirstGame);
    type.Field("displayInvitationPopupForRematches", &C::displayInvitationPopupForRematches);
    type.Field("disableInvitationQueue", &C::disableInvitationQueue);
    type.Field("invitationAnswerTimeOut", &C::invitationAnswerTimeOut);
    type.Field("defaultStakeOffset", &C::defaultStakeOffset);
    type.Field("categories", &C::categories);
    type.Field("allowHighscoreLowering", &C::allowHighscoreLowering);
    type.Field("leagueManagedByClient", &C::leagueManagedByClient);
    type.Field("leagues", &C::leagues);
    type.Field("leaguesBadgesPath", &C::leaguesBadgesPath);
    type.Field("setFbPhotoAsAvatarAutomaticaly", &C::setFbPhotoAsAvatarAutomaticaly);
    type.Field("avatarsGroup", &C::avatarsGroup);
    type.Field("additionalVanityItemsGroups", &C::additionalVanityItemsGroups);
    type.Field("dailySpinRewards", &C::dailySpinRewards);
    type.Field("premiumSpinRewards", &C::premiumSpinRewards);
    type.Field("saveStatsOnServer", &C::saveStatsOnServer);
    type.Field("statsType", &C::statsType);
    type.Field("stakePanelVideoAdKey", &C::stakePanelVideoAdKey);
    type.Field("gameVersion", &C::gameVersion);
    type.Field("checkRewards", &C::checkRewards);
}

// Adds no fields of its own, so the older section accepts exactly what QORVXConfig registers and a
// setting added there serves both keys.
void BettingConfig::Describe(engine::TypeBuilder<BettingConfig>& type) {
    type.Base<QORVXConfig>();
}

// An enum cannot have a static member function, so its description is a free function. The type
// name and value names are spelled out as text, independent of the C++ identifiers.
void Describe(engine::TypeBuilder<QORVXConfig::Enviroment>& type) {
    using E = QORVXConfig::Enviroment;
    type.Name("QORVX.QORVXConfig.Enviroment");
    type.Value("Test", E::Test).Value("Production", E::Production).Value("TestProduction", E::TestProduction);
    type.Value("Local", E::Local);
}

// leagueBadge is left out because it is filled at run time. A reward can be registered and read,
// yet PrepareLeagues replaces it before Config() returns.
void League::Describe(engine::TypeBuilder<League>& type) {
    type.Field("index", &League::index);
    type.Field("leagueName", &League::leagueName);
    type.Field("minLevel", &League::minLevel);
    type.Field("maxLevel", &League::maxLevel);
    type.Field("reward", &League::reward);
}

void Describe(engine::TypeBuilder<DailySpinRewardType>& type) {
    type.Name("QORVX.DailySpinRewardType");
    type.Value("SoftCurrency", DailySpinRewardType::SoftCurrency)
        .Value("HardCurrency", DailySpinRewardType::HardCurrency)
        .Value("Item", DailySpinRewardType::Item);
}

void Describe(engine::TypeBuilder<DailySpinMode>& type) {
    type.Name("QORVX.DailySpinMode");
    type.Value("Free", DailySpinMode::Free).Value("Premium", DailySpinMode::Premium);
}

// rewardSprite is not registered, as it is a loaded picture rather than authored data.
void DailySpinReward::Describe(engine::TypeBuilder<DailySpinReward>& type) {
    using R = DailySpinReward;
    type.Field("chanceToDraw", &R::chanceToDraw);
    type.Field("rewardType", &R::rewardType);
    type.Field("amount", &R::amount);
    type.Field("itemId", &R::itemId);
}

void LeagueConfig::PromotionRange::Describe(engine::TypeBuilder<PromotionRange>& type) {
    type.Field("from", &PromotionRange::from);
    type.Field("to", &PromotionRange::to);
    type.Field("promotion", &PromotionRange::promotion);
}

// Here League means the one nested in LeagueConfig, not the QORVX::League described above; the two
// share no fields. The mix of capital and small first letters belongs to the registered names.
void LeagueConfig::League::Describe(engine::TypeBuilder<League>& type) {
    type.Field("Id", &League::Id);
    type.Field("LeagueNameLocaleKey", &League::LeagueNameLocaleKey);
    type.Field("Bonus", &League::Bonus);
    type.Field("promotionRanges", &League::promotionRanges);
}

void LeagueConfig::Describe(engine::TypeBuilder<LeagueConfig>& type) {
    using C = LeagueConfig;
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("useTheSamePromotionRangesForAllLeagues", &C::useTheSamePromotionRangesForAllLeagues);
    type.Field("allowPromotionManualy", &C::allowPromotionManualy);
    type.Field("demoteUserWithZeroScore", &C::demoteUserWithZeroScore);
    type.Field("leagues", &C::leagues);
}

void LevellingConfig::PrestigeExperienceMultiplier::Describe(engine::TypeBuilder<PrestigeExperienceMultiplier>& type) {
    type.Field("prestigeID", &PrestigeExperienceMultiplier::prestigeID);
    type.Field("experienceMultiplier", &PrestigeExperienceMultiplier::experienceMultiplier);
}

void LevellingConfig::LevelUpReward::Describe(engine::TypeBuilder<LevelUpReward>& type) {
    type.Field("rewardID", &LevelUpReward::rewardID);
    type.Field("amount", &LevelUpReward::amount);
    type.Field("isRewardItem", &LevelUpReward::isRewardItem);
}

// The entry carries no level number, so its place in the list is what ties it to a level, and
// reordering entries changes their meaning. The total is registered first, whereas the constructor
// takes the points for the level first: (100, 250, rewards) means 100 for the level and 250 in
// total.
void LevellingConfig::ExperienceForLevelThreshold::Describe(engine::TypeBuilder<ExperienceForLevelThreshold>& type) {
    using T = ExperienceForLevelThreshold;
    type.Field("totalExperiencePointsNeeded", &T::totalExperiencePointsNeeded);
    type.Field("experiencePointsForLevel", &T::experiencePointsForLevel);
    type.Field("rewards", &T::rewards);
}

void LevellingConfig::Describe(engine::TypeBuilder<LevellingConfig>& type) {
    using C = LevellingConfig;
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("drawExperienceMultiplier", &C::drawExperienceMultiplier);
    type.Field("winExperienceMultiplier", &C::winExperienceMultiplier);
    type.Field("prestigeMultipliers", &C::prestigeMultipliers);
    type.Field("experienceForLevelThresholds", &C::experienceForLevelThresholds);
}

void LevellingGeneratorConfig::LevelDependentValueRange::Describe(engine::TypeBuilder<LevelDependentValueRange>& type) {
    using R = LevelDependentValueRange;
    type.Field("from", &R::from);
    type.Field("to", &R::to);
    type.Field("linearFactor", &R::linearFactor);
    type.Field("exponent", &R::exponent);
    type.Field("constant", &R::constant);
}

// The class and method are registered as plain text; nothing here looks them up or calls them.
void LevellingGeneratorConfig::Describe(engine::TypeBuilder<LevellingGeneratorConfig>& type) {
    using C = LevellingGeneratorConfig;
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("levelUpRangesList", &C::levelUpRangesList);
    type.Field("customGenerateRewardsClass", &C::customGenerateRewardsClass);
    type.Field("customGenerateRewardsMethod", &C::customGenerateRewardsMethod);
}

void QORVXWindowConfig::WindowGroup::Describe(engine::TypeBuilder<WindowGroup>& type) {
    type.Field("onState", &WindowGroup::onState);
    type.Field("windowKeys", &WindowGroup::windowKeys);
}

// Both lists are plain vectors rather than optionals, so an absent list cannot be told from an
// empty one.
void QORVXWindowConfig::Describe(engine::TypeBuilder<QORVXWindowConfig>& type) {
    using C = QORVXWindowConfig;
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("StateWindowGroups", &C::StateWindowGroups);
    type.Field("InterstateWindowGroup", &C::InterstateWindowGroup);
}

} // namespace QORVX
