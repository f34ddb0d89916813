#pragma once

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

/// What multiplayer buttons call: leave the session, leave a running match for the menu, wipe the player's data,
/// open rankings, sign in to the social network.
class MultiplayerCommands {
public:
    static void Disconnect();
    /// From the pause screen: the player's result counts as left early, the league hears of it, and the menu
    /// follows.
    static void PauseGoToMenu();
    /// Clears every stored value, saves and quits, whatever the clearing reported.
    static void ClearData();
    static void LoginToFB();
    /// The daily challenge's ranking.
    static void ShowLeaderboards();
    /// The deathmatch league's ranking.
    static void ShowDMLeaderboards();
    static void JoinGame() {}
    static void RespawnCar() {}
    static void SetRoomProperty(int) {}
    static void SetMapProperty(int) {}

    static void Describe(engine::TypeBuilder<MultiplayerCommands>& type);
};

} // namespace holdvane
