// Random searches for one opponent, their cancellation, rated results and league points.
//
// A search leaves a waiting slot for the player. The next player who searches in the same category and rating
// category takes the oldest slot that is still fresh: both are paired in a room of two, and the one who waited hears
// of it with his next search call. A forced search that finds nobody gets a bot, and the player's game fills the
// room with bots itself. Slots go stale `randomSlotLifetime` seconds of the server's clock after their player's last
// call, so a player who left without cancelling is never paired.

#include "async_server.h"
#include "compact_json.h"
#include "store.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <random>

namespace asyncserver {

namespace pairing {

/// The states of an answer: the player waits, plays against the player named, or plays against bots.
enum class Pairing { Wait = 0, Play = 1, Bot = 2 };

/// Rating points a game can move a player by.
constexpr double eloFactor = 32;
constexpr double startingRating = 1000;

std::string Done(std::string_view data) {
    return fmt::format("{{\"Ss\":true,\"Data\":{}}}", data);
}

std::string Refused(std::string_view code) {
    return fmt::format("{{\"Ss\":false,\"Err\":{}}}", CompactJson::Quote(code));
}

std::string Text(const AsyncServer::Fields& form, std::string_view name) {
    const std::string* value = form(name);
    return value ? *value : std::string();
}

std::optional<std::int64_t> Integer(const std::string& text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string NewRoomId() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    return fmt::format("duel-{:012x}", generator() & 0xffffffffffffULL);
}

bool IsBot(std::string_view id) {
    return id.starts_with("g_bot") || id.starts_with("g_fakebot");
}

} // namespace pairing

using namespace pairing;

void AsyncServer::OpenMatchmaking() {
    // `first` is the stamp of the call that began the search and `last` that of its latest call; either withdraws
    // it. `opponent` and `room` are set once another player took the slot.
    store->Run("CREATE TABLE IF NOT EXISTS randomSlots (player TEXT PRIMARY KEY, kind TEXT NOT NULL, "
               "category TEXT NOT NULL, elo TEXT NOT NULL, first TEXT NOT NULL, last TEXT NOT NULL, "
               "seen INTEGER NOT NULL, opponent TEXT, room TEXT)");
    store->Run("CREATE TABLE IF NOT EXISTS eloRatings (player TEXT PRIMARY KEY, rating REAL NOT NULL, "
               "games INTEGER NOT NULL DEFAULT 0)");
    // League points that each player was given in each hour of the server's clock, for the bound of an hour.
    store->Run("CREATE TABLE IF NOT EXISTS pointsEarned (player TEXT NOT NULL, hour INTEGER NOT NULL, "
               "points INTEGER NOT NULL, PRIMARY KEY (player, hour))");
}

std::optional<std::string> AsyncServer::Matchmaking(std::string_view call, const Fields& form,
                                                    const std::string& player) {
    if (call == "RandomSlot")
        return RandomSlot(form, player, false, false);
    if (call == "RandomForceConnection")
        return RandomSlot(form, player, false, true);
    if (call == "LeagueRandomSlot")
        return RandomSlot(form, player, true, false);
    if (call == "LeagueRandomForce")
        return RandomSlot(form, player, true, true);
    if (call == "CancelRandomSlot")
        return CancelRandomSlot(form, player);
    if (call == "ReportEloResult")
        return ReportEloResult(form, player);
    if (call == "AddLeaguePoints")
        return AddLeaguePoints(form, player);
    return std::nullopt;
}

std::string AsyncServer::RandomSlot(const Fields& form, const std::string& player, bool league, bool force) {
    // The league form names the league category "LCN" and sends the rating category as "C".
    const std::string kind = league ? "league" : "random";
    const std::string category = Text(form, league ? "LCN" : "C");
    const std::string elo = Text(form, league ? "C" : "EC");
    const std::string r = Text(form, "r");
    const std::int64_t now = Now();
    store->Run("DELETE FROM randomSlots WHERE seen < ?", {now - options.settings.randomSlotLifetime});
    const auto own =
        store->One("SELECT first, opponent, room, category, kind FROM randomSlots WHERE player = ?", {player});
    // A search goes on under a rating category that its first call lacked, as the game's forced call adds it.
    const bool sameSearch = own && own->Text(3) == category && own->Text(4) == kind;
    const std::string first = sameSearch ? own->Text(0) : r;

    const auto Answer = [&](Pairing state, const std::string& opponent, const std::string& room) {
        CompactJson out;
        out.BeginObject().Key("A").Integer(static_cast<int>(state)).Key("C").Text(category);
        out.Key("ReqId").Text(first);
        if (state == Pairing::Play) {
            out.Key("O").Text(opponent).Key("Room").Text(room);
            if (const auto row = store->One("SELECT nickname, level FROM players WHERE id = ?", {opponent}))
                out.Key("N").Text(row->Text(0)).Key("Ulvl").Integer(row->Int(1));
        }
        out.EndObject();
        return Done(out.Result());
    };

    // A player who asks for a bot gets one, and is offered to nobody.
    if (Text(form, "FBot") == "1") {
        store->Run("DELETE FROM randomSlots WHERE player = ?", {player});
        return Answer(Pairing::Bot, {}, {});
    }
    // Someone took this player's slot since his last call.
    if (sameSearch && !own->IsNull(1)) {
        store->Run("DELETE FROM randomSlots WHERE player = ?", {player});
        Log(fmt::format("{}: a waiting player hears of his pairing in {}", kind, own->Text(2)));
        return Answer(Pairing::Play, own->Text(1), own->Text(2));
    }
    const auto waiting = store->One("SELECT player FROM randomSlots WHERE kind = ? AND category = ? AND elo = ? AND "
                                    "opponent IS NULL AND player <> ? ORDER BY seen, player LIMIT 1",
                                    {kind, category, elo, player});
    if (waiting) {
        const std::string other = waiting->Text(0), room = NewRoomId();
        store->Run("UPDATE randomSlots SET opponent = ?, room = ? WHERE player = ?", {player, room, other});
        store->Run("DELETE FROM randomSlots WHERE player = ?", {player});
        // The pair's room is an ordinary full room, so that its score reports count.
        store->Run("INSERT INTO rooms (id, category, elo, size, owner, created, closed) VALUES (?, ?, ?, 2, ?, ?, 1)",
                   {room, category, elo, other, now});
        store->Run("INSERT INTO roomPlayers (room, player, joined) VALUES (?, ?, ?)", {room, other, now});
        store->Run("INSERT INTO roomPlayers (room, player, joined) VALUES (?, ?, ?)", {room, player, now});
        KeepRoomsOf(other);
        Log(fmt::format("{}: two players paired in {}", kind, room));
        return Answer(Pairing::Play, other, room);
    }
    if (force) {
        store->Run("DELETE FROM randomSlots WHERE player = ?", {player});
        return Answer(Pairing::Bot, {}, {});
    }
    store->Run("INSERT INTO randomSlots (player, kind, category, elo, first, last, seen) VALUES (?, ?, ?, ?, ?, ?, ?) "
               "ON CONFLICT (player) DO UPDATE SET kind = excluded.kind, category = excluded.category, "
               "elo = excluded.elo, first = excluded.first, last = excluded.last, seen = excluded.seen, "
               "opponent = NULL, room = NULL",
               {player, kind, category, elo, first, r, now});
    return Answer(Pairing::Wait, {}, {});
}

std::string AsyncServer::CancelRandomSlot(const Fields& form, const std::string& player) {
    const std::string past = Text(form, "past_request_id");
    if (past.empty())
        return Refused("102");
    // A slot already answered, paired or gone stale is no error: the search ended anyway.
    store->Run("DELETE FROM randomSlots WHERE player = ? AND (first = ? OR last = ?)", {player, past, past});
    return Done("null");
}

std::optional<std::int64_t> AsyncServer::EloRating(const std::string& player) {
    const auto row = store->One("SELECT rating FROM eloRatings WHERE player = ?", {player});
    if (!row)
        return std::nullopt;
    return static_cast<std::int64_t>(std::lround(row->Real(0)));
}

std::string AsyncServer::ReportEloResult(const Fields& form, const std::string& player) {
    const std::string* opponent = form("O");
    const std::string winner = Text(form, "W");
    if (!opponent || opponent->empty() || winner.empty())
        return Refused("102");
    if (*opponent == player)
        return Refused("408");
    double score = 0;
    if (winner == "player")
        score = 1;
    else if (winner == "draw")
        score = 0.5;
    else if (winner != "opponent")
        return Refused("100");
    // A game against a bot rates nobody.
    if (IsBot(*opponent))
        return Done("null");
    if (!store->One("SELECT 1 FROM players WHERE id = ?", {*opponent}))
        return Refused("430");
    const auto Rating = [&](const std::string& id) {
        const auto row = store->One("SELECT rating FROM eloRatings WHERE player = ?", {id});
        return row ? row->Real(0) : startingRating;
    };
    // Each side reports its own game, and a report moves the reporter's rating only: nobody can lower another's.
    const double own = Rating(player), other = Rating(*opponent);
    const double expected = 1 / (1 + std::pow(10.0, (other - own) / 400));
    const double rating = own + eloFactor * (score - expected);
    store->Run("INSERT INTO eloRatings (player, rating, games) VALUES (?, ?, 1) ON CONFLICT (player) DO UPDATE SET "
               "rating = excluded.rating, games = games + 1",
               {player, rating});
    return Done("null");
}

std::string AsyncServer::AddLeaguePoints(const Fields& form, const std::string& player) {
    const std::string* text = form("S");
    if (!text)
        return Refused("102");
    const auto points = Integer(*text);
    if (!points || *points < 0 || *points > options.settings.largestLeaguePoints) {
        Log(fmt::format("AddLeaguePoints: {} points are more than a win can pay", text->substr(0, 24)));
        return fmt::format("{{\"Ss\":false,\"Err\":\"100\",\"Why\":\"league points are whole numbers from 0 to {}\"}}",
                           options.settings.largestLeaguePoints);
    }
    if (Text(form, "O") == player)
        return Refused("408");
    // Wins take minutes each: what one player adds within an hour is bounded as the game can earn it, so that a
    // burst of calls takes no league's paid places from those who play.
    const std::int64_t hour = Now() / 3600;
    const std::int64_t earned =
        store->One("SELECT COALESCE(SUM(points), 0) FROM pointsEarned WHERE player = ? AND hour = ?", {player, hour})
            ->Int(0);
    if (earned + *points > options.settings.largestLeaguePointsPerHour) {
        Log("AddLeaguePoints: more points within an hour than the game pays refused");
        return fmt::format("{{\"Ss\":false,\"Err\":\"100\",\"Why\":\"a player earns at most {} league points an "
                           "hour\"}}",
                           options.settings.largestLeaguePointsPerHour);
    }
    store->Run("INSERT INTO pointsEarned (player, hour, points) VALUES (?, ?, ?) ON CONFLICT (player, hour) DO UPDATE "
               "SET points = points + excluded.points",
               {player, hour, *points});
    store->Run("DELETE FROM pointsEarned WHERE player = ? AND hour < ?", {player, hour});
    const std::string category = Text(form, "C");
    const std::int64_t week = CurrentWeek();
    if (!store->One("SELECT 1 FROM leagueMembers WHERE player = ? AND category = ? AND week = ?",
                    {player, category, week}))
        AssignLeague(player, category, week, LeagueOfNewWeek(player, category, week));
    store->Run("UPDATE leagueMembers SET score = score + ? WHERE player = ? AND category = ? AND week = ?",
               {*points, player, category, week});
    const auto score = store->One("SELECT score FROM leagueMembers WHERE player = ? AND category = ? AND week = ?",
                                  {player, category, week});
    return Done(fmt::format("{{\"S\":{}}}", static_cast<std::int64_t>(std::lround(score->Real(0)))));
}

} // namespace asyncserver
