#include "promo-server/promo_server.h"

#include "web-server/web_server.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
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

/// Bodies of requests, at most: a queue call's is a few hundred bytes.
constexpr std::size_t largestBody = 64 * 1024;
/// Answers and pages that go out with this server's address filled in, at most; a larger page is sent as it lies.
constexpr std::size_t largestPage = 1024 * 1024;
/// Distinct addresses that the counts keep apart; past them, new addresses are counted by their first two folders.
constexpr std::size_t countedAddresses = 2000;
/// The longest part of an address that the counts keep.
constexpr std::size_t longestCountedAddress = 512;
constexpr int largestModeCount = 100000;
/// Seconds that a slow answer may take: enough for a game's time-outs, never a worker asleep for good.
constexpr double largestDelay = 10;

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

/// A regular file of the answers, at most `largestPage` bytes; empty when there is none.
std::string ReadAnswer(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (error || !std::filesystem::is_regular_file(status) || std::filesystem::file_size(path, error) > largestPage)
        return {};
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Fills the placeholders of an answer's texts with values as JSON writes them, so that a value with a quote or a
/// backslash stays inside its text.
void Fill(nlohmann::ordered_json& value, const std::vector<std::pair<std::string, std::string>>& placeholders) {
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        for (const auto& [name, with] : placeholders)
            ReplaceAll(text, name, with);
        value = text;
    } else if (value.is_structured()) {
        for (auto& item : value)
            Fill(item, placeholders);
    }
}

/// A text field of the queue call's JSON request, as "productId" and "queueName"; empty when it has none.
std::string FieldOf(const std::string& json, std::string_view key) {
    const auto request = nlohmann::json::parse(json, nullptr, false);
    if (!request.is_object())
        return {};
    const auto found = request.find(key);
    return found != request.end() && found->is_string() ? found->get<std::string>() : std::string();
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
    explicit Http(const ServerOptions& options) : log(options.log, options.logLinesPerSecond) {}
    std::unique_ptr<webserver::Server> server;
    webserver::PacedLog log;
};

PromoServer::PromoServer(ServerOptions opened) : options(std::move(opened)), http(std::make_unique<Http>(options)) {}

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
    slowDelay = std::isfinite(seconds) ? std::clamp(seconds, 0.0, largestDelay) : 0.0;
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
    nlohmann::ordered_json addresses = nlohmann::ordered_json::object();
    {
        const std::lock_guard lock(mutex);
        for (const auto& [address, times] : hits)
            addresses[address] = times;
    }
    nlohmann::ordered_json counts = {{"impressions", HitsUnder("/track/impression/")},
                                     {"clicks", HitsUnder("/track/click/")},
                                     {"queueCalls", HitsUnder("/api/runtime/queue")},
                                     {"hits", std::move(addresses)}};
    return counts.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void PromoServer::Count(const std::string& address) {
    std::string kept = address.substr(0, longestCountedAddress);
    const std::lock_guard lock(mutex);
    if (hits.size() >= countedAddresses && !hits.contains(kept)) {
        // The counts stay bounded: a new address past their room is counted with its folder's others.
        const std::size_t first = kept.find('/', 1);
        const std::size_t second = first == std::string::npos ? std::string::npos : kept.find('/', first + 1);
        kept = (second == std::string::npos ? kept.substr(0, first) : kept.substr(0, second + 1)) + "...";
    }
    ++hits[kept];
}

void PromoServer::Log(std::string_view line) const {
    http->log(line);
}

void PromoServer::Limit(std::string_view line) const {
    if (options.limits)
        options.limits(line);
    else if (options.log)
        options.log(line);
}

std::string PromoServer::Expand(std::string text) const {
    ReplaceAll(text, "{BASE}", BaseUrl());
    return text;
}

std::string PromoServer::QueueAnswer(const std::string& requestBody, int& status, std::string& contentType,
                                     double& wait) {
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
    // The answer's texts take the request's values through the JSON writer, whatever characters they hold.
    const auto answerOf = [&](std::string_view file, const std::string& productId) {
        const std::string text = ReadAnswer(std::filesystem::path(options.folder) / file);
        auto answer = nlohmann::ordered_json::parse(text, nullptr, false);
        if (answer.is_discarded())
            return std::string("{}");
        Fill(answer, {{"{BASE}", BaseUrl()}, {"{PRODUCT}", productId}, {"{QUEUE}", queue}});
        return answer.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    };
    switch (now) {
    case Mode::NoContent: status = 204; return {};
    case Mode::BadRequest: status = 400; return R"({"error":"bad request"})";
    case Mode::ServerError: status = 500; return R"({"error":"server error"})";
    case Mode::BadGateway: status = 502; return "<html><body>Bad gateway</body></html>";
    case Mode::Portal: contentType = "text/html"; return std::string(portalPage);
    case Mode::Empty: {
        auto answer = nlohmann::ordered_json::parse(emptyAnswer);
        Fill(answer, {{"{PRODUCT}", product}, {"{QUEUE}", queue}});
        return answer.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
    case Mode::OtherProduct: return answerOf("queue.json", "com.example.another.game");
    case Mode::Malformed: return answerOf("queue_malformed.json", product);
    case Mode::Slow:
        // The answer waits on the server's timer, not on a worker, which goes on to the next call.
        wait = delay;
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
    webserver::Options served;
    served.bind = options.bind;
    served.port = options.port;
    served.certificate = options.certificate;
    served.key = options.key;
    // The queue calls' bodies are a few hundred bytes of JSON; nothing else takes a body.
    served.largestBody = largestBody;
    served.workers = 16;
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

void PromoServer::Route(const webserver::Request& request, webserver::Response& response) {
    const std::string& path = request.path;
    const bool get = request.method == "GET" || request.method == "HEAD", post = request.method == "POST";
    const auto redirect = [&](std::string location) {
        Count(request.target);
        response.status = 302;
        response.SetHeader("Location", std::move(location));
    };
    const auto digits = [](std::string_view text, std::size_t longest) {
        return !text.empty() && text.size() <= longest &&
               std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
    };
    if (post && (path == "/api/runtime/queue" || path == "/api/runtime/MoreGamesQueue")) {
        Count(path);
        std::string contentType = "application/json";
        int status = 200;
        double wait = 0;
        std::string body = path == "/api/runtime/queue"
                               ? QueueAnswer(request.body, status, contentType, wait)
                               : Expand(ReadAnswer(std::filesystem::path(options.folder) / "more_games.json"));
        Log(fmt::format("POST {} -> {}", path, status));
        response.status = status;
        response.contentType = contentType;
        response.delay = wait;
        if (status != 204)
            response.body = std::move(body);
    } else if (get && path.starts_with("/assets/")) {
        Count(path);
        ServeAsset(path.substr(8), response);
    } else if (get && (path.starts_with("/track/impression/") || path.starts_with("/track/click/") ||
                       path.starts_with("/store/") || path == "/redirect/relative/end")) {
        // Tracking links and store pages answer 200 and are counted by their whole address.
        Count(request.target);
        Log(fmt::format("GET {}", request.target.substr(0, 200)));
        response.body = "ok";
    } else if (get && path.starts_with("/track/status/") && digits(path.substr(14), 3)) {
        // A tracking link that answers the status it names, for the retries of a failing tracking server.
        // Only final statuses are answered: a 1xx would tell the client that another answer follows, and 204 and
        // 304 carry no body.
        Count(request.target);
        const int status = std::stoi(path.substr(14));
        response.status = status >= 200 && status <= 599 ? status : 400;
        response.body = status == 204 || status == 304 ? "" : "status";
    } else if (get && path.starts_with("/redirect/chain/") && digits(path.substr(16), 3)) {
        // A chain of n redirects that ends at a store page.
        const int left = std::stoi(path.substr(16));
        redirect(left <= 1 ? BaseUrl() + "/store/promoted-game"
                           : fmt::format("{}/redirect/chain/{}", BaseUrl(), left - 1));
    } else if (get && path == "/redirect/loop") {
        redirect("/redirect/loop");
    } else if (get && path == "/redirect/relative/start") {
        // A relative address, resolved against the link's own folder: /redirect/relative/start leads to
        // /redirect/relative/end.
        redirect("end?from=start");
    } else if (get && path.starts_with("/redirect/store/")) {
        // A chain of n redirects that ends at a game's page on a public store's web host, which a store's click
        // target opens without fetching: /redirect/store/N/PACKAGE.
        const std::string rest = path.substr(16);
        const std::size_t slash = rest.find('/');
        const std::string count = rest.substr(0, slash);
        const std::string package = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        const bool plain = !package.empty() && package.size() <= 64 && std::ranges::all_of(package, [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
        });
        if (!digits(count, 2) || !plain) {
            response.status = 404;
            return;
        }
        const int left = std::stoi(count);
        redirect(left <= 1 ? "https://play.google.com/store/apps/details?id=" + package
                           : fmt::format("{}/redirect/store/{}/{}", BaseUrl(), left - 1, package));
    } else if (get && path == "/redirect/foreign") {
        // A redirect to this server whose address only names the store's host in its path and query: no store page,
        // so the chain goes on to a counted page here.
        redirect(BaseUrl() + "/store/play.google.com/store/apps?next=https://play.google.com/store");
    } else if ((post || get) && path.starts_with("/admin/")) {
        // The test's own calls change what every game sees: only this machine may make them.
        if (!request.FromLoopback()) {
            response.status = 403;
            response.body = "admin calls are taken from this machine only";
            return;
        }
        const std::string call = path.substr(7);
        if (post && call == "mode") {
            if (std::string refused = SetModeBy(request.body); !refused.empty()) {
                response.status = 400;
                response.body = std::move(refused);
                return;
            }
        } else if (post && call == "reset") {
            ResetCounts();
            SetMode(Mode::Normal);
        } else if (call != "counts") {
            response.status = 404;
            return;
        }
        response.contentType = "application/json";
        response.body = CountsJson();
    } else {
        response.status = 404;
        response.body = "no such page";
    }
}

std::string PromoServer::SetModeBy(const std::string& form) {
    Mode next;
    if (!ParseMode(webserver::FormField(form, "mode"), next))
        return "unknown mode";
    int count = -1;
    if (const std::string text = webserver::FormField(form, "count"); !text.empty()) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        if (error != std::errc() || end != text.data() + text.size() || count < -1 || count > largestModeCount)
            return fmt::format("the count is a whole number from -1 (for good) to {}", largestModeCount);
    }
    std::optional<double> delay;
    if (const std::string text = webserver::FormField(form, "delay"); !text.empty()) {
        double seconds = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) || seconds < 0 ||
            seconds > largestDelay)
            return fmt::format("the delay is a number of seconds from 0 to {}", largestDelay);
        delay = seconds;
    }
    SetMode(next, count);
    if (delay)
        SetSlowDelay(*delay);
    return {};
}

void PromoServer::ServeAsset(const std::string& name, webserver::Response& response) {
    response.status = 404;
    response.body = "no such asset";
    if (!IsPlainFileName(name))
        return;
    // Only a regular file of the folder itself: a link at any step below the answer folder (the assets folder
    // included), a device or a pipe is no asset. Nothing is opened in a way that waits, so a pipe holds no worker.
    const int folder = open(options.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    const int assets = openat(folder, "assets", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(folder);
    if (assets < 0)
        return;
    const int file = openat(assets, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    close(assets);
    if (file < 0)
        return;
    struct stat status {};
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(file);
        return;
    }
    const std::string_view type = ContentTypeOf(name);
    response.status = 200;
    response.contentType = std::string(type);
    response.body.clear();
    // Pages carry this server's address, which goes in before they are sent; everything else is sent as it lies,
    // piece by piece, so that a large file takes no memory.
    if (type == "text/html" && status.st_size <= static_cast<off_t>(largestPage)) {
        std::string text(static_cast<std::size_t>(status.st_size), '\0');
        const ssize_t read = pread(file, text.data(), text.size(), 0);
        close(file);
        text.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
        response.body = Expand(std::move(text));
        return;
    }
    response.file = file;
    response.fileSize = static_cast<std::uint64_t>(status.st_size);
}

void PromoServer::Serve() {
    if (http->server)
        http->server->Serve();
}

void PromoServer::Start() {
    if (http->server)
        http->server->Start();
}

void PromoServer::Stop() {
    if (http->server)
        http->server->Stop();
}

} // namespace promoserver
