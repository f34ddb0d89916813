#pragma once

#include "async/client/data_records.h"
#include "engine/core/event.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace QORVX {

/// The sum of the stored rewards as a screen shows it.
struct TotalRewards {
    std::int32_t totalWinnings = 0;     ///< "COINS"
    std::int32_t secondaryWinnings = 0; ///< "COINS2"
    std::int32_t place = 0;             ///< the best rank
};

/// The server rewards that the client confirmed, kept until a screen shows them; the boss rewards; the time of the
/// last daily spin; and the count of friends invited today with its coins. Everything is stored, so rewards survive a
/// restart until they are shown.
class RewardManager {
public:
    /// The count of friends invited today changed and coins were given.
    static inline engine::Event<> invitedFriendsChanged;
    /// The reward list was replaced: its new sum, none when it is empty.
    static inline engine::Event<const std::optional<TotalRewards>&> totalRewardsChanged;
    static inline engine::Event<> BossRewardChanged;
    /// Most friends rewarded per day.
    static inline std::int32_t dailyFriendsLimit = 10;

    /// None when nothing is stored.
    static std::optional<std::vector<Reward>> Rewards();
    /// None or an empty list clears it.
    static void SetRewards(const std::optional<std::vector<Reward>>& rewards);
    static std::optional<std::vector<BossReward>> BossRewards();
    static void SetBossRewards(const std::optional<std::vector<BossReward>>& rewards);
    /// False, changing nothing, for an index outside the list.
    static bool RemoveReward(std::int32_t index);
    static void ClearRewards() { SetRewards(std::nullopt); }
    static void ClearBossReward() { SetBossRewards(std::nullopt); }
    /// The amounts of all stored rewards added up per item, with the best rank; none without rewards.
    static std::optional<Reward> GetRewardSum();
    static std::optional<TotalRewards> GetRewards();

    /// The server time of the last daily spin.
    static std::int32_t rewardTimeStamp();
    static void SetRewardTimeStamp(std::int32_t value);
    /// Seconds of server time to the next free spin; 0 when none was ever taken.
    static std::int32_t timeToDailySpin();
    static bool IsDailyRewardAvailable() { return timeToDailySpin() < 1; }
    /// The daily spin was taken now.
    static void ClearDailyReward();

    /// In the preferences; written without flushing them.
    static std::int32_t dailyInvitedFriends();
    static void SetDailyInvitedFriends(std::int32_t value);
    /// Gives coins for up to the day's limit of invited friends.
    static void RewardForInvitedFriends(std::int32_t friendsCount);
    /// A new server day starts the count again.
    static void OnDayChanged() { SetDailyInvitedFriends(0); }
};

/// The gifts and gift requests that friends send each other as text messages, kept in a stored list until the
/// player takes them.
class GiftManager {
public:
    /// A gift or a request arrived.
    static inline engine::Event<const GiftMessage&> GiftRecieved;

    /// The stored list; empty while nothing was stored.
    static std::vector<GiftMessage> gifts();
    static void SetGifts(const std::vector<GiftMessage>& list);

    /// "g" for a gift, "r" for a request, in the category "gift".
    static void Send(GiftMessage::Type type, const std::string& id);
    /// Keeps a gift or request of the category "gift"; any other message is ignored.
    static void OnMessageReceived(const std::string& key, const std::string& category, const std::string& senderName,
                                  const std::string& senderId);
    /// Gives the gift's coins and removes it; a message no longer stored gives nothing.
    static void AcceptGift(const GiftMessage& message);
};

} // namespace QORVX
