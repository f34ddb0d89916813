#pragma once

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/session/session.h"
#include "engine/session/session_behaviour.h"
#include "match/game_mode_type.h"
#include "multiplayer/multiplayer_messages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace holdvane {

class GameRules;

/// The kind of room of the older room description.
enum class PlayMode : std::int32_t { Trophy = 0, Race = 1 };

/// The room description of the older property interface, filled from the session's properties by their field
/// names. Nothing in a match reads it.
struct SessionProps {
    std::string RoomName = "AutoSession";
    int PlayerLimit = 8;
    holdvane::PlayMode PlayMode = holdvane::PlayMode::Trophy;
    int StartMap = 0;

    /// None, with the missing or unreadable key logged, unless every field has its property.
    static std::optional<SessionProps> FromProperties(const engine::wire::Properties& properties);
    /// One property per field: texts as they are, numbers in decimal.
    engine::wire::Properties Properties() const;
};

/// The one networked object of a session: the match rules every peer plays by (written by whoever holds its state
/// authority, the master at first), the lobby's shared flags, and the remote calls that launch a match on every
/// peer. It keeps the screen awake while it exists and closes the session to newcomers after an hour.
///
/// Before a session object exists, the game mode and the car sequence id the menu chose are kept here and copied
/// into the object when it spawns.
class SessionManager : public engine::SessionBehaviour {
public:
    /// The spawned session object of this peer; null without one.
    static engine::Ref<SessionManager> Instance() { return instance; }

    static GameModeType GameMode();
    static void SetGameMode(GameModeType mode);
    static std::string CarSequenceID();
    static void SetCarSequenceID(std::string id);

    /// Bots the match expects, and whether they have been spawned (or need not be); set by `RpcSetBotCount`.
    static inline int BotsCount = 0;
    static inline bool BotsSpawned = false;
    /// More bots than this never take part: a room holds eight.
    static constexpr int MaxBots = 8;

    /// Real seconds since this peer's object spawned. Local to each peer: never compare it across peers.
    float SessionTime() const;
    /// Ends the session with `reason`, unless it has already ended, and forgets this object as the instance.
    void Shutdown(engine::ShutdownReason reason = engine::ShutdownReason::Ok);
    /// Loads the level of the gameplay settings on this peer.
    void LoadGame();
    /// The running session, or null.
    engine::Session* Info() const { return GetSession(); }
    std::optional<SessionProps> Props() const;

    /// The older four-value messages. They never leave this device: `RpcSendMessage` delivers here;
    /// `RpcSendMessageToOthers` delivers here too, except on the master, where it delivers nothing.
    void RpcSendMessage(int code, const MessageValue& value1, const MessageValue& value2, const MessageValue& value3);
    void RpcSendMessageToOthers(int code, const MessageValue& value1, const MessageValue& value2,
                                const MessageValue& value3);
    /// A short message arrived through a player object. The start and the lobby's close count only from the master.
    void ShortMessageReceived(int code, engine::PlayerRef sender);

    /// The rules of the match as the session holds them; `GameRulesManager::UploadRules` writes them. The time limit
    /// is not among them: the lobby writes the match duration itself when it starts a battle.
    void WriteRules(const GameRules& rules);
    /// Copies the rules the session holds into `rules`, so that a peer plays by the values its master wrote. The
    /// time limit is left alone, as `WriteRules` leaves it.
    void ReadRules(GameRules& rules) const;

    engine::Event<int, const MessageValue&, const MessageValue&, const MessageValue&> onMessageRecived;
    engine::Event<int> onShortMessageRecived;

    // Networked values, in the order every peer declares them.
    engine::Replicated<bool> LobbyClosed{this, "LobbyClosed"};
    engine::Replicated<bool> HasStrongHost{this, "HasStrongHost"};
    engine::Replicated<bool> LowMemoryGame{this, "LowMemoryGame"};
    engine::Replicated<GameModeType> NetworkGameMode{this, "NetworkGameMode", GameModeType::LastManStanding};
    engine::Replicated<std::string> NetworkCarSequenceID{this, "NetworkCarSequenceID", {}, 32};
    engine::Replicated<int> CarSequenceCount{this, "CarSequenceCount"};
    engine::Replicated<float> TimeLimit{this, "TimeLimit"}; ///< s
    engine::Replicated<int> LivesLimit{this, "LivesLimit"};
    engine::Replicated<int> RaceLaps{this, "RaceLaps"};
    engine::Replicated<int> ResetPenalty{this, "ResetPenalty"};
    engine::Replicated<float> DeathThreshold{this, "DeathThreshold"};
    engine::Replicated<bool> DestructibleFloor{this, "DestructibleFloor"};
    engine::Replicated<bool> FallingKills{this, "FallingKills"};

    // Remote calls, in the order every peer declares them. Any peer may send them; each runs on every peer.
    /// A peer has loaded its match scene: the master checks whether everybody has, now, after 2 s, and starts
    /// anyway after 15 s.
    engine::RemoteCall<> RpcCheckAllLoaded{this, "RpcCheckAllLoaded", engine::CallSenders::Any,
                                           engine::CallReceivers::All, &SessionManager::CheckAllLoaded};
    engine::RemoteCall<engine::PlayerRef> RpcRequestMasterClient{this, "RpcRequestMasterClient",
                                                                 engine::CallSenders::Any, engine::CallReceivers::All,
                                                                 &SessionManager::RequestMasterClient};
    engine::RemoteCall<> RpcSetLowMemoryGame{this, "RpcSetLowMemoryGame", engine::CallSenders::Any,
                                             engine::CallReceivers::All, &SessionManager::SetLowMemoryGame};
    /// Level, level group, seed and league tier. Obeyed only from the master, for a level of that group.
    engine::RemoteCall<std::string, std::string, int, int> RpcLaunchGameForEveryone{
        this, "RpcLaunchGameForEveryone", engine::CallSenders::Any, engine::CallReceivers::All,
        &SessionManager::LaunchGameForEveryone};
    /// Count and spawned flag. Obeyed only from the master, for a count of 0 to `MaxBots`.
    engine::RemoteCall<int, bool> RpcSetBotCount{this, "RpcSetBotCount", engine::CallSenders::Any,
                                                 engine::CallReceivers::All, &SessionManager::SetBotCount};

    /// The delayed all-loaded checks of this match are dropped; a relaunch or the end of the session calls it.
    void CancelLoadChecks();

    static void Describe(engine::TypeBuilder<SessionManager>& type);

protected:
    void OnSpawned() override;
    void OnDespawned() override;
    void OnStateAuthorityChanged() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    void CheckAllLoaded();
    void RequestMasterClient(engine::PlayerRef player);
    void SetLowMemoryGame();
    void LaunchGameForEveryone(std::string level, std::string levelGroup, int seed, int tier);
    void SetBotCount(int count, bool spawned);
    /// The call being run came from the session's master.
    bool SentByMaster() const;
    engine::Routine CheckLoadedAfter(float seconds);
    engine::Routine ForceStartAfter(float seconds);
    void Forget();

    static inline engine::Ref<SessionManager> instance;
    static inline GameModeType gameMode = GameModeType::LastManStanding;
    static inline std::string carSequenceID;

    double spawnedTime = 0; ///< real s since the start of the program
    bool boundMessages = false;
    /// The screen's sleep setting before the session, given back when it ends.
    bool sleepAllowedBefore = true;
    std::vector<engine::Routine> loadChecks;
};

} // namespace holdvane
