/*
 * Runs one peer's part in a shared room, or a room of one without a network, from joining to
 * leaving. At the start of a frame the system calls Receive, which finishes a pending start, picks
 * a relay, and decodes what arrived for Handle to apply to players, objects and the room clock.
 * During the frame, property writes only mark objects dirty; Flush sends them at the frame's end,
 * and a call or spawn sends them earlier so that order holds. Whatever a peer sends is checked
 * against its authority and limits before it touches an object. Fail closes a join that never ran
 * and End closes every other session, both leaving the status at Ended, from where Start may be
 * called again.
 */
#include "engine/session/session.h"

#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/session/internal/session_link.h"
#include "engine/session/pose_sync.h"
#include "engine/session/session_behaviour.h"
#include "engine/session/session_object.h"

#include <algorithm>
#include <cmath>

namespace engine {

/// Takes every session's arrivals in at the start of a frame and sends what changed at its end.
class SessionSystem final : public EngineSystem {
public:
    // The system keeps references that turn false once a session is destroyed, so there is no
    // matching removal here; BeginFrame prunes them.
    void Add(Session& session) { sessions.emplace_back(session); }

    void BeginFrame() override {
        std::erase_if(sessions, [](const Ref<Session>& session) { return !session; });
        // Walks a copy, because a handler run by Receive may create a session, and the Add that
        // follows would move the vector's storage under the loop. Each reference is tested again
        // inside, since an earlier session's handler may have destroyed a later one. A session
        // added meanwhile is first served in a later pass.
        for (const Ref<Session> session : std::vector(sessions))
            if (session)
                RunGuarded("session", [&] { session->Receive(); });
    }
    void EndFrame() override {
        // Copied and tested for the same reasons as in BeginFrame; destroyed sessions are skipped
        // here and erased at the next frame's start.
        for (const Ref<Session> session : std::vector(sessions))
            if (session)
                RunGuarded("session", [&] { session->Flush(); });
    }

private:
    std::vector<Ref<Session>> sessions;
};

namespace {

// The answers serve two ends: each one sets the room clock anew, and each one ends the silence
// that Receive measures against the drop timeout. A period near that timeout would make a quiet
// room look like a dead relay.
constexpr float pingPeriod = 1; ///< s
/// The refusals of one peer's messages that are logged one by one; the rest are counted, and the count is logged
/// when the session ends.
constexpr std::size_t loggedRefusals = 20;
/// The most of one frame that counts towards the relay's silence, s. After a longer stall (a level loading) nothing
/// can be waiting from it: no pings went out meanwhile.
constexpr double longestCountedPoll = 0.25;

// The upper 12 bits of an object's id are the player who spawned it, the lower 20 that player's
// own count. Player 3's fifth object is 3 << 20 | 5 = 3145733, and shifting it back gives 3. The
// creator stays the same when the state authority moves.
std::uint32_t CreatorOf(std::uint32_t object) {
    return object >> 20;
}

/// The room's clock runs at the relay in real time, also when the game's own time is simulated.
bool IsFinite(const Vector3& value) {
    // One NaN or infinite component is enough to refuse the whole value; it would otherwise spread
    // through every transform computed from it.
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
}
bool IsFinite(const Quaternion& value) {
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z) && std::isfinite(value.w);
}

// Seconds on a clock that never runs backwards when the system time is set. Its zero point is
// arbitrary, so only differences between two readings on this machine mean anything.
double SteadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// Defaulted here, where session_link.h is included, so that the members that own a SessionLink are
// built and destroyed with its full type known.
Session::Session() = default;
Session::~Session() = default;

void Session::OnCreate() {
    Engine::System<SessionSystem>().Add(*this);
}

void Session::OnDestroy() {
    // Ends without raising ShutDown, as the component itself is going away. An idle or ended
    // session has nothing left to close.
    if (status == Status::Running || status == Status::Connecting)
        End(ShutdownReason::Ok, false);
}

void Session::Start(SessionOptions newOptions) {
    if (status == Status::Connecting || status == Status::Running) {
        LogError("session: '{}' is already started", options.room);
        return;
    }
    // All that an earlier run left in these fields is reset before connecting, so a session that
    // has ended can be started again. The byte totals are not reset: they add up over every run.
    options = std::move(newOptions);
    status = Status::Connecting;
    localPlayer = master = {};
    players.clear();
    nextObject = 1;
    pendingFailure.reset();
    unknownTemplates.clear();
    refusals.clear();
    if (options.mode == SessionMode::Single) {
        // Nothing is raised from inside Start. The next Receive calls Begin, so the caller can
        // still attach its handlers after Start returns, just as with a networked room.
        pendingStart = true;
        return;
    }
    Connect();
}

// Opens a link to each configured region at once, or only to the named one, and leaves the choice
// to Receive, which takes the first that connects. A region that cannot be opened costs a warning
// and the others still run.
void Session::Connect() {
    connectStarted = SteadyNow();
    for (const RegionAddress& address : options.regions) {
        if (!options.region.empty() && address.name != options.region)
            continue;
        std::string whyNot;
        if (auto candidate = SessionLink::Open(address, options.dropTimeout, &whyNot))
            candidates.emplace_back(address.name, std::move(candidate));
        else
            LogWarning("session: region '{}': {}", address.name, whyNot);
    }
    // Only noted here; the next Receive hands it to Fail, so ConnectFailed is raised after Start
    // has returned.
    if (candidates.empty())
        pendingFailure = {ShutdownReason::ConnectionRefused,
                          options.region.empty() ? "no region is configured"
                                                 : fmt::format("no region is named '{}'", options.region)};
}

// For joins that never reached Running, so there are no objects to remove. The event comes last,
// when the links are gone and the status is Ended, so a handler may call Start again at once.
void Session::Fail(ShutdownReason reason, std::string text) {
    LogWarning("session: could not join '{}': {}", options.room, text);
    candidates.clear();
    DropLink();
    status = Status::Ended;
    ConnectFailed.Raise(reason, text);
}

void Session::DropLink() {
    if (!link)
        return;
    // The link's counts are added to the session's totals after closing and before the link is
    // destroyed; otherwise BytesSent and BytesReceived would fall back when a connection ends.
    // With no link the method does nothing, so it may be called twice.
    link->Close();
    bytesSent += link->BytesSent();
    bytesReceived += link->BytesReceived();
    link.reset();
}

void Session::Shutdown(ShutdownReason reason) {
    if (status == Status::Idle || status == Status::Ended)
        return;
    End(reason, true);
}

// Shared by Shutdown, OnDestroy and a lost relay. `raise` decides whether listeners hear of it,
// and they do so last, when everything has been cleared.
void Session::End(ShutdownReason reason, bool raise) {
    ReportRefusals();
    heldArrivals.clear();
    // Iterates over a copy because Remove erases from `objects`. The status and the link are still
    // as they were here, so OnDespawned runs against a session that has not ended yet.
    for (const auto& [id, object] : std::map(objects))
        Remove(id);
    playerObjects.clear();
    candidates.clear();
    DropLink();
    status = Status::Ended;
    pendingStart = false;
    if (raise)
        ShutDown.Raise(reason);
}

// Takes the session to Running, from the relay's Welcome or, for a single player, from Receive.
// All state is set before the first event, so handlers already see the final players, master and
// clock.
void Session::Begin(std::uint32_t you, std::uint32_t masterPlayer, double roomTime,
                    std::vector<std::uint32_t> present) {
    localPlayer = {you};
    master = {masterPlayer};
    players.clear();
    for (std::uint32_t player : present)
        players.push_back({player});
    // The room's time is kept as a pair: `clockBase` is the room time at the local moment
    // `clockOrigin`. SimulationTime adds what has passed since, and each Pong replaces both
    // together.
    clockBase = roomTime;
    clockOrigin = SteadyNow();
    lastPoll = clockOrigin;
    relaySilence = 0;
    startTime = Time::PreciseNow();
    status = Status::Running;
    if (options.mode == SessionMode::Single) {
        region.clear();
        PlayerJoined.Raise(localPlayer);
        Connected.Raise();
        return;
    }
    Connected.Raise();
    // A copy, as a handler may change the player list; the status is asked again before each event
    // because a handler may also shut the session down. The list includes the local player if the
    // relay named it among those present.
    for (const PlayerRef player : std::vector(players))
        if (status == Status::Running)
            PlayerJoined.Raise(player);
}

// The predicate is asked before each message is handled, so it should be cheap. While it is true,
// arrivals queue up in order; an empty function holds nothing.
void Session::HoldArrivalsWhile(std::function<bool()> held) {
    arrivalsHeld = std::move(held);
}

// A single player's clock follows the engine's time, counted from Begin. A shared room's follows
// the steady clock, and may step a little when a Pong corrects it. Outside Running it is 0.
double Session::SimulationTime() const {
    if (status != Status::Running)
        return 0;
    if (options.mode == SessionMode::Single)
        return Time::PreciseNow() - startTime;
    return clockBase + (SteadyNow() - clockOrigin);
}

float Session::Ping() const {
    return link ? link->RoundTrip() : 0.f;
}

std::uint64_t Session::BytesSent() const {
    // Closed links' bytes are in `bytesSent` already; the open link's are added on reading, so
    // nothing is counted twice.
    return bytesSent + (link ? link->BytesSent() : 0);
}
std::uint64_t Session::BytesReceived() const {
    return bytesReceived + (link ? link->BytesReceived() : 0);
}

void Session::SetMasterClient(PlayerRef player) {
    if (!IsMasterClient()) {
        LogError("session: only the master hands its role on");
        return;
    }
    if (std::find(players.begin(), players.end(), player) == players.end()) {
        LogError("session: {} is not in the room", player.ToString());
        return;
    }
    if (options.mode == SessionMode::Single || player == master)
        return;
    // `master` is not changed here. It changes when a Master message comes in and Handle stores
    // it, so until then this peer still counts as the master.
    Send(wire::Master{player.id});
}

void Session::SetRoomProperties(wire::Properties properties) {
    if (!IsMasterClient()) {
        LogError("session: only the master changes the room");
        return;
    }
    // Unlike the master's role, the room's settings take effect locally at once, and RoomChanged
    // is raised without waiting for the relay. The message carries the open and visible flags too,
    // which is why SetOpen and SetVisible go through here.
    options.properties = std::move(properties);
    if (options.mode == SessionMode::Shared)
        Send(wire::RoomUpdate{{options.open, options.visible}, options.properties});
    RoomChanged.Raise();
}

void Session::SetOpen(bool open) {
    // Setting the value it already has returns before the master check, so any peer may do that
    // without an error and no message is sent.
    if (open == options.open)
        return;
    if (!IsMasterClient()) {
        LogError("session: only the master changes the room");
        return;
    }
    options.open = open;
    SetRoomProperties(options.properties);
}

void Session::SetVisible(bool visible) {
    // The same order as in SetOpen: an unchanged value is no error for a peer that is not the
    // master.
    if (visible == options.visible)
        return;
    if (!IsMasterClient()) {
        LogError("session: only the master changes the room");
        return;
    }
    options.visible = visible;
    SetRoomProperties(options.properties);
}

Ref<SessionObject> Session::Spawn(std::string_view path, Vector3 position, Quaternion rotation,
                                  PlayerRef inputAuthority, const std::function<void(SessionObject&)>& beforeSpawn) {
    if (status != Status::Running) {
        LogError("session: cannot spawn '{}' before the session runs", path);
        return nullptr;
    }
    // The count must fit the id's lower 20 bits; one more would spill into the creator's number.
    // Starting at 1, a peer can spawn 1048575 objects per Start, and despawning gives none back.
    if (options.mode == SessionMode::Shared && nextObject >= (1u << 20)) {
        LogError("session: this peer has spawned all the objects it may");
        return nullptr;
    }
    wire::Spawn spawn;
    // A single player's ids are the bare count, 1, 2, 3, as there are no other peers to tell
    // apart.
    spawn.object = options.mode == SessionMode::Shared ? (localPlayer.id << 20 | nextObject) : nextObject;
    spawn.templatePath = path;
    spawn.inputAuthority = inputAuthority.id;
    spawn.stateAuthority = localPlayer.id;
    spawn.position = position;
    spawn.rotation = rotation;
    const Ref<SessionObject> spawned = Instantiate(spawn, beforeSpawn);
    if (!spawned)
        return nullptr;
    // The number is used up only by a spawn that succeeded.
    ++nextObject;
    if (options.mode == SessionMode::Shared) {
        // Collected after OnSpawned has run, so the message carries what `beforeSpawn` and
        // OnSpawned wrote. Collect also clears the object's dirty marks, so the SendChanges below
        // sends no State for an object that the others have not yet been told of.
        spawn.values = Collect(*spawned, true);
        // What was written before the spawn (such as the owner's record that the new object reads) comes first.
        SendChanges();
        Send(spawn);
    }
    return spawned;
}

// Builds an object from a spawn, whether local or received. The order counts: copy it inactive,
// attach its id and authorities, apply the values, run `beforeSpawn`, and only then activate it
// and call OnSpawned. Returns null if the template is missing or not networked, or if the object
// was destroyed on the way.
Ref<SessionObject> Session::Instantiate(const wire::Spawn& spawn,
                                        const std::function<void(SessionObject&)>& beforeSpawn) {
    const Ref<SceneObject> original = Resources::LoadTemplate(spawn.templatePath);
    if (!original) {
        LogError("session: no template at '{}'", spawn.templatePath);
        return nullptr;
    }
    if (!original->GetComponent<SessionObject>()) {
        LogError("session: the template '{}' is not networked", spawn.templatePath);
        return nullptr;
    }
    // Created inactive, so that whatever runs on activation finds the id, authority and values in
    // place.
    SceneObject& copy =
        engine::Instantiate(*original, {.position = spawn.position, .rotation = spawn.rotation, .active = false});
    const Ref<SessionObject> object = copy.GetComponent<SessionObject>();
    object->Attach(*this, spawn.object, spawn.templatePath, {spawn.inputAuthority}, {spawn.stateAuthority});
    objects[spawn.object] = object;
    Apply(*object, spawn.values, {CreatorOf(spawn.object)});
    if (beforeSpawn)
        RunGuarded("before spawn", [&] { beforeSpawn(*object); });
    // What was set so far is the object's starting state, not a change to send. Writes made from
    // the activation on are marked as usual.
    if (object)
        for (SessionBehaviour* behaviour : object->behaviours)
            behaviour->dirty.clear();
    // A template saved inactive yields an inactive object, and one that `beforeSpawn` has already
    // activated is left alone.
    if (copy.ActiveSelf() == false && original->ActiveSelf())
        copy.SetActive(true);
    // Activation runs the object's own code, which may destroy it.
    if (!object)
        return nullptr;
    for (SessionBehaviour* behaviour : std::vector(object->behaviours))
        RunGuarded("spawned", [&] { behaviour->OnSpawned(); });
    return object;
}

void Session::Remove(std::uint32_t id) {
    const auto found = objects.find(id);
    if (found == objects.end())
        return;
    const Ref<SessionObject> object = found->second;
    // Erased before OnDespawned runs, so a handler that removes the same object again finds
    // nothing and returns.
    objects.erase(found);
    if (!object)
        return;
    for (SessionBehaviour* behaviour : std::vector(object->behaviours))
        RunGuarded("despawned", [&] { behaviour->OnDespawned(); });
    for (auto it = playerObjects.begin(); it != playerObjects.end();)
        it = it->second == object ? playerObjects.erase(it) : std::next(it);
    // Cut off before destruction, so a later Despawn through a reference still held reports that
    // the object is not spawned here.
    object->session = nullptr;
    Destroy(Ref<SceneObject>(&object->Object()));
}

void Session::Despawn(SessionObject& object) {
    if (object.session != this) {
        LogError("session: '{}' is not spawned here", object.Object().Name());
        return;
    }
    if (!object.HasStateAuthority()) {
        LogError("session: only the state authority despawns '{}'", object.Object().Name());
        return;
    }
    // Other peers accept the message only from the object's state authority, as Handle checks,
    // hence the test above. In a single-player session only the local removal happens.
    if (options.mode == SessionMode::Shared)
        Send(wire::Despawn{object.Id()});
    Remove(object.Id());
}

Ref<SessionObject> Session::FindObject(std::uint32_t id) const {
    const auto found = objects.find(id);
    return found == objects.end() ? nullptr : found->second;
}

std::vector<Ref<SessionObject>> Session::Objects() const {
    std::vector<Ref<SessionObject>> live;
    for (const auto& [id, object] : objects)
        if (object)
            live.push_back(object);
    return live;
}

void Session::SetPlayerObject(PlayerRef player, SessionObject& object) {
    // Kept on this peer only; nothing is sent, so each peer that needs the link sets it itself. A
    // second call for the same player replaces the first, and Remove drops the entry with the
    // object.
    playerObjects[player.id] = object;
}

Ref<SessionObject> Session::GetPlayerObject(PlayerRef player) const {
    const auto found = playerObjects.find(player.id);
    return found == playerObjects.end() ? nullptr : found->second;
}

void Session::Apply(SessionObject& object, std::span<const wire::Value> values, PlayerRef from) {
    for (const wire::Value& value : values) {
        // The key packs the behaviour's place into the upper 16 bits and the property's into the
        // lower: 0x20005 is property 5 of behaviour 2. Both come from the wire and are checked
        // before they index anything. An unknown one is refused alone, and the values after it are
        // still applied.
        const std::uint32_t behaviourPlace = value.key >> 16, propertyPlace = value.key & 0xffff;
        if (behaviourPlace >= object.behaviours.size() ||
            propertyPlace >= object.behaviours[behaviourPlace]->properties.size()) {
            LogRefusal(from.id,
                       fmt::format("a value for the unknown property {:#x} of '{}'", value.key, object.templatePath));
            continue;
        }
        detail::ReplicatedBase& property = *object.behaviours[behaviourPlace]->properties[propertyPlace];
        // A value that does not parse throws WireError. Caught per value, it costs only that
        // property and not the rest of the message.
        try {
            wire::Reader in(value.bytes);
            property.Read(in);
        } catch (const wire::WireError& error) {
            LogRefusal(from.id, fmt::format("the value of '{}' of '{}': {}", property.Name(), object.templatePath,
                                            error.what()));
        }
    }
}

// Decides whether a peer's spawn is carried out, and logs why not. The checks on the message
// itself come first, those that may load a template or count objects after.
bool Session::MayInstantiate(std::uint32_t sender, const wire::Spawn& spawn) {
    const auto refuse = [&](std::string_view why) {
        LogRefusal(sender, fmt::format("a spawn of '{}': {}", spawn.templatePath, why));
        return false;
    };
    // The id must be new, must carry the sender's number in its upper bits, and must name the
    // sender as state authority. Without this a peer could replace another's object in the map.
    if (objects.contains(spawn.object) || CreatorOf(spawn.object) != sender || spawn.stateAuthority != sender)
        return refuse(fmt::format("object {} is not its own to spawn", spawn.object));
    if (!IsFinite(spawn.position) || !IsFinite(spawn.rotation))
        return refuse("a place or rotation that is not finite");
    // Remembers paths that failed, so a peer repeating one does not cause a load each time. The
    // set is capped at `wire::maxEntries`; paths beyond that are still refused, but looked up
    // again.
    if (unknownTemplates.contains(spawn.templatePath))
        return refuse("no networked template of that name");
    const Ref<SceneObject> original = Resources::LoadTemplate(spawn.templatePath);
    if (!original || !original->GetComponent<SessionObject>()) {
        if (unknownTemplates.size() < wire::maxEntries)
            unknownTemplates.insert(spawn.templatePath);
        return refuse("no networked template of that name");
    }
    // A template's kind is the longest prefix in `spawnLimits` that it starts with, or its full
    // path when none fits. With limits for "props/" and "props/big/", "props/big/crate" counts
    // under "props/big/" only.
    const auto kindOf = [&](std::string_view path) -> std::string_view {
        std::string_view kind;
        for (const auto& [prefix, most] : options.spawnLimits)
            if (path.starts_with(prefix) && prefix.size() > kind.size())
                kind = prefix;
        return kind.empty() ? path : kind;
    };
    const std::string_view kind = kindOf(spawn.templatePath);
    const auto limit = options.spawnLimits.find(kind);
    const std::size_t most = limit != options.spawnLimits.end() ? limit->second : options.maxObjectsPerKind;
    // Counts by creator, not by present authority, so handing objects to others does not free
    // room. Objects already destroyed are left out. With a limit of 3, the fourth is refused while
    // three live.
    const auto held = std::count_if(objects.begin(), objects.end(), [&](const auto& entry) {
        return entry.second && CreatorOf(entry.first) == sender && kindOf(entry.second->templatePath) == kind;
    });
    if (static_cast<std::size_t>(held) >= most)
        return refuse(fmt::format("it holds {} of them already, as many as it may", held));
    return true;
}

void Session::LogRefusal(std::uint32_t sender, std::string_view what) {
    // The 1st to the 19th refusal of a sender are logged plainly, the 20th adds that no more will
    // follow, and from the 21st on they are only counted. A peer sending rubbish thus cannot flood
    // the log.
    const std::size_t count = ++refusals[sender];
    if (count < loggedRefusals)
        LogError("session: dropped what {} sent: {}", PlayerRef{sender}.ToString(), what);
    else if (count == loggedRefusals)
        LogError("session: dropped what {} sent: {}; its further refusals are not logged", PlayerRef{sender}.ToString(),
                 what);
}

void Session::ReportRefusals() {
    for (const auto& [sender, count] : refusals)
        if (count > loggedRefusals)
            LogError("session: dropped {} messages in all of what {} sent, {} of them not logged", count,
                     PlayerRef{sender}.ToString(), count - loggedRefusals);
    refusals.clear();
}

// Writes out all properties, for a spawn, or only the dirty ones, for a State. Either way the
// dirty marks are cleared, so the caller must send the result or the changes are lost to the
// others.
std::vector<wire::Value> Session::Collect(SessionObject& object, bool all) {
    std::vector<wire::Value> values;
    for (SessionBehaviour* behaviour : object.behaviours) {
        const auto add = [&](std::uint16_t place) {
            wire::Writer out;
            behaviour->properties[place]->Write(out);
            values.push_back({static_cast<std::uint32_t>(behaviour->place) << 16 | place, std::move(out.bytes)});
        };
        if (all)
            for (std::size_t place = 0; place < behaviour->properties.size() && place <= UINT16_MAX; ++place)
                add(static_cast<std::uint16_t>(place));
        else
            for (std::uint16_t place : behaviour->dirty)
                add(place);
        behaviour->dirty.clear();
    }
    return values;
}

void Session::MarkDirty(SessionObject& object) {
    // An object may be added many times in a frame; SendChanges removes the repeats.
    if (options.mode == SessionMode::Shared)
        dirtyObjects.emplace_back(object);
}

void Session::SendCall(SessionBehaviour& behaviour, std::uint16_t call, wire::Receivers receivers,
                       std::vector<std::uint8_t> payload) {
    // Changes made before the call, to any object, must arrive before it.
    SendChanges();
    Send(wire::Call{behaviour.object->Id(), behaviour.place, call, receivers, std::move(payload)});
}

void Session::SendPose(SessionObject& object, Vector3 position, Quaternion rotation) {
    // Sent as not reliable: a lost pose is soon replaced by a newer one, and resending it would
    // only deliver an old place late. The room time goes with it and reaches PoseSync::Arrive on
    // the other side.
    if (options.mode == SessionMode::Shared && status == Status::Running)
        Send(wire::Pose{object.Id(), static_cast<float>(SimulationTime()), position, rotation}, false);
}

void Session::Send(const wire::Message& message, bool reliable) {
    // Without a link, as in a single-player session, the message is dropped silently, so callers
    // need not check.
    if (!link)
        return;
    link->Send(wire::Encode(message), reliable);
}

void Session::Receive() {
    if (pendingStart) {
        pendingStart = false;
        // The lone player gets id 1, is its own master, and starts at room time 0.
        Begin(1, 1, 0, {1});
        return;
    }
    if (pendingFailure) {
        // The failure is taken out before Fail raises its event; a handler that calls Start again
        // may set a new one, which must not be wiped.
        auto [reason, text] = *std::exchange(pendingFailure, std::nullopt);
        Fail(reason, std::move(text));
        return;
    }
    if (status == Status::Connecting && !link) {
        // The candidates are polled in the order of `options.regions`, so when two have connected
        // by the same frame, the earlier listed one wins.
        for (auto& [name, candidate] : candidates) {
            const SessionLink::Arrival arrival = candidate->Poll();
            if (arrival.kind == SessionLink::Kind::Connected) {
                region = name;
                link = std::move(candidate);
                break;
            }
        }
        if (link) {
            for (auto& [name, candidate] : candidates)
                if (candidate)
                    candidate->Close();
            candidates.clear();
            // The status stays Connecting after this. It becomes Running only when the relay
            // answers with Welcome.
            Send(wire::Join{options.room, options.maxPlayers, {options.open, options.visible}, options.properties});
        } else if (SteadyNow() - connectStarted > options.connectTimeout) {
            Fail(ShutdownReason::ConnectionTimeout, "no relay answered");
            return;
        }
    }
    // Asked for each message: handling one may start a switch of scenes, and what comes after it must wait.
    const auto holding = [&] { return status == Status::Running && arrivalsHeld && arrivalsHeld(); };
    while (!heldArrivals.empty() && status == Status::Running && !holding()) {
        // Taken off the queue before it is handled: the handler may end the session, and End
        // clears the queue.
        wire::Envelope envelope = std::move(heldArrivals.front());
        heldArrivals.pop_front();
        Handle(envelope.sender, envelope.message);
    }
    if (link && status == Status::Running) {
        const double now = SteadyNow();
        // Capped per frame, so a 3 s stall adds only 0.25 s. With a drop timeout of 10 s, at least
        // 40 polls must pass without an arrival before the relay is given up. The limit is tested
        // after the loop below, once everything waiting has been read.
        relaySilence += std::min(now - lastPoll, longestCountedPoll);
        lastPoll = now;
    }
    // Asked again after each message, because handling one may drop the link.
    while (link) {
        SessionLink::Arrival arrival = link->Poll();
        if (arrival.kind == SessionLink::Kind::None)
            break;
        relaySilence = 0;
        if (arrival.kind == SessionLink::Kind::Disconnected) {
            // Closed first, so the link's bytes are counted. Before Welcome this is a failed join
            // and raises ConnectFailed; afterwards it is the end of a running session and raises
            // ShutDown.
            DropLink();
            if (status == Status::Connecting)
                Fail(ShutdownReason::ConnectionRefused, "the relay closed the connection");
            else
                End(ShutdownReason::ConnectionTimeout, true);
            return;
        }
        if (arrival.kind != SessionLink::Kind::Received)
            continue;
        std::string whyNot;
        std::optional<wire::Envelope> envelope = wire::Decode(arrival.data, &whyNot);
        if (!envelope) {
            LogError("session: dropped a message from the relay: {}", whyNot);
            continue;
        }
        // The clock's answer is timed on arrival, so it is never held.
        if (!std::holds_alternative<wire::Pong>(envelope->message) && (!heldArrivals.empty() || holding())) {
            heldArrivals.push_back(std::move(*envelope));
            continue;
        }
        Handle(envelope->sender, envelope->message);
    }
    // The transport's own limit doubles its wait after each resend and may take twice as long to notice a relay that
    // has gone; its answers to the pings show it sooner.
    if (link && status == Status::Running && relaySilence > options.dropTimeout) {
        LogWarning("session: the relay has not answered for {:.0f} s", relaySilence);
        End(ShutdownReason::ConnectionTimeout, true);
    }
}

// Picks the branch by the message's type. Welcome and Refused come before the status test because
// they arrive while connecting; everything below that test is ignored unless the session is
// running.
void Session::Handle(std::uint32_t sender, wire::Message& message) {
    std::visit(
        [&](auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, wire::Welcome>) {
                if (status != Status::Connecting)
                    return;
                options.open = m.flags.open;
                options.visible = m.flags.visible;
                options.properties = m.properties;
                // Counts as a ping just sent, so the first real one goes out a full period after
                // joining.
                lastPing = SteadyNow();
                Begin(m.you, m.master, m.roomTime, m.players);
            } else if constexpr (std::is_same_v<M, wire::Refused>) {
                if (status == Status::Connecting)
                    Fail(m.reason, m.text);
                else
                    LogWarning("session: the relay refused: {}", m.text);
            } else if (status != Status::Running) {
                return;
            } else if constexpr (std::is_same_v<M, wire::PlayerJoined>) {
                // A player already listed, for instance by Welcome, is not announced twice.
                if (std::find(players.begin(), players.end(), PlayerRef{m.player}) != players.end())
                    return;
                players.push_back({m.player});
                PlayerJoined.Raise(PlayerRef{m.player});
            } else if constexpr (std::is_same_v<M, wire::PlayerLeft>) {
                std::erase(players, PlayerRef{m.player});
                PlayerLeft.Raise(PlayerRef{m.player});
            } else if constexpr (std::is_same_v<M, wire::Master>) {
                master = {m.player};
                MasterChanged.Raise(master);
            } else if constexpr (std::is_same_v<M, wire::RoomUpdate>) {
                options.open = m.flags.open;
                options.visible = m.flags.visible;
                options.properties = m.properties;
                RoomChanged.Raise();
            } else if constexpr (std::is_same_v<M, wire::Spawn>) {
                if (MayInstantiate(sender, m))
                    Instantiate(m, {});
            } else if constexpr (std::is_same_v<M, wire::Despawn>) {
                if (const auto object = FindObject(m.object); object && object->StateAuthority().id == sender)
                    Remove(m.object);
            } else if constexpr (std::is_same_v<M, wire::State>) {
                const auto object = FindObject(m.object);
                if (!object)
                    return;
                if (object->StateAuthority().id != sender) {
                    LogRefusal(sender,
                               fmt::format("a write to '{}' without its state authority", object->TemplatePath()));
                    return;
                }
                Apply(*object, m.values, {sender});
            } else if constexpr (std::is_same_v<M, wire::Pose>) {
                const auto object = FindObject(m.object);
                // Dropped without a log line or a counted refusal, unlike a State from the wrong
                // sender.
                if (!object || object->StateAuthority().id != sender)
                    return;
                if (!std::isfinite(m.time) || !IsFinite(m.position) || !IsFinite(m.rotation)) {
                    LogRefusal(sender, fmt::format("a pose of '{}' that is not finite", object->TemplatePath()));
                    return;
                }
                // The pose may be kept on an object of its own, which left the networked object's hierarchy.
                for (SessionBehaviour* behaviour : object->behaviours)
                    if (auto* pose = dynamic_cast<PoseSync*>(behaviour)) {
                        pose->Arrive(m.time, m.position, m.rotation);
                        break;
                    }
            } else if constexpr (std::is_same_v<M, wire::Call>) {
                DeliverCall(sender, m);
            } else if constexpr (std::is_same_v<M, wire::Authority>) {
                if (const auto object = FindObject(m.object))
                    object->ChangeStateAuthority({m.player});
            } else if constexpr (std::is_same_v<M, wire::Pong>) {
                const double now = SteadyNow();
                // Half the round trip has passed since the relay read its clock.
                clockBase = m.roomTime + (now - m.sentAt) / 2;
                clockOrigin = now;
            }
        },
        message);
}

// Runs a received call on its target after checking, in this order, that the object exists, that
// the places are in range, that the sender may make the call, and that the receivers match the
// declared ones.
void Session::DeliverCall(std::uint32_t sender, const wire::Call& call) {
    const Ref<SessionObject> object = FindObject(call.object);
    if (!object) {
        // A warning rather than a refusal: the object may have been despawned here while the call
        // was under way, which is no fault of the sender.
        LogWarning("session: dropped a call to the unknown object {}", call.object);
        return;
    }
    if (call.behaviour >= object->behaviours.size() || call.call >= object->behaviours[call.behaviour]->calls.size()) {
        LogRefusal(sender,
                   fmt::format("the unknown call {}.{} to '{}'", call.behaviour, call.call, object->TemplatePath()));
        return;
    }
    SessionBehaviour& behaviour = *object->behaviours[call.behaviour];
    detail::RemoteCallBase& remote = *behaviour.calls[call.call];
    if (remote.Senders() == CallSenders::StateAuthority && object->StateAuthority().id != sender) {
        LogRefusal(sender,
                   fmt::format("'{}' to '{}' without its state authority", remote.Name(), object->TemplatePath()));
        return;
    }
    // The receivers come with the message, but the declaration decides; a sender cannot widen a
    // call meant for the authority to the whole room.
    if (remote.Receivers() != call.receivers) {
        LogRefusal(sender,
                   fmt::format("'{}' to '{}' for other receivers than it has", remote.Name(), object->TemplatePath()));
        return;
    }
    // The authority may have moved while the call was on its way.
    if (call.receivers == CallReceivers::StateAuthority && !object->HasStateAuthority())
        return;
    // Set only while the call runs and then put back, not cleared, so a delivery nested in another
    // returns the outer call's sender. Both catches below end before the restoring line, so an
    // exception does not skip it.
    const PlayerRef previous = std::exchange(callSender, PlayerRef{sender});
    try {
        remote.Deliver(call.payload);
    } catch (const wire::WireError& error) {
        LogRefusal(sender, fmt::format("'{}' to '{}': {}", remote.Name(), object->TemplatePath(), error.what()));
    } catch (...) {
        LogCurrentException(remote.Name());
    }
    callSender = previous;
}

void Session::SendChanges() {
    if (!link || status != Status::Running)
        return;
    // The list is taken out first, so marks made from here on gather in a fresh one for the next
    // round.
    std::vector<Ref<SessionObject>> dirty = std::exchange(dirtyObjects, {});
    // Sorting by address brings repeats together for `unique`: marks A, B, A give one State each
    // for A and B. The order between objects is therefore not the order of the writes.
    std::sort(dirty.begin(), dirty.end(), [](const auto& a, const auto& b) { return a.Get() < b.Get(); });
    dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
    for (const Ref<SessionObject>& object : dirty)
        if (object && object->session == this && object->HasStateAuthority())
            if (auto values = Collect(*object, false); !values.empty())
                Send(wire::State{object->Id(), std::move(values)});
}

void Session::Flush() {
    if (!link || status != Status::Running)
        return;
    SendChanges();
    // Changes go first, then at most one ping per period, then the link's flush pushes out both.
    // The ping is not sent reliably, since a resent one would measure the resend rather than the
    // round trip.
    if (const double now = SteadyNow(); now - lastPing > pingPeriod) {
        lastPing = now;
        Send(wire::Ping{now}, false);
    }
    link->Flush();
}

void Session::Describe(TypeBuilder<Session>& type) {
    type.Base<Component>();
    // The commands registered here only report on the session; starting, ending and spawning are
    // not among them.
    type.Command("IsRunning", &Session::IsRunning);
    type.Command("IsMasterClient", &Session::IsMasterClient);
    type.Command("SimulationTime", &Session::SimulationTime);
    type.Command("Ping", &Session::Ping);
}

} // namespace engine
