#include "async_server.h"

#include "compact_json.h"
#include "engine/io/crypto.h"
#include "internal.h"
#include "store.h"
#include "web-server/web_server.h"

#include <arpa/inet.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <regex>

namespace asyncserver {

namespace {

/// A form bigger than this is refused before it is read.
constexpr std::size_t largestForm = std::size_t{64} * 1024;
constexpr std::size_t longestPath = 1024;
/// How long an answer is kept for a call that its client sends again: the game's client sends a slow call again
/// within 15 seconds of the first attempt, and a loaded server may take a while to read the last of them.
constexpr std::int64_t answerLifetime = 120;

/// Calls that change nothing but the session's last use: sent again, they are answered anew, so their answers (a
/// ranking of a hundred rows among them) are not kept.
constexpr std::array readingCalls{std::string_view("GetApplicationInfo"),
                                  std::string_view("GetHighscores"),
                                  std::string_view("GetChallenges"),
                                  std::string_view("GetFriendsHighscores"),
                                  std::string_view("GetFriendsChallenges"),
                                  std::string_view("GetLeagueHighscoresWeekly"),
                                  std::string_view("GetFriendsLeagueHighscoresWeekly"),
                                  std::string_view("GetChallengesTotal"),
                                  std::string_view("GetLeagueTotal"),
                                  std::string_view("GetFriends"),
                                  std::string_view("GetLeagueList")};

/// Bot names for the matchmaking's bots, as "name;;;;sex" lines.
constexpr std::string_view botNicknames = "Rusty;;;;M\nVolta;;;;F\nGrit;;;;M\nNova;;;;F\nBolt;;;;M\nPiston;;;;M\n"
                                          "Sparks;;;;F\nDent;;;;M\nRiva;;;;F\nTorque;;;;M\n";

std::string OutOfRange(std::int64_t largest) {
    CompactJson out;
    out.BeginObject().Key("Ss").Flag(false).Key("Err").Text("100");
    out.Key("Why").Text(fmt::format("a score lies between -{0} and {0}", largest)).EndObject();
    return out.Result();
}

/// The client that a peer's address stands for, as its accounts and what they keep are counted together: the network
/// that the address belongs to, of 24 bits for IPv4 (also one mapped into IPv6) and of 64 bits for IPv6, which a
/// provider hands out whole. A crowd that takes every address of its network is one client, not hundreds.
std::string ClientOf(std::string_view address) {
    if (address.starts_with("::ffff:") && address.find('.') != std::string_view::npos)
        address.remove_prefix(7);
    in_addr four{};
    if (inet_pton(AF_INET, std::string(address).c_str(), &four) == 1) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&four.s_addr);
        return fmt::format("{}.{}.{}.0/24", bytes[0], bytes[1], bytes[2]);
    }
    in6_addr parsed{};
    if (inet_pton(AF_INET6, std::string(address).c_str(), &parsed) != 1)
        return std::string(address);
    std::fill(std::begin(parsed.s6_addr) + 8, std::end(parsed.s6_addr), std::uint8_t{0});
    std::array<char, INET6_ADDRSTRLEN> text{};
    inet_ntop(AF_INET6, &parsed, text.data(), text.size());
    return std::string(text.data()) + "/64";
}

} // namespace

/// From the system's secure source: sessions and players' keys must not be guessed from the ids that others see.
std::string RandomHex(int bytes) {
    return engine::ToHex(engine::RandomBytes(static_cast<std::size_t>(bytes)));
}

std::string Md5(std::string_view text) {
    return engine::Md5Hex(text);
}

bool AsyncServer::Form::Read(std::string_view body) {
    if (body.empty())
        return true;
    for (std::string_view part : Split(body, '&')) {
        if (part.empty())
            continue;
        const std::size_t equals = part.find('=');
        std::string name = webserver::DecodeFormText(part.substr(0, equals));
        std::string value =
            equals == std::string_view::npos ? std::string() : webserver::DecodeFormText(part.substr(equals + 1));
        if (Get(name))
            return false;
        fields.emplace_back(std::move(name), std::move(value));
    }
    return true;
}

struct AsyncServer::Http {
    explicit Http(const ServerOptions& options) : log(options.log, options.logLinesPerSecond) {}
    std::unique_ptr<webserver::Server> server;
    webserver::PacedLog log;
};

AsyncServer::AsyncServer(ServerOptions opened) : options(std::move(opened)), http(std::make_unique<Http>(options)) {}

AsyncServer::~AsyncServer() {
    Stop();
}

bool AsyncServer::Open(std::string* whyNot) {
    try {
        store = std::make_unique<Store>(options.database);
        UpgradeDatabase();
        if (options.largestDatabase > 0)
            store->LimitSize(options.largestDatabase);
        clockOffset = ParseInteger(store->Meta("clockOffset").value_or("0")).value_or(0);
        OpenMatchmaking();
        OpenUploads();
    } catch (const std::exception& error) {
        if (whyNot)
            *whyNot = error.what();
        return false;
    }
    webserver::Options served;
    served.bind = options.bind;
    served.port = options.port;
    // Uploads may be larger than a call's form, which the calls refuse themselves.
    served.largestBody = largestUpload + largestForm;
    served.stopSignals = options.stopSignals;
    served.requestSeconds = options.requestSeconds;
    served.log = [this](std::string_view line) { Limit(line); };
    http->server = std::make_unique<webserver::Server>(
        served, [this](const webserver::Request& request, webserver::Response& response) { Route(request, response); });
    if (!http->server->Open(whyNot))
        return false;
    port = http->server->Port();
    return true;
}

void AsyncServer::Route(const webserver::Request& request, webserver::Response& response) {
    // Routes are matched by regular expressions, which take stack in proportion to the path: a path longer than
    // any of the server's is refused before matching, so that odd requests cannot grow every thread's stack.
    if (request.path.size() > longestPath) {
        response.status = 414;
        return;
    }
    static const std::regex api(R"(/api/([A-Za-z0-9_]{1,64}))"),
        uploads(R"(/uploads/([0-9]{1,18})(/[A-Za-z0-9._-]{0,128})?)"), admin(R"(/admin/([A-Za-z]{1,32}))"),
        ghosts(R"(/ghosts/([0-9a-f]{32}))"), graph(R"(/graph/([A-Za-z0-9_]{1,64})/([A-Za-z0-9_/]{1,160}))"),
        nicknames(R"((/[A-Za-z0-9._~-]{1,64}){0,8}/multibotsnicks/nicks\.txt)");
    const bool post = request.method == "POST", get = request.method == "GET" || request.method == "HEAD";
    std::smatch match;
    if (post && std::regex_match(request.path, match, api)) {
        if (request.body.size() > largestForm) {
            response.status = 413;
            return;
        }
        response.contentType = "application/json";
        response.body = Answer(match[1].str(), request.body, request.remoteAddress);
    } else if (post && request.path == "/FileUpload.php") {
        std::optional<std::string> action;
        std::optional<UploadedFile> file;
        std::map<std::string, std::string> fields;
        for (webserver::FormPart& part : webserver::ReadMultipartForm(request.Header("Content-Type"), request.body)) {
            if (part.name == "action" && !action)
                action = std::move(part.data);
            else if (part.name == "file" && !file)
                file = UploadedFile{std::move(part.fileName), std::move(part.contentType), std::move(part.data)};
            else if (part.data.size() <= 256)
                fields.try_emplace(part.name, std::move(part.data));
        }
        const auto Field = [&fields](const char* name) -> std::string {
            const auto found = fields.find(name);
            return found == fields.end() ? std::string() : found->second;
        };
        UploadAnswer answer = Upload(action ? &*action : nullptr, file ? &*file : nullptr,
                                     {Field("sessid"), Field("P"), Field("Pk"), Field("n")});
        response.status = answer.status;
        response.body = std::move(answer.text);
    } else if (get && std::regex_match(request.path, match, uploads)) {
        GraphAnswer answer = Uploaded(std::stoll(match[1].str()));
        response.status = answer.status;
        response.SetHeader("X-Content-Type-Options", "nosniff");
        response.SetHeader("Content-Disposition", "attachment");
        response.SetHeader("Content-Security-Policy", "sandbox");
        response.contentType = answer.contentType;
        response.body = std::move(answer.body);
    } else if ((get || post) && std::regex_match(request.path, match, ghosts)) {
        // A best score's recorded run goes to the link that the score's answer named, and comes back from it.
        GraphAnswer answer = Ghost(match[1].str(), request.body, post);
        response.status = answer.status;
        response.contentType = answer.contentType;
        response.body = std::move(answer.body);
    } else if (post && std::regex_match(request.path, match, admin)) {
        if (!request.FromLoopback()) {
            response.status = 403;
            return;
        }
        response.contentType = "application/json";
        response.body = Admin(match[1].str(), request.body);
    } else if ((get || post) && std::regex_match(request.path, match, graph)) {
        // The desktop social network's graph; the game's connection asks by GET or POST alike.
        GraphAnswer answer =
            Graph(match[1].str(), match[2].str(),
                  {webserver::FormField(request.query, "proof"), webserver::FormField(request.query, "sessid"),
                   webserver::FormField(request.query, "n")});
        response.status = answer.status;
        response.contentType = answer.contentType;
        response.body = std::move(answer.body);
    } else if ((get || post) && std::regex_match(request.path, nicknames)) {
        response.body = std::string(botNicknames);
    } else {
        response.status = 404;
        response.body = "no such page";
    }
}

void AsyncServer::Serve() {
    if (http->server)
        http->server->Serve();
}

void AsyncServer::Start() {
    if (http->server)
        http->server->Start();
}

void AsyncServer::Stop() {
    if (http->server)
        http->server->Stop();
}

void AsyncServer::UpgradeDatabase() {
    const auto HasColumn = [this](const char* table, std::string_view column) {
        const auto columns = store->Query(table);
        return std::ranges::any_of(columns, [&](const Row& row) { return row.Text(1) == column; });
    };
    // Players made before they had keys have none, and no session can act for them: their games register anew.
    if (!HasColumn("PRAGMA table_info(players)", "secret"))
        store->Run("ALTER TABLE players ADD COLUMN secret TEXT NOT NULL DEFAULT ''");
    // A score's rank counts the scores above it, and among equal ones the players before him, along this index.
    store->Run("CREATE INDEX IF NOT EXISTS scoreOrder ON scores (category, period, score, player)");
    store->Run("CREATE UNIQUE INDEX IF NOT EXISTS ghostSlots ON ghosts (slot)");
    // A new room lets its owner's oldest go, found along this index.
    store->Run("CREATE INDEX IF NOT EXISTS roomOwners ON rooms (owner, created)");
    // Messages of before name their sender only in their bodies: they count as a stranger's.
    store->Run("CREATE TABLE IF NOT EXISTS messages (id INTEGER PRIMARY KEY AUTOINCREMENT, receiver TEXT NOT NULL, "
               "body TEXT NOT NULL, at INTEGER NOT NULL, sender TEXT NOT NULL DEFAULT '')");
    if (!HasColumn("PRAGMA table_info(messages)", "sender"))
        store->Run("ALTER TABLE messages ADD COLUMN sender TEXT NOT NULL DEFAULT ''");
    // Players of before have no client address: each counts as a client of his own.
    if (!HasColumn("PRAGMA table_info(players)", "client"))
        store->Run("ALTER TABLE players ADD COLUMN client TEXT NOT NULL DEFAULT ''");
    // Kept answers of before were kept by the stamp alone; they live for minutes and are simply dropped.
    // Sessions are counted by the client that started them; a signed call's number is taken once in its session,
    // which keeps only its newest numbers and the last one it let go. Stamps of before were kept by "r" for the
    // session's whole life, and go: a call of before carries no number, and is refused.
    store->Run("CREATE TABLE IF NOT EXISTS sessionPlayers (session TEXT PRIMARY KEY, player TEXT NOT NULL)");
    if (!HasColumn("PRAGMA table_info(sessions)", "client"))
        store->Run("ALTER TABLE sessions ADD COLUMN client TEXT NOT NULL DEFAULT ''");
    if (!HasColumn("PRAGMA table_info(sessions)", "stampFloor"))
        store->Run("ALTER TABLE sessions ADD COLUMN stampFloor INTEGER NOT NULL DEFAULT 0");
    store->Run("CREATE INDEX IF NOT EXISTS sessionClients ON sessions (client, used)");
    // Accounts and sessions of before were counted by their IPv4 address alone: they count by its network now.
    store->Run("UPDATE players SET client = rtrim(client, '0123456789') || '0/24' WHERE client GLOB "
               "'[0-9]*.[0-9]*.[0-9]*.[0-9]*' AND client NOT GLOB '*[/:]*'");
    store->Run("UPDATE sessions SET client = rtrim(client, '0123456789') || '0/24' WHERE client GLOB "
               "'[0-9]*.[0-9]*.[0-9]*.[0-9]*' AND client NOT GLOB '*[/:]*'");
    if (!HasColumn("PRAGMA table_info(proofs)", "n")) {
        store->Run("DROP TABLE proofs");
        store->Run("CREATE TABLE proofs (session TEXT NOT NULL, n INTEGER NOT NULL, PRIMARY KEY (session, n)) WITHOUT "
                   "ROWID");
    }
    if (!HasColumn("PRAGMA table_info(answers)", "session")) {
        store->Run("DROP TABLE answers");
        store->Run("CREATE TABLE answers (r TEXT NOT NULL, session TEXT NOT NULL, player TEXT NOT NULL, call TEXT NOT "
                   "NULL, body TEXT NOT NULL, at INTEGER NOT NULL, PRIMARY KEY (r, session, player))");
    }
}

std::int64_t AsyncServer::Now() {
    const auto system = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(system).count() + clockOffset;
}

std::int64_t AsyncServer::CurrentWeek() {
    return WeekOf(Now());
}

std::int64_t AsyncServer::PlayerCount() {
    std::lock_guard guard(lock);
    return store->One("SELECT COUNT(*) FROM players")->Int(0);
}

void AsyncServer::Log(std::string_view line) {
    http->log(line);
}

void AsyncServer::Limit(std::string_view line) {
    if (options.limits)
        options.limits(line);
    else if (options.log)
        options.log(line);
}

// --- The envelope ---------------------------------------------------------------------------------------------

std::string AsyncServer::Answer(std::string_view call, std::string_view body, std::string_view address) {
    Form form;
    const bool readable = form.Read(body);
    form.client = ClientOf(address);
    const auto aimed = [&](const std::string& onlyCall, const std::string& onlyPlayer) {
        return (onlyCall.empty() || onlyCall == call) && (onlyPlayer.empty() || form.Text("P") == onlyPlayer);
    };
    double delay = 0;
    {
        std::lock_guard guard(lock);
        if (forced.delayCount > 0 && aimed(forced.delayCall, forced.delayPlayer)) {
            --forced.delayCount;
            delay = forced.delay;
            Log(fmt::format("{}: held for {} s, as the admin asked", call, delay));
        }
    }
    if (delay > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));

    std::lock_guard guard(lock);
    if (forced.count > 0 && aimed(forced.call, forced.player)) {
        --forced.count;
        Log(fmt::format("{}: refused with {}, as the admin asked", call, forced.code));
        return Failed(forced.code);
    }
    if (!readable) {
        Log(fmt::format("{}: a field came twice", call));
        return Failed("100");
    }
    // On a full disk what the server keeps for itself, then a crowd's data, gives way to the players' writes: each
    // failed try frees what gives way next, and the call is tried again; a few tries, so that it is answered soon.
    int nextStep = 0;
    for (int tries = 0;; ++tries) {
        try {
            store->Begin();
            std::string answer = Apply(call, form);
            store->Commit();
            CommitRanks();
            // Writes that change rows in place go on while new rows have no room: the stretch ends only when
            // nothing was refused for half a minute.
            if (storeFull && Now() - lastRefusedWrite > 30 &&
                std::ranges::find(readingCalls, call) == readingCalls.end()) {
                storeFull = false;
                Limit("the database takes writes again");
            }
            return answer;
        } catch (const StoreFull& error) {
            store->Rollback();
            UndoRanks();
            if (nextStep >= 0 && tries < 8 && (nextStep = FreeRoom(nextStep, form.Text("P"))) >= 0)
                continue;
            lastRefusedWrite = Now();
            // Said once for the whole stretch that the disk stays full, not for every call that it refuses.
            if (!storeFull) {
                storeFull = true;
                Limit(fmt::format("the database cannot grow ({}): calls that change something get 998 until it can",
                                  error.what()));
            }
        } catch (const std::exception& error) {
            store->Rollback();
            UndoRanks();
            Log(fmt::format("{}: {}", call, error.what()));
            return Failed("100");
        }
        break;
    }
    // A call that only reads is answered all the same, without noting the session's use or ending a period.
    if (std::ranges::find(readingCalls, call) != readingCalls.end()) {
        try {
            readOnly = true;
            store->Begin();
            std::string answer = Apply(call, form);
            store->Commit();
            readOnly = false;
            return answer;
        } catch (const std::exception&) {
            readOnly = false;
            store->Rollback();
        }
    }
    return Failed("998");
}

std::string AsyncServer::Apply(std::string_view call, const Form& form) {
    const std::string* r = form.Get("r");
    const std::string* auth = form.Get("auth");
    if (!r || !auth || r->empty() || r->size() > 64)
        return Failed("102");
    if (!readOnly)
        Roll();
    // A session start sent again makes a second session, which costs nothing: its answer is not kept.
    if (call == "StartSession") {
        if (*auth != Md5(options.settings.sessionSalt + *r))
            return Failed("101");
        return StartSession(form);
    }
    const ServerSettings& settings = options.settings;
    if (form.Text("Ap") != settings.applicationId ||
        *auth != Md5(fmt::format("a:{}:{}:{}", settings.applicationId, *r, settings.applicationCode)))
        return Failed("101");
    const std::int64_t now = Now();
    const std::string session = form.Text("sessid");
    auto used = store->One("SELECT used FROM sessions WHERE id = ?", {session});
    if (!used || used->Int(0) + settings.sessionLifetime < now)
        return Failed("105");
    if (!readOnly)
        store->Run("UPDATE sessions SET used = ? WHERE id = ?", {now, session});
    std::string player;
    if (call != "GetApplicationInfo" && call != "GetGuestId") {
        const std::string* id = form.Get("P");
        if (!id || id->empty())
            return Failed("102");
        auto known = store->One("SELECT banned, playDay FROM players WHERE id = ?", {*id});
        if (!known)
            return Failed("300");
        if (known->Int(0) != 0)
            return Failed("340");
        if (std::string refused = CheckSessionPlayer(call, session, *id, form); !refused.empty())
            return refused;
        player = *id;
        // The days on which the player's game called count once a day, so this costs a write a day at most.
        if (const std::int64_t day = now / 86400; !readOnly && known->Int(1) != day)
            store->Run("UPDATE players SET playDay = ?, playDays = playDays + 1 WHERE id = ?", {day, player});
    }
    // A client sends a slow call again with the same stamp: it gets the first answer, and the call is applied once.
    // Only the session and the player that sent it first, having passed every check above, get it back. A call that
    // only reads is kept without its answer, which is read anew.
    const bool reading = std::ranges::find(readingCalls, call) != readingCalls.end();
    if (auto kept = store->One("SELECT call, body FROM answers WHERE r = ? AND session = ? AND player = ?",
                               {*r, session, player})) {
        if (kept->Text(0) != call)
            return Failed("100");
        return reading ? Call(call, form, player) : kept->Text(1);
    }
    // A signed call is good once: its number is new to its session, which keeps its newest numbers and refuses any
    // at or below those it let go. A bystander who saw the call and sends it whole again applies nothing, however
    // long the session lives, and reads nothing either.
    if (!player.empty() && !readOnly && !TakeStamp(session, form.Get("n")))
        return Failed("101");
    std::string answer = Call(call, form, player);
    if (readOnly)
        return answer;
    store->Run("INSERT INTO answers (r, session, player, call, body, at) VALUES (?, ?, ?, ?, ?, ?)",
               {*r, session, player, std::string(call), reading ? std::string() : answer, now});
    if (++callsSincePrune >= 100) {
        callsSincePrune = 0;
        store->Run("DELETE FROM answers WHERE at < ?", {now - answerLifetime});
        store->Run("DELETE FROM answers WHERE rowid <= (SELECT MAX(rowid) FROM answers) - ?", {options.keptAnswers});
    }
    return answer;
}

bool AsyncServer::TakeStamp(const std::string& session, const std::string* n) {
    const auto number = n ? ParseInteger(*n) : std::nullopt;
    if (!number || *number <= 0)
        return false;
    const auto floor = store->One("SELECT stampFloor FROM sessions WHERE id = ?", {session});
    if (!floor || *number <= floor->Int(0) ||
        store->One("SELECT 1 FROM proofs WHERE session = ? AND n = ?", {session, *number}))
        return false;
    store->Run("INSERT INTO proofs (session, n) VALUES (?, ?)", {session, *number});
    // Past its window the session lets its oldest number go, and refuses from now on what lies at or below it.
    if (const auto dropped = store->One("SELECT n FROM proofs WHERE session = ? ORDER BY n DESC LIMIT 1 OFFSET ?",
                                        {session, options.sessionStamps})) {
        store->Run("DELETE FROM proofs WHERE session = ? AND n <= ?", {session, dropped->Int(0)});
        store->Run("UPDATE sessions SET stampFloor = ? WHERE id = ?", {dropped->Int(0), session});
    }
    return true;
}

void AsyncServer::EndSessions(const std::vector<std::string>& sessions) {
    for (const std::string& session : sessions) {
        store->Run("DELETE FROM proofs WHERE session = ?", {session});
        store->Run("DELETE FROM sessionPlayers WHERE session = ?", {session});
        store->Run("DELETE FROM sessions WHERE id = ?", {session});
    }
}

void AsyncServer::KeepSessionsOf(const std::string& client, const std::string& player) {
    const auto Ids = [](const std::vector<Row>& rows) {
        std::vector<std::string> ids;
        for (const Row& row : rows)
            ids.push_back(row.Text(0));
        return ids;
    };
    // Each bound lets only its own sessions go: one client's crowd of sessions, or one player's, ends none of
    // another's.
    if (!player.empty())
        EndSessions(Ids(store->Query("SELECT s.id FROM sessions s JOIN sessionPlayers p ON p.session = s.id WHERE "
                                     "p.player = ? ORDER BY s.used DESC, s.rowid DESC LIMIT -1 OFFSET ?",
                                     {player, options.playerSessions})));
    EndSessions(Ids(store->Query("SELECT id FROM sessions WHERE client = ? AND id NOT IN (SELECT session FROM "
                                 "sessionPlayers) ORDER BY used DESC, rowid DESC LIMIT -1 OFFSET ?",
                                 {client, options.clientUnboundSessions})));
    EndSessions(Ids(store->Query("SELECT id FROM sessions WHERE client = ? ORDER BY used DESC, rowid DESC LIMIT -1 "
                                 "OFFSET ?",
                                 {client, options.clientSessions})));
}

std::string AsyncServer::Call(std::string_view call, const Form& form, const std::string& player) {
    // A category, of a table or of a room's ratings, is a name: one that could be no name of a table is refused
    // before any call reads it, or keeps it in a room.
    for (const char* field : {"C", "EC"})
        if (const std::string* name = form.Get(field); name && !IsName(*name, 64)) {
            Log(fmt::format("{}: the category is no name", call));
            return Failed("420");
        }
    const std::string* category = form.Get("C");
    // The week's league is kept without a category; the game may also ask for it by one of its names.
    static constexpr std::array leagueCalls{std::string_view("ManageLeagueLevel"), std::string_view("GetLeagueList"),
                                            std::string_view("GetLeagueHighscoresWeekly"),
                                            std::string_view("GetFriendsLeagueHighscoresWeekly"),
                                            std::string_view("GetLeagueTotal")};
    const auto& names = options.settings.leagueNames;
    if (category && std::ranges::find(leagueCalls, call) != leagueCalls.end() &&
        std::ranges::find(names, *category) != names.end()) {
        Form unnamed = form;
        std::erase_if(unnamed.fields, [](const auto& field) { return field.first == "C"; });
        return Call(call, unnamed, player);
    }
    if (call == "GetApplicationInfo")
        return ApplicationInfo();
    if (call == "GetGuestId")
        return GuestId(form);
    if (call == "SetPlayerData")
        return SetPlayerData(form, player);
    if (call == "SetStatus")
        return SetStatus(form, player);
    if (call == "ManageLeagueLevel")
        return ManageLeague(form, player);
    if (call == "GetLeagueList")
        return LeagueList(form, player);
    if (call == "CheckReward")
        return CheckReward(form, player);
    if (call == "AuthReward")
        return AuthReward(form, player);
    if (call == "FillUpRoom")
        return FillUpRoom(form, player);
    if (call == "ReportRoomScore")
        return ReportRoomScore(form, player);
    if (call == "GetHighscores")
        return Rankings(form, player, false);
    if (call == "GetChallenges")
        return Rankings(form, player, true);
    if (call == "GetFriendsHighscores" || call == "GetFriendsChallenges")
        return FriendsRankings(form, player);
    if (call == "GetLeagueHighscoresWeekly")
        return LeagueWeekly(form, player);
    if (call == "GetFriendsLeagueHighscoresWeekly")
        return FriendsLeagueWeekly(form, player);
    if (call == "GetChallengesTotal")
        return ChallengesTotal(player);
    if (call == "GetLeagueTotal")
        return LeagueTotal(form, player);
    if (call == "GetFriends")
        return Friends(player);
    if (call == "ReportHighscore")
        return ReportHighscore(form, player, false);
    if (call == "ReportAdditiveHighscore")
        return ReportHighscore(form, player, true);
    if (call == "SendMessage")
        return SendMessage(form.Get("To"), form.Get("M"), player);
    if (call == "GetMessages")
        return GetMessages(player);
    if (call == "NotifyFriend")
        return NotifyFriend(form, player);
    if (auto answer = Matchmaking(
            call, [&form](std::string_view name) { return form.Get(name); }, player))
        return *answer;
    Log(fmt::format("{}: no such call", call));
    return Failed("100");
}

// --- Admin ------------------------------------------------------------------------------------------------------

std::string AsyncServer::Admin(std::string_view call, std::string_view body) {
    Form form;
    if (!form.Read(body))
        return Failed("100");
    std::lock_guard guard(lock);
    // The admin's calls fill tables and move the clock: what the memory held of the tables is read again.
    ForgetRanks();
    const auto count = static_cast<int>(form.Integer("count").value_or(1));
    try {
        if (call == "AdvanceClock") {
            const auto seconds = form.Integer("seconds");
            if (!seconds || *seconds < 0 || *seconds > 100 * weekSeconds)
                return Failed("102");
            clockOffset += *seconds;
            store->Begin();
            store->SetMeta("clockOffset", std::to_string(clockOffset.load()));
            Roll();
            store->Commit();
        } else if (call == "Ban") {
            store->Run("UPDATE players SET banned = 1 WHERE id = ?", {form.Text("P")});
        } else if (call == "ForceError") {
            if (form.Text("code").empty())
                return Failed("102");
            forced.code = form.Text("code");
            forced.count = count;
            forced.call = form.Text("call");
            forced.player = form.Text("P");
        } else if (call == "Befriend" || call == "Fill") {
            store->Begin();
            std::string answer = call == "Fill" ? Fill(form) : Befriend(form);
            store->Commit();
            Log(fmt::format("admin {}", call));
            return answer;
        } else if (call == "Delay") {
            const auto seconds = ParseNumber(form.Text("seconds"));
            if (!seconds || *seconds < 0 || *seconds > 60)
                return Failed("102");
            forced.delay = *seconds;
            forced.delayCount = count;
            forced.delayCall = form.Text("call");
            forced.delayPlayer = form.Text("P");
        } else {
            return Failed("100");
        }
    } catch (const std::exception& error) {
        store->Rollback();
        Log(fmt::format("admin {}: {}", call, error.what()));
        return Failed("100");
    }
    Log(fmt::format("admin {}", call));
    return Succeeded(fmt::format("{{\"CurrentTime\":{}}}", Now()));
}

// --- Weeks and days -------------------------------------------------------------------------------------------

void AsyncServer::Roll() {
    const std::int64_t now = Now();
    const auto step = [&](const char* key, std::int64_t current, auto end) {
        const auto stored = ParseInteger(store->Meta(key).value_or(""));
        if (stored && *stored >= current)
            return;
        // After a long stop only the last periods can hold anything worth ending.
        for (std::int64_t done = std::max(stored.value_or(current), current - 60); done < current; ++done)
            end(done);
        store->SetMeta(key, std::to_string(current));
    };
    step("week", WeekOf(now), [this](std::int64_t week) { EndWeek(week); });
    step("day", now / 86400, [this](std::int64_t day) { EndDay(day); });
}

void AsyncServer::EndWeek(std::int64_t week) {
    const auto members = store->Query("SELECT player, category, chunk, league, score FROM leagueMembers "
                                      "WHERE week = ? ORDER BY chunk, score DESC, player",
                                      {week});
    std::string chunk;
    int rank = 0;
    for (const Row& member : members) {
        rank = member.Text(2) == chunk ? rank + 1 : 1;
        chunk = member.Text(2);
        const std::string player = member.Text(0), category = member.Text(1);
        const auto league = member.Int(3);
        const double score = member.Real(4);
        store->Run("UPDATE leagueMembers SET rank = ? WHERE player = ? AND category = ? AND week = ?",
                   {std::int64_t{rank}, player, category, week});
        const auto items = LeagueReward(league, rank);
        if (items.empty() || score <= 0)
            continue;
        CompactJson itemsJson;
        itemsJson.BeginObject();
        for (const auto& [item, amount] : items)
            itemsJson.Key(item).Integer(amount);
        itemsJson.EndObject();
        const auto users = store->One("SELECT COUNT(*) FROM leagueMembers WHERE chunk = ?", {chunk})->Int(0);
        CompactJson info;
        info.BeginObject().Key("Rk").Integer(rank).Key("S").Number(score).Key("Scp").Text("league");
        info.Key("C").Text(category).Key("CL").Integer(league).Key("Users").Integer(users).EndObject();
        const std::string name =
            category.empty() ? fmt::format("league_{}", week) : fmt::format("league_{}_{}", week, category);
        store->Run("INSERT OR IGNORE INTO rewards (player, name, items, info) VALUES (?, ?, ?, ?)",
                   {player, name, itemsJson.Result(), info.Result()});
    }
    Log(fmt::format("week {} ended: {} players ranked", week, members.size()));
}

void AsyncServer::EndDay(std::int64_t day) {
    const std::string level = DailyLevel(day);
    if (level.empty())
        return;
    const auto scores = store->Query("SELECT s.player, s.score, p.country FROM scores s JOIN players p "
                                     "ON p.id = s.player WHERE s.category = ? AND s.period = ? "
                                     "ORDER BY s.score DESC, s.player",
                                     {level, day});
    std::map<std::string, int> countryRanks;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        const Row& row = scores[i];
        const std::pair<const char*, std::int64_t> scopes[] = {{"global", static_cast<std::int64_t>(i + 1)},
                                                               {"country", ++countryRanks[row.Text(2)]}};
        for (const auto& [scope, rank] : scopes) {
            CompactJson info;
            info.BeginObject().Key("Rk").Integer(rank).Key("S").Number(row.Real(1)).Key("Scp").Text(scope);
            info.Key("C").Text(level).Key("Users").Integer(static_cast<std::int64_t>(scores.size())).EndObject();
            store->Run("INSERT OR IGNORE INTO rewards (player, name, items, info) VALUES (?, ?, '{}', ?)",
                       {row.Text(0), fmt::format("daily_{}_{}", day, scope), info.Result()});
        }
    }
    Log(fmt::format("day {} ended: {} players ranked in the daily challenge", day, scores.size()));
}

std::string AsyncServer::DailyLevel(std::int64_t day) const {
    const auto& levels = options.settings.dailyLevels;
    return levels.empty() ? std::string() : levels[static_cast<std::size_t>(day) % levels.size()];
}

std::int64_t AsyncServer::ScorePeriod(const std::string& category) {
    const auto& levels = options.settings.dailyLevels;
    return std::find(levels.begin(), levels.end(), category) != levels.end() ? Now() / 86400 : 0;
}

// --- Session, application and player --------------------------------------------------------------------------

std::string AsyncServer::StartSession(const Form& form) {
    const std::string id = RandomHex(16);
    store->Run("INSERT INTO sessions (id, used, client) VALUES (?, ?, ?)", {id, Now(), form.client});
    KeepSessionsOf(form.client, {});
    // Ended sessions, and the oldest of those that no player took past their bound, are let go now and then rather
    // than at every start, whose cost would otherwise grow with all the sessions there are.
    if (++sessionsStarted >= std::max<std::int64_t>(1, std::min<std::int64_t>(options.unboundSessions / 4, 1000)) ||
        Now() - sessionsSwept >= 60) {
        sessionsStarted = 0;
        sessionsSwept = Now();
        ForgetEndedSessions();
        // The stamps that a session has used go with it: a call of a session that is gone gets 105 whatever it
        // carries. Past the bound of all untaken sessions, those of the clients that hold the most of them go.
        // A client's oldest are the deepest in its list, so the clients that hold the most give theirs first.
        const std::int64_t untaken =
            store->One("SELECT COUNT(*) FROM sessions WHERE id NOT IN (SELECT session FROM sessionPlayers)")->Int(0);
        if (untaken > options.unboundSessions)
            store->Run("DELETE FROM sessions WHERE id IN (SELECT id FROM (SELECT id, ROW_NUMBER() OVER (PARTITION BY "
                       "client ORDER BY used DESC, rowid DESC) AS place FROM sessions WHERE id NOT IN (SELECT session "
                       "FROM sessionPlayers)) ORDER BY place DESC LIMIT ?)",
                       {untaken - options.unboundSessions});
        store->Run("DELETE FROM proofs WHERE session IN (SELECT id FROM sessions WHERE used < ?)",
                   {Now() - options.settings.sessionLifetime});
        store->Run("DELETE FROM sessions WHERE used < ?", {Now() - options.settings.sessionLifetime});
        store->Run("DELETE FROM proofs WHERE session NOT IN (SELECT id FROM sessions)");
        ForgetEndedSessions();
    }
    return Succeeded(fmt::format("{{\"sessid\":{}}}", CompactJson::Quote(id)));
}

std::string AsyncServer::ApplicationInfo() {
    const ServerSettings& settings = options.settings;
    const std::int64_t now = Now(), week = WeekOf(now), day = now / 86400;
    CompactJson out;
    out.BeginObject().Key("Config").BeginObject();
    out.Key("Env").Text("test");
    out.Key("PlayerOrder").Text("");
    std::string thresholds;
    for (int threshold : settings.leagueThresholds)
        thresholds += (thresholds.empty() ? "" : ",") + std::to_string(threshold);
    if (!thresholds.empty())
        out.Key("Leagues").Text(thresholds);
    out.Key("EndOfTime").Integer(WeekStart(week + 1) - now);
    out.Key("EndOfTimeDaily").Integer((day + 1) * 86400 - now);
    out.Key("CurrentTime").Integer(now);
    out.Key("WeekMode").Text("league");
    out.Key("WeekModeDaily").Text(DailyLevel(day));
    out.Key("WE").Integer(week);
    out.Key("MyRegion").Text("");
    out.Key("LeagueRwds").BeginArray();
    for (const auto& items : settings.leagueRewards) {
        out.BeginObject();
        for (const auto& [item, amount] : items)
            out.Key(item).Integer(amount);
        out.EndObject();
    }
    out.EndArray();
    out.EndObject().EndObject();
    return Succeeded(out.Result());
}

namespace {

/// Why a player's name, device or custom data is longer than anyone types or the game sends; empty when it is
/// not. Free accounts are bounded in number, so what each holds bounds what all of them hold.
std::string TooLong(const AsyncServer::Fields& form) {
    if (const std::string* name = form("Nnam"); name && name->size() > longestTypedText)
        return fmt::format("a nickname is at most {} bytes", longestTypedText);
    if (const std::string* device = form("D"); device && device->size() > longestDeviceId)
        return fmt::format("a device's id is at most {} bytes", longestDeviceId);
    for (const char* field : {"AD", "SHP"})
        if (const std::string* data = form(field); data && data->size() > largestUserData)
            return fmt::format("a player's data is at most {} bytes", largestUserData);
    return {};
}

std::string RefusedBecause(std::string_view why) {
    CompactJson out;
    out.BeginObject().Key("Ss").Flag(false).Key("Err").Text("100").Key("Why").Text(why).EndObject();
    return out.Result();
}

} // namespace

std::string AsyncServer::GuestId(const Form& form) {
    // Accounts that a game went on to use stay for good: one client address makes only so many within an hour.
    if (const std::int64_t hour = Now() / 3600; hour != guestsHour) {
        guestsHour = hour;
        guestsOfAddress.clear();
    }
    auto counted = guestsOfAddress.find(form.client);
    if (counted != guestsOfAddress.end() && counted->second >= options.addressGuestsPerHour) {
        if (Now() - guestsTold >= 60) {
            guestsTold = Now();
            Limit(fmt::format("an address took its bound of {} new accounts in an hour: its further ones are refused "
                              "until the hour ends",
                              options.addressGuestsPerHour));
        }
        return RefusedBecause(
            fmt::format("one address makes at most {} new players an hour", options.addressGuestsPerHour));
    }

    if (!IsCountry(form.Text("Co"))) {
        Log("GetGuestId: the country is no country code");
        return Failed("100");
    }
    if (std::string why = TooLong([&form](std::string_view name) { return form.Get(name); }); !why.empty()) {
        Log("GetGuestId: a name or data longer than the game sends refused");
        return RefusedBecause(why);
    }
    const std::string id = "g_" + RandomHex(8);
    // The key goes to this game alone, which proves with it that a later session is his.
    const std::string key = RandomHex(16);
    store->Run("INSERT INTO players (id, nickname, country, device, userData, created, secret, taken, client) VALUES "
               "(?, ?, ?, ?, ?, ?, ?, 0, ?)",
               {id, form.Text("Nnam"), form.Text("Co"), form.Text("D"), form.Text("AD"), Now(), key, form.client});
    Log(fmt::format("GetGuestId: new player {}", id));
    if (counted == guestsOfAddress.end())
        counted = guestsOfAddress.emplace(form.client, 0).first;
    ++counted->second;
    BindSession(form.Text("sessid"), id);
    KeepSessionsOf(form.client, id);
    // Anyone may ask for guest ids without end. The oldest of those that no game went on to use go past their
    // bound, now and then rather than at every new one; the sessions that they were given belong to no one then.
    if (++guestsMade >= std::max<std::int64_t>(1, std::min<std::int64_t>(options.untakenGuests / 4, 1000)) ||
        Now() - guestsSwept >= 60) {
        guestsMade = 0;
        guestsSwept = Now();
        store->Run("DELETE FROM sessionPlayers WHERE player IN (SELECT id FROM players WHERE taken = 0 ORDER BY "
                   "created DESC, rowid DESC LIMIT -1 OFFSET ?)",
                   {options.untakenGuests});
        store->Run("DELETE FROM players WHERE id IN (SELECT id FROM players WHERE taken = 0 ORDER BY created DESC, "
                   "rowid DESC LIMIT -1 OFFSET ?)",
                   {options.untakenGuests});
    }
    CompactJson out;
    out.BeginObject().Key("GId").Text(id).Key("Pk").Text(key).Key("Pub").Text("").Key("F").Text("").EndObject();
    return Succeeded(out.Result());
}

std::string AsyncServer::SetPlayerData(const Form& form, const std::string& player) {
    if (const std::string* country = form.Get("Co"); country && !IsCountry(*country)) {
        Log("SetPlayerData: the country is no country code");
        return Failed("100");
    }
    if (const std::string* avatar = form.Get("A"); avatar && !IsName(*avatar, 64)) {
        Log("SetPlayerData: the avatar is no name");
        return Failed("100");
    }
    if (std::string why = TooLong([&form](std::string_view name) { return form.Get(name); }); !why.empty()) {
        Log("SetPlayerData: a name or data longer than the game sends refused");
        return RefusedBecause(why);
    }
    const std::pair<const char*, const char*> columns[] = {
        {"Nnam", "UPDATE players SET nickname = ? WHERE id = ?"},
        {"Co", "UPDATE players SET country = ? WHERE id = ?"},
        {"D", "UPDATE players SET device = ? WHERE id = ?"},
        {"A", "UPDATE players SET avatar = ? WHERE id = ?"},
        {"AD", "UPDATE players SET userData = ? WHERE id = ?"},
        {"SHP", "UPDATE players SET shopping = ? WHERE id = ?"},
    };
    // A new country moves the player's scores between the countries' tables in memory.
    if (const std::string* country = form.Get("Co"))
        MoveRanks(player, store->One("SELECT country FROM players WHERE id = ?", {player})->Text(0), *country);
    for (const auto& [field, sql] : columns)
        if (const std::string* value = form.Get(field))
            store->Run(sql, {*value, player});
    if (const auto level = form.Integer("Ulvl"); level && *level >= 0 && *level < 100000)
        store->Run("UPDATE players SET level = ? WHERE id = ?", {*level, player});
    const auto row = store->One("SELECT shopping, level FROM players WHERE id = ?", {player});
    CompactJson out;
    out.BeginObject().Key("Pub").Text("").Key("SHP").Text(row->Text(0)).Key("Ulvl").Integer(row->Int(1));
    if (auto member = store->One("SELECT league FROM leagueMembers WHERE player = ? AND category = '' AND week = ?",
                                 {player, WeekOf(Now())}))
        out.Key("CL").Integer(member->Int(0));
    out.Key("F").Text("").EndObject();
    return Succeeded(out.Result());
}

std::string AsyncServer::SetStatus(const Form& form, const std::string& player) {
    const std::string status = form.Text("Us");
    if (std::find(std::begin(statuses), std::end(statuses), status) == std::end(statuses))
        return Failed("100");
    store->Run("UPDATE players SET status = ? WHERE id = ?", {status, player});
    return Succeeded("null");
}

// --- Leagues ----------------------------------------------------------------------------------------------------

int AsyncServer::AssignLeague(const std::string& player, const std::string& category, std::int64_t week, int league) {
    league = std::clamp(league, 0, options.settings.leagueCount - 1);
    const auto members = store
                             ->One("SELECT COUNT(*) FROM leagueMembers WHERE category = ? AND week = ? AND league = ?",
                                   {category, week, std::int64_t{league}})
                             ->Int(0);
    const std::string chunk =
        fmt::format("{}:{}:{}:{}", category, week, league, members / options.settings.leagueGroupSize);
    store->Run("INSERT OR IGNORE INTO leagueMembers (player, category, week, league, chunk) VALUES (?, ?, ?, ?, ?)",
               {player, category, week, std::int64_t{league}, chunk});
    return league;
}

int AsyncServer::LeagueOfNewWeek(const std::string& player, const std::string& category, std::int64_t week) {
    const auto last = store->One("SELECT league, rank, score FROM leagueMembers WHERE player = ? AND category = ? "
                                 "AND week = ?",
                                 {player, category, week - 1});
    if (!last)
        return 0;
    const int league = static_cast<int>(last->Int(0)), rank = static_cast<int>(last->Int(1));
    int result = league;
    for (const PromotionRange& range : options.settings.promotionRanges)
        if (range.from <= rank && rank <= range.to)
            result = std::clamp(league + range.promotion, 0, options.settings.leagueCount - 1);
    return result < league || last->Real(2) != 0 ? result : league;
}

std::string AsyncServer::LeagueResultJson(const std::string& player, const std::string& category, std::int64_t week) {
    auto member = store->One("SELECT league, chunk, score, rank FROM leagueMembers WHERE player = ? AND category = ? "
                             "AND week = ?",
                             {player, category, week});
    if (!member)
        return {};
    std::int64_t rank = member->Int(3);
    if (member->IsNull(3))
        rank = store
                   ->One("SELECT COUNT(*) FROM leagueMembers WHERE chunk = ? AND score > ?",
                         {member->Text(1), member->Real(2)})
                   ->Int(0) +
               1;
    CompactJson out;
    out.BeginObject().Key("CL").Integer(member->Int(0)).Key("CId").Text(member->Text(1)).Key("Rk").Integer(rank);
    out.Key("Wk").Integer(week).Key("S").Number(member->Real(2)).EndObject();
    return out.Result();
}

std::string AsyncServer::ManageLeague(const Form& form, const std::string& player) {
    const std::string category = form.Text("C");
    const std::int64_t now = Now(), week = WeekOf(now);
    if (const auto level = form.Integer("Lvl"))
        AssignLeague(player, category, week, static_cast<int>(std::clamp<std::int64_t>(*level, 0, 1000)));
    CompactJson out;
    out.BeginObject();
    if (std::string last = LeagueResultJson(player, category, week - 1); !last.empty())
        out.Key("Lwr").Raw(last);
    if (std::string current = LeagueResultJson(player, category, week); !current.empty())
        out.Key("LC").Raw(current);
    out.Key("EndOfTime").Integer(WeekStart(week + 1) - now).EndObject();
    return Succeeded(out.Result());
}

std::string AsyncServer::LeagueList(const Form& form, const std::string& player) {
    const std::string category = form.Text("C");
    const std::int64_t now = Now(),
                       week = WeekOf(now) - std::clamp<std::int64_t>(form.Integer("WA").value_or(0), 0, 520);
    CompactJson out;
    out.BeginObject().Key("WE").Integer(week);
    if (week == WeekOf(now))
        out.Key("E").Integer(WeekStart(week + 1) - now);
    auto member = store->One("SELECT league, chunk FROM leagueMembers WHERE player = ? AND category = ? AND week = ?",
                             {player, category, week});
    out.Key("Ll").BeginArray();
    std::string own;
    std::int64_t total = 0;
    if (member) {
        const auto rows = store->Query("SELECT player, score FROM leagueMembers WHERE chunk = ? "
                                       "ORDER BY score DESC, player",
                                       {member->Text(1)});
        total = static_cast<std::int64_t>(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto rank = static_cast<std::int64_t>(i + 1);
            RowExtras extras{member->Int(0), LeagueRewardJson(member->Int(0), rank), form.Text("NoUD") != "1"};
            std::string line = RankingRow(rows[i].Text(0), rows[i].Real(1), rank, "", extras);
            if (rows[i].Text(0) == player)
                own = line;
            out.Raw(line);
        }
    }
    out.EndArray().Key("Tot").Integer(total);
    if (member)
        out.Key("CL").Integer(member->Int(0));
    if (!own.empty())
        out.Key("HP").Raw(own);
    out.EndObject();
    return Succeeded(out.Result());
}

// --- Rewards ----------------------------------------------------------------------------------------------------

std::string AsyncServer::CheckReward(const Form& form, const std::string& player) {
    const std::string r = form.Text("r");
    const auto rewards = store->Query("SELECT id, name, items, info FROM rewards WHERE player = ? AND granted = 0 "
                                      "ORDER BY id",
                                      {player});
    if (rewards.empty())
        return Succeeded("{}");
    // A new check takes the place of the open ones before it, which can confirm nothing once the rewards name it.
    store->Run("DELETE FROM rewardChecks WHERE confirmed = 0 AND r IN (SELECT checkR FROM rewards WHERE player = ? AND "
               "granted = 0)",
               {player});
    CompactJson named, infos;
    named.BeginObject();
    infos.BeginObject();
    for (const Row& reward : rewards) {
        named.Key(reward.Text(1)).Raw(reward.Text(2));
        infos.Key(reward.Text(1)).Raw(reward.Text(3));
        store->Run("UPDATE rewards SET checkR = ? WHERE id = ?", {r, reward.Int(0)});
    }
    named.EndObject();
    infos.EndObject();
    store->Run("INSERT OR REPLACE INTO rewardChecks (r, player) VALUES (?, ?)", {r, player});
    const ServerSettings& settings = options.settings;
    const std::string check = Md5(named.Result() + settings.applicationCode + settings.rewardCode + r);
    return Succeeded(fmt::format("{{\"Rwd\":{},\"RwdI\":{},\"RwdC\":{}}}", named.Result(), infos.Result(),
                                 CompactJson::Quote(check)));
}

std::string AsyncServer::AuthReward(const Form& form, const std::string& player) {
    const std::string checked = form.Text("RI");
    const auto check = store->One("SELECT confirmed FROM rewardChecks WHERE r = ? AND player = ?", {checked, player});
    if (checked.empty() || !check || check->Int(0) != 0) {
        Log(fmt::format("AuthReward: {} confirms no open reward check", player));
        return Failed("200");
    }
    const auto pending =
        store->One("SELECT COUNT(*) FROM rewards WHERE player = ? AND checkR = ? AND granted = 0", {player, checked});
    if (pending->Int(0) == 0)
        return Failed("200");
    store->Run("UPDATE rewardChecks SET confirmed = 1 WHERE r = ?", {checked});
    store->Run("UPDATE rewards SET granted = 1 WHERE player = ? AND checkR = ?", {player, checked});
    const ServerSettings& settings = options.settings;
    const std::string confirmation = Md5(checked + settings.applicationCode + form.Text("r") + settings.rewardCode);
    return Succeeded(fmt::format("{{\"C\":{}}}", CompactJson::Quote(confirmation)));
}

// --- Rooms ------------------------------------------------------------------------------------------------------

std::string AsyncServer::FillUpRoom(const Form& form, const std::string& player) {
    const auto size = form.Integer("R_max");
    if (!size)
        return Failed("102");
    if (*size < 1 || *size > 64)
        return Failed("600");
    const std::string category = form.Text("C"), elo = form.Text("EC");
    const std::int64_t now = Now(), freshest = now - options.settings.roomLifetime;
    std::optional<Row> room;
    if (form.Text("RC") == "1") {
        room = store->One("SELECT r.id FROM rooms r JOIN roomPlayers p ON p.room = r.id WHERE p.player = ? AND "
                          "r.category = ? AND r.elo = ? AND r.size = ? ORDER BY p.joined DESC LIMIT 1",
                          {player, category, elo, *size});
        if (!room)
            return Failed("100");
        store->Run("UPDATE rooms SET closed = 1 WHERE id = ?", {room->Text(0)});
    } else {
        room = store->One("SELECT r.id FROM rooms r JOIN roomPlayers p ON p.room = r.id WHERE p.player = ? AND "
                          "r.category = ? AND r.elo = ? AND r.size = ? AND r.closed = 0 AND r.created >= ?",
                          {player, category, elo, *size, freshest});
        if (!room)
            room = store->One("SELECT id FROM rooms WHERE category = ? AND elo = ? AND size = ? AND closed = 0 AND "
                              "created >= ? AND (SELECT COUNT(*) FROM roomPlayers WHERE room = id) < size "
                              "ORDER BY created, id LIMIT 1",
                              {category, elo, *size, freshest});
        if (!room) {
            const std::string id = "room-" + RandomHex(6);
            store->Run("INSERT INTO rooms (id, category, elo, size, owner, created) VALUES (?, ?, ?, ?, ?, ?)",
                       {id, category, elo, *size, player, now});
            room = store->One("SELECT id FROM rooms WHERE id = ?", {id});
            Log(fmt::format("FillUpRoom: new room {} of {}", id, *size));
            KeepRoomsOf(player);
        }
        store->Run("INSERT OR IGNORE INTO roomPlayers (room, player, joined) VALUES (?, ?, ?)",
                   {room->Text(0), player, now});
        store->Run("UPDATE rooms SET closed = 1 WHERE id = ? AND (SELECT COUNT(*) FROM roomPlayers WHERE room = id) "
                   ">= size",
                   {room->Text(0)});
    }
    const std::string id = room->Text(0);
    const auto record = store->One("SELECT owner, size, created, closed FROM rooms WHERE id = ?", {id});
    const auto players = store->Query("SELECT player FROM roomPlayers WHERE room = ? ORDER BY joined, rowid", {id});
    CompactJson out;
    const bool open = record->Int(3) == 0;
    out.BeginObject().Key("A").Text(open ? "waiting" : "playing").Key("R").Text(id);
    out.Key("RPA").Integer(static_cast<std::int64_t>(players.size())).Key("R_max").Integer(record->Int(1));
    out.Key("RO").Text(record->Text(0)).Key("RPN").BeginArray();
    for (const Row& member : players)
        out.Text(member.Text(0));
    out.EndArray().Key("C").Text(category);
    out.Key("tl").Integer(open ? std::max<std::int64_t>(0, record->Int(2) + options.settings.roomLifetime - now) : 0);
    out.EndObject();
    return Succeeded(out.Result());
}

void AsyncServer::KeepRoomsOf(const std::string& owner) {
    store->Run("DELETE FROM roomPlayers WHERE room IN (SELECT id FROM rooms WHERE owner = ? ORDER BY created DESC, "
               "rowid DESC LIMIT -1 OFFSET ?)",
               {owner, options.playerRooms});
    store->Run("DELETE FROM rooms WHERE id IN (SELECT id FROM rooms WHERE owner = ? ORDER BY created DESC, rowid DESC "
               "LIMIT -1 OFFSET ?)",
               {owner, options.playerRooms});
}

std::string AsyncServer::ReportRoomScore(const Form& form, const std::string& player) {
    const std::string* roomId = form.Get("Rid");
    const std::string* results = form.Get("rr");
    if (!roomId || !results)
        return Failed("102");
    const auto room = store->One("SELECT scored FROM rooms WHERE id = ?", {*roomId});
    const auto reporter =
        store->One("SELECT reported FROM roomPlayers WHERE room = ? AND player = ?", {*roomId, player});
    if (!room || !reporter)
        return Failed("100");
    if (reporter->Int(0) != 0)
        return Failed("610");
    struct Line {
        std::string id;
        double score;
    };
    std::vector<Line> lines;
    for (std::string_view text : Split(*results, ';')) {
        if (text.empty())
            continue;
        const auto parts = Split(text, ',');
        // The score is written with the device's decimal mark, which may be a comma: "g_1,2,12,5" is 12.5.
        if (parts.size() != 3 && parts.size() != 4)
            return Failed("100");
        if (parts[1] == "-")
            continue;
        const auto position = ParseInteger(parts[1]);
        const auto score =
            ParseNumber(parts.size() == 3 ? std::string(parts[2]) : fmt::format("{}.{}", parts[2], parts[3]));
        if (!position || !score)
            return Failed("100");
        if (std::abs(*score) > static_cast<double>(options.settings.largestScore))
            return OutOfRange(options.settings.largestScore);
        lines.push_back({std::string(parts[0]), *score});
    }
    store->Run("UPDATE roomPlayers SET reported = 1 WHERE room = ? AND player = ?", {*roomId, player});
    // The first member to report scores the room; the others' reports of the same battle add nothing.
    if (room->Int(0) != 0)
        return Succeeded("null");
    store->Run("UPDATE rooms SET scored = 1, closed = 1 WHERE id = ?", {*roomId});
    const std::int64_t week = WeekOf(Now());
    // Every member with a place joins the week's league table, also with nothing scored; bots and strangers are
    // no members, and a leaver's negative score takes nothing away.
    int placed = 0;
    for (const Line& line : lines) {
        if (!store->One("SELECT 1 FROM roomPlayers WHERE room = ? AND player = ?", {*roomId, line.id}))
            continue;
        ++placed;
        if (!store->One("SELECT 1 FROM leagueMembers WHERE player = ? AND category = '' AND week = ?", {line.id, week}))
            AssignLeague(line.id, "", week, LeagueOfNewWeek(line.id, "", week));
        if (line.score > 0)
            store->Run("UPDATE leagueMembers SET score = score + ? WHERE player = ? AND category = '' AND week = ?",
                       {line.score, line.id, week});
    }
    Log(fmt::format("ReportRoomScore: room {} placed {} of its players in the league", *roomId, placed));
    return Succeeded("null");
}

// --- High scores and the daily challenge ----------------------------------------------------------------------

AsyncServer::RankTree& AsyncServer::RankList(const RankKey& key) {
    auto [found, added] = rankLists.try_emplace(key);
    if (added) {
        const auto& [category, period, country] = key;
        const auto rows = country ? store->Query("SELECT s.score, s.player FROM scores s JOIN players p ON p.id = "
                                                 "s.player WHERE s.category = ? AND s.period = ? AND p.country = ?",
                                                 {category, period, *country})
                                  : store->Query("SELECT score, player FROM scores WHERE category = ? AND period = ?",
                                                 {category, period});
        for (const Row& row : rows)
            found->second.insert({row.Real(0), row.Text(1)});
    }
    return found->second;
}

void AsyncServer::EraseRank(const RankKey& key, const RankedScore& row) {
    if (RankList(key).erase(row))
        rankUndo.push_back({key, row, false});
}

void AsyncServer::InsertRank(const RankKey& key, const RankedScore& row) {
    if (RankList(key).insert(row).second)
        rankUndo.push_back({key, row, true});
}

void AsyncServer::UndoRanks() {
    for (auto change = rankUndo.rbegin(); change != rankUndo.rend(); ++change) {
        const auto list = rankLists.find(change->key);
        if (list == rankLists.end())
            continue;
        if (change->inserted)
            list->second.erase(change->row);
        else
            list->second.insert(change->row);
    }
    rankUndo.clear();
}

void AsyncServer::MoveRanks(const std::string& player, const std::string& from, const std::string& to) {
    if (from == to)
        return;
    std::vector<RankKey> keys;
    for (const auto& [key, list] : rankLists)
        if (const auto& country = std::get<2>(key); country && (*country == from || *country == to))
            keys.push_back(key);
    for (const RankKey& key : keys) {
        const auto& [category, period, country] = key;
        const auto row = store->One("SELECT score FROM scores WHERE player = ? AND category = ? AND period = ?",
                                    {player, category, period});
        if (!row)
            continue;
        const RankedScore mine{row->Real(0), player};
        if (*country == from)
            EraseRank(key, mine);
        else
            InsertRank(key, mine);
    }
}

void AsyncServer::KeepRankLists(const RankKey& keep, const RankKey& alsoKeep) {
    constexpr std::size_t mostLists = 64;
    while (rankLists.size() > mostLists) {
        auto smallest = rankLists.end();
        for (auto list = rankLists.begin(); list != rankLists.end(); ++list)
            if (list->first != keep && list->first != alsoKeep &&
                (smallest == rankLists.end() || list->second.size() < smallest->second.size()))
                smallest = list;
        if (smallest == rankLists.end())
            return;
        // A table let go in the middle of a call has no changes left to undo.
        std::erase_if(rankUndo, [&](const RankChange& change) { return change.key == smallest->first; });
        rankLists.erase(smallest);
    }
}

std::string AsyncServer::ReportHighscore(const Form& form, const std::string& player, bool additive) {
    const std::string category = form.Text("C");
    const auto score = ParseNumber(form.Text("S"));
    if (category.empty())
        return Failed("420");
    if (!score)
        return Failed("100");
    if (std::abs(*score) > static_cast<double>(options.settings.largestScore)) {
        Log(fmt::format("{}: a score past what the game can earn refused",
                        additive ? "ReportAdditiveHighscore" : "ReportHighscore"));
        return OutOfRange(options.settings.largestScore);
    }
    if (form.Text("ST").size() > longestTypedText) {
        Log("ReportHighscore: a score's text longer than the game writes refused");
        return RefusedBecause(fmt::format("a score's text is at most {} bytes", longestTypedText));
    }
    const std::int64_t period = ScorePeriod(category);
    // A daily challenge's score counts only on its own day.
    if (period != 0 && DailyLevel(period) != category)
        return Failed("420");
    const std::string country = store->One("SELECT country FROM players WHERE id = ?", {player})->Text(0);
    const RankKey world{category, period, std::nullopt}, local{category, period, country};
    const auto Score = [&]() -> std::optional<double> {
        const auto row = store->One("SELECT score FROM scores WHERE player = ? AND category = ? AND period = ?",
                                    {player, category, period});
        return row ? std::optional(row->Real(0)) : std::nullopt;
    };
    // Equal scores rank in the order of the players' ids, as the tables list them.
    const auto Ranks = [&](std::optional<double> value) -> std::pair<std::int64_t, std::int64_t> {
        if (!value)
            return {-1, -1};
        const RankedScore mine{*value, player};
        const auto Rank = [&](const RankKey& key) {
            return static_cast<std::int64_t>(RankList(key).order_of_key(mine)) + 1;
        };
        return {Rank(world), Rank(local)};
    };
    // The tables in memory are read before the report changes the database, so that they hold its former row. Old
    // days' tables are not kept for ever: past a few dozen, the smallest are read again when they are needed.
    RankList(world);
    RankList(local);
    KeepRankLists(world, local);
    const auto previous = Score();
    const auto was = Ranks(previous);
    // Reports that add up are bounded in their sum for the period, as one report is.
    if (additive && previous && std::abs(*previous + *score) > static_cast<double>(options.settings.largestScore)) {
        Log("ReportAdditiveHighscore: a sum past what the game can earn refused");
        return OutOfRange(options.settings.largestScore);
    }
    if (additive)
        store->Run("INSERT INTO scores (player, category, period, score) VALUES (?, ?, ?, ?) ON CONFLICT "
                   "(player, category, period) DO UPDATE SET score = score + excluded.score",
                   {player, category, period, *score});
    else
        store->Run("INSERT INTO scores (player, category, period, score, text) VALUES (?, ?, ?, ?, ?) ON CONFLICT "
                   "(player, category, period) DO UPDATE SET score = excluded.score, text = excluded.text "
                   "WHERE excluded.score > score",
                   {player, category, period, *score, form.Text("ST")});
    const auto now = Score();
    // The tables in memory follow the report: the former row goes, the new one takes its place in order.
    if (previous != now)
        for (const RankKey& key : {world, local}) {
            if (previous)
                EraseRank(key, {*previous, player});
            if (now)
                InsertRank(key, {*now, player});
        }
    const auto is = Ranks(now);
    CompactJson out;
    out.BeginObject().Key("HC").BeginObject();
    out.Key("G").BeginObject().Key("is").Integer(is.first).Key("was").Integer(was.first).EndObject();
    out.Key("Co").BeginObject().Key("is").Integer(is.second).Key("was").Integer(was.second).EndObject();
    out.EndObject();
    // A new best takes the recorded run of its game, which replaces the run of the best before.
    if (!additive && (!previous || *score > *previous))
        out.Key("SAD").Text(GhostSlot(player, category, period));
    out.EndObject();
    return Succeeded(out.Result());
}

} // namespace asyncserver
