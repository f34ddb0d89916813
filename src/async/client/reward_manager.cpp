#include "async/client/reward_manager.h"

#include "async/client/configuration.h"
#include "async/modes/qorvx_config.h"
#include "engine/io/preferences.h"
#include "framework/core/core.h"
#include "store/store_service_interface.h"

namespace QORVX {

std::int32_t RewardManager::dailyInvitedFriends() {
    return engine::Preferences::Shared().GetInt("bettingDailyInvitedFriends", 0);
}

void RewardManager::SetDailyInvitedFriends(std::int32_t value) {
    engine::Preferences::Shared().SetInt("bettingDailyInvitedFriends", value);
}

void RewardManager::RewardForInvitedFriends(std::int32_t friendsCount) {
    std::int32_t invited = dailyInvitedFriends();
    const std::int32_t limit = dailyFriendsLimit;
    if (invited >= limit)
        return;
    if (invited + friendsCount > limit) {
        friendsCount = limit - invited;
        invited = limit;
    } else {
        invited += friendsCount;
    }
    SetDailyInvitedFriends(invited);
    if (friendsCount < 1)
        return;
    const std::int32_t coins = friendsCount * MultiplayerSettings::coinsForInvitedFriend;
    // The stake mode's coins are its configured currency, else the store's default one.
    if (const auto& store = Velmoran::Core::Store) {
        const auto& currency = Betting::Config().bettingCurrency;
        store->AddCurrency(currency && !currency->empty() ? *currency : store->DefaultCurrency(), coins);
    }
    Betting::CoinsForInvitedFriends.Raise(friendsCount, coins);
    invitedFriendsChanged.Raise();
}

} // namespace QORVX
