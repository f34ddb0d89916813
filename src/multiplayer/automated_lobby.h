#pragma once

#include "engine/core/routine.h"
#include "ui/core/back_request_handler.h"
#include "ui/core/window.h"

#include <array>
#include <string>
#include <string_view>

namespace engine {
class Button;
}
namespace Velmoran::UI {
class Label;
} // namespace Velmoran::UI
namespace QORVX {
struct GameConnectionData;
}

namespace holdvane {

enum class ConnectionStatus : std::int32_t;
class NetworkPlayer;

/// Takes the player from the menu's battle and free-drive buttons into a running match with no choice on the way.
/// Offline (without the async-multiplayer feature) the level is picked at once and the match runs as a single-peer
/// session with bots, after a pre-game offer or an interstitial. Otherwise the async server is asked for a room: in
/// league-only mode the match is still played alone with bots and only reported to the league; online, every player of
/// the room joins one shared session named after it, the master closes the lobby after the search time, picks the
/// level and launches it for everyone. Without an answer in time the lobby joins a default room.
///
/// The window shows a status line with moving dots, a disconnect button and, where the layout has one, a reconnect
/// button; the back key leaves while the disconnect button shows.
class AutomatedLobby : public Velmoran::UI::StandardWindow, public Velmoran::UI::IBackRequestHandler {
public:
    static constexpr std::string_view WindowKey = "AutomatedLobby";
    static constexpr std::string_view DebugWindowKey = "LobbyDebug";
    static constexpr std::string_view PreGameOfferKey = "PreGameOffer";
    static constexpr std::string_view BonusCooldownKey = "PreGameBonusCooldown";

    /// The room size asked of the async server; the match fills up to it with bots.
    static constexpr int MaxPlayers = 8;
    static constexpr std::array<std::string_view, 2> freedriveOptions{"level01", "level02"};

    // --- Entry points -----------------------------------------------------------------------------------------------

    /// The menu's battle button: through the lobby, or offline at once.
    void StartBattleMode();
    void StartFreedrive();
    /// The same for buttons outside the lobby's own window, which reach it by its key.
    static void BattleFromMenu();
    static void FreedriveFromMenu();
    static void LaunchBattleImmediate();
    static void LaunchFreedriveImmediate();
    /// A pre-game offer or an interstitial, then `LaunchImmediate` exactly once.
    static void LaunchWithAds();
    /// A single-peer session with bots for the level of the gameplay settings.
    static void LaunchImmediate();
    /// The debug lobby when the remote "DEBUG_LOBBY" is true, else this one.
    static void OpenLobby();
    /// Whether the pre-game offer is due now; counts its cooldown down on the way.
    static bool ShowPreGameOffer();
    static int BonusCooldown();

    /// A room named on the command line: the battle button then joins it at once, with no matchmaking; empty for none.
    static void SetGivenRoom(std::string room) { givenRoom = std::move(room); }
    static const std::string& GivenRoom() { return givenRoom; }
    /// The room that a friend's challenge named, joined by the next opening of the lobby alone; empty for none.
    static const std::string& ChallengeRoom() { return challengeRoom; }

    // --- Matchmaking ------------------------------------------------------------------------------------------------

    void FillRoomRequest(int ping);
    void CloseQORVXRoom();
    /// The game mode's name, the matchmaking version, and "_LQ" on a weak device: "DeathMatch4".
    static std::string RoomCategory();
    void StartNow();
    /// False, with the lobby showing its disconnected look, when the connection is gone.
    bool ValidateConnection();
    void Leave();
    void KillLabelUpdate();
    void KillGameCountdowns();
    /// The async server's answer to the room request.
    void OnRoomFilled(const std::string& roomID);
    void OnRoomClosed(const std::string& roomID);

    void SetToQORVXMatchmaking() { simpleMatchmaking = false; }
    void SetToSimpleMatchmaking() { simpleMatchmaking = true; }
    bool IsSimpleMatchmaking() const { return simpleMatchmaking; }
    bool IsLeagueOnly() const { return leagueOnly; }

    void ProcessBackRequest() override;

    // Set in the window's layout.
    engine::Ref<Velmoran::UI::Label> StatusLabel;
    engine::Ref<engine::Button> DisconnectButton;
    /// May be absent.
    engine::Ref<engine::Button> ReconnectButton;

    static void Describe(engine::TypeBuilder<AutomatedLobby>& type);

protected:
    void InitializeInternal() override;
    void OnWillShow() override;
    void OnWillHide() override;
    void OnDestroy() override;

private:
    void Deinitialize() override;
    void ShowLobbyOnEvent();
    /// Both players agreed on a challenge: the game starts in the room that it names.
    void OnChallengeAgreed(const QORVX::GameConnectionData& data);
    void HandleDisconnected();
    void Networking_ConnectionStateChangedEvent(ConnectionStatus old, ConnectionStatus now);
    void Networking_RoomPropertyChangedEvent(int code);
    void Networking_masterClientChanged();
    void Networking_PlayerCountChanged();
    void Subscribe();
    void Unsubscribe();
    void SetStatus(std::string_view key);

    static engine::Routine LaunchImmediateSingle();
    engine::Routine RequestTimeOut();
    engine::Routine StatusPending(std::string key);
    engine::Routine RoomJoinedState();
    engine::Routine StartGameAfterDelay();
    engine::Routine StartNowSequence();

    static inline std::string givenRoom;
    static inline std::string challengeRoom;

    bool rollLevel = true;
    bool requestReturned = false;
    bool timeOutTriggered = false;
    bool waitingForPings = false;
    bool leagueOnly = true;
    bool simpleMatchmaking = false;
    bool roomOpen = false;
    bool destroyed = false;
    bool subscribed = false;
    bool playerCountSubscribed = false;
    engine::Routine RequestTimeOutInstance;
    engine::Routine StatusLabelUpdate;
    engine::Routine StartGameInstance;
    engine::Routine StartNowInstance;
};

} // namespace holdvane
