// The calls between friends, and the tie between a session and its player.
//
// A session belongs to one player: the guest that GetGuestId made in it, or the player whose first signed call in it
// proved that it comes from his own game. Every call that names a player carries "Pk", the signature of that very
// call's fields by the key that the server handed to his game with the guest's id (`CallProof`): a player's id
// alone, which every ranking row shows, gives no access, and a signature seen on the wire signs no other call. A
// later call of the session that names another player is refused, so that a message stamped with the session's
// player was really sent by him.

#include "async_server.h"
#include "compact_json.h"
#include "engine/io/crypto.h"
#include "internal.h"
#include "store.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace asyncserver {

namespace {

std::string FriendCallRefused(std::string_view code, std::string_view why) {
    CompactJson out;
    out.BeginObject().Key("Ss").Flag(false).Key("Err").Text(code).Key("Why").Text(why).EndObject();
    return out.Result();
}

/// Compares in a time that does not tell how much of the text was right.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

void CreateSessionTable(Store& store) {
    store.Run("CREATE TABLE IF NOT EXISTS sessionPlayers (session TEXT PRIMARY KEY, player TEXT NOT NULL)");
}

} // namespace

std::string AsyncServer::CheckSessionPlayer(std::string_view call, const std::string& session,
                                            const std::string& player, const Form& form) {
    CreateSessionTable(*store);
    const auto bound = store->One("SELECT player FROM sessionPlayers WHERE session = ?", {session});
    if (bound && bound->Text(0) != player) {
        Log("a call named another player than the one its session belongs to, and was refused");
        return FriendCallRefused("101", "the session belongs to another player; start a new session for this one");
    }
    const auto account = store->One("SELECT secret, taken FROM players WHERE id = ?", {player});
    const std::string key = account->Text(0);
    const std::string* proof = form.Get("Pk");
    std::vector<std::pair<std::string, std::string>> signedFields;
    for (const auto& field : form.fields)
        if (field.first != "Pk")
            signedFields.push_back(field);
    // Answered as for an unknown player, so that a game that lost its key registers anew.
    if (key.empty() || !proof || !SameText(*proof, SignedCallProof(key, call, signedFields))) {
        Log("a call named a player without his key's signature, and was refused");
        return FriendCallRefused("300", "this call is not signed by that player's key");
    }
    if (!bound) {
        store->Run("INSERT INTO sessionPlayers (session, player) VALUES (?, ?)", {session, player});
        KeepSessionsOf(form.client, player);
    }
    // A guest whose game has made a signed call is a player's account from now on, and never goes with the
    // untaken ones.
    if (account->Int(1) == 0)
        store->Run("UPDATE players SET taken = 1 WHERE id = ?", {player});
    return {};
}

std::string CallProof(std::string_view key, const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string text;
    for (const auto& [name, value] : fields)
        text += fmt::format("{}:{}{}:{}", name.size(), name, value.size(), value);
    return engine::ToHex(engine::HmacSha256(engine::AsBytes(key), engine::AsBytes(text)));
}

std::string SignedCallProof(std::string_view key, std::string_view call,
                            const std::vector<std::pair<std::string, std::string>>& fields) {
    std::vector<std::pair<std::string, std::string>> named{{"call", std::string(call)}};
    named.insert(named.end(), fields.begin(), fields.end());
    return CallProof(key, named);
}

std::string AsyncServer::CheckSignedCall(std::string_view call,
                                         const std::vector<std::pair<std::string, std::string>>& fields,
                                         std::string_view proof, const std::string& session, const std::string& player,
                                         const std::string* n) {
    CreateSessionTable(*store);
    const auto used = store->One("SELECT used FROM sessions WHERE id = ?", {session});
    if (!used || used->Int(0) + options.settings.sessionLifetime < Now())
        return "a live session";
    const auto bound = store->One("SELECT player FROM sessionPlayers WHERE session = ?", {session});
    if (bound && bound->Text(0) != player)
        return "a session of the player's own";
    const auto known = store->One("SELECT banned, secret FROM players WHERE id = ?", {player});
    if (!known || known->Int(0) != 0 || known->Text(1).empty() ||
        !SameText(proof, SignedCallProof(known->Text(1), call, fields)))
        return "the signature of a player's key";
    if (!TakeStamp(session, n))
        return "a call number new to its session";
    store->Run("UPDATE sessions SET used = ? WHERE id = ?", {Now(), session});
    return {};
}

void AsyncServer::BindSession(const std::string& session, const std::string& player) {
    CreateSessionTable(*store);
    store->Run("INSERT INTO sessionPlayers (session, player) VALUES (?, ?) ON CONFLICT (session) DO UPDATE SET "
               "player = excluded.player",
               {session, player});
}

void AsyncServer::ForgetEndedSessions() {
    CreateSessionTable(*store);
    store->Run("DELETE FROM sessionPlayers WHERE session NOT IN (SELECT id FROM sessions)");
}

std::string AsyncServer::NotifyFriend(const Form& form, const std::string& player) {
    const std::string* opponent = form.Get("O");
    const std::string* room = form.Get("Rid");
    if (!opponent || opponent->empty() || !room || room->empty())
        return FriendCallRefused("102", "NotifyFriend needs the friend \"O\" and the room \"Rid\"");
    if (!IsName(*room, 64))
        return FriendCallRefused("100", "the room id is no name");
    const auto other = store->One("SELECT nickname, level FROM players WHERE id = ?", {*opponent});
    if (!other)
        return FriendCallRefused("300", "no player has the friend's id");
    if (!store->One("SELECT 1 FROM friends WHERE player = ? AND friend = ?", {player, *opponent}))
        return FriendCallRefused("100", "only a friend can be invited");
    const std::string category = form.Text("C");
    const auto own = store->One("SELECT level, userData FROM players WHERE id = ?", {player});

    // The friend hears of it as an invitation from this player; the message box stamps the sender.
    nlohmann::ordered_json invitation = {
        {"type", "direct"}, {"request", "request"}, {"receiver", *opponent}, {"room", *room}, {"category", category}};
    if (own) {
        invitation["level"] = own->Int(0);
        invitation["ud"] = own->Text(1);
    }
    if (std::string refused = PostMessage(*opponent, player, invitation.dump()); !refused.empty())
        return refused;
    Log(fmt::format("NotifyFriend: an invitation to room {}", *room));

    CompactJson out;
    out.BeginObject().Key("A").Integer(0).Key("Room").Text(*room).Key("C").Text(category);
    out.Key("O").Text(*opponent).Key("N").Text(other->Text(0)).Key("Ulvl").Integer(other->Int(1));
    out.EndObject();
    return Succeeded(out.Result());
}

} // namespace asyncserver
