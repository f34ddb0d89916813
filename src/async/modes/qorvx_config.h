#pragma once

#include "app/persistence/sprite_handler.h"
#include "async/client/data_records.h"
#include "async/client/promotion_events.h"
#include "async/modes/betting_types.h"
#include "async/modes/stake_level.h"
#include "async/modes/vanity_item.h"
#include "async/screens/drawing/drawable_entry.h"
#include "engine/core/event.h"
#include "framework/config/config_node.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Sprite;
}

namespace QORVX {

enum class ChallengeRankingFilter;

/// A league of the levelling mode, as the framework's settings list them.
struct League {
    /// Its position in the list; the server's league thresholds set it again.
    std::int32_t index = 0;
    std::string leagueName;
    /// The 0-based player levels that belong to the league; set from the server's thresholds.
    std::int32_t minLevel = 0;
    std::int32_t maxLevel = 0;
    /// Always the league's position in the list x 1000 once the settings are loaded, whatever the file says.
    std::int32_t reward = 0;
    /// Loaded with the settings from the badge folder, named by the league's position; never authored.
    std::shared_ptr<engine::Sprite> leagueBadge;

    static void Describe(engine::TypeBuilder<League>& type);
};

enum class DailySpinRewardType : std::int32_t { SoftCurrency = 0, HardCurrency = 1, Item = 2 };
void Describe(engine::TypeBuilder<DailySpinRewardType>& type);

/// Which spinner turned: the free daily one or the paid one.
enum class DailySpinMode : std::int32_t { Free = 0, Premium = 1 };
void Describe(engine::TypeBuilder<DailySpinMode>& type);

/// One prize of a daily spinner.
struct DailySpinReward {
    /// Relative weight among the spinner's prizes.
    float chanceToDraw = 0;
    DailySpinRewardType rewardType = DailySpinRewardType::SoftCurrency;
    std::int32_t amount = 0;
    /// The store item, for `Item` prizes.
    std::string itemId;
    /// Set when the competitive resources load: a coin prize's pile picture.
    std::shared_ptr<engine::Sprite> rewardSprite;

    static void Describe(engine::TypeBuilder<DailySpinReward>& type);
};

/// A spinner prize as the drawing animation weighs it.
class DailySpinRewardEntry : public IDrawableEntry {
public:
    explicit DailySpinRewardEntry(std::shared_ptr<DailySpinReward> reward) : reward(std::move(reward)) {}
    float ChanceToDraw() const override { return reward ? reward->chanceToDraw : 0.0f; }

    std::shared_ptr<DailySpinReward> reward;
};

/// The settings of the async-multiplayer framework and its competitive modes, under "QORVX" in the configuration.
/// Above all it names the data container of every value that the framework stores.
class QORVXConfig : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "QORVX";
    std::string Key() const override { return std::string(ConfigKey); }

    /// Which server the client talks to.
    enum class Enviroment : std::int32_t { Test = 0, Production = 1, TestProduction = 2, Local = 3 };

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
    /// Resource path of the coin pictures.
    std::optional<std::string> bettingCurrencyPicturePath;
    std::optional<std::string> bettingSecondaryCurrency;
    std::optional<std::string> bettingSecondaryCurrencyPicturePath;
    std::optional<std::string> itemsPicturesPath;
    /// Levelling, experience, league thresholds and league points.
    bool isLevellingEnabled = false;
    bool isManualHidingDrawingOpponentWindowEnabled = false;
    bool isManualShowingLevelUpWindowEnabled = false;
    bool isNextMatchButtonOnResultScreenEnabled = false;
    /// Resource folder of the stake level pictures.
    std::optional<std::string> levelPicturesPath;
    /// From the last daily reward to the next free spin.
    std::int32_t dailySpinIntervalInSeconds = 86400;
    /// Chance, 0..1, that an online bot shows one of the server's bot avatars.
    float botFbAvatarProbability = 0.65f;
    float botRematchProbability = 0.7f;
    std::int32_t botRematchTimeOutInSeconds = 0;
    float botAsksForRematchProbability = 0;
    bool dontUseFacebookAvatars = false;
    bool dontUseFakeBotNames = false;
    bool dontUseGameCenterNames = false;
    bool shouldShowMessageBoxBeforeOpeningShop = false;
    std::optional<std::string> shopWindowKey;
    /// A window that is dropped before the drawing-opponent window opens.
    std::optional<std::string> optionalAfterChooseStakeWindowKey;
    /// The stakes that can be offered; none when the file lists none.
    std::optional<std::vector<StakeLevel>> stakeLevels;
    /// Base experience of a game played without a stake.
    std::int32_t noStakeLevelExperienceGain = 0;
    /// The quick chat texts; see `GetMessage`.
    std::optional<std::vector<std::string>> messages;
    bool showRewardsAsSum = true;
    bool rematchDisabledAfterFirstGame = false;
    /// False: a friend's rematch invitation is cancelled unseen.
    bool displayInvitationPopupForRematches = true;
    /// True: an invitation that arrives while another waits is declined rather than queued.
    bool disableInvitationQueue = false;
    /// How long a friend's invitation that this player sent waits for an answer before it is withdrawn, in
    /// seconds of real time.
    float invitationAnswerTimeOut = 45;
    std::int32_t defaultStakeOffset = 0;
    /// The valid score categories; a report in another one goes out as "open".
    std::optional<std::vector<std::string>> categories;
    bool allowHighscoreLowering = false;
    bool leagueManagedByClient = false;
    /// Null when the file lists none, which readers take as none.
    std::optional<std::vector<std::shared_ptr<League>>> leagues;
    /// League badges are this followed by the league's position.
    std::string leaguesBadgesPath = "QORVXResources/LeagueBadges/";
    bool setFbPhotoAsAvatarAutomaticaly = true;
    /// The avatars; none when the game has no avatars.
    std::shared_ptr<VanityItemsGroup> avatarsGroup;
    /// Further vanity groups, such as flags.
    std::optional<std::vector<std::shared_ptr<VanityItemsGroup>>> additionalVanityItemsGroups;
    std::optional<std::vector<std::shared_ptr<DailySpinReward>>> dailySpinRewards;
    std::optional<std::vector<std::shared_ptr<DailySpinReward>>> premiumSpinRewards;
    /// Statistics travel in the player's user data.
    bool saveStatsOnServer = false;
    /// The type name of the statistics record.
    std::optional<std::string> statsType;
    std::optional<std::string> stakePanelVideoAdKey;
    /// Appended after "__" to matchmaking categories; invitations from another version are cancelled.
    std::optional<std::string> gameVersion;
    /// Ask the server for rewards that wait for the player.
    bool checkRewards = true;

    /// `messages[index]`; none when there are no messages or the index lies outside them.
    std::optional<std::string> GetMessage(int index) const;

    static void Describe(engine::TypeBuilder<QORVXConfig>& type);
};

/// The same settings under the older key "Betting", read when there is no "QORVX" section.
class BettingConfig : public QORVXConfig {
public:
    static constexpr std::string_view LegacyConfigKey = "Betting";
    std::string Key() const override { return std::string(LegacyConfigKey); }
    static void Describe(engine::TypeBuilder<BettingConfig>& type);
};

void Describe(engine::TypeBuilder<QORVXConfig::Enviroment>& type);

/// How last week's ranks move players between the weekly leagues.
class LeagueConfig : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "Leagues";
    static constexpr std::string_view DefaultNodeFileName = "LeagueConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    /// A player ranked `from`..`to` (both included) last week moves by `promotion` leagues; negative is down.
    struct PromotionRange {
        std::int32_t from = 0;
        std::int32_t to = 0;
        std::int32_t promotion = 0;
        static void Describe(engine::TypeBuilder<PromotionRange>& type);
    };
    struct League {
        std::int32_t Id = 0;
        std::string LeagueNameLocaleKey;
        float Bonus = 0;
        std::vector<PromotionRange> promotionRanges;
        static void Describe(engine::TypeBuilder<League>& type);
    };

    bool useTheSamePromotionRangesForAllLeagues = false;
    bool allowPromotionManualy = false;
    bool demoteUserWithZeroScore = false;
    std::optional<std::vector<League>> leagues;

    static void Describe(engine::TypeBuilder<LeagueConfig>& type);
};

/// The experience that levels the player up.
class LevellingConfig : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "Levelling";
    static constexpr std::string_view DefaultNodeFileName = "LevellingConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    struct PrestigeExperienceMultiplier {
        std::string prestigeID;
        std::int32_t experienceMultiplier = 0;
        static void Describe(engine::TypeBuilder<PrestigeExperienceMultiplier>& type);
    };
    struct LevelUpReward {
        std::string rewardID;
        std::int32_t amount = 0;
        bool isRewardItem = false;
        LevelUpReward() = default;
        LevelUpReward(std::string id, std::int32_t amount, bool item)
            : rewardID(std::move(id)), amount(amount), isRewardItem(item) {}
        static void Describe(engine::TypeBuilder<LevelUpReward>& type);
    };
    /// Entry n describes the 0-based level n; entry 0 is the start level.
    struct ExperienceForLevelThreshold {
        std::int32_t totalExperiencePointsNeeded = 0;
        std::int32_t experiencePointsForLevel = 0;
        std::vector<LevelUpReward> rewards;
        ExperienceForLevelThreshold() = default;
        ExperienceForLevelThreshold(std::int32_t forLevel, std::int32_t total, std::vector<LevelUpReward> rewards)
            : totalExperiencePointsNeeded(total), experiencePointsForLevel(forLevel), rewards(std::move(rewards)) {}
        static void Describe(engine::TypeBuilder<ExperienceForLevelThreshold>& type);
    };

    float drawExperienceMultiplier = 2;
    float winExperienceMultiplier = 5;
    std::optional<std::vector<PrestigeExperienceMultiplier>> prestigeMultipliers;
    std::optional<std::vector<ExperienceForLevelThreshold>> experienceForLevelThresholds;

    static void Describe(engine::TypeBuilder<LevellingConfig>& type);
};

/// Authoring ranges for generated levelling tables. The game evaluates none of it; the node exists so that files
/// which carry it load.
class LevellingGeneratorConfig : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "LevellingGenerator";
    static constexpr std::string_view DefaultNodeFileName = "LevellingGeneratorConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    struct LevelDependentValueRange {
        std::int32_t from = 0;
        std::int32_t to = 0;
        float linearFactor = 0;
        float exponent = 1;
        float constant = 0;
        LevelDependentValueRange() = default;
        LevelDependentValueRange(std::int32_t from, std::int32_t to, float linear, float exponent, float constant)
            : from(from), to(to), linearFactor(linear), exponent(exponent), constant(constant) {}
        static void Describe(engine::TypeBuilder<LevelDependentValueRange>& type);
    };

    std::optional<std::vector<LevelDependentValueRange>> levelUpRangesList;
    std::string customGenerateRewardsClass;
    std::string customGenerateRewardsMethod;

    static void Describe(engine::TypeBuilder<LevellingGeneratorConfig>& type);
};

/// Which framework windows belong to which app state. Nothing in the game reads it; files that carry it load.
class QORVXWindowConfig : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "QORVXWindows";
    static constexpr std::string_view DefaultNodeFileName = "QORVXWindowConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    struct WindowGroup {
        std::string onState;
        std::vector<std::string> windowKeys;
        static void Describe(engine::TypeBuilder<WindowGroup>& type);
    };

    std::vector<WindowGroup> StateWindowGroups;
    std::vector<std::string> InterstateWindowGroup;

    static void Describe(engine::TypeBuilder<QORVXWindowConfig>& type);
};

/// The one way in which the game talks to the competitive layer: the loaded settings, the windows it opens, the
/// games it starts and reports, and the events by which it hands decisions back to the game. An event without a
/// subscriber is no error: most raisers log that it was not handled and go on.
class Betting {
public:
    /// Read on first use from "QORVX", else from "Betting", else the defaults.
    static const BettingConfig& Config();
    static void SetConfig(std::shared_ptr<BettingConfig> settings) {
        config = std::move(settings);
        leaguesPrepared = false;
    }
    /// The container of the framework's stored values; the data service's default one when none is configured.
    static std::string DataContainerKey();
    static void Reset() {
        config.reset();
        leaguesPrepared = false;
    }
    /// What loading does to the leagues: each reward becomes its position x 1000 and each badge is loaded by position.
    static void PrepareLeagues(QORVXConfig& settings);

    // Events, with the behaviour of their raisers when nobody listens.
    static inline engine::Event<const std::optional<std::string>&, const std::optional<std::string>&,
                                const std::optional<std::string>&, bool>
        matchmakingDone;
    static inline engine::Event<> chooseStakeWindowShown;
    static inline engine::Event<> drawingOpponentWindowShown;
    static inline engine::Event<> resultWindowShown;
    static inline engine::Event<> bettingResultScreenClosed;
    static inline engine::Event<> chooseStakeWindowClosed;
    static inline engine::Event<> bettingClosed;
    static inline engine::Event<> messageChosen;
    static inline engine::Event<const std::string&> levelSelected;
    static inline engine::Event<const std::string&> tournamentLevelSelected;
    static inline engine::Event<const std::string&, int> vanityItemChanged;
    static inline engine::Event<> shopRequested;
    static inline engine::Event<> avatarChangeRequested;
    static inline engine::Event<> countryFlagChangeRequested;
    static inline engine::Event<> noInternetPopupRequested;
    static inline engine::Event<const std::vector<int>&> customLevelUpWindowRequested;
    static inline engine::Event<> mainItemShopRequested;
    static inline engine::Event<> getMoreStuffRequested;
    static inline engine::Event<> rematched;
    static inline engine::Event<DailySpinMode> spinnerTriggered;
    static inline engine::Event<> drawingOpponentLoadingStarted;
    static inline engine::Event<> drawingOpponentEffectsFinished;
    static inline engine::Event<> drawingOpponentWindowHidden;
    /// Raised when the player's league changes on the server: the new and the old league, with the week that ended.
    static inline engine::Event<const PromotedToLeagueEventArgs&> PromotedToLeague;
    static inline engine::Event<const PromotedToClanLeagueEventArgs&> PromotedToClanLeague;
    /// A stake game was won: the coins paid out.
    static inline engine::Event<int> CoinsWon;
    /// A stake game was lost: the coins that the safety boost gave back, also 0.
    static inline engine::Event<int> CoinsReturnedByBetSafetyBoost;
    static inline engine::Event<> dailySpinWindowShown;
    static inline engine::Event<> rematchButtonClick;
    static inline engine::Event<const std::string&, const std::string&> dailySpinFree_Collect;
    static inline engine::Event<const std::string&, const std::string&> dailySpinGold_Collect;
    /// Coins were given for friends invited today: the count rewarded and the coins.
    static inline engine::Event<int, int> CoinsForInvitedFriends;
    /// The opponent's own settings as matchmaking receives them; the stake manager's `OpponentSettingsReceived`.
    static engine::Event<const std::optional<std::string>&>& OpponentCustomSettingsReceived();
    /// Answered events: one subscriber gives the answer.
    static inline std::function<std::shared_ptr<engine::Sprite>(const std::string&)> avatarRequested;
    static inline std::function<std::shared_ptr<engine::Sprite>()> randomAvatarRequested;
    static inline std::function<std::optional<std::string>(const std::string&)> GetStatisticValueEvent;
    static inline std::function<bool(const std::string&)> IsBetAvailableEvent;

    /// The drawn opponent's picture, for the drawing window.
    static inline std::shared_ptr<engine::Sprite> opponentAvatar;

    // The stake manager's game, as the game reads it.
    static const std::optional<PlayerData>& opponentData();
    static const std::optional<StakeLevel>& currentLevel();
    static std::optional<std::string> playerCustomSettings();
    static void SetPlayerCustomSettings(std::optional<std::string> settings);

    // Starting games and opening windows.
    static void ShowStakeChooseWindow(bool forceBot, const std::optional<std::string>& gameMode);
    static void ShowTournamentStakeChooseWindow();
    static void StartGame(const std::optional<std::string>& gameMode, const StakeLevel& stakeLevel);
    static void ShowNoStakeDrawingOpponentWindow(const std::optional<std::string>& gameMode,
                                                 const std::optional<std::string>& levelId);
    static void StartFirstMatch(const std::optional<std::string>& gameMode, const std::optional<std::string>& levelID);
    static void ShowChallengeFriendsWindow(const std::optional<std::string>& gameMode);
    /// Opens the registered basic leaderboards window on that category, with `title` shown as it is and `filter`'s
    /// tab first; nothing but a warning when there is none.
    static void ShowBasicLeaderboardsWindow(const std::optional<std::string>& category, const std::string& title,
                                            ChallengeRankingFilter filter);
    /// Opens the registered profile window on the player's own profile; nothing but a warning when there is none.
    static void ShowPlayerProfileWindow();
    static void ShowLeaderboardsWindow();
    static void ShowPersonalizationWindow();
    static void ShowChooseFlagWindow();
    static void ShowLevelUpWindow();
    static void ShowGiftsWindow();
    static void ShowDrawingOpponentWindowManually(const std::optional<std::string>& playerSettings);
    static void HideDrawingOpponentWindowManually();
    static bool IsResultWindowShown();
    static void EnableOptionalAfterChooseStakeWindow(bool enabled);
    static void SetCurrentPrestige(const std::string& prestigeID);

    // Reporting a game.
    static void ReportEloResult(EloWinner eloWinner, bool isRageQuit);
    static void ReportEloResult(EloWinner eloWinner, RageQuit rageQuit, const std::any& gameResults);
    static void ReportConnectionLost(bool returnCash);
    static void ReportTournamentResults(const TournamentPlace& playersPlace,
                                        const std::vector<TournamentResult>& topResults);
    static void OnRealtimeConnectionFailed(std::function<void()> callback);

    // The player's picture and vanity items.
    static void SetUserAvatar(std::shared_ptr<engine::Sprite> picture);
    static void UnlockVanityItem(const std::string& groupId, int itemId);
    static void IntroduceVanityItem(const std::string& groupId, int itemId);

    // Rewards and level-ups waiting for the player; each answers whether a window opened.
    static bool CheckDailyReward();
    static bool CheckRewards();
    static bool ShowLevelUpPopup();
    /// The same as `ShowLevelUpPopup`.
    static bool CheckLevelUp() { return ShowLevelUpPopup(); }
    static void RemoveCollectedLevelUp(int level);
    static void ShowTutorialLevelUpWindow();

    // Raisers.
    static void OnMatchmakingDone(const std::optional<std::string>& roomId, const std::optional<std::string>& region,
                                  const std::optional<std::string>& levelId, bool isRematched);
    static void OnLevelSelected(const std::string& levelId);
    static void OnTournamentLevelSelected(const std::string& levelId);
    static void OnVanityItemChanged(const std::string& groupId, int itemId);
    static void OnChooseStakeWindowShown();
    static void OnDrawingOpponentWindowShown();
    static void OnResultWindowShown();
    static void OnBettingResultScreenClosed();
    static void OnBettingClosed();
    static void OnMessageChosen();
    static void OnDrawingOpponentEffectsFinished() { drawingOpponentEffectsFinished.Raise(); }
    static void OnDrawingOpponentLoadingStarted() { drawingOpponentLoadingStarted.Raise(); }
    static void OnDrawingOpponentWindowHidden() { drawingOpponentWindowHidden.Raise(); }
    static void OnCoinsForInvitedFriends(int friendsCount, int totalCoinsReward) {
        CoinsForInvitedFriends.Raise(friendsCount, totalCoinsReward);
    }
    static void OnChooseStakeWindowClosed();
    static void OnShopRequested();
    static void OnNoInternetPopupRequested();
    static void OnAvatarChangeRequested();
    static void OnCountryFlagChangeRequested();
    static std::shared_ptr<engine::Sprite> OnAvatarRequested(const std::string& avatarID);
    static std::shared_ptr<engine::Sprite> OnRandomAvatarRequested();
    static void OnMainItemShopRequested();
    static void OnGetMoreStuffRequested();
    static void OnRematched() { rematched.Raise(); }
    static void OnSpinnerTriggered(DailySpinMode mode) { spinnerTriggered.Raise(mode); }
    static void OnSpinWindowShown() { dailySpinWindowShown.Raise(); }
    static void OnDailySpinFree_Collect(const std::string& rewardType, const std::string& amount) {
        dailySpinFree_Collect.Raise(rewardType, amount);
    }
    static void OnDailySpinGold_Collect(const std::string& rewardType, const std::string& amount) {
        dailySpinGold_Collect.Raise(rewardType, amount);
    }
    static void OnRematchButtonClick() { rematchButtonClick.Raise(); }
    static std::optional<std::string> OnGetStatisticValue(const std::string& statisticID);
    static bool OnIsBetAvailable(const std::string& levelId);
    static void OnPromotedToLeague(const PromotedToLeagueEventArgs& args) { PromotedToLeague.Raise(args); }
    static void OnPromotedToClanLeague(const PromotedToClanLeagueEventArgs& args) { PromotedToClanLeague.Raise(args); }

private:
    static inline std::shared_ptr<BettingConfig> config;
    static inline bool leaguesPrepared = false;
};

} // namespace QORVX
