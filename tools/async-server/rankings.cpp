// The ranking lists that the game's leaderboards show: the week's league table of the world, of a country and of
// a player's friends, the friends' high scores, the totals of each table, and the rows they are made of.

#include "internal.h"
#include "store.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace asyncserver {

namespace {

using UserJson = nlohmann::json;

/// The statements that read one kind of table, world-wide or of one country: the week's league table or the scores
/// of a category's period. Each gives rows of player, score, score text and league (none for scores).
struct TableQueries {
    /// category, week or period, country only (0 or 1), country, limit, offset.
    const char* rows;
    /// category, week or period, country only, country.
    const char* count;
    /// category, week or period, country only, country, score, score, player: the rows above the player's.
    const char* above;
    /// player, category, week or period: the player's own row.
    const char* mine;
};

constexpr TableQueries weeklyTable{
    "SELECT m.player, m.score, '', m.league FROM leagueMembers m JOIN players p ON p.id = m.player WHERE "
    "m.category = ? AND m.week = ? AND (? = 0 OR p.country = ?) ORDER BY m.score DESC, m.player LIMIT ? OFFSET ?",
    "SELECT COUNT(*) FROM leagueMembers m JOIN players p ON p.id = m.player WHERE m.category = ? AND m.week = ? AND "
    "(? = 0 OR p.country = ?)",
    "SELECT COUNT(*) FROM leagueMembers m JOIN players p ON p.id = m.player WHERE m.category = ? AND m.week = ? AND "
    "(? = 0 OR p.country = ?) AND (m.score > ? OR (m.score = ? AND m.player < ?))",
    "SELECT score, '', league FROM leagueMembers WHERE player = ? AND category = ? AND week = ?"};

constexpr TableQueries scoreTable{
    "SELECT s.player, s.score, s.text, NULL FROM scores s JOIN players p ON p.id = s.player WHERE s.category = ? AND "
    "s.period = ? AND (? = 0 OR p.country = ?) ORDER BY s.score DESC, s.player LIMIT ? OFFSET ?",
    "SELECT COUNT(*) FROM scores s JOIN players p ON p.id = s.player WHERE s.category = ? AND s.period = ? AND "
    "(? = 0 OR p.country = ?)",
    "SELECT COUNT(*) FROM scores s JOIN players p ON p.id = s.player WHERE s.category = ? AND s.period = ? AND "
    "(? = 0 OR p.country = ?) AND (s.score > ? OR (s.score = ? AND s.player < ?))",
    "SELECT score, text, NULL FROM scores WHERE player = ? AND category = ? AND period = ?"};

/// The player and his friends in the week's league table or in a score table, best first.
constexpr const char* friendsWeekly =
    "SELECT m.player, m.score, '', m.league FROM leagueMembers m WHERE m.category = ? AND m.week = ? AND "
    "(m.player = ? OR m.player IN (SELECT friend FROM friends WHERE player = ?)) ORDER BY m.score DESC, m.player "
    "LIMIT 100";
constexpr const char* friendsScores =
    "SELECT s.player, s.score, s.text, NULL FROM scores s WHERE s.category = ? AND s.period = ? AND "
    "(s.player = ? OR s.player IN (SELECT friend FROM friends WHERE player = ?)) ORDER BY s.score DESC, s.player "
    "LIMIT 100";

/// One end of a range of rows: "x12" is the twelfth row, "-10" ten rows above the player's and "+10" or "10" ten
/// below it; none for a text that is neither. Ends far past any table are cut, so that no sum of them overflows.
std::optional<std::int64_t> RangeEnd(std::string_view text, std::int64_t own) {
    const auto Cut = [](std::int64_t n) { return std::clamp<std::int64_t>(n, -1000000000, 1000000000); };
    if (text.starts_with('x')) {
        const auto row = ParseInteger(text.substr(1));
        return row ? std::optional(Cut(*row)) : std::nullopt;
    }
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('+') || text.starts_with('-'))
            return std::nullopt;
    }
    const auto step = ParseInteger(text);
    return step ? std::optional(own + Cut(*step)) : std::nullopt;
}

/// The category by which the league views rank: the week's league table of the deathmatch league.
constexpr std::string_view leagueCategory = "league";

/// Rows of a table from the `from`th (1-based), with the player's own rank in it.
struct Slice {
    std::vector<Row> rows;
    std::int64_t total = 0;
    std::optional<Row> mine;
    std::int64_t own = 0;
};

Slice ReadTable(Store& store, const TableQueries& table, const std::string& category, std::int64_t key,
                bool countryOnly, const std::string& country, const std::string& player, std::int64_t from,
                std::int64_t count) {
    Slice slice;
    const std::int64_t only = countryOnly ? 1 : 0;
    slice.rows = store.Query(table.rows, {category, key, only, country, count, from - 1});
    slice.total = store.One(table.count, {category, key, only, country})->Int(0);
    slice.mine = store.One(table.mine, {player, category, key});
    if (slice.mine) {
        const double score = slice.mine->Real(0);
        slice.own = store.One(table.above, {category, key, only, country, score, score, player})->Int(0) + 1;
    }
    return slice;
}

/// How deep a JSON text nests, outside its strings.
int Depth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

void WriteJson(CompactJson& out, const UserJson& value) {
    switch (value.type()) {
    case UserJson::value_t::boolean: out.Flag(value.get<bool>()); break;
    case UserJson::value_t::number_integer: out.Integer(value.get<std::int64_t>()); break;
    case UserJson::value_t::number_unsigned:
        if (value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            out.Integer(static_cast<std::int64_t>(value.get<std::uint64_t>()));
        else
            out.Number(value.get<double>());
        break;
    case UserJson::value_t::number_float: out.Number(value.get<double>()); break;
    case UserJson::value_t::string: out.Text(value.get_ref<const std::string&>()); break;
    case UserJson::value_t::array:
        out.BeginArray();
        for (const UserJson& item : value)
            WriteJson(out, item);
        out.EndArray();
        break;
    case UserJson::value_t::object:
        out.BeginObject();
        for (const auto& [key, item] : value.items()) {
            out.Key(key);
            WriteJson(out, item);
        }
        out.EndObject();
        break;
    default: out.Null();
    }
}

/// The player's custom data as rows carry it: the avatar id, statistics, data point and custom data of the text
/// that his game sent ("-1|||" and a JSON object), each only when it has its form. Empty when the text holds none.
std::string UserDataJson(std::string_view stored) {
    const std::size_t split = stored.find("|||");
    if (split == std::string_view::npos)
        return {};
    std::string_view text = stored.substr(split + 3);
    text = text.substr(0, text.find("|||"));
    // The game's custom data is shallow; anything deeper is no data of the game's.
    if (text.empty() || Depth(text) > 16)
        return {};
    const UserJson data = UserJson::parse(text, nullptr, false);
    if (data.is_discarded() || !data.is_object())
        return {};
    CompactJson out;
    out.BeginObject();
    std::int64_t avatar = -1;
    if (const auto found = data.find("A"); found != data.end() && found->is_number_integer())
        avatar = std::clamp<std::int64_t>(found->get<std::int64_t>(), -1, std::numeric_limits<std::int32_t>::max());
    out.Key("A").Integer(avatar);
    if (const auto found = data.find("S"); found != data.end() && found->is_object()) {
        out.Key("S");
        WriteJson(out, *found);
    }
    if (const auto found = data.find("DP"); found != data.end() && found->is_string())
        out.Key("DP").Text(found->get_ref<const std::string&>());
    if (const auto found = data.find("CD"); found != data.end() && !found->is_null()) {
        out.Key("CD");
        WriteJson(out, *found);
    }
    out.EndObject();
    return out.Result();
}

} // namespace

std::string AsyncServer::RankingRow(const std::string& player, double score, std::int64_t rank, const std::string& text,
                                    const RowExtras& extras) {
    const auto row =
        store->One("SELECT nickname, country, level, status, avatar, userData FROM players WHERE id = ?", {player});
    CompactJson out;
    out.BeginObject().Key("Id").Text(player);
    if (row)
        out.Key("N").Text(row->Text(0)).Key("Co").Text(row->Text(1)).Key("Lvl").Integer(row->Int(2));
    out.Key("S").Number(score).Key("ST").Text(text).Key("Rk").Integer(rank).Key("SO").Integer(rank - 1);
    if (extras.league)
        out.Key("CL").Integer(*extras.league);
    if (!extras.rewards.empty())
        out.Key("Rwd").Raw(extras.rewards);
    if (!extras.ghost.empty())
        out.Key("AD").Text(extras.ghost);
    if (row) {
        out.Key("USt").Text(row->Text(3));
        if (!row->Text(4).empty())
            out.Key("AvatarId").Text(row->Text(4));
        if (extras.userData)
            if (const std::string data = UserDataJson(row->Text(5)); !data.empty())
                out.Key("UD").Raw(data);
    }
    if (const auto rating = EloRating(player))
        out.Key("Trp").Integer(*rating);
    out.EndObject();
    return out.Result();
}

std::vector<std::pair<std::string, int>> AsyncServer::LeagueReward(std::int64_t league, std::int64_t rank) const {
    const ServerSettings& settings = options.settings;
    if (settings.leagueRewards.empty() || rank < 1)
        return {};
    int percent = 0;
    if (settings.leagueRewardTiers.empty()) {
        percent = rank <= settings.leagueRewardPlaces ? 100 : 0;
    } else {
        for (const RewardTier& tier : settings.leagueRewardTiers)
            if (rank <= tier.to) {
                percent = tier.percent;
                break;
            }
    }
    if (percent <= 0)
        return {};
    const auto index = static_cast<std::size_t>(
        std::clamp<std::int64_t>(league, 0, static_cast<std::int64_t>(settings.leagueRewards.size()) - 1));
    std::vector<std::pair<std::string, int>> items;
    for (const auto& [item, amount] : settings.leagueRewards[index]) {
        // A share never rounds a reward away altogether.
        const int share = std::max(amount > 0 ? 1 : 0, static_cast<int>((std::int64_t{amount} * percent + 50) / 100));
        if (share > 0)
            items.emplace_back(item, share);
    }
    return items;
}

std::string AsyncServer::LeagueRewardJson(std::int64_t league, std::int64_t rank) const {
    const auto items = LeagueReward(league, rank);
    if (items.empty())
        return {};
    CompactJson out;
    out.BeginObject();
    for (const auto& [item, amount] : items)
        out.Key(item).Integer(amount);
    out.EndObject();
    return out.Result();
}

std::string AsyncServer::LeagueWeekly(const Form& form, const std::string& player) {
    const std::string* topText = form.Get("T");
    const std::string* fromText = form.Get("F");
    const auto top = topText ? ParseInteger(*topText) : std::optional<std::int64_t>(maxRows);
    const auto from = fromText ? ParseInteger(*fromText) : std::optional<std::int64_t>(1);
    if (!top || !from) {
        Log("GetLeagueHighscoresWeekly: the top or the first row is no number");
        return Failed("100");
    }
    // The first row is a rank, from 1; no answer holds more than a hundred rows.
    const std::int64_t first = std::clamp<std::int64_t>(*from, 1, 1000000000);
    const std::int64_t count = std::clamp<std::int64_t>(*top, 1, maxRows);
    const std::string category = form.Text("C");
    const bool countryOnly = form.Get("Co") != nullptr;
    const std::string country = store->One("SELECT country FROM players WHERE id = ?", {player})->Text(0);
    const std::int64_t now = Now(), week = WeekOf(now);
    const Slice slice = ReadTable(*store, weeklyTable, category, week, countryOnly, country, player, first, count);
    CompactJson out;
    out.BeginObject().Key("Hs").BeginArray();
    for (std::size_t i = 0; i < slice.rows.size(); ++i) {
        const Row& row = slice.rows[i];
        out.Raw(RankingRow(row.Text(0), row.Real(1), first + static_cast<std::int64_t>(i), "", {row.Int(3)}));
    }
    out.EndArray().Key("Tot").Integer(slice.total).Key("WE").Integer(week).Key("E").Integer(WeekStart(week + 1) - now);
    if (slice.mine) {
        out.Key("CL").Integer(slice.mine->Int(2));
        out.Key("HP").Raw(RankingRow(player, slice.mine->Real(0), slice.own, "", {slice.mine->Int(2)}));
    }
    out.EndObject();
    return Succeeded(out.Result());
}

std::string AsyncServer::FriendsLeagueWeekly(const Form& form, const std::string& player) {
    const std::string category = form.Text("C");
    const std::int64_t now = Now(), week = WeekOf(now);
    const auto rows = store->Query(friendsWeekly, {category, week, player, player});
    CompactJson out;
    out.BeginObject().Key("Hs").BeginArray();
    std::string own;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string line =
            RankingRow(rows[i].Text(0), rows[i].Real(1), static_cast<std::int64_t>(i + 1), "", {rows[i].Int(3)});
        if (rows[i].Text(0) == player)
            own = line;
        out.Raw(line);
    }
    out.EndArray().Key("Tot").Integer(static_cast<std::int64_t>(rows.size())).Key("WE").Integer(week);
    out.Key("E").Integer(WeekStart(week + 1) - now);
    if (!own.empty())
        out.Key("HP").Raw(own);
    out.EndObject();
    return Succeeded(out.Result());
}

std::string AsyncServer::Rankings(const Form& form, const std::string& player, bool challenges) {
    const std::string category = form.Text("C");
    if (category.empty())
        return Failed("420");
    const bool league = category == leagueCategory;
    const TableQueries& table = league ? weeklyTable : scoreTable;
    const std::string tableCategory = league ? std::string() : category;
    const std::int64_t now = Now();
    const std::int64_t key = league ? WeekOf(now) : ScorePeriod(category);
    const std::int64_t countryOnly = form.Get("Co") ? 1 : 0;
    const std::string country = store->One("SELECT country FROM players WHERE id = ?", {player})->Text(0);
    const auto mine = store->One(table.mine, {player, tableCategory, key});
    const std::int64_t own =
        mine ? store->One(table.above, {tableCategory, key, countryOnly, country, mine->Real(0), mine->Real(0), player})
                       ->Int(0) +
                   1
             : 1;
    const std::string* fromText = form.Get("F");
    const std::string* toText = form.Get("T");
    const auto first =
        fromText && !fromText->empty() ? RangeEnd(*fromText, own) : std::optional<std::int64_t>(challenges ? own : 1);
    if (!first || (toText && !toText->empty() && !RangeEnd(*toText, own))) {
        Log(fmt::format("{}: a range's end is neither a row (x12) nor a step from the player's (-10, +10)",
                        challenges ? "GetChallenges" : "GetHighscores"));
        return Failed("100");
    }
    const std::int64_t from = std::max<std::int64_t>(1, *first);
    const std::int64_t last = toText && !toText->empty() ? *RangeEnd(*toText, own) : from + 9;
    // No answer holds more than a hundred rows, however far apart the ends are.
    const std::int64_t to = std::clamp<std::int64_t>(last, from, from + maxRows - 1);
    const auto rows = store->Query(table.rows, {tableCategory, key, countryOnly, country, to - from + 1, from - 1});
    const auto total = store->One(table.count, {tableCategory, key, countryOnly, country})->Int(0);
    const auto RowOf = [&](const std::string& id, double score, std::int64_t rank, const std::string& text,
                           std::int64_t inLeague) {
        if (league)
            return RankingRow(id, score, rank, text, {inLeague});
        RowExtras extras;
        extras.ghost = GhostLink(id, tableCategory, key);
        return RankingRow(id, score, rank, text, extras);
    };
    CompactJson out;
    out.BeginObject().Key("Hs").BeginArray();
    for (std::size_t i = 0; i < rows.size(); ++i)
        out.Raw(RowOf(rows[i].Text(0), rows[i].Real(1), from + static_cast<std::int64_t>(i), rows[i].Text(2),
                      rows[i].Int(3)));
    out.EndArray().Key("Tot").Integer(total);
    if (mine)
        out.Key("HP").Raw(RowOf(player, mine->Real(0), own, mine->Text(1), mine->Int(2)));
    if (league)
        out.Key("WE").Integer(key).Key("E").Integer(WeekStart(key + 1) - now);
    else if (key != 0)
        out.Key("E").Integer((key + 1) * 86400 - now);
    out.EndObject();
    return Succeeded(out.Result());
}

std::string AsyncServer::FriendsRankings(const Form& form, const std::string& player) {
    const std::string category = form.Text("C");
    if (category.empty())
        return Failed("420");
    const bool league = category == leagueCategory;
    const std::int64_t period = league ? WeekOf(Now()) : ScorePeriod(category);
    const auto rows = league ? store->Query(friendsWeekly, {std::string(), period, player, player})
                             : store->Query(friendsScores, {category, period, player, player});
    CompactJson out;
    out.BeginObject().Key("Hs").BeginArray();
    std::string own;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto rank = static_cast<std::int64_t>(i + 1);
        RowExtras extras;
        if (league)
            extras.league = rows[i].Int(3);
        else
            extras.ghost = GhostLink(rows[i].Text(0), category, period);
        const std::string line =
            RankingRow(rows[i].Text(0), rows[i].Real(1), rank, league ? "" : rows[i].Text(2), extras);
        if (rows[i].Text(0) == player)
            own = line;
        out.Raw(line);
    }
    out.EndArray().Key("Tot").Integer(static_cast<std::int64_t>(rows.size()));
    if (!own.empty())
        out.Key("HP").Raw(own);
    if (league)
        out.Key("E").Integer(WeekStart(period + 1) - Now());
    else if (period != 0)
        out.Key("E").Integer((period + 1) * 86400 - Now());
    out.EndObject();
    return Succeeded(out.Result());
}

namespace {

/// The best three rows of a table and the player's own below them, with the count and the leader, under the keys
/// of one scope ("global" and "gtot" and "glead", or the country's).
template <typename RowOf>
void WriteScope(CompactJson& out, const Slice& slice, const std::string& player, const char* rows, const char* total,
                const char* leader, RowOf rowOf) {
    out.Key(rows).BeginArray();
    bool ownShown = false;
    for (std::size_t i = 0; i < slice.rows.size(); ++i) {
        ownShown = ownShown || slice.rows[i].Text(0) == player;
        out.Raw(rowOf(slice.rows[i], static_cast<std::int64_t>(i + 1)));
    }
    if (slice.mine && !ownShown)
        out.Raw(rowOf(Row{{player, slice.mine->Real(0), slice.mine->Text(1), slice.mine->columns[2]}}, slice.own));
    out.EndArray().Key(total).Integer(slice.total);
    if (!slice.rows.empty())
        out.Key(leader).Raw(rowOf(slice.rows[0], 1));
}

} // namespace

std::string AsyncServer::WeeklyTotals(const std::string& player, const std::string& category, std::int64_t week) {
    const std::string country = store->One("SELECT country FROM players WHERE id = ?", {player})->Text(0);
    const auto rowOf = [&](const Row& row, std::int64_t rank) {
        return RankingRow(row.Text(0), row.Real(1), rank, "", {row.Int(3)});
    };
    CompactJson out;
    out.BeginObject();
    WriteScope(out, ReadTable(*store, weeklyTable, category, week, false, country, player, 1, 3), player, "global",
               "gtot", "glead", rowOf);
    WriteScope(out, ReadTable(*store, weeklyTable, category, week, true, country, player, 1, 3), player, "country",
               "ctot", "clead", rowOf);
    out.EndObject();
    return out.Result();
}

std::string AsyncServer::ScoreTotals(const std::string& player, const std::string& category, std::int64_t period) {
    const std::string country = store->One("SELECT country FROM players WHERE id = ?", {player})->Text(0);
    const auto rowOf = [&](const Row& row, std::int64_t rank) {
        return RankingRow(row.Text(0), row.Real(1), rank, row.Text(2));
    };
    CompactJson out;
    out.BeginObject();
    WriteScope(out, ReadTable(*store, scoreTable, category, period, false, country, player, 1, 3), player, "global",
               "gtot", "glead", rowOf);
    WriteScope(out, ReadTable(*store, scoreTable, category, period, true, country, player, 1, 3), player, "country",
               "ctot", "clead", rowOf);
    out.EndObject();
    return out.Result();
}

std::string AsyncServer::ChallengesTotal(const std::string& player) {
    // Every category with scores of its current period: the lasting ones, and today's daily level.
    const auto categories = store->Query("SELECT DISTINCT category, period FROM scores ORDER BY category, period");
    CompactJson out;
    out.BeginObject().Key("All").BeginObject();
    int shown = 0;
    for (const Row& row : categories) {
        const std::string category = row.Text(0);
        if (ScorePeriod(category) != row.Int(1))
            continue;
        if (++shown > 50)
            break;
        out.Key(category).Raw(ScoreTotals(player, category, row.Int(1)));
    }
    out.EndObject().EndObject();
    return Succeeded(out.Result());
}

std::string AsyncServer::LeagueTotal(const Form& form, const std::string& player) {
    const std::string category = form.Text("C");
    const std::int64_t week = WeekOf(Now());
    CompactJson out;
    out.BeginObject();
    const auto member = store->One("SELECT league, chunk FROM leagueMembers WHERE player = ? AND category = ? AND "
                                   "week = ?",
                                   {player, category, week});
    if (member) {
        // The group's best three and the player's own row.
        out.Key("CL").Integer(member->Int(0)).Key("Ll").BeginArray();
        const auto rows = store->Query("SELECT player, score FROM leagueMembers WHERE chunk = ? "
                                       "ORDER BY score DESC, player",
                                       {member->Text(1)});
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto rank = static_cast<std::int64_t>(i + 1);
            if (rank <= 3 || rows[i].Text(0) == player)
                out.Raw(RankingRow(rows[i].Text(0), rows[i].Real(1), rank, "",
                                   {member->Int(0), LeagueRewardJson(member->Int(0), rank)}));
        }
        out.EndArray();
    }
    out.Key("Hs").Raw(WeeklyTotals(player, category, week));
    out.EndObject();
    return Succeeded(out.Result());
}

std::string AsyncServer::Friends(const std::string& player) {
    const auto rows = store->Query(
        "SELECT p.id, p.nickname, p.country, p.status, p.level, p.userData, (SELECT league FROM leagueMembers WHERE "
        "player = p.id AND category = '' AND week = ?) FROM friends f JOIN players p ON p.id = f.friend WHERE "
        "f.player = ? ORDER BY p.nickname, p.id LIMIT 500",
        {WeekOf(Now()), player});
    CompactJson out;
    out.BeginObject().Key("Fs").BeginArray();
    for (const Row& row : rows) {
        // Here a player's id on the desktop social network is his player id.
        out.BeginObject().Key("Id").Text(row.Text(0)).Key("FId").Text(row.Text(0)).Key("Nnam").Text(row.Text(1));
        out.Key("Co").Text(row.Text(2)).Key("USt").Text(row.Text(3)).Key("Lvl").Integer(row.Int(4));
        if (const std::string data = UserDataJson(row.Text(5)); !data.empty())
            out.Key("UD").Raw(data);
        if (!row.IsNull(6))
            out.Key("CL").Integer(row.Int(6));
        out.EndObject();
    }
    out.EndArray().EndObject();
    return Succeeded(out.Result());
}

// The recorded runs of best scores.

std::string AsyncServer::OwnAddress() const {
    const bool anyAddress = options.bind.empty() || options.bind == "0.0.0.0" || options.bind == "::";
    return fmt::format("http://{}:{}", anyAddress ? std::string("127.0.0.1") : options.bind, port);
}

std::string AsyncServer::GhostSlot(const std::string& player, const std::string& category, std::int64_t period) {
    // Two secrets: the slot, which takes the run and goes to the player alone in his score's answer, and the link
    // that the tables publish once the run has come, which only hands it back.
    const std::string token = RandomHex(16), slot = RandomHex(16);
    store->Run("INSERT INTO ghosts (token, player, category, period, data, at, slot) VALUES (?, ?, ?, ?, NULL, ?, ?) "
               "ON CONFLICT (player, category, period) DO UPDATE SET token = excluded.token, data = NULL, "
               "at = excluded.at, slot = excluded.slot",
               {token, player, category, period, Now(), slot});
    return OwnAddress() + "/ghosts/" + slot;
}

std::string AsyncServer::GhostLink(const std::string& player, const std::string& category, std::int64_t period) {
    const auto row = store->One("SELECT token FROM ghosts WHERE player = ? AND category = ? AND period = ? AND data IS "
                                "NOT NULL",
                                {player, category, period});
    return row ? OwnAddress() + "/ghosts/" + row->Text(0) : std::string();
}

AsyncServer::GraphAnswer AsyncServer::Ghost(const std::string& token, std::string_view body, bool post) {
    Form form;
    if (post && !form.Read(body))
        return {400, "text/plain", "the form cannot be read"};
    std::lock_guard guard(lock);
    const std::string* data = post ? form.Get("AD") : nullptr;
    if (!data) {
        const auto row = store->One("SELECT data FROM ghosts WHERE token = ?", {token});
        if (!row)
            return {404, "text/plain", "no such ghost"};
        if (std::holds_alternative<std::monostate>(row->columns[0]))
            return {404, "text/plain", "the ghost has not been sent yet"};
        return {200, "application/json", row->Text(0)};
    }
    // Only the slot that the score's answer named takes a run; the published link refuses it.
    if (!store->One("SELECT 1 FROM ghosts WHERE slot = ?", {token})) {
        const bool published = store->One("SELECT 1 FROM ghosts WHERE token = ?", {token}).has_value();
        return {published ? 405 : 404, "text/plain",
                published ? "this link only hands a run back" : "no such ghost slot"};
    }
    // The game's ghost record: its packed run and the format's version.
    const UserJson ghost = Depth(*data) > 4 ? UserJson() : UserJson::parse(*data, nullptr, false);
    if (ghost.is_discarded() || !ghost.is_object() || !ghost.contains("AD") || !ghost.at("AD").is_string())
        return {400, "text/plain", "\"AD\" holds no ghost record"};
    const auto size = static_cast<std::int64_t>(data->size());
    const std::int64_t largest =
        std::min({static_cast<std::int64_t>(largestUpload), options.playerGhosts, options.allGhosts});
    if (size > largest)
        return {413, "text/plain", fmt::format("the ghost is larger than {} bytes", largest)};
    try {
        store->Begin();
        // The run is the player's, as his calls are: the slot alone, which his score's answer names in plain, is no
        // proof.
        const std::string player = store->One("SELECT player FROM ghosts WHERE slot = ?", {token})->Text(0);
        std::vector<std::pair<std::string, std::string>> signedFields;
        for (const auto& field : form.fields)
            if (field.first != "Pk")
                signedFields.push_back(field);
        if (std::string needs = CheckSignedCall("ghost/" + token, signedFields, form.Text("Pk"), form.Text("sessid"),
                                                player, form.Get("n"));
            form.Text("P") != player || !needs.empty()) {
            store->Commit();
            Log("a recorded run without its player's signature refused");
            return {403, "text/plain", "a recorded run needs " + (needs.empty() ? "its player's id" : needs)};
        }
        // The player's oldest runs make room for his new one, then those of the accounts of his client (of those that
        // do not play first, the oldest first), then for all the oldest of the accounts that do not play, of the
        // client that holds the most of theirs, and only when none is left those of the client of players that holds
        // the most: a crowd of fresh accounts, however many networks it is spread over, pushes out its own runs, and
        // a player who plays loses his only to players who hold less.
        const char* const letGo = "UPDATE ghosts SET data = NULL, size = 0 WHERE rowid = ?";
        store->MakeRoom(
            "SELECT COALESCE(SUM(size), 0) FROM ghosts WHERE player = ? AND slot IS NOT ?",
            "SELECT rowid FROM ghosts WHERE player = ? AND slot IS NOT ? AND data IS NOT NULL ORDER BY at, rowid "
            "LIMIT 1",
            letGo, size, options.playerGhosts, {player, token});
        static const std::string ofClient = fmt::format(
            "SELECT COALESCE(SUM(g.size), 0) FROM ghosts g JOIN players p ON p.id = g.player WHERE g.slot IS NOT ?2 "
            "AND {} = (SELECT {} FROM players p WHERE p.id = ?1)",
            clientOfPlayer, clientOfPlayer);
        static const std::string oldestOfClient = fmt::format(
            "SELECT g.rowid FROM ghosts g JOIN players p ON p.id = g.player WHERE g.slot IS NOT ?2 AND g.data IS NOT "
            "NULL AND {} = (SELECT {} FROM players p WHERE p.id = ?1) ORDER BY {}, g.at, g.rowid LIMIT 1",
            clientOfPlayer, clientOfPlayer, playsOfPlayer);
        store->MakeRoom(ofClient.c_str(), oldestOfClient.c_str(), letGo, size, options.clientGhosts, {player, token});
        static const std::string oldestOfTheMost = fmt::format(
            "WITH held AS (SELECT g.rowid AS id, g.size, g.at, g.data IS NOT NULL AS kept, COALESCE({}, '') AS client, "
            "COALESCE({}, 0) AS plays FROM ghosts g LEFT JOIN players p ON p.id = g.player WHERE g.slot IS NOT ?1) "
            "SELECT id FROM held WHERE kept AND (plays, client) = (SELECT plays, client FROM held WHERE kept GROUP BY "
            "plays, client HAVING SUM(size) > 0 ORDER BY plays, SUM(size) DESC LIMIT 1) ORDER BY at, id LIMIT 1",
            clientOfPlayer, playsOfPlayer);
        store->MakeRoom("SELECT COALESCE(SUM(size), 0) FROM ghosts WHERE slot IS NOT ?", oldestOfTheMost.c_str(), letGo,
                        size, options.allGhosts, {token});
        store->Run("UPDATE ghosts SET data = ?, at = ?, size = ? WHERE slot = ?", {*data, Now(), size, token});
        store->Commit();
    } catch (const StoreFull&) {
        store->Rollback();
        return {507, "text/plain", "the server has no room for the run now"};
    } catch (const std::exception& error) {
        store->Rollback();
        Log(fmt::format("Ghost: {}", error.what()));
        return {500, "text/plain", "the run could not be kept"};
    }
    Log(fmt::format("Ghost kept: {} bytes", data->size()));
    return {200, "text/plain", "kept"};
}

} // namespace asyncserver
