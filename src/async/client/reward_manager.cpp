/*
 * Keeps reward lists, gifts, the time of the last daily spin and the count of invited friends in
 * persistent storage, and turns them into totals and coins. No list is cached: each change reads
 * the whole list, edits that copy and writes it back. Events are raised after the write, so a
 * listener that reads again sees the new state. Reward lists flow through a per-item sum into the
 * totals that are sent with the change event. Gifts come in as channel messages, wait in their
 * list and leave it when they are accepted.
 */
#include "async/client/reward_manager.h"

#include "async/client/configuration.h"
#include "async/client/message_manager.h"
#include "async/client/multiplayer_state.h"
#include "async/client/stored_values.h"
#include "async/modes/betting_coins_manager.h"
#include "async/modes/qorvx_config.h"
#include "engine/core/log.h"
#include "engine/io/preferences.h"
#include "framework/core/core.h"
#include "store/store_service_interface.h"

#include <algorithm>
#include <limits>

namespace QORVX {

namespace stored {

// These names are the link to lists saved in earlier runs; under a changed name those lists would
// no longer be found.
constexpr std::string_view RewardsKey = "QORVX_REWARD_LIST";
constexpr std::string_view BossRewardsKey = "QORVX_REWARD_LIST_BOSS";
constexpr std::string_view GiftsKey = "QORVX_gift";

} // namespace stored

using stored::BossRewardsKey;
using stored::GiftsKey;
using stored::RewardsKey;

// An empty list is reported as none, so a caller that gets a value can rely on at least one
// reward.
std::optional<std::vector<Reward>> RewardManager::Rewards() {
    auto rewards = stored::Read<std::vector<Reward>>(std::string(RewardsKey));
    return rewards.empty() ? std::nullopt : std::optional(std::move(rewards));
}

void RewardManager::SetRewards(const std::optional<std::vector<Reward>>& rewards) {
    // None is written as an empty list, which `Rewards` reads back as none.
    stored::Write<std::vector<Reward>>(std::string(RewardsKey), rewards.value_or(std::vector<Reward>{}));
    // The sum is computed from storage, so this has to follow the write; before it, listeners
    // would get the old sum.
    totalRewardsChanged.Raise(GetRewards());
}

std::optional<std::vector<BossReward>> RewardManager::BossRewards() {
    auto rewards = stored::Read<std::vector<BossReward>>(std::string(BossRewardsKey));
    return rewards.empty() ? std::nullopt : std::optional(std::move(rewards));
}

void RewardManager::SetBossRewards(const std::optional<std::vector<BossReward>>& rewards) {
    stored::Write<std::vector<BossReward>>(std::string(BossRewardsKey), rewards.value_or(std::vector<BossReward>{}));
    BossRewardChanged.Raise();
}

bool RewardManager::RemoveReward(std::int32_t index) {
    auto rewards = Rewards();
    if (!rewards || index < 0 || index >= static_cast<std::int32_t>(rewards->size()))
        return false;
    // Later rewards move down by one, so an index a caller still holds may now mean another
    // reward.
    rewards->erase(rewards->begin() + index);
    SetRewards(rewards);
    return true;
}

// Adds up amounts per item and keeps the numerically lowest rank, since a lower rank is the better
// one.
std::optional<Reward> RewardManager::GetRewardSum() {
    const auto rewards = Rewards();
    if (!rewards)
        return std::nullopt;
    // Items in the order of their first appearance.
    std::vector<std::pair<std::string, std::int32_t>> sums;
    std::optional<std::int32_t> best;
    for (const Reward& reward : *rewards) {
        for (const auto& [item, amount] : reward.items) {
            auto found = std::ranges::find(sums, item, &std::pair<std::string, std::int32_t>::first);
            if (found == sums.end())
                sums.emplace_back(item, amount);
            else
                found->second += amount;
        }
        // A reward without details has no rank and does not compete for the best one.
        if (reward.info)
            best = std::min(best.value_or(std::numeric_limits<std::int32_t>::max()), reward.info->rank);
    }
    RewardInfo info;
    // Ranks 3, none and 1 give 1. When no reward has details the rank is 0.
    info.rank = best.value_or(0);
    return Reward(std::string(), std::map<std::string, std::int32_t>(sums.begin(), sums.end()), info);
}

std::optional<TotalRewards> RewardManager::GetRewards() {
    const auto sum = GetRewardSum();
    if (!sum)
        return std::nullopt;
    // An item that none of the rewards holds counts as 0.
    const auto amount = [&](const char* item) {
        const auto found = sum->items.find(item);
        return found == sum->items.end() ? 0 : found->second;
    };
    // Rewards of 100 COINS at rank 4 and of 50 COINS with 5 COINS2 at rank 2 give 150, 5 and 2.
    // Other items are in the sum but not in these totals.
    return TotalRewards{amount("COINS"), amount("COINS2"), sum->info ? sum->info->rank : 0};
}

std::int32_t RewardManager::rewardTimeStamp() {
    return stored::Read<std::int32_t>("BETTING_REWARD_TIMESTAMP");
}

void RewardManager::SetRewardTimeStamp(std::int32_t value) {
    stored::Write<std::int32_t>("BETTING_REWARD_TIMESTAMP", value);
}

std::int32_t RewardManager::timeToDailySpin() {
    const std::int32_t stamp = rewardTimeStamp();
    if (stamp < 1)
        return 0;
    // With a stamp of 1000 and an interval of 600, time 1200 leaves 400 seconds; from 1600 on the
    // result is held at 0 instead of going negative.
    return std::max(0, stamp + Betting::Config().dailySpinIntervalInSeconds - MultiplayerState::currentTime());
}

// Stamping the current server time makes `timeToDailySpin` count a whole interval again.
void RewardManager::ClearDailyReward() {
    SetRewardTimeStamp(MultiplayerState::currentTime());
}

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
    // Only the part that still fits is paid: with a limit of 10, 8 already invited and 5 new
    // friends, the count is cut to 2 and the day's total becomes 10.
    if (invited + friendsCount > limit) {
        friendsCount = limit - invited;
        invited = limit;
    } else {
        invited += friendsCount;
    }
    // Saved before coins and events go out, so code they call already sees the new total.
    SetDailyInvitedFriends(invited);
    // A cut count is at least 1, because a full day returned above; this stops only calls that
    // came with less than 1.
    if (friendsCount < 1)
        return;
    const std::int32_t coins = friendsCount * MultiplayerSettings::coinsForInvitedFriend;
    BettingCoinsManager::AddCoins(coins);
    Betting::OnCoinsForInvitedFriends(friendsCount, coins);
    invitedFriendsChanged.Raise();
}

std::vector<GiftMessage> GiftManager::gifts() {
    return stored::Read<std::vector<GiftMessage>>(std::string(GiftsKey));
}

void GiftManager::SetGifts(const std::vector<GiftMessage>& list) {
    stored::Write<std::vector<GiftMessage>>(std::string(GiftsKey), list);
}

void GiftManager::Send(GiftMessage::Type type, const std::string& id) {
    MessageManager* channel = MessageManager::Instance();
    // Without a channel the gift is dropped with a warning; it is not queued for later.
    if (!channel) {
        engine::LogWarning("a gift to {} is not sent: the message channel is not running", id);
        return;
    }
    // These are the key and category that `OnMessageReceived` tests for, so both places must
    // change together.
    channel->SendFirebaseTextMessage(id, type == GiftMessage::Type::Standard ? "g" : "r", "gift");
}

void GiftManager::OnMessageReceived(const std::string& key, const std::string& category, const std::string& senderName,
                                    const std::string& senderId) {
    if (category != "gift")
        return;
    GiftMessage::Type type;
    // An unknown key leaves before anything is stored, so `type` is set on every path that goes
    // on.
    if (key == "g")
        type = GiftMessage::Type::Standard;
    else if (key == "r")
        type = GiftMessage::Type::Request;
    else
        return;
    Friend sender;
    sender.id = senderId;
    sender.name = senderName;
    GiftMessage message(type, std::move(sender));
    // The amount is not among the message's parameters; each stored entry gets this fixed one
    // here.
    message.giftAmount = 1000;
    std::vector<GiftMessage> list = gifts();
    list.push_back(message);
    // Stored before the event, so a listener that accepts the gift at once finds it in the list.
    SetGifts(list);
    GiftRecieved.Raise(message);
}

void GiftManager::AcceptGift(const GiftMessage& message) {
    std::vector<GiftMessage> list = gifts();
    // Only the first equal entry is removed; an equal second one stays and can be accepted by
    // another call.
    const auto found = std::ranges::find(list, message);
    if (found == list.end())
        return;
    list.erase(found);
    // Removed first and written back, so that the gift cannot be taken twice.
    SetGifts(list);
    if (const auto& store = Velmoran::Core::Store)
        store->AddCurrency(store->DefaultCurrency(), message.giftAmount);
}

} // namespace QORVX
