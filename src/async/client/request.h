#pragma once

#include "async/client/json.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QORVX {

/// A list of callbacks raised in the order they were added; a handler added while raising waits for the next time.
template <class... Args>
class Signal {
public:
    void Add(std::function<void(Args...)> handler) { handlers.push_back(std::move(handler)); }
    void Raise(Args... args) const {
        const auto copy = handlers;
        for (const auto& handler : copy)
            handler(args...);
    }

private:
    std::vector<std::function<void(Args...)>> handlers;
};

/// How a call failed: no end in time, an error of the HTTP layer, or an error or unreadable answer of the server.
enum class ErrorType { Timeout = 0, HTTP = 1, QORVX = 2 };
std::string_view ErrorTypeName(ErrorType type);

class Request;
/// Every typed request reports its failure through these: the kind, the text (a server error code such as "105",
/// "no response", "qorvx server unavailable", "parse", or the HTTP layer's text) and the request.
using ErrorHandler = std::function<void(ErrorType, const std::string&, Request&)>;

/// A logged text (a form, an answer, a message) with its secrets and the ids of players replaced by "***": the
/// session, the signature, every field that names a player, and any guest id ("g_...") wherever it stands.
std::string MaskSecrets(std::string_view text);

/// Whether a form field or message entry of this name holds a secret or names a player, so that no log shows it.
bool IsPrivateField(std::string_view name);

/// An answer's body as a log may show it: its first `limit` bytes with secrets masked, every byte outside printable
/// ASCII written as \xNN, and the length of the whole when it was cut.
std::string AnswerExcerpt(std::string_view body, std::size_t limit = 200);

/// One exchange with the server, or any other work that takes its turn in the queue. It may be sent more than once;
/// a cancelled request stays ignored.
class Request : public std::enable_shared_from_this<Request> {
public:
    using DoneCallback = std::function<void(bool)>;

    Request() = default;
    Request(std::function<void()> onSuccess, std::function<void()> onFailure);
    virtual ~Request() = default;

    /// The done callback follows the request's own events.
    void Send(DoneCallback doneCallback = {});
    /// A pending request stops reporting and raises `Canceled`; a done or ignored one is left alone.
    void Cancel();
    /// A request that a reset of its queue dropped before it was answered ends as a failed one for whoever waits on
    /// it: its failure is reported with `droppedText`, and an answer that still arrives is ignored. A done or ignored
    /// one is left alone.
    void Drop();
    virtual std::string ToString() const { return "Request"; }
    /// Lets go of what an answer would have been handed to, for a request whose answer nobody will hear: an answer
    /// that still arrives finds nothing, and the request is freed with the last of its holders.
    virtual void ReleaseHandler() {}

    /// The failure text of a request that a reset of its queue dropped.
    static constexpr std::string_view droppedText = "dropped unanswered by a reset of the queue";

    bool ignoreResult = false;
    bool done = false;
    Signal<> RequestSent, RequestSucceeded, RequestFailed, Canceled;

protected:
    virtual void OnSend(DoneCallback complete) = 0;
    /// Tells the request's own failure handlers of a drop, before `RequestFailed`.
    virtual void OnDropped() {}
};

/// A request with a typed answer.
template <class T>
class TypedRequest : public Request {
public:
    using RequestHandler = std::function<void(bool, const T*, ErrorType, const std::string&)>;

    TypedRequest() = default;
    TypedRequest(std::function<void(const T&)> onSuccess, ErrorHandler onError) {
        if (onSuccess)
            Succeeded.Add(std::move(onSuccess));
        if (onError)
            errorHandlers.push_back(std::move(onError));
    }

    Signal<const T&> Succeeded;
    std::vector<ErrorHandler> errorHandlers;

protected:
    virtual void SendTyped(RequestHandler handler) = 0;

    void OnDropped() override {
        const auto handlers = errorHandlers;
        for (const auto& handler : handlers)
            handler(ErrorType::Timeout, std::string(droppedText), *this);
    }

    void OnSend(DoneCallback complete) override {
        auto self = std::static_pointer_cast<TypedRequest<T>>(shared_from_this());
        SendTyped([self, complete](bool success, const T* response, ErrorType type, const std::string& error) {
            if (self->ignoreResult)
                return;
            self->done = true;
            if (success) {
                self->Succeeded.Raise(*response);
            } else {
                const auto handlers = self->errorHandlers;
                for (const auto& handler : handlers)
                    if (!self->ignoreResult)
                        handler(type, error, *self);
            }
            complete(success);
        });
    }
};

/// What one HTTP attempt brought back.
struct Exchange {
    /// False when the attempt ran out of time.
    bool finished = false;
    /// The HTTP layer's error text; empty when an answer with a success status arrived.
    std::string error;
    std::string body;
    int status = 0;
    /// The answer's headers, in the order they came.
    std::vector<std::pair<std::string, std::string>> headers;
};

/// A URL-encoded form posted to an address, with duplicate attempts every 5 s while no answer has come, all ending
/// by one deadline. The answer is the body text.
class WebFormRequest : public TypedRequest<std::string> {
public:
    using Form = std::vector<std::pair<std::string, std::string>>;

    WebFormRequest(std::string adress, std::optional<Form> form, std::function<void(const std::string&)> onSuccess,
                   ErrorHandler onError);

    /// The address, then each form field on a line of its own, secrets masked.
    std::string ToString() const override;
    /// The URL-encoded body.
    std::string Body() const;
    void ReleaseHandler() override { pending = nullptr; }

    std::string adress;
    std::optional<Form> form;
    int retries = 0;
    int maxRetries = 0;
    /// bytes: a longer answer is refused unread, as an HTTP failure; recorded runs and name lists fit in it.
    std::size_t maxAnswerSize = 8 << 20;
    std::string response;
    int responseStatus = 0;
    std::vector<std::pair<std::string, std::string>> responseHeaders;

protected:
    void SendTyped(RequestHandler handler) override;
    virtual void OnDone(const Exchange& exchange, const RequestHandler& handler);

private:
    friend struct WebFormAttempts;
    void Attempt(float timeout);

    RequestHandler pending;
};

/// One call of the game server: the answer is a JSON envelope {"Ss":true,"Data":...} or {"Ss":false,"Err":"..."}.
class QORVXRequest : public WebFormRequest {
public:
    /// bytes: the longest answer that a call may need, a full table of rankings with every player's data in it
    /// far within; a hostile server's longer answer is refused before it is read, so that nothing waits on it.
    static constexpr std::size_t MaxAnswerSize = 1 << 20;

    /// To the configured server address + "/api/" + `call`.
    QORVXRequest(std::string_view call, Form form, std::function<void(const JsonValue&)> onData, ErrorHandler onError);

    static std::string GetURL(std::string_view call);
    /// The leading "r" field of a form body, from its first 100 bytes.
    static std::optional<std::string> GetR(std::string_view body);
    std::optional<std::string> r() const { return GetR(Body()); }
    /// Logs the failure and raises `ParsingFailed`.
    static void OnParsingFailed(const std::string& request, const std::string& exception);

    static inline engine::Event<const std::string&, const std::string&> ParsingFailed;
    /// With the answer's "Data" (null when it had none).
    Signal<const JsonValue&> DataReceived;

protected:
    void OnDone(const Exchange& exchange, const RequestHandler& handler) override;
    /// Maps the data to the typed record; an error text when it cannot be mapped.
    virtual std::optional<std::string> OnSuccess(const JsonValue& data);
};

/// A call whose answer's "Data" becomes a record T through `T::FromJson`, which throws `JsonMappingError`.
template <class T>
class QORVXRecordRequest : public QORVXRequest {
public:
    QORVXRecordRequest(std::string_view call, Form form, std::function<void(const T&)> onRecord, ErrorHandler onError)
        : QORVXRequest(call, std::move(form), {}, std::move(onError)) {
        if (onRecord)
            RecordReceived.Add(std::move(onRecord));
    }

    Signal<const T&> RecordReceived;

protected:
    std::optional<std::string> OnSuccess(const JsonValue& data) override {
        if (data.IsNull())
            return std::nullopt;
        std::optional<T> record;
        try {
            record = T::FromJson(data);
        } catch (const std::exception& error) {
            OnParsingFailed(ToString(), error.what());
            return std::string(error.what());
        }
        RecordReceived.Raise(*record);
        return std::nullopt;
    }
};

/// An outside asynchronous action under the watchdog: cancelled when it has not answered within 10 s.
template <class T>
class AsyncRequest : public TypedRequest<T> {
public:
    using Handler = typename TypedRequest<T>::RequestHandler;
    AsyncRequest(std::function<void(Handler)> action, std::function<void(const T&)> onSuccess, ErrorHandler onError)
        : TypedRequest<T>(std::move(onSuccess), std::move(onError)), RequestAction(std::move(action)) {}

    std::string ToString() const override { return "FB Request"; }
    std::function<void(Handler)> RequestAction;

protected:
    void SendTyped(Handler handler) override;
};

/// A request built only when its turn comes; the entry ends with the built request's outcome, failed when the
/// factory builds nothing or the built request is cancelled.
class RequestFunc : public Request {
public:
    explicit RequestFunc(std::function<std::shared_ptr<Request>()> factory) : CreateRequest(std::move(factory)) {}
    std::string ToString() const override { return "RequestFunc"; }

    std::function<std::shared_ptr<Request>()> CreateRequest;

protected:
    void OnSend(DoneCallback complete) override;
    /// The built request, when its turn came, is dropped with the entry.
    void OnDropped() override;

private:
    std::weak_ptr<Request> built;
};

/// Several requests in a row as one entry, stopping at the first failure; sent again, it resumes at that step.
class RequestSequence : public Request {
public:
    explicit RequestSequence(std::vector<std::shared_ptr<Request>> sequence) : sequence(std::move(sequence)) {}
    std::string ToString() const override { return "RequestSequence"; }

    std::vector<std::shared_ptr<Request>> sequence;
    std::size_t currentReq = 0;

protected:
    void OnSend(DoneCallback complete) override;
    /// The step under way and those after it are dropped with the sequence.
    void OnDropped() override;

private:
    void SendStep(DoneCallback complete);
};

/// Sends its requests strictly one at a time, in the order they were added.
class RequestQueue {
public:
    void Add(std::shared_ptr<Request> request);
    void Add(std::function<std::shared_ptr<Request>()> factory);
    void MakeRequestFromQueue();
    /// Drops every queued request and the one in flight, each ending as failed for its caller (`Request::Drop`), so
    /// that nothing waits for good on an answer that will never be heard. A head whose failure is being reported
    /// (the handler that resets the queue is its own) finishes its report.
    void CancelAll();
    /// Drops every queued request without a word to anyone, the one in flight let go of its handler; for a queue
    /// whose owner goes away.
    void Abandon();
    /// `CancelAll`, then nothing is sent until the next `CancelAll`.
    void Block();

    int Count() const { return static_cast<int>(queue.size()); }
    bool IsEmpty() const { return queue.empty(); }
    bool exitBlocked = false;
    Signal<> QueueEmptyEvent;

private:
    void Advance(const std::shared_ptr<Request>& head);
    void Dequeue();
    /// Empties the queue, blocked or not, and then drops what it held.
    void Reset(bool block);

    std::deque<std::shared_ptr<Request>> queue;
    /// Each reset starts a new generation, so that the completion of a dropped head advances nothing.
    int generation = 0;
};

/// Where the exchanges and the watchdog run; lives for the process.
class WebConnection : public engine::Tracked {
public:
    static constexpr int timeout = 10; ///< s

    static WebConnection& Instance();
    /// An answer longer than `maxAnswerSize` bytes is refused unread, as an HTTP failure.
    static void Send(std::function<void(const Exchange&)> callback, const std::string& url, float timeoutSeconds,
                     const std::optional<WebFormRequest::Form>& form,
                     std::size_t maxAnswerSize = QORVXRequest::MaxAnswerSize);
    /// Cancels the request when it is not done `timeout` seconds of real time from now.
    static void MonitorRequest(std::shared_ptr<Request> request);
};

template <class T>
void AsyncRequest<T>::SendTyped(Handler handler) {
    if (RequestAction)
        RequestAction(std::move(handler));
    WebConnection::MonitorRequest(this->shared_from_this());
}

} // namespace QORVX
