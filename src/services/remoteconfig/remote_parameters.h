#pragma once

#include "engine/core/event.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

enum class GameModeType;

/// The keys of the remote parameters.
struct RemoteParameters {
    static constexpr std::string_view DebugLobby = "DEBUG_LOBBY";
    static constexpr std::string_view DebugButtons = "DEBUG_BUTTONS";
    static constexpr std::string_view ManualQualitySelection = "MANUAL_QUALITY_SELECTION";
    static constexpr std::string_view SpecialOffersEnabled = "SPECIAL_OFFERS_ENABLED";
    static constexpr std::string_view TutorialEnabled = "TUTORIAL_ENABLED";
    static constexpr std::string_view TutorialVariants = "TUTORIAL_VARIANTS";
    static constexpr std::string_view DailyChallengesEnabled = "DAILY_CHALLENGES_ENABLED";
    static constexpr std::string_view SteeringVariants = "STEERING_VARIANTS";
    static constexpr std::string_view ConnectionRequired = "INT_CONNECTION_REQUIRED";
    static constexpr std::string_view DailyRewardInterval = "DAILY_REWARD_INTERVAL";
    static constexpr std::string_view DailyAdRewards = "DAILY_AD_REWARDS";
    static constexpr std::string_view LootCrateAdRewards = "LOOTCRATE_AD_REWARDS";
    static constexpr std::string_view LootCrateAdRewardsValues = "LOOTCRATE_AD_REWARDS_VALUES";
    static constexpr std::string_view DifficultyRework = "DIFFICULTY_REWORK";
    static constexpr std::string_view InterstitialCooldown = "INTERSTITIAL_COOLDOWN";
    static constexpr std::string_view RVInterstitialChance = "RV_INTERSTITIAL_CHANCE";
    static constexpr std::string_view RVInterstitialCooldown = "RV_INTERSTITIAL_COOLDOWN";
    static constexpr std::string_view RVLoadingDelay = "RV_LOADING_DELAY";
    static constexpr std::string_view RVUnavailableCountdownEnabled = "RV_UNAVAILABLE_COUNTDOWN_ENABLED";
    static constexpr std::string_view RVUnavailableCountdown = "RV_UNAVAILABLE_COUNTDOWN";
    static constexpr std::string_view BannersInGameplay = "BANNERS_IN_GAMEPLAY";
    static constexpr std::string_view BackToMainMenuVideo = "BACK_TO_MAIN_MENU_VIDEO";
    static constexpr std::string_view BackToMainMenuVideoInterval = "BACK_TO_MAIN_MENU_VIDEO_INTERVAL";
    static constexpr std::string_view GamesPlayedBeforeMoreGames = "GAMES_PLAYED_BEFORE_MORE_GAMES";
    static constexpr std::string_view MatchmakinEnabled = "GAME_MATCHMAKING_ENABLED";
    static constexpr std::string_view MatchmakinLeagueOnly = "GAME_MATCHMAKING_LEAGUE_ONLY";
    static constexpr std::string_view MatchmakingPingingEnabled = "GAME_MATCHMAKING_PINGING_ENABLED";
    static constexpr std::string_view MatchmakingAvailableRegions = "GAME_MATCHMAKING_AVAILABLE_REGIONS";
    static constexpr std::string_view MatchmakingMaxPing = "GAME_MATCHMAKING_MAX_PING";
    static constexpr std::string_view MatchmakingServerTimeout = "MATCHMAKING_SERVER_TIMEOUT";
    static constexpr std::string_view MatchmakingSearchTimeout = "MATCHMAKING_SEARCH_TIMEOUT";
    static constexpr std::string_view RealtimeAppId = "GAME_REALTIME_APP_ID";
    static constexpr std::string_view RateMeEnabled = "RATE_ME_ENABLED";
    static constexpr std::string_view RateMeMinGamesPlayed = "RATE_ME_MIN_GAMES_PLAYED";
    static constexpr std::string_view RateMeMenuInterval = "RATE_ME_MENU_INTERVAL";
    static constexpr std::string_view RateMeMaxShowCount = "RATE_ME_MAX_SHOW_COUNT";
    static constexpr std::string_view HTEnabled = "HT_ENABLED";
    static constexpr std::string_view PreGameOfferEnabled = "PRE_GAME_OFFER_ENABLED";
    static constexpr std::string_view PreGameOfferDelay = "PRE_GAME_OFFER_DELAY";
    static constexpr std::string_view PreGameOfferInterval = "PRE_GAME_OFFER_INTERVAL";
    static constexpr std::string_view PreGameOfferDuration = "PRE_GAME_OFFER_DURATION";
    static constexpr std::string_view AllowInterstitialsInTutorial = "ALLOW_INTERSTITIALS_IN_TUTORIAL";
    static constexpr std::string_view PreGameInterstitialEnabled = "PRE_GAME_INTERSTITIAL_ENABLED";
    static constexpr std::string_view PreGameInterstitialDelay = "PRE_GAME_INTERSTITIAL_DELAY";
    static constexpr std::string_view PreGameInterstitialInterval = "PRE_GAME_INTERSTITIAL_INTERVAL";
    static constexpr std::string_view PostGarageInterstitialEnabled = "POST_GARAGE_INTERSTITIAL_ENABLED";
    static constexpr std::string_view PostGarageInterstitialDelay = "POST_GARAGE_INTERSTITIAL_DELAY";
    static constexpr std::string_view PostGarageInterstitialInterval = "POST_GARAGE_INTERSTITIAL_INTERVAL";
    static constexpr std::string_view PostGarageOfferDuration = "POST_GARAGE_INTERSTITIAL_DURATION";
    static constexpr std::string_view GameModeCarRequirement = "GAME_MODE_REQUIRED_COUNT_"; ///< + the mode
    static constexpr std::string_view SpecialEventID = "SPECIAL_EVENT_ID";
    static constexpr std::string_view SpecialEventUseConfig = "SPECIAL_EVENT_USE_CONFIG";
    static constexpr std::string_view MatchDuration = "GAME_MATCH_DURATION";
    static constexpr std::string_view MatchDurationPlayPass = "GAME_MATCH_DURATION_PP";
    static constexpr std::string_view ShowChinaPopup = "CHINA_POPUP_ENABLED";
    static constexpr std::string_view DrennaEnabled = "DRENNA_ENABLED";
    static constexpr std::string_view ChinaPopupStoreID = "CHINA_POPUP_STORE_ID";
    static constexpr std::string_view RedeemEnabled = "REDEEM_ENABLED";
};

/// The remote values received since the start, each with its built-in default for when none arrived or it does
/// not parse. Numbers are read with "." whatever the device's language. Main thread only.
class RemoteParametersUtility {
public:
    /// Starts the fetch; with no remote-configuration service, every value stays at its default. A fetch that ends
    /// after the start-up has stopped waiting still fills the values.
    static void Initialize();
    static bool IsInitializing() { return isInitializing; }

    /// Merges a delivery into the values, and raises `ParametersUpdated`.
    static void ReceivedParameters(const std::map<std::string, std::string>& values);
    static void ReceivedParametersFailed() { isInitializing = false; }

    static inline engine::Event<> ParametersUpdated;

    static std::optional<std::string> GetParameter(std::string_view key);
    static std::string GetParameter(std::string_view key, std::string_view defaultValue);

    // How the texts are read.
    /// True only for exactly "TRUE".
    static bool ExactFlag(std::string_view key, bool defaultValue);
    /// False only for a text that is the word false, in any case.
    static bool DefaultOnFlag(std::string_view key);
    /// True only for a text that is the word true, in any case.
    static bool DefaultOffFlag(std::string_view key);
    static std::int32_t Int(std::string_view key, std::int32_t defaultValue);
    static float Float(std::string_view key, float defaultValue);

    static bool DebugButtons() { return ExactFlag(RemoteParameters::DebugButtons, false); }
    static bool SpecialOffersEnabled() { return ExactFlag(RemoteParameters::SpecialOffersEnabled, true); }
    static bool TutorialEnabled() { return ExactFlag(RemoteParameters::TutorialEnabled, true); }
    static bool DailyChallengesEnabled() { return ExactFlag(RemoteParameters::DailyChallengesEnabled, true); }
    static bool ConnectionRequired() { return DefaultOnFlag(RemoteParameters::ConnectionRequired); }
    /// Minutes; 1425 unless a whole number arrived.
    static std::int32_t DailyRewardInterval() { return Int(RemoteParameters::DailyRewardInterval, 1425); }
    static bool DailyRewardEnabled() { return DailyRewardInterval() > 0; }
    static bool DailyAdRewardsEnabled() { return DefaultOnFlag(RemoteParameters::DailyAdRewards); }
    static bool LootCrateRewardsEnabled() { return DefaultOnFlag(RemoteParameters::LootCrateAdRewards); }
    /// An entry that is no whole number gives the default list.
    static std::vector<std::int32_t> LootCrateRewardsValues();
    static bool DifficultyRework() { return DefaultOnFlag(RemoteParameters::DifficultyRework); }
    static std::int32_t InterstitialCooldown() { return Int(RemoteParameters::InterstitialCooldown, 60); }
    static float RVInterstitialChance() { return Float(RemoteParameters::RVInterstitialChance, 0); }
    static std::int32_t RVInterstitialCooldown() { return Int(RemoteParameters::RVInterstitialCooldown, 60); }
    static float RVLoadingDelay() { return Float(RemoteParameters::RVLoadingDelay, 5); }
    static bool RVUnavailableCountdownEnabled() {
        return DefaultOnFlag(RemoteParameters::RVUnavailableCountdownEnabled);
    }
    static std::int32_t RVUnavailableCountdown() { return Int(RemoteParameters::RVUnavailableCountdown, 7); }
    static bool BannersInGameplay() { return DefaultOnFlag(RemoteParameters::BannersInGameplay); }
    static bool MathmakingEnabled() { return DefaultOnFlag(RemoteParameters::MatchmakinEnabled); }
    static bool MathmakingLeagueOnly() { return DefaultOnFlag(RemoteParameters::MatchmakinLeagueOnly); }
    static bool MathmakingPingingEnabled() { return DefaultOnFlag(RemoteParameters::MatchmakingPingingEnabled); }
    /// Split at every ",", entries as they are.
    static std::vector<std::string> MatchmakingAvailableRegions();
    static std::int32_t MathmakingMaxPing() { return Int(RemoteParameters::MatchmakingMaxPing, 150); }
    static float MatchmakingServerTimeout() { return Float(RemoteParameters::MatchmakingServerTimeout, 6); }
    static float MatchmakingSearchTimeout() { return Float(RemoteParameters::MatchmakingSearchTimeout, 5); }
    /// Seconds of a match: 300 with the Debug feature, 150 with the Premium one, else the remote value (the pass
    /// holders' while the premium pass is active), else `defaultValue`.
    static float GameMatchDuration(float defaultValue);
    /// The networking application id: the remote one, else `DefaultRealtimeAppId` when set, else the configuration's
    /// value at `RealtimeAppIdSetting`; empty when none has one.
    static std::string RealtimeAppId();
    static constexpr std::string_view RealtimeAppIdSetting = "networking/realtimeAppId";
    static inline std::string DefaultRealtimeAppId;
    static bool RateMeEnabled() { return DefaultOnFlag(RemoteParameters::RateMeEnabled); }
    static std::int32_t RateMeMinGames() { return Int(RemoteParameters::RateMeMinGamesPlayed, 4); }
    static std::int32_t RateMeMenuInterval() { return Int(RemoteParameters::RateMeMenuInterval, 6); }
    static std::int32_t RateMeMaxShowCount() { return Int(RemoteParameters::RateMeMaxShowCount, 6); }
    static bool HTEnabled() { return DefaultOffFlag(RemoteParameters::HTEnabled); }
    /// Only once the first-run tutorial is done.
    static bool ShouldShowHT();
    /// The player has finished at least the matches that the rate prompt waits for.
    static bool RateMeGamesInterval();
    static bool PreGameOfferEnabled() { return DefaultOnFlag(RemoteParameters::PreGameOfferEnabled); }
    static std::int32_t PreGameOfferDelay() { return Int(RemoteParameters::PreGameOfferDelay, 2); }
    static std::int32_t PreGameOfferInterval() { return Int(RemoteParameters::PreGameOfferInterval, 4); }
    static std::int32_t PreGameOfferDuration() { return Int(RemoteParameters::PreGameOfferDuration, 10); }
    static bool AllowInterstitialsInTutorial() { return DefaultOnFlag(RemoteParameters::AllowInterstitialsInTutorial); }
    static bool PreGameInterstitialEnabled() { return DefaultOnFlag(RemoteParameters::PreGameInterstitialEnabled); }
    static std::int32_t PreGameInterstitialDelay() { return Int(RemoteParameters::PreGameInterstitialDelay, 0); }
    static std::int32_t PreGameInterstitialInterval() { return Int(RemoteParameters::PreGameInterstitialInterval, 0); }
    static bool PostGarageInterstitialEnabled() {
        return DefaultOnFlag(RemoteParameters::PostGarageInterstitialEnabled);
    }
    static std::int32_t PostGarageInterstitialDelay() { return Int(RemoteParameters::PostGarageInterstitialDelay, 1); }
    static std::int32_t PostGarageInterstitialInterval() {
        return Int(RemoteParameters::PostGarageInterstitialInterval, 1);
    }
    static std::int32_t PostGarageInterstitialDuration() { return Int(RemoteParameters::PostGarageOfferDuration, 12); }
    /// Whether the remote parameters ask for more than no cars to play the mode, keyed by the mode's name in
    /// capitals; `count` is what the text says, or 0 when it says no number.
    static bool TryGameModeCarCount(GameModeType gameMode, std::int32_t& count);
    /// "Xmas" through December when the automatic Christmas feature is on (by the last server time handed out),
    /// otherwise the remote parameter.
    static std::string GetSpecialEventID();
    static bool SpecialEventUseConfig() { return DefaultOffFlag(RemoteParameters::SpecialEventUseConfig); }
    static bool ShouldShowChinaPopup() { return DefaultOffFlag(RemoteParameters::ShowChinaPopup); }
    static std::string ChinaPopupAdress() { return GetParameter(RemoteParameters::ChinaPopupStoreID, ""); }
    /// Reads both of the popup's values; this build has no such popup and shows nothing.
    static void TryShowChinaPopup();
    /// This build has no second store to open.
    static void OpenNewChinaStoreApp() {}
    /// Codes can be redeemed only with the Redeem feature on, unless the remote switch turns them off.
    static bool RedeemEnabled();
    /// One entry of the ";"-separated variants, picked anew on each call.
    static std::string GetTutorialVariant();
    /// The HUD layout of this run: one non-empty entry of the ";"-separated remote variants (default "Buttons"),
    /// picked once per run; the HUD configuration's default layout when no entry is left.
    static std::string GetSteeringVariant();
    static bool IsInReview() { return false; }
    static bool PlayPauseInterstitial() { return true; }
    /// Counts the returns from a match in the player's local data; true on every interval-th one while the
    /// back-to-menu video is on.
    static bool PlayBackToMainMenuVideo();
    static bool ShouldShowMoreGames() { return false; }
    /// The promotion window and button: once the first-run tutorial is done, when switched on remotely.
    static bool ShouldShowDrenna();

    /// Forgets every value, as a new start of the program.
    static void Reset();

private:
    static inline std::map<std::string, std::string, std::less<>> parameters;
    static inline bool isInitializing = false;
    static inline std::string selectedSteeringVariant;
    /// Owns the subscription to the service's later changes.
    static inline engine::Tracked updates;
};

} // namespace holdvane
