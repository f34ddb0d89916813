/*
 * Holds the match state that the peers of a session share, and the calls they send each other, on
 * one networked object. `OnSpawned` makes the first such object the instance, hangs it under the
 * session and passes its message events on to `Networking`; `Forget` undoes the bindings on
 * despawn or destruction. The game mode and car sequence are also kept locally, so they can be set
 * before an object exists, and the peer with state authority writes them to the networked fields.
 * A launch, a bot count and the two messages that decide the start count only when the session's
 * master sent them.
 */
#include "multiplayer/session_manager.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/window.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/session/session_object.h"
#include "framework/logging/log.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_data_manager.h"
#include "match/level_loader.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/multiplayer_messages.h"
#include "multiplayer/networking.h"

#include <algorithm>
#include <charconv>

namespace holdvane {

namespace {

/// After an hour a session takes nobody new: its clock would run on for ever otherwise.
constexpr double closeAfter = 3600; ///< s of the session's clock

// The whole text must be one number that fits an int: "12" gives 12, while "12a", " 12", "+12", an
// empty text and a number too large give nothing.
std::optional<int> ReadInteger(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

// --- Room description -------------------------------------------------------------------------------------------

std::optional<SessionProps> SessionProps::FromProperties(const engine::wire::Properties& properties) {
    SessionProps props;
    // The pointer leads into `properties`, so the text is copied into `props` before the function
    // returns.
    const auto text = [&](std::string_view key) -> const std::string* {
        const auto found = properties.find(std::string(key));
        if (found == properties.end()) {
            engine::LogError("The session property {} is missing", key);
            return nullptr;
        }
        return &found->second;
    };
    const auto integer = [&](std::string_view key) -> std::optional<int> {
        const std::string* value = text(key);
        if (!value)
            return std::nullopt;
        const auto number = ReadInteger(*value);
        if (!number)
            engine::LogError("The session property {} is no whole number: \"{}\"", key, *value);
        return number;
    };
    // All four are read before any is tested, so one call logs every property that is missing or
    // malformed.
    const std::string* room = text("RoomName");
    const auto limit = integer("PlayerLimit");
    const auto mode = integer("PlayMode");
    const auto map = integer("StartMap");
    if (!room || !limit || !mode || !map)
        return std::nullopt;
    props.RoomName = *room;
    props.PlayerLimit = *limit;
    props.PlayMode = static_cast<holdvane::PlayMode>(*mode);
    props.StartMap = *map;
    return props;
}

// The counterpart of `FromProperties`, with the same four keys and the numbers in decimal: a limit
// of 8 goes out as "8" and reads back as 8. A property added to one must be added to the other.
engine::wire::Properties SessionProps::Properties() const {
    return {{"RoomName", RoomName},
            {"PlayerLimit", std::to_string(PlayerLimit)},
            {"PlayMode", std::to_string(static_cast<int>(PlayMode))},
            {"StartMap", std::to_string(StartMap)}};
}

// --- Kept values ------------------------------------------------------------------------------------------------

GameModeType SessionManager::GameMode() {
    // The networked value counts only while the instance is spawned; before and after that the
    // kept one answers.
    return instance && instance->IsSpawned() ? instance->NetworkGameMode.Get() : gameMode;
}

void SessionManager::SetGameMode(GameModeType mode) {
    // Kept even when this peer may not write the networked field: an object spawned later under
    // its authority starts from this value. Until then `GameMode` goes on giving the networked one
    // while an instance is spawned.
    gameMode = mode;
    if (instance && instance->IsSpawned() && instance->HasStateAuthority())
        instance->NetworkGameMode = mode;
}

std::string SessionManager::CarSequenceID() {
    return instance && instance->IsSpawned() ? instance->NetworkCarSequenceID.Get() : carSequenceID;
}

void SessionManager::SetCarSequenceID(std::string id) {
    carSequenceID = std::move(id);
    // The networked field takes `carSequenceID`, as `id` was moved from above.
    if (instance && instance->IsSpawned() && instance->HasStateAuthority())
        instance->NetworkCarSequenceID = carSequenceID;
}

// --- Operations -------------------------------------------------------------------------------------------------

float SessionManager::SessionTime() const {
    // Counted from the spawn on this peer, so peers that joined at different moments get different
    // times.
    return static_cast<float>(engine::Time::Realtime() - spawnedTime);
}

void SessionManager::Shutdown(engine::ShutdownReason reason) {
    engine::Session* session = GetSession();
    if (session && (session->GetStatus() == engine::Session::Status::Running ||
                    session->GetStatus() == engine::Session::Status::Connecting))
        session->Shutdown(reason);
    // Cleared at once, without waiting for the despawn. `Forget` still unbinds the messages
    // afterwards, as it goes by `boundMessages` and not by `instance`.
    if (instance.Get() == this)
        instance = {};
}

void SessionManager::LoadGame() {
    LevelLoader::LoadLevel();
}

// Nothing without a session, and also when one of its properties is missing or malformed.
std::optional<SessionProps> SessionManager::Props() const {
    const engine::Session* session = GetSession();
    return session ? SessionProps::FromProperties(session->RoomProperties()) : std::nullopt;
}

void SessionManager::RpcSendMessage(int code, const MessageValue& value1, const MessageValue& value2,
                                    const MessageValue& value3) {
    engine::LogError("SendMessage");
    onMessageRecived.Raise(code, value1, value2, value3);
}

void SessionManager::RpcSendMessageToOthers(int code, const MessageValue& value1, const MessageValue& value2,
                                            const MessageValue& value3) {
    // The master drops the message here, so only the other peers raise it.
    if (Networking::IsMaster())
        return;
    engine::LogError("SendMessage");
    onMessageRecived.Raise(code, value1, value2, value3);
}

void SessionManager::ShortMessageReceived(int code, engine::PlayerRef sender) {
    const bool decidesStart =
        code == MultiplayerMessages::MessageStartGame || code == MultiplayerProperties::CloseLobby;
    const engine::Session* session = GetSession();
    // Without a session the sender cannot be compared with the master, so these two codes are
    // dropped then too. Other codes pass from any sender.
    if (decidesStart && (!session || sender != session->MasterClient())) {
        engine::LogError("The message {} from {}, who is not the master, was ignored", code, sender.ToString());
        return;
    }
    onShortMessageRecived.Raise(code);
}

void SessionManager::WriteRules(const GameRules& rules) {
    if (!IsSpawned() || !HasStateAuthority())
        return;
    // The mode comes from a static of `GameRules`, not from `rules`, and `ReadRules` leaves it
    // out; peers get it through `GameMode`. Each other field written here has its line in
    // `ReadRules`, and a new one needs both, or the other peers keep their own value.
    NetworkGameMode = GameRules::GetGameModeType();
    NetworkCarSequenceID = rules.CarSequenceID;
    CarSequenceCount = rules.CarSequenceCount();
    LivesLimit = rules.LivesLimit;
    RaceLaps = rules.RaceLaps;
    ResetPenalty = rules.ResetPenalty;
    DeathThreshold = rules.DeathThreshold;
    DestructibleFloor = rules.DestructibleFloor;
    FallingKills = rules.FallingKills;
}

void SessionManager::ReadRules(GameRules& rules) const {
    rules.CarSequenceID = NetworkCarSequenceID.Get();
    rules.SetCarSequenceCount(CarSequenceCount.Get());
    rules.LivesLimit = LivesLimit.Get();
    rules.RaceLaps = RaceLaps.Get();
    rules.ResetPenalty = ResetPenalty.Get();
    rules.DeathThreshold = DeathThreshold.Get();
    rules.DestructibleFloor = DestructibleFloor.Get();
    rules.FallingKills = FallingKills.Get();
}

// --- Remote calls -----------------------------------------------------------------------------------------------

bool SessionManager::SentByMaster() const {
    const engine::Session* session = GetSession();
    // Without a session nobody counts as the master, so the calls that ask this are refused.
    return session && CallSender() == session->MasterClient();
}

void SessionManager::CheckAllLoaded() {
    if (!Networking::IsMaster())
        return;
    MultiplayerInitVoxel::CheckIfAllPlayersLoadedTheScene();
    // Both routines wait side by side from this call: the second check comes at 2 s and the forced
    // start at 15 s, not at 17 s. They are listed so that `CancelLoadChecks` can stop them when
    // the session object goes.
    loadChecks.push_back(StartRoutine(CheckLoadedAfter(2)));
    loadChecks.push_back(StartRoutine(ForceStartAfter(15)));
}

engine::Routine SessionManager::CheckLoadedAfter(float seconds) {
    co_await engine::RealSeconds(seconds);
    MultiplayerInitVoxel::CheckIfAllPlayersLoadedTheScene();
}

engine::Routine SessionManager::ForceStartAfter(float seconds) {
    co_await engine::RealSeconds(seconds);
    MultiplayerInitVoxel::ForceGameStart();
}

void SessionManager::CancelLoadChecks() {
    for (const engine::Routine& check : loadChecks)
        check.Stop();
    loadChecks.clear();
}

void SessionManager::RequestMasterClient(engine::PlayerRef player) {
    engine::Session* session = GetSession();
    if (!session || !session->IsMasterClient() || HasStrongHost.Get())
        return;
    // Set before the role is handed over, while this peer is still the master. The first request
    // wins, as later ones stop at the check above.
    HasStrongHost = true;
    session->SetMasterClient(player);
}

// The flag is only ever raised here, so one call is enough and the order of calls does not matter;
// a peer without state authority does nothing.
void SessionManager::SetLowMemoryGame() {
    if (HasStateAuthority())
        LowMemoryGame = true;
}

void SessionManager::LaunchGameForEveryone(std::string level, std::string levelGroup, int seed, int tier) {
    if (!SentByMaster()) {
        engine::LogError("A launch from {}, who is not the master, was ignored", CallSender().ToString());
        return;
    }
    // The names come from another peer and become paths of the level files: only a level that the group lists.
    const auto& levels = LevelDataManager::Instance().GetLevelList(levelGroup);
    if (std::find(levels.begin(), levels.end(), level) == levels.end()) {
        engine::LogError("A launch of the level \"{}\" of the group \"{}\", which it does not list, was ignored", level,
                         levelGroup);
        return;
    }
    // Group and level must be stored before the load begins, because `LoadScene` is handed only
    // the tier and the seed.
    GameplaySettings::LevelGroup.SetValue(levelGroup);
    GameplaySettings::LevelName.SetValue(level);
    MultiplayerInitVoxel::LoadScene(tier, seed);
    // Every peer that the launch reaches plays a multiplayer match, also one that came into the room after the
    // lobby's close was announced and so never heard it.
    GameplaySettings::GameplayType.SetValue(GameplayType::Multiplayer);
}

void SessionManager::SetBotCount(int count, bool spawned) {
    if (!SentByMaster()) {
        engine::LogError("A bot count from {}, who is not the master, was ignored", CallSender().ToString());
        return;
    }
    // 0 and `MaxBots` themselves are accepted. The launcher limits the session to `MaxBots` bot
    // objects, so a larger count would name bots that cannot be spawned. A refused count leaves
    // `BotsCount` and `BotsSpawned` as they were.
    if (count < 0 || count > MaxBots) {
        engine::LogError("A bot count of {} was ignored", count);
        return;
    }
    BotsCount = count;
    BotsSpawned = spawned;
}

// --- Lifetime ---------------------------------------------------------------------------------------------------

void SessionManager::OnSpawned() {
    // A second object leaves before it binds anything, so its own `Forget` later touches neither
    // the first one's messages nor its place as the instance.
    if (instance && instance.Get() != this) {
        // The first session object stays.
        if (engine::Session* session = GetSession(); session && HasStateAuthority())
            session->Despawn(*NetworkObject());
        return;
    }
    instance = this;
    // The peer with state authority publishes what was set before the object existed; the others
    // read it through `GameMode` and `CarSequenceID`.
    if (HasStateAuthority()) {
        NetworkGameMode = gameMode;
        NetworkCarSequenceID = carSequenceID;
    }
    // The mode's defaults first, so that the level's own values win.
    if (const auto rules = GameRulesManager::Instance(); rules && rules->CurrentRules) {
        rules->CurrentRules->SetRelatedSettings();
        rules->CurrentRules->ApplyLevelOverrides(GameplaySettings::LevelGroup.Value(),
                                                 GameplaySettings::LevelName.Value());
    }
    spawnedTime = engine::Time::Realtime();
    // The launcher keeps the session's object across scene loads, and as its child this one stays
    // through them too.
    if (engine::Session* session = GetSession())
        GetTransform().SetParent(engine::Ref<engine::Transform>(&session->GetTransform()));
    Networking::SetSession(*this);
    // Both events are bound under `this`, the key by which `Forget` removes them.
    onMessageRecived.Add(this,
                         [](int code, const MessageValue& value1, const MessageValue& value2,
                            const MessageValue& value3) { Networking::MessageReceived(code, value1, value2, value3); });
    onShortMessageRecived.Add(this, [](int code) { Networking::ShortMessageReceived(code); });
    boundMessages = true;
    auto& window = engine::Engine::System<engine::Window>();
    // Read before it is changed, so that `Forget` can put back the earlier setting, whichever it
    // was.
    sleepAllowedBefore = window.ScreenSleepAllowed();
    window.SetScreenSleepAllowed(false);
}

void SessionManager::OnDespawned() {
    Forget();
}

void SessionManager::OnDestroy() {
    Forget();
}

// Both a despawn and a destruction lead here, so it may run twice for one object. `boundMessages`
// is cleared on the first pass; without it, a second would put the old sleep setting back over one
// made in between.
void SessionManager::Forget() {
    CancelLoadChecks();
    if (boundMessages) {
        onMessageRecived.RemoveAll(this);
        onShortMessageRecived.RemoveAll(this);
        boundMessages = false;
        if (Networking::Instance())
            engine::Engine::System<engine::Window>().SetScreenSleepAllowed(sleepAllowedBefore);
    }
    // Another object may be the instance by now, and it must keep its place.
    if (instance.Get() == this)
        instance = {};
}

void SessionManager::OnStateAuthorityChanged() {
    const auto object = NetworkObject();
    Velmoran::Log::InfoFormat("State Authority of GameManager changed: {0}",
                              object ? object->StateAuthority().ToString() : std::string("none"));
}

void SessionManager::OnFrame() {
    engine::Session* session = GetSession();
    // The clock must pass 3600 s: at exactly 3600 the session still takes players.
    if (!session || !HasStateAuthority() || session->SimulationTime() <= closeAfter)
        return;
    // This runs every frame, so each state is asked first and set only when it differs. A session
    // opened again after the hour is closed on the next frame.
    if (session->IsOpen())
        session->SetOpen(false);
    if (session->IsVisible())
        session->SetVisible(false);
}

void SessionManager::Describe(engine::TypeBuilder<SessionManager>& type) {
    type.Base<engine::SessionBehaviour>();
    type.Command("SessionTime", &SessionManager::SessionTime);
    type.Command("LoadGame", &SessionManager::LoadGame);
    type.Command(
        "BotsCount", +[] { return BotsCount; });
}

} // namespace holdvane
