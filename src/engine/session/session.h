#pragma once

#include "engine/scene/component.h"
#include "engine/session/player_ref.h"
#include "engine/session/wire.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>

namespace engine {

class SessionObject;
class SessionBehaviour;
class SessionLink;
class PoseSync;
namespace detail {
class ReplicatedBase;
class RemoteCallBase;
} // namespace detail

/// Single runs everything in this process with no socket, the local player holding every authority; shared goes
/// through a relay (`holdvane-relay`) that every peer of the room talks to. The game's code is the same for both.
enum class SessionMode { Single, Shared };
using ShutdownReason = wire::ShutdownReason;

/// A relay that serves a region.
struct RegionAddress {
    std::string name;
    std::string host = "127.0.0.1";
    std::uint16_t port = 27650;
};

struct SessionOptions {
    SessionMode mode = SessionMode::Single;
    std::string room;
    wire::Properties properties;
    std::uint8_t maxPlayers = 8;
    bool open = true;
    bool visible = true;
    /// The relays to choose from. With `region` empty, the one that answers fastest is taken.
    std::vector<RegionAddress> regions{{"local"}};
    std::string region;
    float connectTimeout = 10; ///< s of real time
    /// A peer that has not been heard for this long is taken as gone, s; so is the relay, which answers a ping each
    /// second. A message that is lost is sent again, each time after twice the wait, so on a slow line that loses
    /// packets a short limit would drop players who are only unlucky.
    float dropTimeout = 10;
    /// Live objects of one kind that one other peer may have spawned; its spawns past that are refused, as are those
    /// of templates that this game does not have or that are not networked. A kind is a template, or the templates
    /// whose paths start with a key of `spawnLimits` (the longest that fits), which gives that kind's own bound.
    std::size_t maxObjectsPerKind = 64;
    std::map<std::string, std::size_t, std::less<>> spawnLimits;
};

/// A running session: the room, its players and master, its clock, and the networked objects. Add it to an object
/// that lives across scene loads and call `Start`; once it has ended it may be started again. Nothing throws: every
/// failure arrives as `ConnectFailed` or, once running, as `ShutDown` (`ConnectionTimeout` when the relay is lost),
/// on a later frame.
///
/// The order of notices while starting: in shared mode `Connected`, then `PlayerJoined` for each player present,
/// this one included; in single mode `PlayerJoined` for the local player, then `Connected`.
class Session final : public Component {
public:
    Session();
    ~Session() override;
    static void Describe(TypeBuilder<Session>& type);

    enum class Status { Idle, Connecting, Running, Ended };

    void Start(SessionOptions options);
    /// Leaves the room, destroys every networked object and raises `ShutDown` with the reason.
    void Shutdown(ShutdownReason reason = ShutdownReason::Ok);

    Status GetStatus() const { return status; }
    bool IsRunning() const { return status == Status::Running; }
    SessionMode Mode() const { return options.mode; }
    /// True in single mode, where this peer serves itself.
    bool IsServer() const { return options.mode == SessionMode::Single; }

    PlayerRef LocalPlayer() const { return localPlayer; }
    PlayerRef MasterClient() const { return master; }
    bool IsMasterClient() const { return localPlayer && master == localPlayer; }
    std::span<const PlayerRef> Players() const { return players; }
    /// Only the master may hand its role on; `MasterChanged` follows.
    void SetMasterClient(PlayerRef player);

    const std::string& RoomName() const { return options.room; }
    const wire::Properties& RoomProperties() const { return options.properties; }
    /// The master's changes reach every peer and raise `RoomChanged`; others' are refused with an error.
    void SetRoomProperties(wire::Properties properties);
    bool IsOpen() const { return options.open; }
    bool IsVisible() const { return options.visible; }
    void SetOpen(bool open);
    void SetVisible(bool visible);
    const std::string& Region() const { return region; }
    /// The last round trip to the relay, ms; 0 in single mode.
    float Ping() const;

    /// Seconds since the room was made, the same on every peer to within the ping.
    double SimulationTime() const;

    /// A live networked copy of the template at `path`, whose root must carry a `SessionObject`. `beforeSpawn` runs
    /// on it before it becomes active, and may set its first property values. Null, with an error, when the
    /// template is missing or not networked or the session is not running.
    Ref<SessionObject> Spawn(std::string_view path, Vector3 position, Quaternion rotation,
                             PlayerRef inputAuthority = {},
                             const std::function<void(SessionObject&)>& beforeSpawn = {});
    /// Only by the state authority.
    void Despawn(SessionObject& object);
    Ref<SessionObject> FindObject(std::uint32_t id) const;
    std::vector<Ref<SessionObject>> Objects() const;

    void SetPlayerObject(PlayerRef player, SessionObject& object);
    Ref<SessionObject> GetPlayerObject(PlayerRef player) const;

    /// While `held` says so, what the other peers send waits, in the order it came, and is taken in once it no longer
    /// does: a peer that is switching scenes would otherwise make their objects in the scene that is about to go.
    /// The connection is kept alive meanwhile, and its loss still ends the session at once.
    void HoldArrivalsWhile(std::function<bool()> held);

    /// Bytes that this peer has put on its socket and taken from it, the transport's headers included (those of UDP
    /// and IP not). 0 in single mode.
    std::uint64_t BytesSent() const;
    std::uint64_t BytesReceived() const;

    Event<> Connected;
    Event<ShutdownReason, std::string> ConnectFailed;
    Event<ShutdownReason> ShutDown;
    Event<PlayerRef> PlayerJoined;
    Event<PlayerRef> PlayerLeft;
    Event<PlayerRef> MasterChanged;
    Event<> RoomChanged;

private:
    friend class SessionObject;
    friend class SessionBehaviour;
    friend class detail::ReplicatedBase;
    friend class detail::RemoteCallBase;
    friend class SessionSystem;
    friend class PoseSync;

    void OnCreate() override;
    void OnDestroy() override;
    void Connect();

    void Receive();
    void Flush();
    /// The changed values of every object this peer holds, on the ordered channel.
    void SendChanges();
    void Handle(std::uint32_t sender, wire::Message& message);
    void Send(const wire::Message& message, bool reliable = true);
    void Begin(std::uint32_t you, std::uint32_t masterPlayer, double roomTime, std::vector<std::uint32_t> present);
    void End(ShutdownReason reason, bool raise);
    void Fail(ShutdownReason reason, std::string text);
    void DropLink();

    Ref<SessionObject> Instantiate(const wire::Spawn& spawn, const std::function<void(SessionObject&)>& beforeSpawn);
    void Remove(std::uint32_t id);
    void Apply(SessionObject& object, std::span<const wire::Value> values, PlayerRef from);
    /// Whether another peer's spawn names a networked template of this game, and one of which it holds fewer
    /// objects than it may; logs why not.
    bool MayInstantiate(std::uint32_t sender, const wire::Spawn& spawn);
    /// Refusals of one peer's messages are logged up to a point, so that a flood of them does not flood the log.
    void LogRefusal(std::uint32_t sender, std::string_view what);
    /// Logs how many refusals of each peer went unlogged, and starts counting afresh.
    void ReportRefusals();
    std::vector<wire::Value> Collect(SessionObject& object, bool all);
    void MarkDirty(SessionObject& object);
    void SendCall(SessionBehaviour& behaviour, std::uint16_t call, wire::Receivers receivers,
                  std::vector<std::uint8_t> payload);
    void DeliverCall(std::uint32_t sender, const wire::Call& call);
    void SendPose(SessionObject& object, Vector3 position, Quaternion rotation);

    SessionOptions options;
    Status status = Status::Idle;
    std::unique_ptr<SessionLink> link;
    /// While connecting: one link per region, until the first answers.
    std::vector<std::pair<std::string, std::unique_ptr<SessionLink>>> candidates;
    double connectStarted = 0;
    std::optional<std::pair<ShutdownReason, std::string>> pendingFailure;
    double startTime = 0;
    std::string region;
    PlayerRef localPlayer;
    PlayerRef master;
    std::vector<PlayerRef> players;
    std::map<std::uint32_t, Ref<SessionObject>> objects;
    std::map<std::uint32_t, Ref<SessionObject>> playerObjects;
    std::vector<Ref<SessionObject>> dirtyObjects;
    std::uint32_t nextObject = 1;
    double clockBase = 0;   ///< room time at `clockOrigin`
    double clockOrigin = 0; ///< local clock, s
    double lastPing = 0;
    double lastPoll = 0;
    double relaySilence = 0;         ///< s of polling since the relay was last heard
    std::uint64_t bytesSent = 0;     ///< by links that have closed
    std::uint64_t bytesReceived = 0; ///< by links that have closed
    PlayerRef callSender;
    bool pendingStart = false;
    std::function<bool()> arrivalsHeld;
    std::deque<wire::Envelope> heldArrivals;
    /// Paths that peers spawned and that name no networked template, so that a flood of them costs no look-ups.
    std::set<std::string, std::less<>> unknownTemplates;
    std::map<std::uint32_t, std::size_t> refusals; ///< by peer
};

} // namespace engine
