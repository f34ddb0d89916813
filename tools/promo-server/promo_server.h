#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace webserver {
struct Request;
struct Response;
} // namespace webserver

namespace promoserver {

struct ServerOptions {
    /// The folder of answers and assets: queue.json, more_games.json and assets/.
    std::string folder;
    std::string bind = "127.0.0.1";
    /// 0 takes a free one.
    int port = 8090;
    /// With both, the server speaks TLS with this certificate chain and key (PEM files).
    std::string certificate;
    std::string key;
    /// Signals that stop `Serve`, for the program that runs the server.
    std::vector<int> stopSignals;
    /// Where a line about each call goes, at most `logLinesPerSecond` of them a second.
    std::function<void(std::string_view)> log;
    int logLinesPerSecond = 200;
    /// Where the lines about the server's own bounds go (reached, once a stretch): the descriptor limit, what all
    /// connections may hold. Unset, they go to `log`.
    std::function<void(std::string_view)> limits;
    /// Seconds that a whole request may take to come, however steadily it trickles.
    int requestSeconds = 30;
};

/// How the queue calls are answered. `Normal` serves the folder's answer; the others are the failures a game
/// must live through.
enum class Mode {
    Normal,
    NoContent,    ///< 204
    BadRequest,   ///< 400
    ServerError,  ///< 500
    BadGateway,   ///< 502
    Slow,         ///< the normal answer after a delay
    Portal,       ///< an HTML page with status 200, as a captive portal gives
    Empty,        ///< every queue empty
    OtherProduct, ///< the answer of another game
    Malformed,    ///< the normal items between items that cannot be shown
};

/// A test server of cross-promotion: the waterfall's queue and more-games calls, the promotions' assets, and
/// tracking links whose hits it counts per address. See docs/promo-server.md.
class PromoServer {
public:
    explicit PromoServer(ServerOptions options);
    ~PromoServer();

    /// Binds the port; false, with the reason, when it cannot or when the folder lacks its answers.
    bool Open(std::string* whyNot = nullptr);
    int Port() const { return port; }
    /// "http://127.0.0.1:PORT" or "https://…".
    std::string BaseUrl() const;
    /// Serves until `Stop`, on the calling thread.
    void Serve();
    /// Serves on a thread of its own.
    void Start();
    void Stop();

    /// The mode of the next `count` queue calls (all of them when negative), after which they are answered normally.
    void SetMode(Mode mode, int count = -1);
    /// By its name in admin calls: "normal", "204", "400", "500", "502", "slow", "portal", "empty", "other-product",
    /// "malformed"; false for another.
    static bool ParseMode(std::string_view name, Mode& mode);
    /// Seconds, from 0 to 10.
    void SetSlowDelay(double seconds);

    /// Hits of one address (path and query) of the tracking links, of the store pages, or of the calls.
    int Hits(const std::string& address) const;
    /// Hits of every address whose path begins with `prefix`: "/track/impression/" counts impressions.
    int HitsUnder(std::string_view prefix) const;
    /// The body of the last queue call.
    std::string LastQueueRequest() const;
    void ResetCounts();
    /// The admin call's answer: {"impressions":N,"clicks":N,"queueCalls":N,"hits":{address:N,…}}.
    std::string CountsJson() const;

private:
    struct Http;

    void Route(const webserver::Request& request, webserver::Response& response);
    /// An admin call's mode, count and delay; the reason when one of them is no value it takes, else empty.
    std::string SetModeBy(const std::string& form);
    void ServeAsset(const std::string& name, webserver::Response& response);
    /// `wait` is set to the seconds that the answer is held back in the slow mode.
    std::string QueueAnswer(const std::string& requestBody, int& status, std::string& contentType, double& wait);
    void Count(const std::string& address);
    std::string Expand(std::string text) const;
    void Log(std::string_view line) const;
    void Limit(std::string_view line) const;

    ServerOptions options;
    std::unique_ptr<Http> http;
    int port = -1;

    mutable std::mutex mutex;
    Mode mode = Mode::Normal;
    int modeCount = -1;
    double slowDelay = 3;
    std::map<std::string, int> hits;
    std::string lastQueueRequest;
};

} // namespace promoserver
