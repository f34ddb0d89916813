// The client's calls beyond the start-up, the best scores and the reward check: player data, league management,
// further reports, ghosts, battles, account merges and devices.

#include "async/client/client.h"
#include "async/client/configuration.h"
#include "async/client/multiplayer_state.h"
#include "async/client/player_profile.h"
#include "async/modes/levelling_manager.h"
#include "async/modes/qorvx_config.h"
#include "engine/core/log.h"

namespace QORVX {

void Client::SetPlayerDataSuccessful(const SetPlayerDataArgs& args) {
    PlayerProfile::SetMyLink(args.pub.value_or(""));
    // The server's level only ever raises the local one.
    if (args.userLevel && *args.userLevel > LevellingManager::level())
        LevellingManager::SetLevel(*args.userLevel);
    PlayerProfile::isAssignedToLeague = args.league.has_value();
    if (args.league)
        PlayerProfile::SetLeague(*args.league);
    MultiplayerState::SetShoppingData(args.shoppingData);
    OnPlayerDataSet();
}

std::shared_ptr<Request> Client::SetLevelRequest(int level) {
    return SetPlayerDataRequest(PlayerProfile::myNickname(), std::nullopt, level);
}

std::shared_ptr<Request> Client::UpdateUserDataRequest() {
    return SetPlayerDataRequest(std::nullopt, std::nullopt, std::nullopt);
}

void Client::UpdateIfInitialized() {
    if (MultiplayerState::isInitialized)
        UpdateUserDataRequest();
}

void Client::SetAvatar(int avatarId) {
    PlayerProfile::SetAvatarId(avatarId);
    UpdateIfInitialized();
}

void Client::SetCustomDataJson(const std::string& customData) {
    PlayerProfile::SetCustomDataJson(customData);
    UpdateIfInitialized();
}

void Client::UpdateShopingData(const std::string& shoppingdata) {
    if (shoppingdata == MultiplayerState::shoppingData())
        return;
    MultiplayerState::SetShoppingData(shoppingdata);
    UpdateUserDataRequest();
}

} // namespace QORVX
