#pragma once

#include "engine/core/ref.h"
#include "foundation/modules/delayed_core_module.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace QORVX {
class Client;
struct Reward;
} // namespace QORVX

namespace holdvane {

class DailyChallengeLoopConfigNode;
class DailyChallengePopup;
struct DailyChallengeSettings;

/// The daily challenge: the server names one challenge level a day, which this module finds in its configuration.
/// A new day's level resets the player's best of the day; a better best is reported to the server under the day's
/// level, and the player's world or country rank is asked back. The server's rewards for the day's placements become
/// announcements, which the two reward popups show once the menu is up.
class DailyChallengeLoopHandler : public Velmoran::DelayedCoreModule {
public:
    static constexpr std::string_view WorldPopup = "DailyChallengePopupWorld";
    static constexpr std::string_view CountryPopup = "DailyChallengePopupCountry";
    /// What the rank text reads while none is known.
    static constexpr std::string_view NoRank = "----";

    /// A placement that earned a tier of a reward table, waiting to be shown.
    struct RewardData {
        bool world = false;
        std::int32_t rank = 0;
        std::int32_t rewardTier = 0;

        bool operator==(const RewardData&) const = default;
        static void Describe(engine::TypeBuilder<RewardData>& type);
    };

    /// The running module, or null.
    static DailyChallengeLoopHandler* Instance() { return instance; }
    static std::shared_ptr<DailyChallengeLoopConfigNode> Config() { return config; }
    /// Today's configured challenge; null when there is none. Each refresh decides it anew.
    static std::shared_ptr<DailyChallengeSettings> CurrentDailyChallenge() { return current; }

    ~DailyChallengeLoopHandler() override;
    void Initialize() override;
    void Deinitialize() override;

    /// The player's best completion of today's challenge, a fraction. Its first value above 0 of a day counts one
    /// more daily challenge taken part in.
    static float DailyCurrency();
    static void SetDailyCurrency(float value);
    /// As `SetDailyCurrency`, for a run of `playedLevel` ("group/level"): nothing unless it is today's level.
    static void SetDailyCurrency(float value, const std::string& playedLevel);
    /// The best score of today that the server has acknowledged. Setting a better one reports it under today's
    /// level, and it becomes the reported score once the server answers; a score of a match whose level is no
    /// longer today's is not reported.
    static float DailyScoreReported();
    static void SetDailyScoreReported(float value);
    /// As `SetDailyScoreReported`, for the score of a run of `playedLevel` ("group/level").
    static void ReportDailyScore(float value, const std::string& playedLevel);

    /// Decides today's challenge from the server's daily id; a new id, or the same on a later server day, starts a
    /// new day of progress.
    static void RefreshDailyChallenge();
    static bool IsDailyChallengeActive();
    /// Today's "group/level", or empty.
    static std::string TryGetDailyChallengeID();
    /// The seconds left of today's challenge on the server's clock; 0 when unknown.
    static std::int32_t TryGetDailyTimeLeft();
    /// Plays today's level, after an interstitial when one is due; nothing without a challenge.
    static void TryLaunchDailyChallenge();

    /// For the tester's tools: plays on as if the server had named `id` ("group/level") today's challenge, with six
    /// hours left, also without a server.
    static void DebugSetDailyChallenge(std::string id);

    /// The player's world or country rank in today's challenge as text, or `NoRank`; the answer may come later.
    void GetDailyRankDisplayValue(std::function<void(const std::string&)> callback, bool world);
    /// Shows the waiting reward popups one after the other, world first, each announcement let go as it shows.
    void HandleDailyReward();
    /// The server's confirmed rewards: those of the daily rankings become announcements. All are dropped while
    /// the first-run tutorial lasts.
    void OnRewardsReceived(std::span<const QORVX::Reward> rewards);

    std::shared_ptr<RewardData> AnnouncedWorldReward() const;
    std::shared_ptr<RewardData> AnnouncedCountryReward() const;

    static void Describe(engine::TypeBuilder<DailyChallengeLoopHandler>& type);

private:
    template <class T>
    using Property = std::shared_ptr<Velmoran::SmartProperty<T>>;

    void Subscribe();
    /// The server has today's score `value`; `day` is the day it was reported for.
    static void OnScoreReported(float value, const std::string& day);
    void Announce(bool world, std::int32_t rank, std::size_t tier);
    void OnPopupHidden();
    static void Launch(std::shared_ptr<DailyChallengeSettings> challenge);

    Property<std::shared_ptr<RewardData>> announceWorldReward;
    Property<std::shared_ptr<RewardData>> announceCountryReward;
    /// The reward popup on the screen, which the next announcement waits for.
    engine::Ref<DailyChallengePopup> shownPopup;
    /// The client whose rewards this module hears, so that a second start does not listen twice.
    engine::Ref<QORVX::Client> subscribedClient;

    static inline DailyChallengeLoopHandler* instance = nullptr;
    static inline std::shared_ptr<DailyChallengeLoopConfigNode> config;
    static inline std::shared_ptr<DailyChallengeSettings> current;
    static inline Property<float> dailyCurrency;
    static inline Property<float> dailyScoreReported;
    static inline Property<std::string> lastDailyPlayed;
    static inline bool debugDay = false;
};

/// Describes the daily challenge's types; part of the progression's registration.
void RegisterDailyTypes();

} // namespace holdvane
