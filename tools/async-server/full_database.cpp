// What gives way when the database cannot grow: what the server keeps for itself (answers kept for resends, stamps
// of ended sessions), the data of the client network that made the most accounts (of its accounts that do not play
// first), and last the sessions that hold the most stamps, so that the players who play go on starting sessions and
// writing.

#include "async_server.h"
#include "internal.h"
#include "store.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string>

namespace asyncserver {

namespace {

/// Seconds for which answers kept for resends survive a full database, while older ones go.
constexpr std::int64_t recentAnswers = 120;

/// The tables and columns that name a player's account, and go with it.
constexpr std::pair<const char*, const char*> accountRows[] = {
    {"scores", "player"},         {"leagueMembers", "player"}, {"friends", "player"},      {"friends", "friend"},
    {"roomPlayers", "player"},    {"rooms", "owner"},          {"rewards", "player"},      {"rewardChecks", "player"},
    {"ghosts", "player"},         {"uploads", "player"},       {"messages", "receiver"},   {"messages", "sender"},
    {"randomSlots", "player"},    {"eloRatings", "player"},    {"pointsEarned", "player"}, {"answers", "player"},
    {"sessionPlayers", "player"}, {"players", "id"},
};

} // namespace

int AsyncServer::FreeRoom(int step, const std::string& caller) {
    for (; step <= 3; ++step) {
        bool freed = false;
        if (step == 0) {
            freed = store->FreeOwnRoom(Now() - recentAnswers);
        } else {
            try {
                store->Begin();
                freed = step == 1 ? FreeEndedSessions() : step == 2 ? FreeCrowd(caller) : FreeBusiestSessions(caller);
                store->Commit();
            } catch (const std::exception& error) {
                store->Rollback();
                freed = false;
                Log(fmt::format("making room on the full database: {}", error.what()));
            }
        }
        if (freed)
            // The crowd's data goes a batch at a time: the next try takes the next batch.
            return step == 2 ? 2 : step + 1;
    }
    return -1;
}

bool AsyncServer::FreeEndedSessions() {
    const std::int64_t ended = Now() - options.settings.sessionLifetime;
    const std::int64_t before =
        store->One("SELECT COUNT(*) FROM proofs")->Int(0) + store->One("SELECT COUNT(*) FROM sessions")->Int(0);
    store->Run("DELETE FROM proofs WHERE session IN (SELECT id FROM sessions WHERE used < ?)", {ended});
    store->Run("DELETE FROM proofs WHERE session NOT IN (SELECT id FROM sessions)");
    store->Run("DELETE FROM sessions WHERE used < ?", {ended});
    ForgetEndedSessions();
    return store->One("SELECT COUNT(*) FROM proofs")->Int(0) + store->One("SELECT COUNT(*) FROM sessions")->Int(0) <
           before;
}

bool AsyncServer::FreeBusiestSessions(const std::string& caller) {
    // The sessions that hold the most stamps end, until a quarter of the stamps is free; their games start new ones.
    // Each session keeps only its newest numbers, so these are the sessions of the most calls within that window:
    // many sessions each near their window fill the table, not one. The calling player's session stays.
    const std::int64_t kept = store->One("SELECT COUNT(*) FROM proofs")->Int(0);
    // Only where the stamps hold a good share of the database: a few players' stamps free nothing worth their
    // sessions.
    constexpr std::int64_t bytesOfAStamp = 64;
    const std::int64_t database = store->One("PRAGMA page_count")->Int(0) * store->One("PRAGMA page_size")->Int(0);
    if (kept * bytesOfAStamp < database / 8)
        return false;
    const auto sessions = store->Query(
        "SELECT session, COUNT(*) AS stamps FROM proofs WHERE session NOT IN (SELECT session FROM sessionPlayers WHERE "
        "player = ?) GROUP BY session ORDER BY stamps DESC",
        {caller});
    std::int64_t freed = 0;
    for (const Row& row : sessions) {
        if (freed >= std::max<std::int64_t>(1, kept / 4))
            break;
        EndSessions({row.Text(0)});
        freed += row.Int(1);
    }
    if (freed > 0 && Now() - roomTold >= 60) {
        roomTold = Now();
        Limit(fmt::format("the database is full: {} stamps of the sessions that held the most were let go", freed));
    }
    return freed > 0;
}

bool AsyncServer::FreeCrowd(const std::string& caller) {
    // The client network that made the most accounts, more than a household's: a lone player, or a family behind one
    // router, is no crowd, and keeps his data while the database is full.
    constexpr std::int64_t smallestCrowd = 5;
    static const std::string most =
        fmt::format("SELECT {0}, COUNT(*) AS n FROM players p WHERE p.id != ? GROUP BY {0} HAVING n >= ? ORDER BY n "
                    "DESC LIMIT 1",
                    clientOfPlayer);
    const auto crowd = store->One(most.c_str(), {caller, smallestCrowd});
    if (!crowd)
        return false;
    const std::string client = crowd->Text(0);
    const std::int64_t accounts = crowd->Int(1);
    // Within it, the accounts that do not play give way first: their files and runs, then the newest of them, a
    // quarter at a time. Only when they hold nothing more does the same come to the network's accounts that play.
    // The statements are kept by their text's address, so each text is made once: those over the accounts that do
    // not play, then those over all of them.
    struct CrowdStatements {
        std::string files, runs, newest;
    };
    static const std::array<CrowdStatements, 2> statements = [] {
        std::array<CrowdStatements, 2> made;
        for (std::size_t kind = 0; kind < made.size(); ++kind) {
            const std::string only = kind == 0 ? fmt::format(" AND NOT {}", playsOfPlayer) : "";
            const std::string ofClient = fmt::format("SELECT p.id FROM players p WHERE {} = ?{}", clientOfPlayer, only);
            made[kind] = {
                fmt::format("DELETE FROM uploads WHERE player IN ({}) AND player != ?", ofClient),
                fmt::format("UPDATE ghosts SET data = NULL, size = 0 WHERE data IS NOT NULL AND player IN ({}) AND "
                            "player != ?",
                            ofClient),
                fmt::format("SELECT p.id FROM players p WHERE {} = ? AND p.id != ?{} ORDER BY p.created DESC, "
                            "p.rowid DESC LIMIT ?",
                            clientOfPlayer, only)};
        }
        return made;
    }();
    static const std::vector<std::pair<std::string, std::string>> deletes = [] {
        std::vector<std::pair<std::string, std::string>> made;
        for (const auto& [table, column] : accountRows)
            made.emplace_back(table, fmt::format("DELETE FROM {} WHERE {} = ?", table, column));
        return made;
    }();
    std::int64_t gone = 0;
    for (std::size_t kind = 0; kind < 2 && gone == 0; ++kind) {
        store->Run(statements[kind].files.c_str(), {client, caller});
        gone = store->One("SELECT changes()")->Int(0);
        store->Run(statements[kind].runs.c_str(), {client, caller});
        gone += store->One("SELECT changes()")->Int(0);
        if (gone > 0)
            break;
        const auto doomed =
            store->Query(statements[kind].newest.c_str(), {client, caller, std::max<std::int64_t>(8, accounts / 4)});
        if (doomed.empty())
            continue;
        std::vector<std::string> tables;
        for (const Row& row : store->Query("SELECT name FROM sqlite_master WHERE type = 'table'"))
            tables.push_back(row.Text(0));
        for (const Row& row : doomed) {
            const std::string player = row.Text(0);
            for (const auto& [table, sql] : deletes)
                if (std::ranges::find(tables, table) != tables.end())
                    store->Run(sql.c_str(), {player});
            ++gone;
        }
        // Their scores left the tables.
        ForgetRanks();
    }
    if (gone > 0 && Now() - roomTold >= 60) {
        roomTold = Now();
        Limit(fmt::format("the database is full: the data of the network with the most accounts ({}) gives way",
                          accounts));
    }
    return gone > 0;
}

} // namespace asyncserver
