#include "promo-server/promo_server.h"

#include <fmt/format.h>

// The system's server library was built with these.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace promoserver {

namespace {

constexpr std::string_view portalPage = "<!DOCTYPE html><html><head><title>Sign in to the network</title></head>"
                                        "<body><h1>Welcome</h1><p>Accept the terms to go on.</p></body></html>";

constexpr std::string_view emptyAnswer = R"({"productId":"{PRODUCT}","productName":"Holdvane","waterfallId":"w-empty",)"
                                         R"("queueName":"{QUEUE}","queues":[{"adUnit":"banner","queue":[]},)"
                                         R"({"adUnit":"interstitial","queue":[]},{"adUnit":"rewarded","queue":[]}]})";

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

/// A text field of a flat JSON request, enough for the queue call's "productId" and "queueName".
std::string FieldOf(const std::string& json, std::string_view key) {
    const std::string quoted = fmt::format("\"{}\"", key);
    std::size_t at = json.find(quoted);
    if (at == std::string::npos)
        return {};
    at = json.find(':', at + quoted.size());
    if (at == std::string::npos)
        return {};
    at = json.find('"', at);
    if (at == std::string::npos)
        return {};
    const std::size_t end = json.find('"', at + 1);
    return end == std::string::npos ? std::string() : json.substr(at + 1, end - at - 1);
}

/// Only plain names, so that no request reaches outside the assets folder.
bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name.size() <= 96 && name.find("..") == std::string_view::npos &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
           });
}

std::string_view ContentTypeOf(std::string_view name) {
    const auto ends = [name](std::string_view suffix) { return name.ends_with(suffix); };
    if (ends(".html"))
        return "text/html";
    if (ends(".png"))
        return "image/png";
    if (ends(".gif"))
        return "image/gif";
    if (ends(".svg"))
        return "image/svg+xml";
    if (ends(".mp4"))
        return "video/mp4";
    if (ends(".json"))
        return "application/json";
    return "application/octet-stream";
}

} // namespace

struct PromoServer::Http {
    std::unique_ptr<httplib::Server> server;
};

PromoServer::PromoServer(ServerOptions opened) : options(std::move(opened)), http(std::make_unique<Http>()) {}

PromoServer::~PromoServer() {
    Stop();
}

std::string PromoServer::BaseUrl() const {
    return fmt::format("{}://127.0.0.1:{}", options.certificate.empty() ? "http" : "https", port);
}

bool PromoServer::ParseMode(std::string_view name, Mode& mode) {
    static const std::pair<std::string_view, Mode> names[] = {
        {"normal", Mode::Normal},       {"204", Mode::NoContent},  {"400", Mode::BadRequest},
        {"500", Mode::ServerError},     {"502", Mode::BadGateway}, {"slow", Mode::Slow},
        {"portal", Mode::Portal},       {"empty", Mode::Empty},    {"other-product", Mode::OtherProduct},
        {"malformed", Mode::Malformed},
    };
    for (const auto& [known, value] : names)
        if (known == name) {
            mode = value;
            return true;
        }
    return false;
}

void PromoServer::SetMode(Mode next, int count) {
    const std::lock_guard lock(mutex);
    mode = next;
    modeCount = count;
}

void PromoServer::SetSlowDelay(double seconds) {
    const std::lock_guard lock(mutex);
    slowDelay = seconds;
}

int PromoServer::Hits(const std::string& address) const {
    const std::lock_guard lock(mutex);
    const auto found = hits.find(address);
    return found == hits.end() ? 0 : found->second;
}

int PromoServer::HitsUnder(std::string_view prefix) const {
    const std::lock_guard lock(mutex);
    int count = 0;
    for (const auto& [address, times] : hits)
        if (address.starts_with(prefix))
            count += times;
    return count;
}

std::string PromoServer::LastQueueRequest() const {
    const std::lock_guard lock(mutex);
    return lastQueueRequest;
}

void PromoServer::ResetCounts() {
    const std::lock_guard lock(mutex);
    hits.clear();
}

std::string PromoServer::CountsJson() const {
    std::string addresses;
    {
        const std::lock_guard lock(mutex);
        for (const auto& [address, times] : hits) {
            std::string quoted = address;
            ReplaceAll(quoted, "\\", "\\\\");
            ReplaceAll(quoted, "\"", "\\\"");
            addresses += fmt::format("{}\"{}\":{}", addresses.empty() ? "" : ",", quoted, times);
        }
    }
    return fmt::format(R"({{"impressions":{},"clicks":{},"queueCalls":{},"hits":{{{}}}}})",
                       HitsUnder("/track/impression/"), HitsUnder("/track/click/"), HitsUnder("/api/runtime/queue"),
                       addresses);
}

void PromoServer::Count(const std::string& address) {
    const std::lock_guard lock(mutex);
    ++hits[address];
}

void PromoServer::Log(std::string_view line) const {
    if (options.log)
        options.log(line);
}

std::string PromoServer::Expand(std::string text) const {
    ReplaceAll(text, "{BASE}", BaseUrl());
    return text;
}

std::string PromoServer::QueueAnswer(const std::string& requestBody, int& status, std::string& contentType) {
    Mode now;
    double delay;
    {
        const std::lock_guard lock(mutex);
        now = mode;
        delay = slowDelay;
        lastQueueRequest = requestBody;
        if (modeCount > 0 && --modeCount == 0) {
            mode = Mode::Normal;
            modeCount = -1;
        }
    }
    status = 200;
    contentType = "application/json";
    const std::string product = FieldOf(requestBody, "productId");
    const std::string queue = FieldOf(requestBody, "queueName");
    const auto answerOf = [&](std::string_view file, std::string_view productId) {
        std::string text = Expand(ReadFile(std::filesystem::path(options.folder) / file).value_or("{}"));
        ReplaceAll(text, "{PRODUCT}", productId);
        ReplaceAll(text, "{QUEUE}", queue);
        return text;
    };
    switch (now) {
    case Mode::NoContent: status = 204; return {};
    case Mode::BadRequest: status = 400; return R"({"error":"bad request"})";
    case Mode::ServerError: status = 500; return R"({"error":"server error"})";
    case Mode::BadGateway: status = 502; return "<html><body>Bad gateway</body></html>";
    case Mode::Portal: contentType = "text/html"; return std::string(portalPage);
    case Mode::Empty: {
        std::string text(emptyAnswer);
        ReplaceAll(text, "{PRODUCT}", product);
        ReplaceAll(text, "{QUEUE}", queue);
        return text;
    }
    case Mode::OtherProduct: return answerOf("queue.json", "com.example.another.game");
    case Mode::Malformed: return answerOf("queue_malformed.json", product);
    case Mode::Slow:
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        return answerOf("queue.json", product);
    case Mode::Normal: break;
    }
    return answerOf("queue.json", product);
}

bool PromoServer::Open(std::string* whyNot) {
    const auto fail = [whyNot](std::string reason) {
        if (whyNot)
            *whyNot = std::move(reason);
        return false;
    };
    const std::filesystem::path folder(options.folder);
    for (const char* file : {"queue.json", "queue_malformed.json", "more_games.json"})
        if (!std::filesystem::exists(folder / file))
            return fail(fmt::format("the folder {} has no {}", options.folder, file));
    if (options.certificate.empty() != options.key.empty())
        return fail("a certificate needs its key, and a key its certificate");
    if (options.certificate.empty()) {
        http->server = std::make_unique<httplib::Server>();
    } else {
        auto secure = std::make_unique<httplib::SSLServer>(options.certificate.c_str(), options.key.c_str());
        if (!secure->is_valid())
            return fail(
                fmt::format("the certificate {} or the key {} cannot be read", options.certificate, options.key));
        http->server = std::move(secure);
    }
    httplib::Server& server = *http->server;
    server.set_tcp_nodelay(true);
    server.set_keep_alive_timeout(1);

    const auto queueCall = [this](const httplib::Request& request, httplib::Response& response) {
        Count(request.path);
        std::string contentType;
        int status = 200;
        std::string body =
            request.path == "/api/runtime/queue"
                ? QueueAnswer(request.body, status, contentType)
                : Expand(ReadFile(std::filesystem::path(options.folder) / "more_games.json").value_or(""));
        if (contentType.empty())
            contentType = "application/json";
        Log(fmt::format("POST {} -> {}", request.path, status));
        response.status = status;
        if (status != 204)
            response.set_content(body, contentType);
    };
    server.Post("/api/runtime/queue", queueCall);
    server.Post("/api/runtime/MoreGamesQueue", queueCall);

    server.Get(R"(/assets/([^/]+))", [this](const httplib::Request& request, httplib::Response& response) {
        const std::string name = request.matches[1].str();
        Count(request.path);
        const auto file =
            IsPlainFileName(name) ? ReadFile(std::filesystem::path(options.folder) / "assets" / name) : std::nullopt;
        if (!file) {
            response.status = 404;
            return;
        }
        const std::string_view type = ContentTypeOf(name);
        response.set_content(type == "text/html" ? Expand(*file) : *file, std::string(type));
    });

    // Tracking links and store pages answer 200 and are counted by their whole address.
    const auto counted = [this](const httplib::Request& request, httplib::Response& response) {
        Count(request.target);
        Log(fmt::format("GET {}", request.target));
        response.set_content("ok", "text/plain");
    };
    server.Get(R"(/track/(impression|click)/.*)", counted);
    server.Get(R"(/store/.*)", counted);
    // A tracking link that answers the status it names, for the retries of a failing tracking server.
    server.Get(R"(/track/status/(\d{3}))", [this](const httplib::Request& request, httplib::Response& response) {
        Count(request.target);
        response.status = std::stoi(request.matches[1].str());
        response.set_content("status", "text/plain");
    });
    // A chain of n redirects that ends at a store page.
    server.Get(R"(/redirect/chain/(\d{1,3}))", [this](const httplib::Request& request, httplib::Response& response) {
        Count(request.target);
        const int left = std::stoi(request.matches[1].str());
        response.status = 302;
        response.set_header("Location", left <= 1 ? BaseUrl() + "/store/promoted-game"
                                                  : fmt::format("{}/redirect/chain/{}", BaseUrl(), left - 1));
    });
    server.Get("/redirect/loop", [this](const httplib::Request& request, httplib::Response& response) {
        Count(request.target);
        response.status = 302;
        response.set_header("Location", "/redirect/loop");
    });
    // A relative address, resolved against the link's own folder: /redirect/relative/start leads to
    // /redirect/relative/end.
    server.Get("/redirect/relative/start", [this](const httplib::Request& request, httplib::Response& response) {
        Count(request.target);
        response.status = 302;
        response.set_header("Location", "end?from=start");
    });
    server.Get("/redirect/relative/end", counted);
    // A chain of n redirects that ends at a game's page on a public store's web host, which a store's click target
    // opens without fetching: /redirect/store/N/PACKAGE.
    server.Get(R"(/redirect/store/(\d{1,2})/([A-Za-z0-9._]{1,64}))", [this](const httplib::Request& request,
                                                                            httplib::Response& response) {
        Count(request.target);
        const int left = std::stoi(request.matches[1].str());
        const std::string package = request.matches[2].str();
        response.status = 302;
        response.set_header("Location", left <= 1
                                            ? "https://play.google.com/store/apps/details?id=" + package
                                            : fmt::format("{}/redirect/store/{}/{}", BaseUrl(), left - 1, package));
    });
    // A redirect to this server whose address only names the store's host in its path and query: no store page, so
    // the chain goes on to a counted page here.
    server.Get("/redirect/foreign", [this](const httplib::Request& request, httplib::Response& response) {
        Count(request.target);
        response.status = 302;
        response.set_header("Location",
                            BaseUrl() + "/store/play.google.com/store/apps?next=https://play.google.com/store");
    });

    server.Post(R"(/admin/([a-z]{1,16}))", [this](const httplib::Request& request, httplib::Response& response) {
        const std::string call = request.matches[1].str();
        if (call == "mode") {
            Mode next;
            if (!ParseMode(request.get_param_value("mode"), next)) {
                response.status = 400;
                response.set_content("unknown mode", "text/plain");
                return;
            }
            const std::string count = request.get_param_value("count");
            SetMode(next, count.empty() ? -1 : std::stoi(count));
            if (const std::string delay = request.get_param_value("delay"); !delay.empty())
                SetSlowDelay(std::stod(delay));
        } else if (call == "reset") {
            ResetCounts();
            SetMode(Mode::Normal);
        } else if (call != "counts") {
            response.status = 404;
            return;
        }
        response.set_content(CountsJson(), "application/json");
    });
    server.Get("/admin/counts", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(CountsJson(), "application/json");
    });

    port = options.port == 0 ? server.bind_to_any_port(options.bind)
                             : (server.bind_to_port(options.bind, options.port) ? options.port : -1);
    if (port <= 0)
        return fail(fmt::format("cannot listen on {}:{}", options.bind, options.port));
    return true;
}

void PromoServer::Serve() {
    http->server->listen_after_bind();
}

void PromoServer::Start() {
    thread = std::thread([this] { Serve(); });
    for (int waited = 0; !http->server->is_running() && waited < 5000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void PromoServer::Stop() {
    if (http->server)
        http->server->stop();
    if (thread.joinable())
        thread.join();
}

} // namespace promoserver
