#pragma once

#include "app/persistence/sprite_handler.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/math/date_time.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/config/config_node.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Sprite;
}

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace holdvane {

class LootCrateItem;

/// One configured reward: a crate, a crate item or a booster, with a reward to give instead when this one is not
/// available. The reward that will be given is chosen once and remembered; a record is granted at most once.
/// Screens work on copies, so the configured records keep no choice. Records are always held by `shared_ptr`.
class DailyRewardData : public std::enable_shared_from_this<DailyRewardData> {
public:
    virtual ~DailyRewardData() = default;

    /// This reward, or the first available one down the fallback chain; null when none is.
    virtual std::shared_ptr<DailyRewardData> SelectReward();
    virtual bool IsAvailable() { return SelectReward() != nullptr; }
    /// Gives the selected reward, once.
    void GrantReward();
    /// The selected reward's text: its own key's text when it has one, else what its kind says.
    std::string GetDisplayText();
    std::shared_ptr<engine::Sprite> GetSprite();
    virtual std::string GetID() { return GetDisplayText(); }

    SpriteReference icon;
    /// A localization key; empty for the kind's own text.
    std::string rewardLocale;
    std::shared_ptr<DailyRewardData> fallbackReward;

    static void Describe(engine::TypeBuilder<DailyRewardData>& type);

protected:
    virtual std::string GetDisplayTextInternal();
    virtual void GrantRewardInternal() {}
    virtual bool SelfAvailable() { return false; }

private:
    /// This record or one down its own fallback chain, which this one keeps alive; held weakly, as holding itself
    /// would keep it for ever.
    std::weak_ptr<DailyRewardData> selectedReward;
    bool rewardSelected = false;
    bool rewardGranted = false;
};

/// A crate of the loot configuration.
class DailyRewardCrateData : public DailyRewardData {
public:
    std::string crateID;

    static void Describe(engine::TypeBuilder<DailyRewardCrateData>& type);

protected:
    std::string GetDisplayTextInternal() override;
    void GrantRewardInternal() override;
    bool SelfAvailable() override { return true; }
};

/// An item that a crate could hold, given at a tier.
class DailyRewardCrateItemData : public DailyRewardData {
public:
    std::shared_ptr<LootCrateItem> item;
    std::int32_t itemTier = 0;

    static void Describe(engine::TypeBuilder<DailyRewardCrateItemData>& type);

protected:
    std::string GetDisplayTextInternal() override;
    void GrantRewardInternal() override;
    bool SelfAvailable() override;
};

/// Booster time: of the coin, gem and upgrade boosters (`Income`), or of instant crate access.
class DailyRewardBoostData : public DailyRewardData {
public:
    std::int32_t Duration = 0; ///< minutes
    bool Income = false;

    static void Describe(engine::TypeBuilder<DailyRewardBoostData>& type);

protected:
    std::string GetDisplayTextInternal() override;
    void GrantRewardInternal() override;
    bool SelfAvailable() override { return true; }
};

/// The kinds, for tools that author the lists.
enum class DailyRewardType : std::int32_t { Crate = 2, CrateItem = 3, Boost = 4 };
void Describe(engine::TypeBuilder<DailyRewardType>& type);

/// The daily login rewards, day 1 first, and the rewards for rewarded videos, first video first.
class DailyRewardConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_DailyRewardConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    std::vector<std::shared_ptr<DailyRewardData>> dailyRewards;
    std::vector<std::shared_ptr<DailyRewardData>> dailyAdRewards;

    static void Describe(engine::TypeBuilder<DailyRewardConfigNode>& type);
};

/// What the announcement of a waiting daily reward carries. Only its presence is read: the reward itself comes from
/// the configured list.
struct DailyLoginRewardData {
    std::int32_t coins = 1500;
    std::int32_t gems = 0;
    std::string crateID = "Crate_T2";

    bool operator==(const DailyLoginRewardData&) const = default;
    static void Describe(engine::TypeBuilder<DailyLoginRewardData>& type);
};

/// The daily login reward. Once per calendar day, the first check after the first-run tutorial advances the login
/// streak and announces a reward, which the daily-reward screen shows once the menu is up. It also counts the
/// rewarded videos taken today and knows when the next daily-reward notification is due. Every time comes from
/// `ServerTimeHandler`.
class DailyRewardModule : public Velmoran::DelayedCoreModule {
public:
    static constexpr std::string_view PopupWindow = "DailyRewardPopup";

    /// The initialised module, or null.
    static DailyRewardModule* Instance() { return instance; }
    ~DailyRewardModule() override;
    static std::shared_ptr<DailyRewardConfigNode> Config() { return config; }

    void Initialize() override;
    void Deinitialize() override;

    /// The daily check, now.
    void ForceCheck() { CheckWelcomeReward(); }
    /// Shows the daily-reward screen when a reward waits and the menu is up.
    void HandleDailyReward();
    /// The time until the next daily-reward notification; false when none is due or no time is known yet.
    bool SetupNextWelcomeReward(engine::TimeSpan& targetTime);

    std::int32_t GetStreakValue() const;
    std::int32_t GetAdStreakValue() const;
    /// Rewarded-video rewards still available today.
    std::int32_t AdRewardsLeft() const;
    void IncreaseAdStreakValue();
    std::map<std::int32_t, std::string>& GetGrantedRewardsCache();
    void SaveGrantedRewardsCache();
    void ClearRewardsCache();
    bool HasAnnouncement() const;

    /// Whether the time from `last` to `now` starts a new day of the streak, which it then moves: +1 on the next
    /// calendar day, back to 0 (with the granted rewards forgotten) after a missed day. The first claim ever starts
    /// the streak at 0.
    bool CheckDatesForDailyInterval(engine::DateTime last, engine::DateTime now);

    /// The number of video rewards taken today, or the day changed.
    engine::Event<> DailyAdChanged;

    engine::TimeSpan DailyDelay() const { return dailyDelay; }

    static void Describe(engine::TypeBuilder<DailyRewardModule>& type);

private:
    void CacheProperties();
    void CheckWelcomeReward();
    void OnWelcomeTime(engine::DateTime now);
    /// Shows the waiting reward once the message dialog in front has closed.
    static engine::Routine HandleDailyRewardAfterDialog();
    void InitDailyAds(engine::DateTime now);
    void OnApplicationPause(bool paused);

    template <class T>
    using Property = std::shared_ptr<Velmoran::SmartProperty<T>>;

    engine::TimeSpan dailyDelay = engine::TimeSpan::FromMinutes(5);
    Property<std::int32_t> streak;
    Property<std::map<std::int32_t, std::string>> grantedRewards;
    Property<engine::DateTime> nextWelcomeRewardDate;
    Property<engine::DateTime> lastWelcomeRewardDateClaimed;
    Property<std::int32_t> lastDayClaimed;
    Property<std::int32_t> lastDayAdClaimed;
    Property<std::int32_t> adStreak;
    /// Null while no reward waits.
    Property<std::shared_ptr<DailyLoginRewardData>> announcement;
    bool waitingForDialog = false;

    static inline DailyRewardModule* instance = nullptr;
    static inline std::shared_ptr<DailyRewardConfigNode> config;
};

/// Describes the daily rewards' types; part of the live folder's registration.
void RegisterDailyRewardTypes();

} // namespace holdvane
