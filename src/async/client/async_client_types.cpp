/*
 * Gives the engine's type registry its view of the client's records and components. Each
 * `Describe` ties a name to a member, and `RegisterAsyncClientTypes` then hands the types to the
 * registry in one call and adds value codecs for the four forms in which such records are stored.
 * The names are strings apart from the C++ members, so renaming a member leaves the registered
 * name as it was, while editing the string changes it for whoever looks the field up.
 */
#include "async/async_types.h"
#include "async/client/chat_manager.h"
#include "async/client/client.h"
#include "async/client/data_records.h"
#include "async/client/facebook_client.h"
#include "async/client/league_result.h"
#include "async/client/matchmaking.h"
#include "async/client/message_manager.h"
#include "async/client/pictures_cache.h"
#include "async/client/player_profile.h"
#include "data/properties/value_codecs.h"
#include "engine/reflect/type_builder.h"

namespace QORVX {

void LeagueResult::Describe(engine::TypeBuilder<LeagueResult>& type) {
    type.Field("league", &LeagueResult::league);
    type.Field("chunkId", &LeagueResult::chunkId);
    type.Field("rank", &LeagueResult::rank);
    type.Field("week", &LeagueResult::week);
    type.Field("score", &LeagueResult::score);
}

void Client::Describe(engine::TypeBuilder<Client>& type) {
    type.Base<engine::Component>();
    // Read only: where the start-up stands.
    type.Field("connectedToServer", &Client::connectedToServer);
    // Follows `connectedToServer` in the start-up. An account change clears this flag alone, so
    // true and false together mean that the session stands but the player's data is not confirmed
    // yet.
    type.Field("playerDataSet", &Client::playerDataSet);
}

void FacebookClient::Describe(engine::TypeBuilder<FacebookClient>& type) {
    type.Base<engine::Component>();
}

void MessageManager::Describe(engine::TypeBuilder<MessageManager>& type) {
    type.Base<engine::Component>();
}

void Matchmaking::Describe(engine::TypeBuilder<Matchmaking>& type) {
    type.Base<engine::Component>();
    // Read only: whether invitations wait unannounced.
    type.Field("locked", &Matchmaking::locked);
}

void UserData::Describe(engine::TypeBuilder<UserData>& type) {
    type.Field("avatarId", &UserData::avatarId);
    // `CurrentUserData` in the client calls `SetStats` on such a record only when
    // `saveStatsOnServer` is on, so a reader should not count on fresh statistics here.
    type.Field("stats", &UserData::stats);
    type.Field("dataPointId", &UserData::dataPointId);
    type.Field("customData", &UserData::customData);
}

void Friend::Describe(engine::TypeBuilder<Friend>& type) {
    type.Field("id", &Friend::id);
    type.Field("facebookId", &Friend::facebookId);
    type.Field("name", &Friend::name);
    type.Field("country", &Friend::country);
    type.Field("status", &Friend::status);
    type.Field("userData", &Friend::userData);
    type.Field("league", &Friend::league);
    type.Field("level", &Friend::level);
    type.Field("playerPlatform", &Friend::playerPlatform);
}

void RewardInfo::Describe(engine::TypeBuilder<RewardInfo>& type) {
    type.Field("rank", &RewardInfo::rank);
    type.Field("score", &RewardInfo::score);
    type.Field("scope", &RewardInfo::scope);
    type.Field("category", &RewardInfo::category);
    type.Field("best", &RewardInfo::best);
    type.Field("range", &RewardInfo::range);
    type.Field("league", &RewardInfo::league);
    type.Field("fightersAmount", &RewardInfo::fightersAmount);
    type.Field("bossType", &RewardInfo::bossType);
}

void Reward::Describe(engine::TypeBuilder<Reward>& type) {
    type.Field("name", &Reward::name);
    type.Field("items", &Reward::items);
    type.Field("info", &Reward::info);
}

void BossReward::Describe(engine::TypeBuilder<BossReward>& type) {
    type.Field("type", &BossReward::type);
    type.Field("level", &BossReward::level);
    type.Field("damage", &BossReward::damage);
    type.Field("rank", &BossReward::rank);
}

void GiftMessage::Describe(engine::TypeBuilder<GiftMessage>& type) {
    type.Field("type", &GiftMessage::type);
    // `friend` is a C++ keyword and cannot name a member, so the member is `sender` and only the
    // registered name says "friend".
    type.Field("friend", &GiftMessage::sender);
    type.Field("giftAmount", &GiftMessage::giftAmount);
}

// The registry and the codecs are filled separately: a type that is also stored as a list or
// behind a pointer needs a line in both.
void RegisterAsyncClientTypes() {
    engine::TypeRegistry::Add<LeagueResult, SmallCustomData, UserData, Friend, RewardInfo, Reward, BossReward,
                              GiftMessage, Client, PicturesCache, GhostCache, MessageManager, FacebookClient,
                              Matchmaking, ChatManager>();
    // The codec belongs to the shared pointer, not to `LeagueResult` itself; the exact C++ type is
    // what gets registered.
    Velmoran::Data::ValueCodecs::Add<std::shared_ptr<LeagueResult>>();
    // The stored lists of rewards still to grant and of gifts.
    Velmoran::Data::ValueCodecs::Add<std::vector<Reward>>();
    Velmoran::Data::ValueCodecs::Add<std::vector<BossReward>>();
    Velmoran::Data::ValueCodecs::Add<std::vector<GiftMessage>>();
}

} // namespace QORVX
