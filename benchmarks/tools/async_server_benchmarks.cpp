#include "async-server/async_server.h"
#include "brief.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

#include <atomic>
#include <fstream>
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
            body += "&P=" + player;
        if (!fields.empty())
            body += "&" + fields;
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
        player = Member(Post("GetGuestId", fmt::format("Nnam=Player{}&Co=de", seed)), "GId");
    }

    httplib::Client http;
    int seed;
    int counter = 0;
    std::string session, player;
};

double ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stod(line.substr(6));
    return 0;
}

std::unique_ptr<AsyncServer> OpenServer() {
    ServerOptions options;
    options.port = 0;
    options.settings = BenchSettings();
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
            game.player =
                Game::Member(game.Post("GetGuestId", fmt::format("Nnam=Player{}&Co=de&AD=-1|||{{}}", i)), "GId");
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

} // namespace
} // namespace asyncserver
