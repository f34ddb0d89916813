// Made-up players for trying the ranking screens: the same seed always gives the same players, names, countries,
// levels, avatars, statistics and scores, so that a screenshot of a filled list can be compared with the last one.

#include "internal.h"
#include "store.h"

#include <fmt/format.h>

#include <array>
#include <random>

namespace asyncserver {

namespace {

// A name is picked by remainder on the array's size, so adding, removing or moving an entry
// changes the players that every seed gives.
constexpr std::array<std::string_view, 30> firstNames{
    "Rusty", "Volta", "Nova",  "Grit",  "Blaze", "Piston", "Sparks", "Dent",  "Riva",  "Torque",
    "Axel",  "Mika",  "Juno",  "Ragna", "Kaito", "Lena",   "Omar",   "Priya", "Sven",  "Zoë",
    "José",  "Chloé", "Björn", "Dario", "Inés",  "Yuki",   "Tariq",  "Amara", "Marek", "Noor"};
constexpr std::array<std::string_view, 8> nicknames{"Racer", "Wrecker", "Drift",  "Crash",
                                                    "Boost", "Turbo",   "Bumper", "Nitro"};

/// The country codes that made-up players come from; every 25th has none.
constexpr std::array<std::string_view, 16> countries{"de", "en", "es", "fr", "it", "pl", "pt", "br",
                                                     "us", "gb", "nl", "se", "jp", "kr", "tr", "mx"};

} // namespace

// Friendship is kept as two rows, one for each direction, because lookups such as the one in
// NotifyFriend ask for a single direction. Repeating a call is no error: rows that conflict with a
// unique key are skipped, and the answer still counts the friends of "P".
std::string AsyncServer::Befriend(const Form& form) {
    const std::string player = form.Text("P"), other = form.Text("F");
    if (player.empty() || other.empty())
        return Failed("102");
    if (player == other)
        return Failed("100");
    for (const std::string& id : {player, other})
        if (!store->One("SELECT 1 FROM players WHERE id = ?", {id}))
            return Failed("300");
    store->Run("INSERT OR IGNORE INTO friends (player, friend) VALUES (?, ?), (?, ?)", {player, other, other, player});
    // COUNT without GROUP BY gives one row even when nothing matches, so the result is read
    // without a test.
    const auto friends = store->One("SELECT COUNT(*) FROM friends WHERE player = ?", {player})->Int(0);
    return Succeeded(fmt::format("{{\"Friends\":{}}}", friends));
}

// All fields are checked before the first write, so a refused form leaves no players behind. The
// players then come one after another from a single random stream, so with equal seeds a smaller
// count gives the first players of a larger one.
std::string AsyncServer::Fill(const Form& form) {
    // An absent field takes its default, while one that is present but no integer becomes nullopt
    // and is refused below: no count means 100, "count=abc" fails with 102.
    const auto count = form.Get("count") ? form.Integer("count") : std::optional<std::int64_t>(100);
    const auto seed = form.Get("seed") ? form.Integer("seed") : std::optional<std::int64_t>(1);
    const auto league = form.Get("league") ? form.Integer("league") : std::optional<std::int64_t>(0);
    if (!count || *count < 1 || *count > 1000 || !seed || !league || *league < 0 ||
        *league >= options.settings.leagueCount)
        return Failed("102");
    const std::string category = form.Text("C");
    std::vector<std::string> scoreCategories;
    // Split returns views into its argument, so the text needs a name that outlives the loop. An
    // empty field splits into one empty part, which is skipped and leaves no score tables to fill.
    const std::string scores = form.Text("scores");
    for (std::string_view name : Split(scores, ','))
        if (!name.empty())
            scoreCategories.emplace_back(name);
    if (!IsName(category, 64) || scoreCategories.size() > 8)
        return Failed("420");
    for (const std::string& name : scoreCategories)
        if (!IsName(name, 64))
            return Failed("420");
    const std::string friendOf = form.Text("friend");
    if (!friendOf.empty() && !store->One("SELECT 1 FROM players WHERE id = ?", {friendOf}))
        return Failed("300");

    // The engine of the standard library gives the same numbers everywhere; its distributions need not.
    std::mt19937_64 random(static_cast<std::uint64_t>(*seed));
    // `below` must not be zero. Each call advances the shared stream, so a Draw that is added,
    // dropped or moved changes everything drawn after it.
    const auto Draw = [&](std::uint64_t below) { return static_cast<std::int64_t>(random() % below); };
    // Read once, so that all players share one creation time and one week even if a week begins
    // during the loop.
    const std::int64_t now = Now(), week = WeekOf(now);
    for (std::int64_t i = 0; i < *count; ++i) {
        // The id rests on seed and index alone, so a repeated run meets its own players again. A
        // negative seed is written as its unsigned value; three digits suffice because the index
        // ends at 999.
        const std::string id = fmt::format("g_fill{}_{:03}", static_cast<std::uint64_t>(*seed), i);
        const std::string first(firstNames[Draw(firstNames.size())]), second(nicknames[Draw(nicknames.size())]);
        std::string name;
        switch (Draw(4)) {
        case 0: name = first; break;
        case 1: name = fmt::format("{}{}", first, Draw(100)); break;
        case 2: name = fmt::format("{}_{}", first, second); break;
        default: name = second + first;
        }
        // Now and then a name as long as a player may choose, to show where a row cuts it.
        if (i % 37 == 36)
            name = fmt::format("{}TheUnstoppable{}", first, second);
        const std::string country = i % 25 == 24 ? std::string() : std::string(countries[Draw(countries.size())]);
        const std::int64_t level = Draw(40);
        const std::int64_t avatar = i % 6 == 5 ? -1 : Draw(8);
        const std::int64_t wins = Draw(300), losses = Draw(250), draws = Draw(30), best = Draw(20);
        // The added one lets the streak equal the best and keeps the divisor above zero: a best of
        // 0 gives Draw(1), which is 0.
        const std::int64_t streak = Draw(static_cast<std::uint64_t>(best) + 1);
        const std::string userData = fmt::format(
            R"(-1|||{{"A":{},"S":{{"W":{},"L":{},"D":{},"CW":{},"BCW":{},"CL":0,"TW":{}}},"DP":null,"CD":null}})",
            avatar, wins, losses, draws, streak, best, wins * 50 + Draw(1000));
        const std::string status(statuses[Draw(std::size(statuses))]);
        // Every ninth has not scored yet this week.
        const double points = i % 9 == 8 ? 0 : static_cast<double>(Draw(250) * 10);
        // Drawn even when no score table was asked for, so that "scores" does not alter the
        // players that follow. The range is 100.0 to 9099.9 in tenths.
        const double score = static_cast<double>(1000 + Draw(90000)) / 10;

        store->Run("INSERT OR IGNORE INTO players (id, nickname, country, device, level, userData, status, created) "
                   "VALUES (?, ?, ?, 'fill', ?, ?, ?, ?)",
                   {id, name, country, level, userData, status, now});
        // The league row has to come first, since an UPDATE changes only rows that exist.
        AssignLeague(id, category, week, static_cast<int>(*league));
        store->Run("UPDATE leagueMembers SET score = ? WHERE player = ? AND category = ? AND week = ?",
                   {points, id, category, week});
        for (const std::string& table : scoreCategories)
            store->Run("INSERT INTO scores (player, category, period, score) VALUES (?, ?, ?, ?) ON CONFLICT "
                       "(player, category, period) DO UPDATE SET score = excluded.score",
                       {id, table, ScorePeriod(table), score});
        // Players 0, 10, 20 and so on become friends, which makes ten of the default hundred.
        if (!friendOf.empty() && i % 10 == 0)
            store->Run("INSERT OR IGNORE INTO friends (player, friend) VALUES (?, ?), (?, ?)",
                       {friendOf, id, id, friendOf});
    }
    Log(fmt::format("Fill: {} made-up players in league {} of week {}", *count, *league, week));
    return Succeeded(fmt::format("{{\"Players\":{},\"Week\":{}}}", *count, week));
}

} // namespace asyncserver
