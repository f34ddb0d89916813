// The desktop social network's graph, answered from the server's own players: a player's social id is his player
// id, his name there his nickname, and his friends there the friends that the admin call made. Pictures are small
// round avatars of a colour made from the id, so that every friend looks different and nothing leaves the machine.

#include "async_server.h"
#include "compact_json.h"
#include "store.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace asyncserver {

namespace {

std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBig(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

void Chunk(std::string& png, std::string_view type, std::string_view data) {
    PutBig(png, static_cast<std::uint32_t>(data.size()));
    std::string typed(type);
    typed += data;
    png += typed;
    PutBig(png, Crc32(typed));
}

/// A round avatar in a PNG with transparency: a disc of the given colour with a pale head and shoulders on it, its
/// image data in stored (uncompressed) deflate blocks.
std::string AvatarPng(std::array<unsigned char, 3> rgb, int side) {
    const float centre = (side - 1) / 2.f, radius = side / 2.f - 0.5f;
    const auto inside = [](float dx, float dy, float rx, float ry) {
        return (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) <= 1;
    };
    std::string raw;
    for (int y = 0; y < side; ++y) {
        raw += '\0';
        for (int x = 0; x < side; ++x) {
            const float dx = static_cast<float>(x) - centre, dy = static_cast<float>(y) - centre;
            std::array<unsigned char, 4> pixel{0, 0, 0, 0};
            if (inside(dx, dy, radius, radius)) {
                pixel = {rgb[0], rgb[1], rgb[2], 255};
                const bool head = inside(dx, dy + side * 0.14f, side * 0.17f, side * 0.17f);
                const bool shoulders = inside(dx, dy - side * 0.42f, side * 0.33f, side * 0.27f);
                if (head || shoulders)
                    pixel = {236, 240, 245, 255};
            }
            raw.append(reinterpret_cast<const char*>(pixel.data()), pixel.size());
        }
    }
    std::string zlib("\x78\x01", 2);
    for (std::size_t from = 0; from < raw.size(); from += 65535) {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - from);
        zlib += static_cast<char>(from + length >= raw.size() ? 1 : 0);
        zlib += static_cast<char>(length & 0xff);
        zlib += static_cast<char>(length >> 8);
        zlib += static_cast<char>(~length & 0xff);
        zlib += static_cast<char>((~length >> 8) & 0xff);
        zlib.append(raw, from, length);
    }
    std::uint32_t a = 1, b = 0;
    for (const unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig(zlib, (b << 16) | a);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBig(header, static_cast<std::uint32_t>(side));
    PutBig(header, static_cast<std::uint32_t>(side));
    header += std::string("\x08\x06\x00\x00\x00", 5);
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", zlib);
    Chunk(png, "IEND", {});
    return png;
}

std::string ErrorJson(std::string_view why) {
    CompactJson out;
    out.BeginObject().Key("error").BeginObject().Key("message").Text(why).EndObject().EndObject();
    return out.Result();
}

} // namespace

AsyncServer::GraphAnswer AsyncServer::Graph(const std::string& user, std::string_view path, const GraphQuery& query) {
    // The HTTP server answers on several threads, and the store is one connection.
    std::lock_guard guard(lock);
    const auto nickname = [this](const std::string& id) -> std::optional<std::string> {
        const auto row = store->One("SELECT nickname FROM players WHERE id = ?", {id});
        return row ? std::optional(row->Text(0)) : std::nullopt;
    };
    const auto person = [&](const std::string& id) -> GraphAnswer {
        const auto name = nickname(id);
        if (!name)
            return {404, "application/json", ErrorJson("no such player")};
        CompactJson out;
        out.BeginObject().Key("id").Text(id).Key("name").Text(*name).EndObject();
        return {200, "application/json", out.Result()};
    };
    if (!nickname(user))
        return {404, "application/json", ErrorJson("no such player")};
    if (path == "me")
        return person(user);
    if (path == "me/friends" || path == "me/invitable_friends") {
        // Whom a player knows is his to show: only his own game, which signs the path with his key in a session of
        // his, is told, once for each signature.
        std::string needs;
        try {
            needs = CheckSignedCall(
                "graph", {{"graph", user + "/" + std::string(path)}, {"sessid", query.session}, {"n", query.number}},
                query.proof, query.session, user, &query.number);
        } catch (const std::exception&) {
            return {503, "application/json", ErrorJson("the server cannot take calls now")};
        }
        if (!needs.empty())
            return {403, "application/json", ErrorJson("only the player's own game sees his friends")};
        CompactJson out;
        out.BeginObject().Key("data").BeginArray();
        // Everyone who plays here is on the game already, so nobody is left to invite.
        if (path == "me/friends")
            for (const Row& row : store->Query("SELECT p.id, p.nickname FROM friends f JOIN players p ON p.id = "
                                               "f.friend WHERE f.player = ? ORDER BY p.nickname, p.id LIMIT 500",
                                               {user}))
                out.BeginObject().Key("id").Text(row.Text(0)).Key("name").Text(row.Text(1)).EndObject();
        out.EndArray().EndObject();
        return {200, "application/json", out.Result()};
    }
    // A picture is asked for under its owner's id alone.
    if (path == "picture") {
        const std::uint32_t hash = Crc32(user);
        // Bright enough to read a name over, never black.
        const std::array<unsigned char, 3> rgb{static_cast<unsigned char>(64 + (hash & 0x7f)),
                                               static_cast<unsigned char>(64 + ((hash >> 8) & 0x7f)),
                                               static_cast<unsigned char>(64 + ((hash >> 16) & 0x7f))};
        return {200, "image/png", AvatarPng(rgb, 64)};
    }
    if (path.find('/') != std::string_view::npos)
        return {404, "application/json", ErrorJson("unknown graph path")};
    return person(std::string(path));
}

} // namespace asyncserver
