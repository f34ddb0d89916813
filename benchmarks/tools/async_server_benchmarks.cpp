#include "async-server/async_server.h"
#include "brief.h"
#include "web-server/web_server.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ranges>
#include <thread>

namespace asyncserver {
namespace {

ServerSettings BenchSettings() {
    ServerSettings settings;
    settings.applicationId = "7";
    settings.applicationCode = "bench-application-code";
    settings.sessionSalt = "a:0123456789abcdefghijklmnopqrstu:";
    settings.rewardCode = "bench-reward-c";
    return settings;
}

/// One game's side of the wire: signs its forms as the client does, on a kept-alive connection.
class Game {
public:
    Game(int port, int seed) : http("127.0.0.1", port), seed(seed) {
        http.set_keep_alive(true);
        http.set_tcp_nodelay(true);
    }

    std::string Post(const std::string& call, const std::string& fields) {
        const std::string r = Md5(fmt::format("{}-{}-stamp", seed, counter++)).substr(0, 16);
        const ServerSettings settings = BenchSettings();
        const std::string auth =
            call == "StartSession"
                ? Md5(settings.sessionSalt + r)
                : Md5(fmt::format("a:{}:{}:{}", settings.applicationId, r, settings.applicationCode));
        std::string body = fmt::format("r={}&auth={}", r, auth);
        if (call != "StartSession")
            body += fmt::format("&Ap={}&sessid={}", settings.applicationId, session);
        if (!player.empty())
            body += fmt::format("&P={}&n={}", player, counter);
        if (!fields.empty())
            body += "&" + fields;
        // The key signs the call and the whole form; the benchmarks' fields hold nothing that the form's encoding
        // changes.
        if (!player.empty() && !key.empty()) {
            std::vector<std::pair<std::string, std::string>> form;
            for (const std::string_view part :
                 std::views::split(std::string_view(body), '&') |
                     std::views::transform([](auto range) { return std::string_view(range.begin(), range.end()); })) {
                const std::size_t equals = part.find('=');
                form.emplace_back(part.substr(0, equals), part.substr(equals + 1));
            }
            body += "&Pk=" + SignedCallProof(key, call, form);
        }
        auto result = http.Post("/api/" + call, body, "application/x-www-form-urlencoded");
        return result ? result->body : std::string();
    }

    /// Takes the text of a member of the answer, such as "sessid".
    static std::string Member(const std::string& answer, const std::string& name) {
        const std::size_t at = answer.find("\"" + name + "\":\"");
        if (at == std::string::npos)
            return {};
        const std::size_t start = at + name.size() + 4;
        return answer.substr(start, answer.find('"', start) - start);
    }

    void SignUp() {
        session = Member(Post("StartSession", ""), "sessid");
        const std::string guest = Post("GetGuestId", fmt::format("Nnam=Player{}&Co=de", seed));
        player = Member(guest, "GId");
        key = Member(guest, "Pk");
    }

    httplib::Client http;
    int seed;
    int counter = 0;
    std::string session, player, key;
};

double ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stod(line.substr(6));
    return 0;
}

std::unique_ptr<AsyncServer> OpenServer(const std::string& database = {}) {
    ServerOptions options;
    options.database = database;
    options.port = 0;
    options.settings = BenchSettings();
    // Every game of a run registers from this machine's one address.
    options.addressGuestsPerHour = std::int64_t{1} << 40;
    auto server = std::make_unique<AsyncServer>(std::move(options));
    if (!server->Open())
        return nullptr;
    server->Start();
    return server;
}

/// Best-score reports, each a whole signed request over HTTP, from games on four threads at once, as the league's
/// busiest call after a match: requests answered a second, through the envelope, the session and player checks,
/// the database write and the kept answer for a re-send.
void AsyncServerReportsHighscores(benchmark::State& state) {
    auto server = OpenServer();
    if (!server) {
        state.SkipWithError("no port");
        return;
    }
    constexpr int threads = 4;
    const int perThread = holdvane::benchmarks::Brief() ? 50 : 2000;
    std::vector<std::unique_ptr<Game>> games;
    for (int i = 0; i < threads; ++i) {
        games.push_back(std::make_unique<Game>(server->Port(), i));
        games.back()->SignUp();
    }
    std::int64_t answered = 0;
    std::atomic<int> refused = 0;
    for (auto _ : state) {
        std::vector<std::thread> workers;
        for (auto& game : games)
            workers.emplace_back([&, g = game.get()] {
                for (int i = 0; i < perThread; ++i)
                    if (g->Post("ReportHighscore", fmt::format("S={}&ST={}&C=open", i, i)).find("\"Ss\":true") ==
                        std::string::npos)
                        ++refused;
            });
        for (auto& worker : workers)
            worker.join();
        answered += threads * perThread;
    }
    if (refused > 0)
        state.SkipWithError("a report was refused");
    state.counters["requests_per_second"] =
        benchmark::Counter(static_cast<double>(answered), benchmark::Counter::kIsRate);
}
BENCHMARK(AsyncServerReportsHighscores)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

/// What a thousand players who registered, sent their data, played a room and reported a score take of the server's
/// memory, with the database in memory.
void AsyncServerMemoryPerThousandPlayers(benchmark::State& state) {
    const int players = holdvane::benchmarks::Brief() ? 200 : 5000;
    double kilobytes = 0;
    for (auto _ : state) {
        auto server = OpenServer();
        if (!server) {
            state.SkipWithError("no port");
            return;
        }
        Game game(server->Port(), 0);
        game.SignUp();
        const double before = ResidentKilobytes();
        for (int i = 0; i < players; ++i) {
            game.player.clear();
            const std::string guest = game.Post("GetGuestId", fmt::format("Nnam=Player{}&Co=de&AD=-1|||{{}}", i));
            game.player = Game::Member(guest, "GId");
            game.key = Game::Member(guest, "Pk");
            game.Post("SetPlayerData", fmt::format("Nnam=Player{}&Ulvl={}&Co=de", i, i % 30));
            game.Post("ManageLeagueLevel", "Lvl=0");
            const std::string room = Game::Member(game.Post("FillUpRoom", "R_max=1&EC=match"), "R");
            game.Post("ReportRoomScore", fmt::format("Rid={}&rr={},1,{}", room, game.player, i % 50 + 1));
            game.Post("ReportHighscore", fmt::format("S={}&C=open", i));
        }
        kilobytes = ResidentKilobytes() - before;
        if (server->PlayerCount() != players + 1)
            state.SkipWithError("a player is missing");
    }
    state.counters["kB_per_1000_players"] = kilobytes * 1000 / players;
}
BENCHMARK(AsyncServerMemoryPerThousandPlayers)->Unit(benchmark::kMillisecond)->Iterations(1);

/// Calls answered a second, and how long they waited, with `clients` games that each send their next call as soon as
/// the last was answered, each on a connection of its own kept alive.
struct Load {
    double perSecond = 0;
    double p50 = 0;
    double p99 = 0;
    std::int64_t failed = 0;
};

Load RunClients(int port, int clients, int callsEach, const std::function<bool(Game&, int)>& call) {
    std::vector<std::unique_ptr<Game>> games;
    for (int i = 0; i < clients; ++i) {
        games.push_back(std::make_unique<Game>(port, i));
        games.back()->http.set_read_timeout(30);
        games.back()->SignUp();
    }
    std::mutex mutex;
    std::vector<double> waits;
    std::atomic<std::int64_t> failed = 0;
    std::atomic<int> ready = 0;
    std::atomic<bool> go = false;
    std::vector<std::thread> threads;
    for (auto& game : games)
        threads.emplace_back([&, g = game.get()] {
            std::vector<double> own;
            ++ready;
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < callsEach; ++i) {
                const auto start = std::chrono::steady_clock::now();
                if (!call(*g, i))
                    ++failed;
                own.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
            std::lock_guard guard(mutex);
            waits.insert(waits.end(), own.begin(), own.end());
        });
    while (ready < clients)
        std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ranges::sort(waits);
    Load load;
    load.perSecond = static_cast<double>(waits.size()) / seconds;
    load.p50 = waits[waits.size() / 2];
    load.p99 = waits[std::min(waits.size() - 1, waits.size() * 99 / 100)];
    load.failed = failed;
    return load;
}

void Report(benchmark::State& state, const Load& load) {
    state.counters["requests_per_second"] = load.perSecond;
    state.counters["p50_ms"] = load.p50;
    state.counters["p99_ms"] = load.p99;
    state.counters["failed"] = static_cast<double>(load.failed);
    if (load.failed > 0)
        state.SkipWithError("calls failed");
}

/// One game's next additive score report; false when it was refused.
bool ReportScore(Game& game, int i) {
    return game.Post("ReportAdditiveHighscore", fmt::format("S={}&C=open", i % 7 + 1)).find("\"Ss\":true") !=
           std::string::npos;
}

int CallsEach(int clients) {
    return holdvane::benchmarks::Brief() ? 10 : std::max(40, 20000 / clients);
}

/// 1, 16, 200 and 1,000 games at once, each run once on the wall clock: the server's threads do the work.
void UnderClients(benchmark::internal::Benchmark* runs) {
    runs->Arg(1)->Arg(16)->Arg(200);
    if (!holdvane::benchmarks::Brief())
        runs->Arg(1000);
    runs->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

/// One game's next best score: each report beats the last, so it is ranked before and after and names a ghost slot.
bool ReportBest(Game& game, int i) {
    return game.Post("ReportHighscore", fmt::format("S={}&ST={}&C=open", i + 1, i + 1)).find("\"Ss\":true") !=
           std::string::npos;
}

/// `clients` games at once against a server of their own, each sending `call` as soon as its last was answered, once
/// `fill` has put in the server what the run starts from.
void ServerUnderClients(benchmark::State& state, const std::function<void(int port)>& fill,
                        const std::function<bool(Game&, int)>& call) {
    const int clients = static_cast<int>(state.range(0));
    Load load;
    for (auto _ : state) {
        auto server = OpenServer();
        if (!server) {
            state.SkipWithError("no port");
            return;
        }
        fill(server->Port());
        load = RunClients(server->Port(), clients, CallsEach(clients), call);
    }
    Report(state, load);
}

/// Additive score reports, the league's busiest write, from 1, 16 and 200 games at once: the whole server, with
/// its envelope, session and player checks, the database write and the answer kept for a re-send.
void AsyncServerCallsUnderClients(benchmark::State& state) {
    ServerUnderClients(
        state, [](int) {}, ReportScore);
}
BENCHMARK(AsyncServerCallsUnderClients)->Apply(UnderClients);

/// Best-score reports from 1, 16, 200 and 1,000 games at once into a table that already holds 1,000 players: a
/// report's cost is its rank's search, not a count of the rows above it, so it does not grow with the table.
void AsyncServerBestScoresUnderClients(benchmark::State& state) {
    ServerUnderClients(
        state,
        [](int port) {
            httplib::Client admin("127.0.0.1", port);
            admin.Post("/admin/Fill", "count=1000&seed=4&scores=open", "application/x-www-form-urlencoded");
        },
        ReportBest);
}
BENCHMARK(AsyncServerBestScoresUnderClients)->Apply(UnderClients);

/// The anchor beside it: the same HTTP server with nothing but one SQLite insert a call, in a database in memory
/// under one lock, answered with the same envelope.
void AsyncServerBareAnchorUnderClients(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    Load load;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db, "CREATE TABLE calls (id INTEGER PRIMARY KEY, body TEXT NOT NULL)", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO calls (body) VALUES (?)", -1, &insert, nullptr);
        std::mutex lock;
        webserver::Options options;
        webserver::Server server(options, [&](const webserver::Request& request, webserver::Response& response) {
            {
                std::lock_guard guard(lock);
                sqlite3_bind_text(insert, 1, request.body.data(), static_cast<int>(request.body.size()),
                                  SQLITE_TRANSIENT);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
            response.contentType = "application/json";
            response.body = request.path == "/api/StartSession" ? R"({"Ss":true,"Data":{"sessid":"s"}})"
                            : request.path == "/api/GetGuestId" ? R"({"Ss":true,"Data":{"GId":"g_1"}})"
                                                                : R"({"Ss":true,"Data":null})";
        });
        if (!server.Open()) {
            state.SkipWithError("no port");
            return;
        }
        server.Start();
        load = RunClients(server.Port(), clients, CallsEach(clients), ReportScore);
        server.Stop();
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    Report(state, load);
}
BENCHMARK(AsyncServerBareAnchorUnderClients)->Apply(UnderClients);

/// Puts `rows` made-up players, each with a score in the table "open" from 0 to a million, into the server's database
/// file beside the server, in one transaction.
void FillScores(const std::string& database, int rows) {
    sqlite3* db = nullptr;
    sqlite3_open(database.c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* player = nullptr;
    sqlite3_stmt* score = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO players (id, nickname, country, created, secret) VALUES (?, 'filled', ?, 0, '')",
                       -1, &player, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO scores (player, category, period, score) VALUES (?, 'open', 0, ?)", -1, &score,
                       nullptr);
    static constexpr const char* countries[] = {"de", "en", "es", "fr", "it", "pl", "pt", "br"};
    for (int i = 0; i < rows; ++i) {
        const std::string id = fmt::format("g_filled{}", i);
        sqlite3_bind_text(player, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(player, 2, countries[i % 8], -1, SQLITE_STATIC);
        sqlite3_step(player);
        sqlite3_reset(player);
        sqlite3_bind_text(score, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(score, 2, static_cast<double>((static_cast<std::int64_t>(i) * 7919) % 1000000));
        sqlite3_step(score);
        sqlite3_reset(score);
    }
    sqlite3_finalize(player);
    sqlite3_finalize(score);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // The rows go from the log of writes into the file now, not in the first calls that the clock times.
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

/// The calls of a game between matches as it sends them: its data with its country ("Co") at each start, level change
/// and match, and best scores that land in the middle of the table; now and then the player moves to another
/// country, which moves his rows between the countries' tables.
bool PlayAndReport(Game& game, int i) {
    const std::string answer =
        i % 3 == 0
            ? game.Post("SetPlayerData",
                        fmt::format("Nnam=P{}&Ulvl={}&Co={}", game.seed, i % 30, i % 30 == 15 ? "fr" : "de"))
            : game.Post("ReportHighscore", fmt::format("S={}&ST={}&C=open", 500000 + game.seed % 1000 * 1000 + i, i));
    return answer.find("\"Ss\":true") != std::string::npos;
}

/// Reports and player data mixed as the game sends them, from 1, 16 and 200 games, into an empty table and into one
/// of 500,000 scores (`state.range(1)`): neither call's cost grows with the table.
void AsyncServerReportsAmongManyScores(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    const int rows = holdvane::benchmarks::Brief() ? std::min<int>(20000, static_cast<int>(state.range(1)))
                                                   : static_cast<int>(state.range(1));
    Load load;
    for (auto _ : state) {
        const std::string database =
            fmt::format("{}/holdvane-bench-scores-{}.db", std::filesystem::temp_directory_path().string(), getpid());
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(database + suffix);
        auto server = OpenServer(database);
        if (!server) {
            state.SkipWithError("no port");
            return;
        }
        FillScores(database, rows);
        // Reports read the world's and the countries' tables into memory before the clock starts, as the first ones
        // after a restart do.
        Game first(server->Port(), 999);
        first.SignUp();
        if (!PlayAndReport(first, 1) || !PlayAndReport(first, 15) || !PlayAndReport(first, 16)) {
            state.SkipWithError("the first reports were refused");
            return;
        }
        load = RunClients(server->Port(), clients, CallsEach(clients), PlayAndReport);
        server->Stop();
        server.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(database + suffix);
    }
    Report(state, load);
}
BENCHMARK(AsyncServerReportsAmongManyScores)
    ->ArgsProduct({{1, 16, 200}, {0, 500000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
} // namespace asyncserver
