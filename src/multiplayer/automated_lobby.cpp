/*
 * Takes the player from the battle button to a running match: it shows a lobby window, joins a
 * room, waits for opponents and launches the game scene. StartBattleMode, StartFreedrive and
 * OnChallengeAgreed lead to Show, and OnWillShow resets the flags, subscribes to network events
 * and starts connecting. Entering a room starts StartGameAfterDelay; the closing of the lobby or a
 * full room leads to StartNowSequence, which launches. Routines and callbacks share
 * requestReturned, timeOutTriggered and roomOpen to tell which answers still count. With the QORVX
 * feature off, the launch methods start a single session without the lobby.
 */
#include "multiplayer/automated_lobby.h"

#include "ads/policy/interstitial_behaviour.h"
#include "ads/policy/video_behaviour.h"
#include "async/client/client.h"
#include "async/client/matchmaking.h"
#include "async/client/matchmaking_manager.h"
#include "async/client/player_profile.h"
#include "async/client/qorvx_requests.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/controls.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/date_time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/session/session.h"
#include "framework/core/core.h"
#include "framework/states/state_service.h"
#include "match/game_manager.h"
#include "match/game_rules_commands.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "menus/commands/common_commands.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/multiplayer_messages.h"
#include "multiplayer/networking.h"
#include "multiplayer/region_selection.h"
#include "multiplayer/session_manager.h"
#include "presentation/performance/device_performance_settings.h"
#include "progression/live/battle_loop_config.h"
#include "progression/live/battle_loop_handler.h"
#include "progression/live/features.h"
#include "progression/live/play_pass.h"
#include "progression/loot/custom_random.h"
#include "progression/loot/loot_handler.h"
#include "progression/loot/timed_booster.h"
#include "services/appstate/disconnected_state.h"
#include "services/remoteconfig/remote_parameters.h"
#include "tutorial/tutorial_handler.h"
#include "ui/controls/controls.h"
#include "ui/controls/label.h"

#include <fmt/format.h>

#include <utility>

namespace holdvane {

using Velmoran::Core;

namespace {

constexpr std::string_view ConnectKey = "lobby_Connect";
constexpr std::string_view GameFoundKey = "lobby_GameFound";
constexpr std::string_view WaitingKey = "lobby_Waiting";
constexpr std::string_view StartKey = "lobby_Start";
constexpr std::string_view DisconnectKey = "lobby_Disconnect";
// Plain display text, unlike the keys above; StatusPending compares against it to know that no
// translation lookup is wanted.
constexpr std::string_view FindingServerText = "Finding the Best Server";
constexpr float DotStep = 0.5f;          ///< s of real time per dot
constexpr float RoomCloseWait = 3;       ///< s of real time at most
constexpr float LeagueOnlyExtraWait = 4; ///< s of game time
constexpr float PlayerObjectWait = 3;    ///< s of real time at most

/// The players in the session's room, whether or not their player objects have arrived.
int RoomMembers() {
    const engine::Ref<SessionManager> session = SessionManager::Instance();
    const engine::Session* runner = session ? session->Info() : nullptr;
    return runner ? static_cast<int>(runner->Players().size()) : 0;
}

engine::Routine WaitFrames(int count) {
    for (int frame = 0; frame < count; ++frame)
        co_await engine::NextFrame();
}

/// Players join on the wall clock, so the search time of a shared room runs on the room's clock, which is real
/// even where the game's own time is simulated.
engine::Routine WaitForOthers(float seconds) {
    engine::Ref<SessionManager> session = SessionManager::Instance();
    const engine::Session* runner = session ? session->Info() : nullptr;
    if (!runner || runner->Mode() != engine::SessionMode::Shared) {
        co_await engine::RealSeconds(seconds);
        co_return;
    }
    // The deadline is a point on the room's clock: with the clock at 40 s and a wait of 10 s, the
    // loop ends once it reads 50 s.
    const double until = runner->SimulationTime() + seconds;
    for (;;) {
        // Fetched again on each pass, because the session can go away between two frames; a
        // vanished session ends the wait early.
        session = SessionManager::Instance();
        runner = session ? session->Info() : nullptr;
        if (!runner || runner->SimulationTime() >= until)
            co_return;
        co_await engine::NextFrame();
    }
}

Velmoran::UI::Window* FindWindow(std::string_view key) {
    return Core::UI ? Core::UI->GetWindow(key) : nullptr;
}

// Routines run on the engine host and not on the window, so hiding the window does not end them by
// itself; Deinitialize stops those whose handles are kept. Without a host the routine is never
// started and the handle comes back empty.
engine::Routine OnHost(engine::Routine routine) {
    return Core::EngineHost ? Core::EngineHost->StartRoutine(std::move(routine)) : engine::Routine();
}

// Accepts an empty handle, and leaves the handle empty afterwards, which is what the
// `!StartGameInstance` test in Networking_masterClientChanged relies on.
void Stop(engine::Routine& routine) {
    if (routine)
        routine.Stop();
    routine = {};
}

// A missing translation, or no localization service yet, gives the key itself, so the label still
// shows something.
std::string Localized(std::string_view key) {
    std::string text;
    if (Core::Localization && Core::Localization->TryGetString(key, text))
        return text;
    return std::string(key);
}

std::shared_ptr<Velmoran::SmartProperty<int>> BonusCooldownProperty() {
    if (!Core::Data)
        return nullptr;
    auto& data = *Core::Data;
    return data.GetProperty<int>(std::string(AutomatedLobby::BonusCooldownKey),
                                 RemoteParametersUtility::PreGameOfferDelay(), data.CloudOrDefaultContainer());
}

/// The rating category of the room: the deathmatch league's matchmaking id.
std::string MatchmakingID() {
    return BattleLoopHandler::config ? BattleLoopHandler::config->GetMachmakingID() : std::string();
}

// League 0 stands in while there is no battle handler.
int CurrentLeague() {
    const BattleLoopHandler* battles = BattleLoopHandler::Instance();
    return battles ? battles->GetCurrentLeague() : 0;
}

} // namespace

// --- Entry points -----------------------------------------------------------------------------------------------

void AutomatedLobby::InitializeInternal() {
    StandardWindow::InitializeInternal();
    // Once, however often the window is set up again.
    QORVX::Matchmaking::InvitationSucceeded.Remove(this, &AutomatedLobby::OnChallengeAgreed);
    // Unsubscribe leaves this subscription alone, so an agreed challenge reaches the lobby while
    // it is hidden too.
    QORVX::Matchmaking::InvitationSucceeded.Add(this, &AutomatedLobby::OnChallengeAgreed);
}

void AutomatedLobby::OnChallengeAgreed(const QORVX::GameConnectionData& data) {
    // A challenge without a room, or against a bot, has nobody to meet in a shared room, so it is
    // ignored here.
    if (!data.roomId || data.roomId->empty() || data.IsOpponentBot())
        return;
    // The game is on: the competitive side hears of it (the stake, the opponent) before the lobby opens.
    QORVX::MatchmakingManager::PlayWithOpponent(data);
    challengeRoom = *data.roomId;
    // The stake names the league's deathmatch, whichever battle the menu offered last.
    GameplaySettings::GameplayType.SetValue(GameplayType::Multiplayer);
    GameRulesCommands::SetGameModeTypeToMultiDeathMatch();
    // The challenge room is consumed in OnWillShow, so an open lobby is hidden first and
    // StartBattleMode then shows it afresh.
    if (IsShowing() || IsVisible())
        Hide();
    StartBattleMode();
}

void AutomatedLobby::StartBattleMode() {
    // A room known beforehand skips the feature check, the offer and the interstitial; OnWillShow
    // picks the name up and connects to it.
    if (!givenRoom.empty() || !challengeRoom.empty()) {
        rollLevel = true;
        Show();
        return;
    }
    const auto qorvx = Features::QORVX();
    if (!qorvx || !qorvx->Enabled()) {
        LaunchBattleImmediate();
        return;
    }
    rollLevel = true;
    // ShowPreGameOffer counts down its cooldown as it answers, so ask it once per battle attempt.
    // If it says yes but the offer window cannot be found, control falls through to the
    // interstitial and the lobby still opens.
    if (ShowPreGameOffer())
        if (Velmoran::UI::Window* offer = FindWindow(PreGameOfferKey)) {
            // Removing before adding keeps a single subscription, so repeated presses of the
            // button do not open the lobby several times when the offer hides.
            offer->Hidden.Remove(this, &AutomatedLobby::ShowLobbyOnEvent);
            offer->Hidden.Add(this, &AutomatedLobby::ShowLobbyOnEvent);
            offer->Show();
            return;
        }
    // The interstitial always calls back, shown or not: the lobby opens from there alone.
    engine::Ref<AutomatedLobby> self(this);
    InterstitialBehaviour::TryPlayInterstitial([self](bool) {
        if (self)
            self->ShowLobbyOnEvent();
    });
}

void AutomatedLobby::StartFreedrive() {
    const auto qorvx = Features::QORVX();
    if (!qorvx || !qorvx->Enabled()) {
        LaunchFreedriveImmediate();
        return;
    }
    // Tells StartNowSequence to keep the level chosen here; with rollLevel true the master would
    // replace it with a random battle level.
    rollLevel = false;
    GameplaySettings::LevelGroup.SetValue("Freedrive");
    GameplaySettings::VisualLevelGroup.SetValue("Freedrive");
    GameplaySettings::LevelName.SetValue("level01");
    engine::Ref<AutomatedLobby> self(this);
    InterstitialBehaviour::TryPlayInterstitial([self](bool) {
        if (self)
            self->ShowLobbyOnEvent();
    });
}

// The menu's way in: it uses the lobby window if that exists under WindowKey and has this type,
// and otherwise launches a battle without one.
void AutomatedLobby::BattleFromMenu() {
    if (auto* lobby = dynamic_cast<AutomatedLobby*>(FindWindow(WindowKey)))
        lobby->StartBattleMode();
    else
        LaunchBattleImmediate();
}

void AutomatedLobby::FreedriveFromMenu() {
    if (auto* lobby = dynamic_cast<AutomatedLobby*>(FindWindow(WindowKey)))
        lobby->StartFreedrive();
    else
        LaunchFreedriveImmediate();
}

void AutomatedLobby::ShowLobbyOnEvent() {
    // The offer or advert can end after the window was destroyed; showing it then would restart
    // the connection for a dead window.
    if (destroyed)
        return;
    // Drops the one-shot subscription, so a later hiding of the offer does not open the lobby
    // again. Removing it is harmless when the call came from the interstitial.
    if (Velmoran::UI::Window* offer = FindWindow(PreGameOfferKey))
        offer->Hidden.Remove(this, &AutomatedLobby::ShowLobbyOnEvent);
    Show();
}

void AutomatedLobby::LaunchBattleImmediate() {
    GameRulesCommands::PickRandomBattleLevel(true, CurrentLeague(), false);
    LaunchWithAds();
}

void AutomatedLobby::LaunchFreedriveImmediate() {
    GameplaySettings::LevelGroup.SetValue("Freedrive");
    GameplaySettings::VisualLevelGroup.SetValue("Freedrive");
    // The clamp keeps the index inside the list: with three options the valid indices are 0 to 2,
    // and a pick of 3 would become 2. The list must hold at least one entry, or the upper bound
    // falls below the lower one.
    const int pick = CustomRandom::Int(static_cast<int>(freedriveOptions.size()));
    GameplaySettings::LevelName.SetValue(std::string(freedriveOptions[static_cast<std::size_t>(
        std::clamp(pick, 0, static_cast<int>(freedriveOptions.size()) - 1))]));
    LaunchWithAds();
}

namespace {

/// Runs `LaunchImmediate` when the offer window hides, once.
class LaunchOnHidden : public engine::Tracked {
public:
    // LaunchImmediate needs no lobby instance, yet the offer's Hidden event needs a receiver. This
    // function-local static provides one that lives until the program ends.
    static LaunchOnHidden& Shared() {
        static LaunchOnHidden shared;
        return shared;
    }
    void Launch() {
        // Unsubscribes before launching, so the next time the offer hides no second match starts.
        if (Velmoran::UI::Window* offer = FindWindow(AutomatedLobby::PreGameOfferKey))
            offer->Hidden.RemoveAll(this);
        AutomatedLobby::LaunchImmediate();
    }
};

} // namespace

void AutomatedLobby::LaunchWithAds() {
    if (ShowPreGameOffer()) {
        if (Velmoran::UI::Window* offer = FindWindow(PreGameOfferKey)) {
            LaunchOnHidden& launch = LaunchOnHidden::Shared();
            // Clears a subscription left from an earlier attempt; two of them would launch the
            // match twice.
            offer->Hidden.RemoveAll(&launch);
            offer->Hidden.Add(&launch, &LaunchOnHidden::Launch);
            offer->Show();
            return;
        }
        // The offer was due but its window is missing, so the match starts at once and without an
        // interstitial.
        LaunchImmediate();
        return;
    }
    // Called back exactly once, whether an advert played or not.
    InterstitialBehaviour::TryPlayInterstitial([](bool) { LaunchImmediate(); });
}

void AutomatedLobby::LaunchImmediate() {
    CommonCommands::SetSingeplayerGameplay();
    // The handle is not kept, so nothing in the lobby can stop this launch once it has begun;
    // KillGameCountdowns does not reach it.
    OnHost(LaunchImmediateSingle());
}

engine::Routine AutomatedLobby::LaunchImmediateSingle() {
    Networking::InitSingle();
    // The session appears some frames after InitSingle, and the scene launch needs it, so the
    // routine polls until it exists.
    while (!SessionManager::Instance())
        co_await engine::NextFrame();
    MultiplayerInitVoxel::LaunchGameSceneForEveryone();
    CommonCommands::SetMutliplayerGameplay();
}

void AutomatedLobby::OpenLobby() {
    const bool debug = RemoteParametersUtility::DefaultOffFlag(RemoteParameters::DebugLobby);
    if (Core::UI)
        Core::UI->ShowWindow(debug ? DebugWindowKey : WindowKey);
}

// Decides whether the offer is due, and changes the stored cooldown while doing so. Calls turned
// away by the tutorial, video, play pass, booster or remote switch checks return before the
// countdown and do not use up a step.
bool AutomatedLobby::ShowPreGameOffer() {
    engine::LogError("##### ShowPreGameOffer check");
    if (!TutorialHandler::TutorialCompleted() || !VideoBehaviour::IsAvailable() || PlayPassModule::PlayPassActive())
        return false;
    if (LootHandler::Instance)
        if (const auto booster = LootHandler::Instance->CoinBooster(); booster && booster->IsActive())
            return false;
    if (!RemoteParametersUtility::PreGameOfferEnabled())
        return false;
    const auto cooldown = BonusCooldownProperty();
    if (!cooldown)
        return false;
    // Counts one eligible attempt. From a value of 3, the first call stores 2 and the second
    // stores 1, both answering no; the third stores 0, answers yes and resets the value to the
    // interval. An interval of 1 or less therefore makes the offer due on each eligible call.
    cooldown->SetValue(cooldown->Value() - 1);
    if (cooldown->Value() >= 1)
        return false;
    cooldown->SetValue(RemoteParametersUtility::PreGameOfferInterval());
    engine::LogError("PRE GAME OFFER");
    return true;
}

int AutomatedLobby::BonusCooldown() {
    const auto cooldown = BonusCooldownProperty();
    // Reads the counter without moving it; 0 also covers the case where the data service is not
    // there yet.
    return cooldown ? cooldown->Value() : 0;
}

// --- Showing and hiding -----------------------------------------------------------------------------------------

void AutomatedLobby::OnWillShow() {
    // Without a connection the window still goes through its base show, but no events are
    // subscribed and no request is sent; the disconnected state takes over.
    if (!MultiplayerInitVoxel::ValidateConnection()) {
        StandardWindow::OnWillShow();
        if (const auto states = Velmoran::States::StateService::Current())
            states->SwitchState<DisconnectedState>();
        return;
    }
    if (Core::UI)
        Core::UI->HideWindow("MiscHUD");
    MultiplayerInitVoxel::ClearEntities();
    if (DisconnectButton)
        DisconnectButton->Object().SetActive(true);
    if (ReconnectButton)
        ReconnectButton->Object().SetActive(false);
    StandardWindow::OnWillShow();
    Stop(StatusLabelUpdate);
    StatusLabelUpdate = OnHost(StatusPending(std::string(ConnectKey)));
    // Must come before any connecting below, since the status label and the start countdown are
    // driven by the connection events.
    Subscribe();
    QORVX::PlayerProfile::SetPreferredRegion({});
    QORVX::PlayerProfile::SetRegions({});
    // Clears what the previous showing left behind. An old requestReturned would make
    // RequestTimeOut give up, and an old timeOutTriggered would make OnRoomFilled reject the new
    // answer.
    roomOpen = requestReturned = timeOutTriggered = false;
    waitingForPings = true;
    // A challenge's room goes once; the command line's stays for every battle.
    const std::string room = !challengeRoom.empty() ? std::exchange(challengeRoom, {}) : givenRoom;
    if (!room.empty()) {
        // The room is known: everyone who names it meets there, and the master closes it after the search time.
        simpleMatchmaking = true;
        leagueOnly = false;
        // Marks the search as already answered. This path also returns before RequestTimeOut is
        // started, so nothing can move the player to the default room.
        requestReturned = true;
        waitingForPings = false;
        engine::LogError("Connecting to the given room: {}", room);
        MultiplayerInitVoxel::Connect(room);
        return;
    }
    simpleMatchmaking = !RemoteParametersUtility::MathmakingEnabled();
    leagueOnly = RemoteParametersUtility::MathmakingLeagueOnly();
    engine::LogError("LEAGUE ONLY 00 {}", leagueOnly ? "True" : "False");
    // When matchmaking is off or the client is not ready, no room is requested; requestReturned
    // stays false and RequestTimeOut connects to the default room.
    if (!simpleMatchmaking && Networking::IsQORVXInitialized()) {
        // League-only play takes a fixed preferred region and asks at once. Otherwise the request
        // waits for the region pings, whose callback runs FillRoomRequest.
        if (leagueOnly) {
            QORVX::PlayerProfile::SetPreferredRegion("eu");
            QORVX::PlayerProfile::SetRegions(RemoteParametersUtility::MatchmakingAvailableRegions());
            FillRoomRequest(0);
        } else {
            engine::Ref<AutomatedLobby> self(this);
            RegionSelection::CheckRegionPings([self](int ping) {
                if (self)
                    self->FillRoomRequest(ping);
            });
        }
        // Called by hand to show the region search text; it replaces the connecting animation
        // started above.
        Networking_ConnectionStateChangedEvent(ConnectionStatus::NotConnected, ConnectionStatus::Pinging);
    }
    Stop(RequestTimeOutInstance);
    RequestTimeOutInstance = OnHost(RequestTimeOut());
}

void AutomatedLobby::OnWillHide() {
    Deinitialize();
    StandardWindow::OnWillHide();
}

void AutomatedLobby::OnDestroy() {
    // Set before Deinitialize, which reads it to avoid bringing the menu's bar back for a window
    // that is being destroyed.
    destroyed = true;
    Deinitialize();
    StandardWindow::OnDestroy();
}

// Runs on hiding and again on destruction, so each step must bear being repeated: Stop accepts
// empty handles, and Unsubscribe removes whatever is still there.
void AutomatedLobby::Deinitialize() {
    waitingForPings = false;
    RegionSelection::StopPing();
    Stop(RequestTimeOutInstance);
    KillLabelUpdate();
    KillGameCountdowns();
    // The menu's bar comes back when the lobby leaves to the menu, not when it gives way to the match it found,
    // whose HUD the bar would cover.
    if (Core::UI && Core::UI->GetWindow("MiscHUD") && !destroyed && !GameManager::Exists())
        Core::UI->ShowWindow("MiscHUD");
    Unsubscribe();
}

void AutomatedLobby::Subscribe() {
    // Starting from a clean slate prevents doubled handlers when the window is shown twice without
    // a hide between.
    Unsubscribe();
    Networking::becameMasterClient.Add(this, &AutomatedLobby::Networking_masterClientChanged);
    Networking::ConnectionStateChangedEvent.Add(this, &AutomatedLobby::Networking_ConnectionStateChangedEvent);
    Networking::onShortMessageRecived.Add(this, &AutomatedLobby::Networking_RoomPropertyChangedEvent);
    subscribed = true;
}

void AutomatedLobby::Unsubscribe() {
    Networking::becameMasterClient.RemoveAll(this);
    Networking::ConnectionStateChangedEvent.RemoveAll(this);
    Networking::onShortMessageRecived.RemoveAll(this);
    Networking::PlayerConnectedEvent.RemoveAll(this);
    Networking::PlayerDisconectedEvent.RemoveAll(this);
    subscribed = playerCountSubscribed = false;
}

// --- Matchmaking ------------------------------------------------------------------------------------------------

void AutomatedLobby::FillRoomRequest(int /*ping*/) {
    engine::LogError("##### FillRoomRequest: ");
    // Deinitialize clears waitingForPings, so a ping result that arrives after the lobby closed
    // sends no request. League-only play has no ping phase and passes regardless.
    if (!leagueOnly && !waitingForPings)
        return;
    engine::LogError("##### FillRoomRequest 222 : ");
    QORVX::Client* client = QORVX::Client::Instance();
    if (!client)
        return;
    // A late answer can find the window gone.
    engine::Ref<AutomatedLobby> self(this);
    client->requestQueue.Add(QORVX::QORVXRequests::FillUpRoom(
        [self](const QORVX::FillUpRoomArgs& room) {
            // An answer without a room is as good as none: the time-out joins the default room.
            if (self && room.roomId && !room.roomId->empty())
                self->OnRoomFilled(*room.roomId);
        },
        MaxPlayers, RoomCategory(), MatchmakingID(), false));
}

void AutomatedLobby::OnRoomFilled(const std::string& roomID) {
    // RequestTimeOut has already gone to the default room, or the player has left; joining this
    // room now would pull them out of that choice.
    if (timeOutTriggered)
        return;
    const BattleLoopHandler* battles = BattleLoopHandler::Instance();
    engine::LogError("##### Connecting to room: {} / playerID: {} / reg {} / ELO: {}", roomID,
                     QORVX::PlayerProfile::playerId(), QORVX::PlayerProfile::preferredRegion(),
                     battles ? battles->GetLeagueELOScore() : 0);
    // requestReturned stops the time-out from joining another room, and roomOpen makes
    // StartNowSequence wait until the server confirms the closing.
    requestReturned = roomOpen = true;
    // The flag and the room ID have to be set before CloseQORVXRoom runs below, because it returns
    // early without the flag and logs the ID.
    MultiplayerInitVoxel::SetQORVXGame(true);
    MultiplayerInitVoxel::SetQORVXPlayerID(QORVX::PlayerProfile::playerId());
    MultiplayerInitVoxel::SetQORVXRoomID(roomID);
    // A league-only match is played in a single session, so the room just received is closed again
    // and never joined.
    if (leagueOnly) {
        engine::LogError("LEAGUE ONLY");
        CloseQORVXRoom();
        Networking::InitSingle();
        return;
    }
    Networking::Connect(roomID);
}

void AutomatedLobby::CloseQORVXRoom() {
    engine::LogError("CLOSING ROOM {}", MultiplayerInitVoxel::QORVXRoomID());
    if (!MultiplayerInitVoxel::QORVXGame())
        return;
    QORVX::Client* client = QORVX::Client::Instance();
    if (!client) {
        // Nobody can be told, so the room counts as closed at once.
        OnRoomClosed(MultiplayerInitVoxel::QORVXRoomID());
        return;
    }
    engine::Ref<AutomatedLobby> self(this);
    // Sends the same player limit, category and matchmaking ID as FillRoomRequest. The answer
    // reaches OnRoomClosed, which releases the wait in StartNowSequence.
    client->requestQueue.Add(QORVX::QORVXRequests::CloseRoom(
        [self](const QORVX::FillUpRoomArgs& room) {
            if (self)
                self->OnRoomClosed(room.roomId.value_or(std::string()));
        },
        MaxPlayers, RoomCategory(), MatchmakingID()));
}

void AutomatedLobby::OnRoomClosed(const std::string& roomID) {
    roomOpen = false;
    engine::LogError("Closed QORVX Room: {}", roomID);
}

// Builds the category from the game mode's name, the matchmaking version and an optional suffix: a
// mode named Duel at version 7 gives Duel7, or Duel7_LQ on a weak device. It is worked out anew on
// each call, so a change of game mode between opening and closing a room would name a different
// category.
std::string AutomatedLobby::RoomCategory() {
    std::string category =
        engine::EnumName(GameRules::GetGameModeType()) + std::to_string(BattleLoopConfigNode::MatchmakingVersion);
    if (DevicePerformanceSettings::IsWeakDevice())
        category += "_LQ";
    engine::LogError("RoomCategory {}", category);
    return category;
}

// More than a query: on failure it also stops the countdowns and puts the window into its
// disconnected look through HandleDisconnected.
bool AutomatedLobby::ValidateConnection() {
    if (Networking::connectionState() != ConnectionStatus::NotConnected && MultiplayerInitVoxel::ValidateConnection())
        return true;
    HandleDisconnected();
    return false;
}

void AutomatedLobby::HandleDisconnected() {
    KillGameCountdowns();
    SetStatus(DisconnectKey);
    if (ReconnectButton)
        ReconnectButton->Object().SetActive(true);
    if (DisconnectButton)
        DisconnectButton->Object().SetActive(true);
}

void AutomatedLobby::Leave() {
    // Makes OnRoomFilled ignore a room that is still on its way from the server.
    timeOutTriggered = true;
    // The server's room is closed only if nobody else would be left in it: the player never got
    // in, or is the last one there.
    if (MultiplayerInitVoxel::QORVXGame() &&
        (Networking::connectionState() != ConnectionStatus::InRoom || Networking::PlayerCount() == 1))
        CloseQORVXRoom();
    // Cleared after the closing above, since CloseQORVXRoom does nothing once the flag is false.
    MultiplayerInitVoxel::SetQORVXGame(false);
    KillGameCountdowns();
    Networking::Disconnect();
    Hide();
}

void AutomatedLobby::ProcessBackRequest() {
    // Back works only while the disconnect button is active. Once the lobby has closed and the
    // button is hidden, the player can no longer back out of the starting match.
    if (DisconnectButton && DisconnectButton->Object().ActiveInHierarchy())
        Leave();
}

void AutomatedLobby::KillLabelUpdate() {
    Stop(StatusLabelUpdate);
}

void AutomatedLobby::KillGameCountdowns() {
    Stop(StartGameInstance);
    Stop(StartNowInstance);
}

void AutomatedLobby::StartNow() {
    // Several events can ask for the start, such as a full room and the closing message; the
    // newest request replaces the running sequence, so only one is tracked at a time.
    Stop(StartNowInstance);
    StartNowInstance = OnHost(StartNowSequence());
}

// Hands the label a key, while the animated routines translate the text themselves and set it
// directly, because they append dots.
void AutomatedLobby::SetStatus(std::string_view key) {
    if (StatusLabel)
        StatusLabel->SetText(std::string(key));
}

// --- Routines ---------------------------------------------------------------------------------------------------

engine::Routine AutomatedLobby::RequestTimeOut() {
    co_await engine::Seconds(0.5f);
    while (Networking::TestingRegions())
        co_await engine::NextFrame();
    // These waits add up in game time after the region test: with a server timeout of 5 s the
    // default room is joined after 0.5 + 5 = 5.5 s, or 9.5 s in league-only play.
    co_await engine::Seconds(RemoteParametersUtility::MatchmakingServerTimeout());
    if (leagueOnly)
        co_await engine::Seconds(LeagueOnlyExtraWait);
    // OnRoomFilled or a given room has settled the matter in the meantime.
    if (requestReturned)
        co_return;
    // Set before connecting, so that a server answer arriving from here on is dropped by
    // OnRoomFilled.
    timeOutTriggered = true;
    const std::string room = RoomCategory() + engine::DateTime::Now().ToSortable();
    engine::LogError("Request Timeout, connecting to default room: {}", room);
    MultiplayerInitVoxel::Connect(room);
}

// Takes the key by value because the coroutine outlives the call that created it; a view could
// dangle after the first suspension.
engine::Routine AutomatedLobby::StatusPending(std::string key) {
    const std::string prefix = key == FindingServerText ? key : Localized(key);
    // Goes through 0, 1, 2 and 3 dots and back to 0, one step each half second, so a round takes 2
    // s. The loop has no end of its own; KillLabelUpdate stops it.
    for (int dots = 0;; dots = (dots + 1) % 4) {
        if (StatusLabel)
            StatusLabel->SetTextDirectly(prefix + std::string(static_cast<std::size_t>(dots), '.'));
        co_await engine::RealSeconds(DotStep);
    }
}

engine::Routine AutomatedLobby::RoomJoinedState() {
    SetStatus(GameFoundKey);
    // Keeps the found message readable for a second before the waiting animation overwrites the
    // label.
    co_await engine::RealSeconds(1);
    const std::string prefix = Localized(WaitingKey);
    for (int dots = 0;; dots = (dots + 1) % 4) {
        if (StatusLabel)
            StatusLabel->SetTextDirectly(prefix + std::string(static_cast<std::size_t>(dots), '.'));
        co_await engine::RealSeconds(DotStep);
    }
}

void AutomatedLobby::Networking_ConnectionStateChangedEvent(ConnectionStatus /*old*/, ConnectionStatus now) {
    engine::LogError("AutoLobby Networking_ConnectionStateChangedEvent  {}", engine::EnumName(now));
    // The old animation must stop first, or it would keep writing over the text of the new state.
    KillLabelUpdate();
    switch (now) {
    case ConnectionStatus::NotConnected: HandleDisconnected(); break;
    case ConnectionStatus::InLobby: StatusLabelUpdate = OnHost(StatusPending(std::string(ConnectKey))); break;
    case ConnectionStatus::InRoom:
        StatusLabelUpdate = OnHost(RoomJoinedState());
        // Entering a room again restarts the search time; two countdowns side by side could close
        // the lobby twice.
        Stop(StartGameInstance);
        StartGameInstance = OnHost(StartGameAfterDelay());
        break;
    case ConnectionStatus::Pinging: StatusLabelUpdate = OnHost(StatusPending(std::string(FindingServerText))); break;
    case ConnectionStatus::InGame: break;
    }
}

engine::Routine AutomatedLobby::StartGameAfterDelay() {
    while (!SessionManager::Instance())
        co_await engine::NextFrame();
    co_await WaitFrames(2);
    // One device low on memory marks the whole session, and the master later passes that mark to
    // the level pick.
    if (DevicePerformanceSettings::IsLowMemory())
        if (const auto session = SessionManager::Instance())
            session->RpcSetLowMemoryGame();
    if (!leagueOnly) {
        engine::Routine search = WaitForOthers(RemoteParametersUtility::MatchmakingSearchTimeout());
        co_await search;
    }
    engine::LogError("The lobby's search time is over");
    // Only the master closes the lobby; the other peers end their countdown here and wait for its
    // CloseLobby message.
    if (Networking::IsMaster())
        if (const auto session = SessionManager::Instance()) {
            // Kept in the session as well as sent as a message, so that a peer who becomes master
            // later can see that the lobby is already closed.
            session->LobbyClosed = true;
            Networking::ShortMessage(NetworkTargets::All, MultiplayerProperties::CloseLobby);
        }
    StartGameInstance = {};
}

void AutomatedLobby::Networking_RoomPropertyChangedEvent(int code) {
    if (code != MultiplayerProperties::CloseLobby)
        return;
    // Every peer of the room plays the coming match as a multiplayer one, not the master alone.
    CommonCommands::SetMutliplayerGameplay();
    // The closing message ends the waiting animation and any countdown still running, so this peer
    // does not close the lobby a second time.
    KillLabelUpdate();
    KillGameCountdowns();
    if (StatusLabel)
        StatusLabel->SetText(std::string(StartKey));
    if (DisconnectButton)
        DisconnectButton->Object().SetActive(false);
    // The other peers stop here: the master prepares the level and launches the scene for
    // everyone.
    if (Networking::IsMaster())
        StartNow();
}

void AutomatedLobby::Networking_masterClientChanged() {
    const auto session = SessionManager::Instance();
    // The former master left after closing the lobby, so its successor picks up at the start
    // sequence instead of waiting through another search time.
    if (session && session->LobbyClosed.Get()) {
        KillLabelUpdate();
        StartNow();
        return;
    }
    // These are lambdas added under this object, so the flag guards against adding them again at
    // the next master change; Unsubscribe removes them and clears it.
    if (!playerCountSubscribed) {
        Networking::PlayerConnectedEvent.Add(this, [this](NetworkPlayer&) { Networking_PlayerCountChanged(); });
        Networking::PlayerDisconectedEvent.Add(this, [this](NetworkPlayer*) { Networking_PlayerCountChanged(); });
        playerCountSubscribed = true;
    }
    // The room may have filled up before this peer became master, in which case no further join
    // event would report it.
    Networking_PlayerCountChanged();
    if (!StartGameInstance || StartGameInstance.IsFinished())
        StartGameInstance = OnHost(StartGameAfterDelay());
}

void AutomatedLobby::Networking_PlayerCountChanged() {
    // A full room starts at once, without waiting for the rest of the search time.
    if (Networking::PlayerCount() != MaxPlayers)
        return;
    StartNow();
    Stop(StartGameInstance);
}

engine::Routine AutomatedLobby::StartNowSequence() {
    if (!leagueOnly) {
        if (Networking::IsMaster())
            CloseQORVXRoom();
        const double until = engine::Time::Realtime() + RoomCloseWait;
        // Goes on after RoomCloseWait even if the server never confirms, so a lost answer delays
        // the match by 3 s at most, plus the half second below.
        while (roomOpen && engine::Time::Realtime() < until)
            co_await engine::NextFrame();
        co_await engine::RealSeconds(0.5f);
    }
    if (!ValidateConnection()) {
        Leave();
        co_return;
    }
    if (Networking::IsMaster()) {
        if (rollLevel) {
            const auto session = SessionManager::Instance();
            // The first argument is true while the room has free places, the same value
            // LaunchBattleImmediate passes for a match without other players.
            GameRulesCommands::PickRandomBattleLevel(Networking::PlayerCount() < MaxPlayers, CurrentLeague(),
                                                     session && session->LowMemoryGame.Get());
        }
        // The level's overrides carry the target time of the level loaded last; the match duration comes after.
        const float duration = RemoteParametersUtility::GameMatchDuration(100);
        if (const auto rules = GameRulesManager::Instance(); rules && rules->CurrentRules) {
            rules->CurrentRules->SetRelatedSettings();
            rules->CurrentRules->ApplyLevelOverrides(GameplaySettings::LevelGroup.Value(),
                                                     GameplaySettings::LevelName.Value());
            rules->CurrentRules->TimeLimit = duration;
        }
        // The limit lives in the session, which shares it with every peer; in the menu there are no rules to hold
        // it on the way.
        if (const auto session = SessionManager::Instance(); session && session->HasStateAuthority())
            session->TimeLimit = duration;
    }
    if (!ValidateConnection()) {
        Leave();
        co_return;
    }
    if (Networking::IsMaster()) {
        // A player who joined just before the close is in the room, but its player object may still be on the way;
        // the match is made for the players counted here.
        const double until = engine::Time::Realtime() + PlayerObjectWait;
        // If the room has two members and one player object so far, this waits for the second;
        // after 3 s the match goes ahead with those present.
        while (Networking::PlayerCount() < RoomMembers() && engine::Time::Realtime() < until)
            co_await engine::NextFrame();
    }
    if (!leagueOnly && Networking::IsMaster() && Networking::PlayerCount() == 1) {
        // Alone in the room: the match is played in single mode with bots instead.
        Networking::ConnectionStateChangedEvent.RemoveAll(this);
        Networking::Disconnect();
        // The old session has to be gone before InitSingle; if it were still there, the next loop
        // would accept it as the new one and end at once.
        while (SessionManager::Instance())
            co_await engine::NextFrame();
        Networking::InitSingle();
        while (!SessionManager::Instance())
            co_await engine::NextFrame();
    }
    MultiplayerInitVoxel::LaunchGameSceneForEveryone();
    CommonCommands::SetMutliplayerGameplay();
}

void AutomatedLobby::Describe(engine::TypeBuilder<AutomatedLobby>& type) {
    type.Name("Holdvane.Multiplayer.AutomatedLobby");
    type.Base<Velmoran::UI::StandardWindow>();
    type.Field("StatusLabel", &AutomatedLobby::StatusLabel);
    type.Field("DisconnectButton", &AutomatedLobby::DisconnectButton);
    type.Field("ReconnectButton", &AutomatedLobby::ReconnectButton);
    type.Command("StartBattleMode", &AutomatedLobby::StartBattleMode);
    type.Command("StartFreedrive", &AutomatedLobby::StartFreedrive);
    type.Command("BattleFromMenu", &AutomatedLobby::BattleFromMenu);
    type.Command("FreedriveFromMenu", &AutomatedLobby::FreedriveFromMenu);
    type.Command("LaunchBattleImmediate", &AutomatedLobby::LaunchBattleImmediate);
    type.Command("LaunchFreedriveImmediate", &AutomatedLobby::LaunchFreedriveImmediate);
    type.Command("OpenLobby", &AutomatedLobby::OpenLobby);
    type.Command("Leave", &AutomatedLobby::Leave);
    type.Command("IsSimpleMatchmaking", &AutomatedLobby::IsSimpleMatchmaking);
    type.Command("BonusCooldown", &AutomatedLobby::BonusCooldown);
    // The plus sign turns the captureless lambda into a plain function pointer, the same kind of
    // value as the static function registered below.
    type.Command(
        "GivenRoom", +[]() -> std::string { return givenRoom; });
    // Whether the battle button asks the game server for a room: its client has a session and a player.
    type.Command("ServerReady", &Networking::IsQORVXInitialized);
}

} // namespace holdvane
