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
        if (!player.empty() && call != "GetGuestId" && call != "GetApplicationInfo")
            ordered.emplace_back("P", player);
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
        ordered.emplace_back("Pk", CallProof(key, ordered));
    lastForm = ordered;
    std::string body;
    for (const auto& [name, value] : ordered)
        body += (body.empty() ? "" : "&") + httplib::detail::encode_query_param(name) + "=" +
                httplib::detail::encode_query_param(value);
    return PostRaw("/api/" + call, body);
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
                                               const std::string& type) {
    const std::string proof =
        CallProof(key, {{"action", "level upload"}, {"sessid", session}, {"P", player}, {"file", bytes}});
    const auto result = connection->http.Post("/FileUpload.php", httplib::MultipartFormDataItems{
                                                                     {"action", "level upload", "", ""},
                                                                     {"sessid", session, "", ""},
                                                                     {"P", player, "", ""},
                                                                     {"Pk", proof, "", ""},
                                                                     {"file", bytes, name, type},
                                                                 });
    return result ? std::pair(result->status, result->body) : std::pair(0, std::string("no answer"));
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

} // namespace asyncserver::testing
