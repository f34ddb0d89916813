/*
 * Turns messages into datagrams and back. Encode writes the header and lets std::visit pick the
 * WriteBody for the variant's type; Decode checks the header, has MakeKind create an empty message
 * of the right type and fills it with the matching ReadBody. Each WriteBody and ReadBody pair must
 * handle the same fields in the same order, since nothing on the wire names a field. Readers
 * signal bad input by throwing WireError, which Decode turns into an empty result with a reason.
 */
#include "engine/session/wire.h"

#include <bit>
#include <cstring>

namespace engine::wire {

namespace {

// Writer and Reader copy numbers straight from and to memory, so a big-endian build would swap
// their bytes; it fails to compile instead.
static_assert(std::endian::native == std::endian::little, "the wire is written as the machine holds numbers");

// Bit 0 is open and bit 1 is visible: open but hidden gives 1, both give 3.
void WriteFlags(Writer& out, const RoomFlags& flags) {
    out.U8(static_cast<std::uint8_t>((flags.open ? 1 : 0) | (flags.visible ? 2 : 0)));
}
RoomFlags ReadFlags(Reader& in) {
    const std::uint8_t bits = in.U8();
    // Only two bits are defined, so 4 and above mean a sender with other rules.
    if (bits > 3)
        throw WireError("unknown room flags");
    return {(bits & 1) != 0, (bits & 2) != 0};
}

// A u16 count, then key and value texts in the map's key order, so equal maps give equal bytes.
// ReadProperties refuses more than `maxEntries` pairs.
void WriteProperties(Writer& out, const Properties& properties) {
    out.U16(static_cast<std::uint16_t>(properties.size()));
    for (const auto& [key, value] : properties) {
        out.Text(key);
        out.Text(value);
    }
}
Properties ReadProperties(Reader& in) {
    const std::uint16_t count = in.U16();
    if (count > maxEntries)
        throw WireError("too many properties");
    Properties properties;
    for (std::uint16_t i = 0; i < count; ++i) {
        // The key is read in its own statement because an assignment evaluates its right side
        // first; in one line the value would be read before the key. A repeated key keeps the last
        // value.
        std::string key = in.Text();
        properties[std::move(key)] = in.Text();
    }
    return properties;
}

// Each value costs six bytes besides its data, four for the key and two for the size, so a float
// takes 10. The u16 size caps one value at 65535 bytes.
void WriteValues(Writer& out, const std::vector<Value>& values) {
    out.U16(static_cast<std::uint16_t>(values.size()));
    for (const Value& value : values) {
        out.U32(value.key);
        out.U16(static_cast<std::uint16_t>(value.bytes.size()));
        out.Raw(value.bytes);
    }
}
std::vector<Value> ReadValues(Reader& in) {
    const std::uint16_t count = in.U16();
    // Checked before the vector is sized, so a wrong count cannot allocate more than `maxEntries`
    // empty values.
    if (count > maxEntries)
        throw WireError("too many values");
    std::vector<Value> values(count);
    for (Value& value : values) {
        value.key = in.U32();
        const std::uint16_t size = in.U16();
        const auto raw = in.Raw(size);
        // `raw` is a view into the datagram; the copy lets the value outlive it.
        value.bytes.assign(raw.begin(), raw.end());
    }
    return values;
}

void WriteBody(Writer& out, const Join& m) {
    out.Text(m.room);
    out.U8(m.maxPlayers);
    WriteFlags(out, m.flags);
    WriteProperties(out, m.properties);
}
void ReadBody(Reader& in, Join& m) {
    m.room = in.Text();
    m.maxPlayers = in.U8();
    m.flags = ReadFlags(in);
    m.properties = ReadProperties(in);
}
void WriteBody(Writer& out, const Welcome& m) {
    out.U32(m.you);
    out.U32(m.master);
    out.F64(m.roomTime);
    WriteFlags(out, m.flags);
    WriteProperties(out, m.properties);
    out.U16(static_cast<std::uint16_t>(m.players.size()));
    for (std::uint32_t player : m.players)
        out.U32(player);
}
void ReadBody(Reader& in, Welcome& m) {
    m.you = in.U32();
    m.master = in.U32();
    m.roomTime = in.F64();
    m.flags = ReadFlags(in);
    m.properties = ReadProperties(in);
    const std::uint16_t count = in.U16();
    if (count > maxEntries)
        throw WireError("too many players");
    // Appends, so it relies on `players` being empty, as it is in the fresh message from MakeKind.
    for (std::uint16_t i = 0; i < count; ++i)
        m.players.push_back(in.U32());
}
void WriteBody(Writer& out, const Refused& m) {
    out.U8(static_cast<std::uint8_t>(m.reason));
    out.Text(m.text);
}
void ReadBody(Reader& in, Refused& m) {
    const std::uint8_t reason = in.U8();
    // The bound is the last enumerator. A reason added after it needs this check and the table in
    // NameOf extended.
    if (reason > static_cast<std::uint8_t>(ShutdownReason::OperationTimeout))
        throw WireError("unknown shutdown reason");
    m.reason = static_cast<ShutdownReason>(reason);
    m.text = in.Text();
}
void WriteBody(Writer& out, const PlayerJoined& m) {
    out.U32(m.player);
}
void ReadBody(Reader& in, PlayerJoined& m) {
    m.player = in.U32();
}
void WriteBody(Writer& out, const PlayerLeft& m) {
    out.U32(m.player);
}
void ReadBody(Reader& in, PlayerLeft& m) {
    m.player = in.U32();
}
void WriteBody(Writer& out, const Master& m) {
    out.U32(m.player);
}
void ReadBody(Reader& in, Master& m) {
    m.player = in.U32();
}
void WriteBody(Writer& out, const RoomUpdate& m) {
    WriteFlags(out, m.flags);
    WriteProperties(out, m.properties);
}
void ReadBody(Reader& in, RoomUpdate& m) {
    m.flags = ReadFlags(in);
    m.properties = ReadProperties(in);
}
// The object's starting values travel with it, in the same form State uses for later changes.
void WriteBody(Writer& out, const Spawn& m) {
    out.U32(m.object);
    out.Text(m.templatePath);
    out.U32(m.inputAuthority);
    out.U32(m.stateAuthority);
    out.Vec3(m.position);
    out.Quat(m.rotation);
    WriteValues(out, m.values);
}
void ReadBody(Reader& in, Spawn& m) {
    m.object = in.U32();
    m.templatePath = in.Text();
    m.inputAuthority = in.U32();
    m.stateAuthority = in.U32();
    m.position = in.Vec3();
    m.rotation = in.Quat();
    m.values = ReadValues(in);
}
void WriteBody(Writer& out, const Despawn& m) {
    out.U32(m.object);
}
void ReadBody(Reader& in, Despawn& m) {
    m.object = in.U32();
}
void WriteBody(Writer& out, const State& m) {
    out.U32(m.object);
    WriteValues(out, m.values);
}
void ReadBody(Reader& in, State& m) {
    m.object = in.U32();
    m.values = ReadValues(in);
}
// Fixed size: 4 for the object, 4 for the time, 12 for the position and 16 for the rotation make
// 36 bytes, 44 with the header.
void WriteBody(Writer& out, const Pose& m) {
    out.U32(m.object);
    out.F32(m.time);
    out.Vec3(m.position);
    out.Quat(m.rotation);
}
void ReadBody(Reader& in, Pose& m) {
    m.object = in.U32();
    m.time = in.F32();
    m.position = in.Vec3();
    m.rotation = in.Quat();
}
void WriteBody(Writer& out, const Call& m) {
    out.U32(m.object);
    out.U16(m.behaviour);
    out.U16(m.call);
    out.U8(static_cast<std::uint8_t>(m.receivers));
    out.Bytes(m.payload);
}
void ReadBody(Reader& in, Call& m) {
    m.object = in.U32();
    m.behaviour = in.U16();
    m.call = in.U16();
    const std::uint8_t receivers = in.U8();
    // StateAuthority is the last of the three receivers, so 3 and above are refused before the
    // cast.
    if (receivers > static_cast<std::uint8_t>(Receivers::StateAuthority))
        throw WireError("unknown receivers");
    m.receivers = static_cast<Receivers>(receivers);
    // Bytes applies its default limit here, so a payload over `maxPayload` throws.
    m.payload = in.Bytes();
}
void WriteBody(Writer& out, const Authority& m) {
    out.U32(m.object);
    out.U32(m.player);
}
void ReadBody(Reader& in, Authority& m) {
    m.object = in.U32();
    m.player = in.U32();
}
void WriteBody(Writer& out, const Ping& m) {
    out.F64(m.sentAt);
}
void ReadBody(Reader& in, Ping& m) {
    m.sentAt = in.F64();
}
void WriteBody(Writer& out, const Pong& m) {
    out.F64(m.sentAt);
    out.F64(m.roomTime);
}
void ReadBody(Reader& in, Pong& m) {
    m.sentAt = in.F64();
    m.roomTime = in.F64();
}

/// The kind byte is the message's place in `Message` plus one; 0 is never sent.
template <std::size_t Index = 0>
Message MakeKind(std::size_t index) {
    if constexpr (Index < std::variant_size_v<Message>) {
        if (index == Index)
            return Message(std::in_place_index<Index>);
        return MakeKind<Index + 1>(index);
    } else {
        // Ends the recursion: with 15 alternatives, kind byte 16 gives index 15 and lands here.
        throw WireError("unknown message kind");
    }
}

} // namespace

std::string_view NameOf(ShutdownReason reason) {
    static constexpr std::string_view names[] = {
        "Ok",         "Error",      "IncompatibleConfiguration", "ServerInRoom",      "DisconnectedByPluginLogic",
        "GameClosed", "GameIsFull", "ConnectionTimeout",         "ConnectionRefused", "OperationTimeout",
    };
    const auto index = static_cast<std::size_t>(reason);
    // A value outside the table gives "Unknown" instead of reading past its end.
    return index < std::size(names) ? names[index] : "Unknown";
}

// Throws WireError when a text is longer than `maxText`. A Ping is alternative 13, so its kind
// byte is 14 and the datagram has 8 + 8 = 16 bytes.
std::vector<std::uint8_t> Encode(const Message& message, std::uint32_t sender) {
    Writer out;
    // Room for the small messages without regrowing; longer ones still grow as needed.
    out.bytes.reserve(64);
    out.U16(magic);
    out.U8(version);
    out.U8(static_cast<std::uint8_t>(message.index() + 1));
    out.U32(sender);
    std::visit([&](const auto& body) { WriteBody(out, body); }, message);
    // `bytes` is a member, which a plain return would copy; the move hands the buffer over.
    return std::move(out.bytes);
}

// Size, magic and version are checked before the body is read, because the layout of another
// version is unknown.
std::optional<Envelope> Decode(std::span<const std::uint8_t> data, std::string* whyNot) {
    const auto refuse = [&](std::string_view why) -> std::optional<Envelope> {
        if (whyNot)
            *whyNot = why;
        return std::nullopt;
    };
    if (data.size() < headerSize)
        return refuse(fmt::format("truncated: {} bytes", data.size()));
    if (data.size() > maxDatagram)
        return refuse(fmt::format("oversized: {} bytes", data.size()));
    try {
        Reader in(data);
        if (in.U16() != magic)
            return refuse("not a session message");
        if (const std::uint8_t got = in.U8(); got != version)
            return refuse(fmt::format("wire version {}, expected {}", got, version));
        const std::uint8_t kind = in.U8();
        // Caught before the subtraction below, where 0 - 1u would wrap to the largest unsigned
        // number.
        if (kind == 0)
            return refuse("unknown message kind 0");
        Envelope envelope{in.U32(), MakeKind(kind - 1u)};
        std::visit([&](auto& body) { ReadBody(in, body); }, envelope.message);
        // Leftover bytes mean the sender's layout differs from this one, even if all the fields
        // could be read.
        if (in.Left() != 0)
            return refuse(fmt::format("{} bytes after the message", in.Left()));
        return envelope;
    } catch (const WireError& error) {
        return refuse(error.what());
    }
}

// The sender sits at offset 4, after magic (2), version (1) and kind (1), so a change to the
// header must move this too. Data shorter than a header is left untouched.
void StampSender(std::span<std::uint8_t> data, std::uint32_t sender) {
    if (data.size() >= headerSize)
        std::memcpy(data.data() + 4, &sender, 4);
}

// Low byte first: `magic` 0x5648 is appended as 0x48, 0x56, the letters H and V.
void Writer::U16(std::uint16_t value) {
    Raw(std::span(reinterpret_cast<const std::uint8_t*>(&value), 2));
}
void Writer::U32(std::uint32_t value) {
    Raw(std::span(reinterpret_cast<const std::uint8_t*>(&value), 4));
}
void Writer::U64(std::uint64_t value) {
    Raw(std::span(reinterpret_cast<const std::uint8_t*>(&value), 8));
}
// Sends the exact bit pattern, so infinities, NaN and negative zero reach the reader as they are.
void Writer::F32(float value) {
    U32(std::bit_cast<std::uint32_t>(value));
}
void Writer::F64(double value) {
    U64(std::bit_cast<std::uint64_t>(value));
}
void Writer::Vec3(const Vector3& value) {
    F32(value.x);
    F32(value.y);
    F32(value.z);
}
void Writer::Quat(const Quaternion& value) {
    F32(value.x);
    F32(value.y);
    F32(value.z);
    F32(value.w);
}
void Writer::Text(std::string_view text) {
    // The limit counts bytes, not characters, and is checked before the length is written. An
    // empty text is just two zero bytes.
    if (text.size() > maxText)
        throw WireError(fmt::format("a text of {} bytes is longer than {}", text.size(), maxText));
    U16(static_cast<std::uint16_t>(text.size()));
    Raw(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}
void Writer::Bytes(std::span<const std::uint8_t> data) {
    U32(static_cast<std::uint32_t>(data.size()));
    Raw(data);
}

// The base of the other reads, so this one check bounds them all. The returned view points into
// the caller's data and is valid only as long as that is.
std::span<const std::uint8_t> Reader::Raw(std::size_t count) {
    // Comparing with what is left, rather than adding `count` to `place`, cannot overflow. A
    // failed read leaves `place` where it was.
    if (count > Left())
        throw WireError(fmt::format("truncated: {} bytes wanted, {} left", count, Left()));
    const auto part = data.subspan(place, count);
    place += count;
    return part;
}
std::uint8_t Reader::U8() {
    return Raw(1)[0];
}
std::uint16_t Reader::U16() {
    std::uint16_t value;
    // A field may start at any offset, and memcpy works for unaligned addresses where a cast
    // pointer might not.
    std::memcpy(&value, Raw(2).data(), 2);
    return value;
}
std::uint32_t Reader::U32() {
    std::uint32_t value;
    std::memcpy(&value, Raw(4).data(), 4);
    return value;
}
std::uint64_t Reader::U64() {
    std::uint64_t value;
    std::memcpy(&value, Raw(8).data(), 8);
    return value;
}
float Reader::F32() {
    return std::bit_cast<float>(U32());
}
double Reader::F64() {
    return std::bit_cast<double>(U64());
}
Vector3 Reader::Vec3() {
    const float x = F32(), y = F32(), z = F32();
    return {x, y, z};
}
Quaternion Reader::Quat() {
    // Separate variables fix the reading order, since the order of evaluating a call's arguments
    // is unspecified. The wire has w last, while the constructor takes it first.
    const float x = F32(), y = F32(), z = F32(), w = F32();
    return Quaternion(w, x, y, z);
}
std::string Reader::Text(std::size_t limit) {
    const std::uint16_t size = U16();
    // `limit` can tighten the bound for one call; the size is checked before any text is copied.
    if (size > limit)
        throw WireError(fmt::format("a text of {} bytes is longer than {}", size, limit));
    const auto raw = Raw(size);
    return {reinterpret_cast<const char*>(raw.data()), raw.size()};
}
std::vector<std::uint8_t> Reader::Bytes(std::size_t limit) {
    const std::uint32_t size = U32();
    // The u32 length could claim up to 4 GiB, so it is held to `limit` first, and Raw then checks
    // that the bytes are there.
    if (size > limit)
        throw WireError(fmt::format("{} bytes of payload, more than {}", size, limit));
    const auto raw = Raw(size);
    return {raw.begin(), raw.end()};
}

} // namespace engine::wire
