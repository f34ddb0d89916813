/*
 * Supplies the multiplayer settings and tells the reflection layer which of them it can reach by
 * name. Get hands out the node of the loaded configuration, or a new one holding the defaults from
 * the class, so its result is not null. Describe binds names to members, and a setting without a
 * line there stays unknown to the type builder.
 */
#include "multiplayer/multiplayer_config_node.h"

#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"

namespace holdvane {

// Without a loaded node, each call makes an object of its own. A change made to one of those is
// not seen by the next caller, so such a result has to be kept if its values are to last.
std::shared_ptr<MultiplayerConfigNode> MultiplayerConfigNode::Get() {
    if (Velmoran::Core::Config)
        if (auto node = Velmoran::Core::Config->GetConfigNode<MultiplayerConfigNode>(ConfigKey))
            return node;
    return std::make_shared<MultiplayerConfigNode>();
}

void MultiplayerConfigNode::Describe(engine::TypeBuilder<MultiplayerConfigNode>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    // The strings are the names by which the fields are bound, and their spelling counts, as with
    // the capital letter of TrophyMaxCount. A member can be renamed without touching stored data
    // if its string is kept.
    type.Field("realtimeAppID", &MultiplayerConfigNode::realtimeAppID);
    type.Field("realtimeAppIDKey", &MultiplayerConfigNode::realtimeAppIDKey);
    type.Field("realtimeUniqueAppName", &MultiplayerConfigNode::realtimeUniqueAppName);
    type.Field("defaultMaxPlayers", &MultiplayerConfigNode::defaultMaxPlayers);
    type.Field("syncObjectTimeout", &MultiplayerConfigNode::syncObjectTimeout);
    type.Field("precisionForQuaternionSynchronization", &MultiplayerConfigNode::precisionForQuaternionSynchronization);
    type.Field("playerNameKey", &MultiplayerConfigNode::playerNameKey);
    type.Field("playerRankKey", &MultiplayerConfigNode::playerRankKey);
    type.Field("playerScoreKey", &MultiplayerConfigNode::playerScoreKey);
    type.Field("playerFBIDKey", &MultiplayerConfigNode::playerFBIDKey);
    type.Field("playerAvatarKey", &MultiplayerConfigNode::playerAvatarKey);
    type.Field("playerVehicleKey", &MultiplayerConfigNode::playerVehicleKey);
    type.Field("playerSpawnIndexKey", &MultiplayerConfigNode::playerSpawnIndexKey);
    type.Field("playerColorIndexKey", &MultiplayerConfigNode::playerColorIndexKey);
    type.Field("playerStartedKey", &MultiplayerConfigNode::playerStartedKey);
    type.Field("playerStartTimeKey", &MultiplayerConfigNode::playerStartTimeKey);
    type.Field("levelGroupKey", &MultiplayerConfigNode::levelGroupKey);
    type.Field("sceneryNameKey", &MultiplayerConfigNode::sceneryNameKey);
    type.Field("levelLoadedKey", &MultiplayerConfigNode::levelLoadedKey);
    type.Field("gameStartedKey", &MultiplayerConfigNode::gameStartedKey);
    type.Field("gameScenePrefix", &MultiplayerConfigNode::gameScenePrefix);
    type.Field("sceneryList", &MultiplayerConfigNode::sceneryList);
    type.Field("sceneryQueue", &MultiplayerConfigNode::sceneryQueue);
    type.Field("multiplayerEventDuration", &MultiplayerConfigNode::multiplayerEventDuration);
    type.Field("multiplayerEventWaitForNext", &MultiplayerConfigNode::multiplayerEventWaitForNext);
    type.Field("TrophyMaxCount", &MultiplayerConfigNode::TrophyMaxCount);
    type.Field("playerColors", &MultiplayerConfigNode::playerColors);
    type.Field("version", &MultiplayerConfigNode::version);
    type.Field("debugMode", &MultiplayerConfigNode::debugMode);
}

} // namespace holdvane
