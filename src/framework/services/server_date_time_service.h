#pragma once

#include "engine/core/routine.h"
#include "engine/math/date_time.h"
#include "framework/config/config_node.h"
#include "framework/core/core_service.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmoran::Web {
class WebRequest;
}

/// A date and time that the player cannot move with the device clock: asked once of a time server, then carried on
/// by a monotonic clock.
namespace Velmoran::ServerTime {

inline constexpr std::string_view LogPrefix = "[ServerDateTime]";

/// The settings under "core_time".
class ServerDateTimeConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "core_time";
    std::string Key() const override { return std::string(ConfigKey); }
    /// Editing tools' clean-up: the retired processor name and plain http addresses.
    bool Validate() override;

    bool useNtpServerDateTimeRequest = true;
    std::string httpsRequestURL;
    std::string httpsRequestProcessor = "Velmoran.ServerTime.EngineWebRequestTimeRequest";
    std::string spanSource = "Velmoran.ServerTime.EngineTimeSpanSource";
    float startupRetryInterval = 5;         ///< s
    std::int32_t startupRetryAttempts = -1; ///< -1 for no limit
    float manualRetryInterval = 0.25f;      ///< s
    std::int32_t manualRequestRetryAttempts = 2;
    std::int32_t timeout = 5; ///< s of one attempt
    bool updateOnBackFromBackground = false;
    std::string ntpRequestProcessor = "Velmoran.ServerTime.NtpServerTimeRequest";
    /// Host, and port when not 80, of the older endpoint that answers "/date.php" with the date as plain text; none
    /// unless set.
    std::string dateEndpointHost;

    static void Describe(engine::TypeBuilder<ServerDateTimeConfigNode>& type);
};
class ServerDateTimeConfig : public ServerDateTimeConfigNode {};

/// One attempt to learn the time. Made anew for each attempt; it completes once, on the main thread.
class ITimeRequest {
public:
    virtual ~ITimeRequest() = default;
    /// False when it could not start, and then it never completes.
    virtual bool Send() = 0;
    virtual bool IsCompleted() const = 0;
    virtual bool Success() const = 0;
    /// Throws `std::runtime_error` for an answer that is no date and time.
    virtual engine::DateTime ReceivedDate() = 0;

    engine::Event<ITimeRequest*> Completed;
    /// Where an answer that is no date and time is reported; the service sets it.
    std::function<void(const std::string&)> reportParseError;
};

/// Asks one NTP server over UDP, each attempt the next server of the list. Only the asked server's answer counts,
/// and only a server's answer (mode 4) with a stratum and a time stamp: a refusal carries neither.
class NtpServerTimeRequest : public ITimeRequest, public engine::Tracked {
public:
    static constexpr int ExpectedReceivedDataByteArrayLength = 48;
    static constexpr int OffTime = 40; ///< of the transmit time stamp
    /// Four public servers, asked in turn by all attempts of the process.
    static inline std::vector<std::string> Servers{"0.pool.ntp.org", "1.pool.ntp.org", "2.pool.ntp.org",
                                                   "3.pool.ntp.org"};
    static inline std::atomic<std::size_t> serverIndex = 0;
    static inline std::uint16_t Port = 123;

    /// The time of an answer's transmit stamp, universal; nothing for a datagram that is no server's time.
    static std::optional<engine::DateTime> Decode(std::span<const std::uint8_t> answer, std::string* whyNot = nullptr);

    bool Send() override;
    bool IsCompleted() const override { return completed; }
    bool Success() const override { return received.has_value(); }
    engine::DateTime ReceivedDate() override { return received.value_or(engine::DateTime()); }

    int timeout = 5000; ///< ms

private:
    void Finish(std::optional<engine::DateTime> time);

    std::optional<engine::DateTime> received;
    bool completed = false;
};

/// Asks the HTTPS endpoint for a body that is the date and time as text.
class HttpClientTimeRequest : public ITimeRequest, public engine::Tracked {
public:
    /// The date and time that an answer's body holds, space around it aside: with a zone it is universal time, and a
    /// text without one is taken as it is. Nothing for a body that is no date and time.
    static std::optional<engine::DateTime> ParseBody(std::string_view body);

    bool Send() override;
    bool IsCompleted() const override { return completed; }
    bool Success() const override { return received.has_value(); }
    engine::DateTime ReceivedDate() override { return received.value_or(engine::DateTime()); }

private:
    /// An empty body is no answer; one that is no date and time is reported as such.
    void ReadBody(const std::string& body);

    std::optional<engine::DateTime> received;
    bool completed = false;
};
class CoreWebRequestTimeRequest : public HttpClientTimeRequest {};

/// The same through the framework's web request; a body that does not parse fails when the date is read.
class EngineWebRequestTimeRequest : public ITimeRequest, public engine::Tracked {
public:
    EngineWebRequestTimeRequest();
    ~EngineWebRequestTimeRequest() override;
    bool Send() override;
    bool IsCompleted() const override;
    bool Success() const override;
    engine::DateTime ReceivedDate() override;

private:
    std::unique_ptr<Web::WebRequest> request;
};

/// The time server of a set-up that names none: the platform's clock.
class PlatformClockTimeRequest : public ITimeRequest, public engine::Tracked {
public:
    bool Send() override;
    bool IsCompleted() const override { return completed; }
    bool Success() const override { return completed; }
    engine::DateTime ReceivedDate() override { return received; }

private:
    engine::DateTime received;
    bool completed = false;
};

/// Measures the time since an answer was received; made at the moment of receipt.
class ISpanSource {
public:
    virtual ~ISpanSource() = default;
    virtual double SecondsSinceReceived() const = 0;
};
/// On the engine's real time.
class EngineTimeSpanSource : public ISpanSource {
public:
    EngineTimeSpanSource();
    double SecondsSinceReceived() const override;
    double receivedTimestamp = 0; ///< s of real time since start-up
};
/// On the system's millisecond tick count, which wraps after 49.7 days.
class TickCount : public ISpanSource {
public:
    TickCount();
    double SecondsSinceReceived() const override;
    static std::uint32_t Now();
    std::uint32_t ticksWhenReceived = 0;
};

/// Gives the time of the server, carried on since its receipt. Asks at start: over NTP first, then HTTPS, retrying
/// as configured; and again on demand or when the application resumes.
class ServerDateTimeService : public CoreService {
public:
    /// The received time plus the time since; the first instant of year 1 before any answer.
    engine::DateTime Current() const;
    double SecondsSinceTimeReceived() const { return spanSource ? spanSource->SecondsSinceReceived() : 0; }
    bool WasReceived() const { return wasReceived; }
    engine::DateTime Received() const { return received; }
    bool IsDateTimeRequestPending() const { return requestConfiguration.has_value(); }
    bool CurrentRequestProcessorIsNtp() const { return currentRequestProcessorIsNtp; }
    const std::shared_ptr<ServerDateTimeConfigNode>& ConfigNode() const { return configNode; }

    /// Asks only while no time has been received.
    void ResendDateTimeSetRequest(std::function<void()> success = {}, std::function<void()> failure = {});
    /// Asks in any case.
    void RefreshDateTimeFromServer(std::function<void()> success = {}, std::function<void()> failure = {});

    struct RequestConfiguration {
        std::function<void()> successCallback;
        std::function<void()> failureCallback;
        float retryInterval = 0.5f;         ///< s
        std::int32_t retryAttemptsLeft = 0; ///< -1 for no limit
    };
    void RequestDateTime(RequestConfiguration configuration);

    engine::Event<std::string> ParseError;
    engine::Event<> NtpSucceeded;
    engine::Event<> NtpFailed;
    engine::Event<> ReceivedSuccessfully;
    engine::Event<> FailedToReceive;

    static void Describe(engine::TypeBuilder<ServerDateTimeService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    void RequestDateTime();
    void OnRequestCompleted(ITimeRequest* request);
    void OnRequestFailed();
    void OnApplicationPause(bool paused);
    engine::Routine ResendAfter(float seconds);
    std::string ProcessorName() const;

    std::shared_ptr<ServerDateTimeConfigNode> configNode;
    std::optional<RequestConfiguration> requestConfiguration;
    std::shared_ptr<ITimeRequest> attempt;
    engine::Routine currentResendRequest;
    std::shared_ptr<ISpanSource> spanSource;
    engine::DateTime received;
    bool wasReceived = false;
    bool defaultShouldTryUsingNtpServer = true;
    bool shouldTryUsingNtpServer = true;
    bool currentRequestProcessorIsNtp = false;
};

void RegisterServerTimeTypes();

} // namespace Velmoran::ServerTime
