#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace engine::wire {

/// Every datagram between a peer and the relay starts with this header, all numbers little-endian:
/// magic "HV" (u16 0x5648), version (u8), kind (u8), sender (u32). Peers send 0 as the sender; the relay writes the
/// true one before passing a message on, so a peer cannot speak for another.
inline constexpr std::uint16_t magic = 0x5648;
inline constexpr std::uint8_t version = 1;
inline constexpr std::size_t headerSize = 8;
/// Larger datagrams are refused unread by both sides.
inline constexpr std::size_t maxDatagram = std::size_t{64} * 1024;
inline constexpr std::size_t maxText = 1024;     ///< bytes of one text: a name, a path or a property
inline constexpr std::size_t maxEntries = 1024;  ///< of any list in one message
inline constexpr std::size_t maxPayload = 60000; ///< bytes of one remote call's arguments

/// Why a session ended, for the peer and for whoever shows it to the player.
enum class ShutdownReason : std::uint8_t {
    Ok,
    Error,
    IncompatibleConfiguration,
    ServerInRoom,
    DisconnectedByPluginLogic,
    GameClosed,
    GameIsFull,
    ConnectionTimeout,
    ConnectionRefused,
    OperationTimeout,
};
std::string_view NameOf(ShutdownReason reason);

using Properties = std::map<std::string, std::string>;

/// One replicated value: the behaviour's place on its object (high 16 bits) and the property's place in the behaviour.
struct Value {
    std::uint32_t key = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const Value&) const = default;
};

struct RoomFlags {
    bool open = true;
    bool visible = true;
    bool operator==(const RoomFlags&) const = default;
};

/// A peer asks to enter a room, creating it when nobody is there.
struct Join {
    std::string room;
    std::uint8_t maxPlayers = 8;
    RoomFlags flags;
    Properties properties;
};
/// The relay's answer: who the peer is, who the master is, the room as it stands and its clock.
struct Welcome {
    std::uint32_t you = 0;
    std::uint32_t master = 0;
    double roomTime = 0; ///< s since the room was made
    RoomFlags flags;
    Properties properties;
    std::vector<std::uint32_t> players;
};
struct Refused {
    ShutdownReason reason = ShutdownReason::Error;
    std::string text;
};
struct PlayerJoined {
    std::uint32_t player = 0;
};
struct PlayerLeft {
    std::uint32_t player = 0;
};
/// From the relay: the new master. From the master: a request to hand the role to that player.
struct Master {
    std::uint32_t player = 0;
};
/// The whole of the room's settings, sent by the master and passed on to everyone.
struct RoomUpdate {
    RoomFlags flags;
    Properties properties;
};
struct Spawn {
    std::uint32_t object = 0;
    std::string templatePath;
    std::uint32_t inputAuthority = 0;
    std::uint32_t stateAuthority = 0;
    Vector3 position{0};
    Quaternion rotation{1, 0, 0, 0};
    std::vector<Value> values;
};
struct Despawn {
    std::uint32_t object = 0;
};
/// Only the values that changed.
struct State {
    std::uint32_t object = 0;
    std::vector<Value> values;
};
struct Pose {
    std::uint32_t object = 0;
    float time = 0; ///< the sender's simulation time, s
    Vector3 position{0};
    Quaternion rotation{1, 0, 0, 0};
};
enum class Receivers : std::uint8_t { All, Others, StateAuthority };
struct Call {
    std::uint32_t object = 0;
    std::uint16_t behaviour = 0;
    std::uint16_t call = 0;
    Receivers receivers = Receivers::All;
    std::vector<std::uint8_t> payload;
};
/// From a peer: it wants the object's state authority. From the relay: the object has a new holder.
struct Authority {
    std::uint32_t object = 0;
    std::uint32_t player = 0;
};
struct Ping {
    double sentAt = 0; ///< the peer's own clock, s
};
struct Pong {
    double sentAt = 0;
    double roomTime = 0;
};

using Message = std::variant<Join, Welcome, Refused, PlayerJoined, PlayerLeft, Master, RoomUpdate, Spawn, Despawn,
                             State, Pose, Call, Authority, Ping, Pong>;

struct Envelope {
    std::uint32_t sender = 0;
    Message message;
};

std::vector<std::uint8_t> Encode(const Message& message, std::uint32_t sender = 0);
/// Nothing for a datagram that is short, long, of another version or kind, or has bytes left over; `whyNot` says
/// which. Reads only within `data`.
std::optional<Envelope> Decode(std::span<const std::uint8_t> data, std::string* whyNot = nullptr);
/// Overwrites the sender of an encoded message in place.
void StampSender(std::span<std::uint8_t> data, std::uint32_t sender);

/// Writes values in the wire's byte order; the replicated properties and remote calls encode their arguments with it.
class Writer {
public:
    void U8(std::uint8_t value) { bytes.push_back(value); }
    void U16(std::uint16_t value);
    void U32(std::uint32_t value);
    void U64(std::uint64_t value);
    void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
    void F32(float value);
    void F64(double value);
    void Vec3(const Vector3& value);
    void Quat(const Quaternion& value);
    /// Up to `maxText` bytes, prefixed by a u16 length.
    void Text(std::string_view text);
    /// Prefixed by a u32 length.
    void Bytes(std::span<const std::uint8_t> data);
    void Raw(std::span<const std::uint8_t> data) { bytes.insert(bytes.end(), data.begin(), data.end()); }

    std::vector<std::uint8_t> bytes;
};

/// Reads what `Writer` wrote. Reading past the end throws `WireError`, so a caller checks once at the end.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data(data) {}

    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    std::uint64_t U64();
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    float F32();
    double F64();
    Vector3 Vec3();
    Quaternion Quat();
    std::string Text(std::size_t limit = maxText);
    std::vector<std::uint8_t> Bytes(std::size_t limit = maxPayload);
    std::span<const std::uint8_t> Raw(std::size_t count);
    std::size_t Left() const { return data.size() - place; }

private:
    std::span<const std::uint8_t> data;
    std::size_t place = 0;
};

struct WireError : std::runtime_error {
    using runtime_error::runtime_error;
};

} // namespace engine::wire
