#pragma once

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
    /// Most friends rewarded per day.
    static inline std::int32_t dailyFriendsLimit = 10;

    /// In the preferences; written without flushing them.
    static std::int32_t dailyInvitedFriends();
    static void SetDailyInvitedFriends(std::int32_t value);
    /// Gives coins for up to the day's limit of invited friends.
    static void RewardForInvitedFriends(std::int32_t friendsCount);
    /// A new server day starts the count again.
    static void OnDayChanged() { SetDailyInvitedFriends(0); }
};

} // namespace QORVX
