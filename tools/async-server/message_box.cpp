// The players' message box: short messages from one player to another (gifts, invitations, settings), kept until
// the addressee fetches them. The sender is always the player whose signed call sent the message; the server writes
// him into the message, over anything the body claims, so nobody can pose as someone else.

#include "async_server.h"
#include "compact_json.h"
#include "internal.h"
#include "store.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace asyncserver {

namespace {

using Json = nlohmann::ordered_json;

/// The text of one message's body, as the sender wrote it; the form that carries it is smaller than 8 kB.
constexpr std::size_t largestMessage = std::size_t{4} * 1024;
constexpr std::size_t longestKey = 64;
/// Messages waiting for one player; more are refused until he fetches them, except a friend's (below).
constexpr std::int64_t largestInbox = 200;
/// Messages that one sender may leave waiting in another's box: a stranger cannot fill it alone.
constexpr std::int64_t largestFromOneSender = 20;
/// Messages that strangers together may leave waiting in one box: many new accounts cannot fill it either, and the
/// rest stays for friends.
constexpr std::int64_t largestFromStrangers = 100;

std::string Refused(std::string_view code, std::string_view why) {
    CompactJson out;
    out.BeginObject().Key("Ss").Flag(false).Key("Err").Text(code).Key("Why").Text(why).EndObject();
    return out.Result();
}

/// Why the body is no flat object of texts, flags and numbers under short names; empty when it is one.
std::string WhatIsWrong(const Json& body) {
    if (!body.is_object())
        return "the message is not a JSON object";
    for (const auto& [key, value] : body.items()) {
        if (key.empty() || key.size() > longestKey)
            return fmt::format("a key of the message is empty or longer than {} characters", longestKey);
        if (!value.is_string() && !value.is_boolean() && !value.is_number())
            return fmt::format("the message's \"{}\" is not a text, a flag or a number", key);
    }
    return {};
}

void CreateTable(Store& store) {
    store.Run("CREATE TABLE IF NOT EXISTS messages (id INTEGER PRIMARY KEY AUTOINCREMENT, receiver TEXT NOT NULL, "
              "body TEXT NOT NULL, at INTEGER NOT NULL, sender TEXT NOT NULL DEFAULT '')");
    store.Run("CREATE INDEX IF NOT EXISTS inboxes ON messages (receiver, id)");
}

} // namespace

std::string AsyncServer::SendMessage(const std::string* receiver, const std::string* text, const std::string& player) {
    if (!receiver || receiver->empty() || !text)
        return Refused("102", "SendMessage needs the receiver \"To\" and the message \"M\"");
    if (std::string refused = PostMessage(*receiver, player, *text); !refused.empty())
        return refused;
    return "{\"Ss\":true,\"Data\":null}";
}

std::string AsyncServer::PostMessage(const std::string& receiver, const std::string& sender, const std::string& text) {
    if (text.size() > largestMessage) {
        Log(fmt::format("SendMessage: a message of {} bytes refused", text.size()));
        return Refused("100", fmt::format("the message is longer than {} bytes", largestMessage));
    }
    Json body = Json::parse(text, nullptr, false);
    if (body.is_discarded())
        return Refused("100", "the message is not JSON text");
    if (std::string why = WhatIsWrong(body); !why.empty())
        return Refused("100", why);
    if (!store->One("SELECT 1 FROM players WHERE id = ?", {receiver})) {
        Log("SendMessage: to a player who does not exist");
        return Refused("430", "no player has the receiver's id");
    }
    CreateTable(*store);
    if (store->One("SELECT COUNT(*) FROM messages WHERE receiver = ? AND sender = ?", {receiver, sender})->Int(0) >=
        largestFromOneSender)
        return Refused("100", fmt::format("{} of your messages already wait for the receiver", largestFromOneSender));
    const bool befriended =
        store->One("SELECT 1 FROM friends WHERE player = ? AND friend = ?", {receiver, sender}).has_value();
    // The accounts that one client network made are one stranger to the box: together they leave no more than one
    // sender may, and when the strangers' share is full theirs give way first.
    static const std::string fromClient = fmt::format(
        "SELECT COUNT(*) FROM messages m JOIN players p ON p.id = m.sender WHERE m.receiver = ?1 AND m.sender NOT IN "
        "(SELECT friend FROM friends WHERE player = ?1) AND {} = (SELECT {} FROM players p WHERE p.id = ?2)",
        clientOfPlayer, clientOfPlayer);
    const std::int64_t ofMyClient = befriended ? 0 : store->One(fromClient.c_str(), {receiver, sender})->Int(0);
    if (ofMyClient >= largestFromOneSender)
        return Refused("100",
                       fmt::format("{} messages of your network already wait for the receiver", largestFromOneSender));
    if (!befriended && store->One("SELECT COUNT(*) FROM messages WHERE receiver = ? AND sender NOT IN (SELECT "
                                  "friend FROM friends WHERE player = ?)",
                                  {receiver, receiver})
                               ->Int(0) >= largestFromStrangers) {
        // The strangers' share is full: a new message takes the place of the oldest of the client that left the
        // most, so that a crowd of accounts shuts out no stranger who has written less than it.
        static const std::string most = fmt::format(
            "WITH held AS (SELECT m.id, COALESCE({}, '') AS client FROM messages m LEFT JOIN players p ON p.id = "
            "m.sender WHERE m.receiver = ?1 AND m.sender NOT IN (SELECT friend FROM friends WHERE player = ?1)) "
            "SELECT MIN(id), COUNT(*) AS n FROM held GROUP BY client ORDER BY n DESC, MIN(id) LIMIT 1",
            clientOfPlayer);
        const auto crowd = store->One(most.c_str(), {receiver});
        if (!crowd || crowd->Int(1) <= ofMyClient + 1)
            return Refused("100", "the receiver's box holds all that strangers may leave in it");
        store->Run("DELETE FROM messages WHERE id = ?", {crowd->Int(0)});
    }
    if (store->One("SELECT COUNT(*) FROM messages WHERE receiver = ?", {receiver})->Int(0) >= largestInbox) {
        // A full box still takes a friend's message, in place of the oldest that a stranger left.
        const auto stranger = store->One("SELECT id FROM messages WHERE receiver = ? AND sender NOT IN (SELECT friend "
                                         "FROM friends WHERE player = ?) ORDER BY id LIMIT 1",
                                         {receiver, receiver});
        if (!befriended || !stranger)
            return Refused("100", "the receiver's message box is full");
        store->Run("DELETE FROM messages WHERE id = ?", {stranger->Int(0)});
    }

    // The sender is who the server says; what the body says of its sender is replaced.
    const auto known = store->One("SELECT nickname FROM players WHERE id = ?", {sender});
    body.erase("from");
    body.erase("from_name");
    body["from"] = sender;
    body["from_name"] = known ? known->Text(0) : std::string();
    store->Run("INSERT INTO messages (receiver, body, at, sender) VALUES (?, ?, ?, ?)",
               {receiver, body.dump(-1, ' ', true, Json::error_handler_t::replace), Now(), sender});
    return {};
}

std::string AsyncServer::GetMessages(const std::string& player) {
    CreateTable(*store);
    const auto rows = store->Query("SELECT id, body, at FROM messages WHERE receiver = ? ORDER BY id", {player});
    CompactJson out;
    out.BeginObject().Key("Msgs").BeginArray();
    for (const Row& row : rows)
        out.BeginObject()
            .Key("Id")
            .Text(row.Text(0))
            .Key("At")
            .Integer(row.Int(2))
            .Key("M")
            .Raw(row.Text(1))
            .EndObject();
    out.EndArray().EndObject();
    // Fetched is delivered: a call sent again with the same stamp gets this answer once more from the kept answers.
    if (!rows.empty())
        store->Run("DELETE FROM messages WHERE receiver = ? AND id <= ?", {player, rows.back().Int(0)});
    return fmt::format("{{\"Ss\":true,\"Data\":{}}}", out.Result());
}

} // namespace asyncserver
