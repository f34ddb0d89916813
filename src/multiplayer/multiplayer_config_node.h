#pragma once

#include "engine/math/color.h"
#include "framework/config/config_node.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

/// The real-time layer's settings: the node "holdvane_multiplayer". The session facade reads it once when it starts
/// and keeps it; the keys are the names of the older player and room properties.
class MultiplayerConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_multiplayer";
    static constexpr std::string_view DefaultNodeFileName = "MultiplayerConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    /// The node of the loaded configuration, or one with the defaults.
    static std::shared_ptr<MultiplayerConfigNode> Get();

    std::string realtimeAppID = "3b71e0af-52c9-4e1d-a86b-c0f47d29e618";
    std::string realtimeAppIDKey = "realtime_app_id";
    std::string realtimeUniqueAppName = "Morvendale";
    int defaultMaxPlayers = 8;
    float syncObjectTimeout = 20; ///< s
    float precisionForQuaternionSynchronization = 0.2f;
    std::string playerNameKey = "#Name";
    std::string playerRankKey = "#Rank";
    std::string playerScoreKey = "#Score";
    std::string playerFBIDKey = "#FBID";
    std::string playerAvatarKey = "#Avatar";
    std::string playerVehicleKey = "#Vehicle";
    std::string playerSpawnIndexKey = "#SpawnIndex";
    std::string playerColorIndexKey = "#ColorIndex";
    std::string playerStartedKey = "#Started";
    std::string playerStartTimeKey = "#StartTime";
    std::string levelGroupKey = "#LevelGroup";
    std::string sceneryNameKey = "#SceneryName";
    std::string levelLoadedKey = "#LevelLoaded";
    std::string gameStartedKey = "#GameStarted";
    std::string gameScenePrefix = "game_";
    std::vector<std::string> sceneryList{"Trellwick", "WinterHills", "LakeSide", "LasVegas", "NewYorkTimesSquare"};
    std::vector<int> sceneryQueue{0};
    float multiplayerEventDuration = 300;   ///< s
    float multiplayerEventWaitForNext = 60; ///< s
    int TrophyMaxCount = 4;
    std::vector<engine::Color> playerColors = std::vector<engine::Color>(8);
    std::string version = "1.0";
    bool debugMode = false;

    static void Describe(engine::TypeBuilder<MultiplayerConfigNode>& type);
};

} // namespace holdvane
