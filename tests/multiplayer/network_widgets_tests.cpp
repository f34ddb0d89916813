#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "multiplayer/bots_enabler.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/networking.h"
#include "multiplayer/widgets/show_element_in_multiplayer.h"
#include "presentation/visuals/environment_components.h"
#include "support/engine_test.h"
#include "vehicle/vehicle.h"

namespace holdvane {
namespace {

class NetworkWidgetsTest : public engine::EngineTest {};

TEST_F(NetworkWidgetsTest, ARoomWidgetShowsForItsPlayerCountAndMasterRole) {
    auto& element = engine::SceneObject::Create("StartButton").AddComponent<ShowElementWithRoomState>();
    RunFrames(1);
    const struct {
        int players;
        bool master;
        bool shown;
    } cases[] = {{1, true, true}, {2, true, true}, {3, true, false}, {2, false, false}, {0, true, true}};
    for (const auto& each : cases) {
        MultiplayerInitVoxel::RoomStateChanged.Raise(each.players, each.master);
        EXPECT_EQ(element.Object().ActiveSelf(), each.shown) << each.players << " " << each.master;
    }
    element.state = false;
    element.Apply(3, true);
    EXPECT_TRUE(element.Object().ActiveSelf()) << "an inverted widget shows where the room fails its condition";
}

TEST_F(NetworkWidgetsTest, StatusAndConnectionWidgetsFollowOnlyTheirOwnValue) {
    auto& lobby = engine::SceneObject::Create("LobbyHint")
                      .AddComponent<ShowElementWithNetworkingStatus>(
                          [](ShowElementWithNetworkingStatus& w) { w.state = ConnectionStatus::InLobby; });
    RunFrames(1);
    EXPECT_FALSE(lobby.Object().ActiveSelf()) << "not connected at start";
    Networking::ConnectionStateChangedEvent.Raise(ConnectionStatus::NotConnected, ConnectionStatus::InLobby);
    EXPECT_TRUE(lobby.Object().ActiveSelf());
    lobby.Object().SetActive(false);
    Networking::ConnectionStateChangedEvent.Raise(ConnectionStatus::InRoom, ConnectionStatus::InGame);
    EXPECT_FALSE(lobby.Object().ActiveSelf()) << "a change between two other statuses leaves it";
    lobby.Object().SetActive(true);
    Networking::ConnectionStateChangedEvent.Raise(ConnectionStatus::InLobby, ConnectionStatus::InRoom);
    EXPECT_FALSE(lobby.Object().ActiveSelf());

    auto& wifi = engine::SceneObject::Create("WifiIcon")
                     .AddComponent<ShowElementWithConnectionType>(
                         [](ShowElementWithConnectionType& w) { w.type = ConnectionType::Wifi; });
    RunFrames(1);
    EXPECT_TRUE(wifi.Object().ActiveSelf()) << "another type at start leaves the object as it is";
    MultiplayerInitVoxel::SetConnectionType(ConnectionType::Bluetooth);
    EXPECT_FALSE(wifi.Object().ActiveSelf());
    MultiplayerInitVoxel::SetConnectionType(ConnectionType::Wifi);
    EXPECT_TRUE(wifi.Object().ActiveSelf());
    MultiplayerInitVoxel::SetConnectionType(ConnectionType::Online);
}

TEST_F(NetworkWidgetsTest, CancellingASearchEndsItAndSaysWhetherOneRan) {
    MultiplayerInitVoxel::searchingForGame = true;
    MultiplayerInitVoxel::CancelConnecting();
    EXPECT_FALSE(MultiplayerInitVoxel::searchingForGame);
    MultiplayerInitVoxel::CancelConnecting();
    EXPECT_EQ(log.Take(engine::LogLevel::Error), (std::vector<std::string>{"CancelConnecting, was searching True",
                                                                           "CancelConnecting, was searching False"}));
}

TEST_F(NetworkWidgetsTest, FollowersWaitForThePlayersCarAndOnlyTheFirstOnesUpToTheLimitChaseIt) {
    auto& match = engine::SceneObject::Create("Match").AddComponent<GameManager>();
    auto& host = engine::SceneObject::Create("Chasers");
    std::vector<FollowVehicle*> followers;
    for (int i = 0; i < 3; ++i) {
        auto& chaser = engine::SceneObject::Create("Chaser" + std::to_string(i), host.GetTransform());
        chaser.AddComponent<engine::Rigidbody>([](engine::Rigidbody& body) { body.SetKinematic(true); });
        followers.push_back(&chaser.AddComponent<FollowVehicle>());
        chaser.SetActive(false);
    }
    auto& enabler = host.AddComponent<BotsEnabler>([](BotsEnabler& e) { e.limit = 2; });
    RunFrames(1);
    ASSERT_EQ(enabler.followers.size(), 3u) << "inactive followers are collected too";
    enabler.EnableBots();
    EXPECT_FALSE(enabler.enabled) << "no car to chase yet";
    EXPECT_FALSE(followers[0]->Object().ActiveSelf());

    auto& car = engine::SceneObject::Create("Car").AddComponent<Vehicle>();
    match.SetVehicle(car);
    enabler.EnableBots();
    EXPECT_TRUE(enabler.enabled);
    for (std::size_t i = 0; i < 3; ++i) {
        const bool released = i < 2;
        EXPECT_EQ(followers[i]->Object().ActiveSelf(), released) << i;
        EXPECT_EQ(followers[i]->target.Get() == &car.GetTransform(), released) << i;
        EXPECT_EQ(followers[i]->GetComponent<engine::Rigidbody>()->IsKinematic(), !released) << i;
    }
}

} // namespace
} // namespace holdvane
