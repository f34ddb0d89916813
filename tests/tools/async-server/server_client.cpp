#include "server_client.h"

#include <fmt/format.h>

#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

namespace asyncserver::testing {

ServerSettings TestSettings() {
    ServerSettings settings;
    settings.applicationId = "7";
    settings.applicationCode = "test-application-code";
    settings.sessionSalt = "a:0123456789abcdefghijklmnopqrstu:";
    settings.rewardCode = "test-reward-cd";
    settings.leagueThresholds = {5, 10};
    settings.leagueCount = 3;
    settings.leagueRewardPlaces = 1;
    settings.leagueRewards = {{{"COINS", 100}}, {{"COINS", 250}, {"COINS2", 3}}};
    settings.promotionRanges = {{1, 1, 1}};
    settings.dailyLevels = {"Challenges/challenge01", "Challenges/challenge02"};
    return settings;
}

struct GameClient::Connection {
    explicit Connection(int port) : http("127.0.0.1", port) { http.set_read_timeout(10, 0); }
    httplib::Client http;
};

GameClient::GameClient(int port, ServerSettings used)
    : settings(std::move(used)), connection(std::make_unique<Connection>(port)) {}

GameClient::~GameClient() = default;
GameClient::GameClient(GameClient&&) noexcept = default;

void GameClient::ComeFrom(const std::string& address) {
    connection->http.set_interface(address);
}

void GameClient::SendHeaders(const Fields& headers) {
    connection->http.set_default_headers(httplib::Headers(headers.begin(), headers.end()));
}

std::string GameClient::Post(const std::string& call, const Fields& fields, std::string stamp) {
    if (stamp.empty())
        stamp =
            Md5(fmt::format("{}{}QWERTYUIOPASDFGH", counter++, reinterpret_cast<std::uintptr_t>(this))).substr(0, 16);
    lastStamp = stamp;
    httplib::Params form;
    std::vector<std::pair<std::string, std::string>> ordered;
    ordered.emplace_back("r", stamp);
    if (call == "StartSession") {
        ordered.emplace_back("auth", Md5(settings.sessionSalt + stamp));
    } else {
        ordered.emplace_back("auth",
                             Md5(fmt::format("a:{}:{}:{}", settings.applicationId, stamp, settings.applicationCode)));
        ordered.emplace_back("Ap", settings.applicationId);
        ordered.emplace_back("sessid", session);
        if (!player.empty() && call != "GetGuestId" && call != "GetApplicationInfo") {
            ordered.emplace_back("P", player);
            // A resend with the stamp of a call before goes with that call's number, as the game resends its form.
            auto [number, added] = numbers.try_emplace(stamp, 0);
            if (added)
                number->second = NextNumber();
            ordered.emplace_back("n", std::to_string(number->second));
        }
    }
    for (const auto& field : fields) {
        auto same = std::find_if(ordered.begin(), ordered.end(), [&](const auto& f) { return f.first == field.first; });
        if (same != ordered.end())
            same->second = field.second;
        else
            ordered.push_back(field);
    }
    // The game signs the whole finished form with the player's key, last.
    const bool named = std::ranges::any_of(ordered, [](const auto& f) { return f.first == "P"; });
    const bool proven = std::ranges::any_of(ordered, [](const auto& f) { return f.first == "Pk"; });
    if (named && !proven && !key.empty())
        ordered.emplace_back("Pk", SignedCallProof(key, call, ordered));
    lastForm = ordered;
    return PostRaw("/api/" + call, FormBody(ordered));
}

std::string FormBody(const Fields& form) {
    std::string body;
    for (const auto& [name, value] : form)
        body += (body.empty() ? "" : "&") + httplib::detail::encode_query_param(name) + "=" +
                httplib::detail::encode_query_param(value);
    return body;
}

std::string GameClient::PostRaw(const std::string& path, const std::string& body) {
    auto result = connection->http.Post(path, body, "application/x-www-form-urlencoded");
    if (!result)
        return "no answer";
    return fmt::format("{}", result->status == 200 ? result->body : fmt::format("HTTP {}", result->status));
}

Json GameClient::Call(const std::string& call, const Fields& fields, std::string stamp) {
    const std::string body = Post(call, fields, std::move(stamp));
    Json answer = Json::parse(body, nullptr, false);
    return answer.is_discarded() ? Json(body) : answer;
}

Json GameClient::Admin(const std::string& call, const Fields& fields) {
    std::string body;
    for (const auto& [name, value] : fields)
        body += (body.empty() ? "" : "&") + name + "=" + value;
    return Json::parse(PostRaw("/admin/" + call, body), nullptr, false);
}

std::pair<int, std::string> GameClient::Upload(const std::string& bytes, const std::string& name,
                                               const std::string& type, std::string number) {
    if (number.empty())
        number = std::to_string(NextNumber());
    const std::string proof = SignedCallProof(
        key, "FileUpload",
        {{"action", "level upload"}, {"sessid", session}, {"P", player}, {"n", number}, {"file", bytes}});
    const auto result = connection->http.Post("/FileUpload.php", httplib::MultipartFormDataItems{
                                                                     {"action", "level upload", "", ""},
                                                                     {"sessid", session, "", ""},
                                                                     {"P", player, "", ""},
                                                                     {"n", number, "", ""},
                                                                     {"Pk", proof, "", ""},
                                                                     {"file", bytes, name, type},
                                                                 });
    return result ? std::pair(result->status, result->body) : std::pair(0, std::string("no answer"));
}

Fields GameClient::GhostForm(const std::string& slot, const std::string& run) {
    Fields form{{"AD", run}, {"sessid", session}, {"P", player}, {"n", std::to_string(NextNumber())}};
    form.emplace_back("Pk", SignedCallProof(key, "ghost/" + slot.substr(slot.rfind('/') + 1), form));
    return form;
}

std::string GameClient::GraphQuery(const std::string& path) {
    const std::string number = std::to_string(NextNumber());
    return "?proof=" + SignedCallProof(key, "graph", {{"graph", path}, {"sessid", session}, {"n", number}}) +
           "&sessid=" + session + "&n=" + number;
}

void GameClient::StartSession() {
    session = Call("StartSession")["Data"]["sessid"].get<std::string>();
}

void GameClient::SignUp(const std::string& nickname, const std::string& country) {
    StartSession();
    const Json guest = Call("GetGuestId", {{"Nnam", nickname}, {"Co", country}})["Data"];
    player = guest["GId"].get<std::string>();
    key = guest["Pk"].get<std::string>();
}

bool MakeCrowdAccount(GameClient& crowd) {
    const Json session = crowd.Call("StartSession");
    if (!session.is_object() || session["Ss"] != true)
        return false;
    crowd.session = session["Data"]["sessid"];
    const Json guest = crowd.Call("GetGuestId", {{"Nnam", "Crowd"}, {"Co", "fr"}});
    if (guest["Ss"] != true)
        return false;
    crowd.player = guest["Data"]["GId"];
    crowd.key = guest["Data"]["Pk"];
    crowd.Call("SetPlayerData",
               {{"D", std::string(1000, 'd')}, {"SHP", std::string(4096, 's')}, {"AD", std::string(4096, 'a')}});
    for (int i = 0; i < 3; ++i)
        crowd.Call("SetStatus", {{"Us", "active"}});
    return true;
}

std::string PlaysAsAtAStart(GameClient& who, int score) {
    const Json session = who.Call("StartSession");
    if (!session.is_object() || session["Ss"] != true)
        return "StartSession: " + session.dump();
    who.session = session["Data"]["sessid"];
    const Json report = who.Call("ReportHighscore", {{"C", "speed"}, {"S", std::to_string(score)}});
    if (report["Ss"] != true)
        return "ReportHighscore: " + report.dump();
    const Json data = who.Call("SetPlayerData", {{"Nnam", "Playing"}, {"Co", "de"}, {"Ulvl", "4"}});
    if (data["Ss"] != true)
        return "SetPlayerData: " + data.dump();
    return {};
}

} // namespace asyncserver::testing
