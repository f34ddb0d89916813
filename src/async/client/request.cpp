/*
 * Carries calls to the game server over HTTP, alone, in sequences or one at a time through a
 * queue, and masks private values in the texts it logs. A request sent by RequestQueue goes
 * through Request::Send; a form request then passes SendTyped and Attempt to WebConnection::Send,
 * and the answer returns through OnDone, which sorts it into success or a kind of failure. The
 * flags done and ignoreResult steer all of this: done marks a result that has been taken, and
 * ignoreResult makes late answers fall away after Cancel or Drop. Callbacks own the requests they
 * serve, so handlers must be released on every way out.
 */
#include "async/client/request.h"

#include "async/client/configuration.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/routine_scheduler.h"
#include "engine/engine.h"
#include "framework/services/web_request.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace QORVX {

namespace {

/// A form posted in the body.
class FormPayload : public Velmoran::Web::IWebRequestPayload {
public:
    explicit FormPayload(std::string body) : body(std::move(body)) {}
    std::string Payload() const override { return body; }
    std::string ContentType() const override { return "application/x-www-form-urlencoded"; }
    std::string DefaultMethod() const override { return "POST"; }
    // The form travels in the body only, so its values do not show up in the address.
    bool AttachToUri() const override { return false; }
    std::optional<std::string> BinaryData() const override { return body; }

private:
    std::string body;
};

std::string Encode(const WebFormRequest::Form& form) {
    // The library's encoder can put a "?" in front, as for a query in an address. In a posted body
    // it would become part of the first field's name, so it is cut off.
    std::string query = Velmoran::Web::UrlEncodedPayload::CreateFromDictionary(form)->Payload();
    if (!query.empty() && query.front() == '?')
        query.erase(0, 1);
    return query;
}

/// bytes of a successful answer that its log line shows: enough to see what came, at no cost of the log's size.
constexpr std::size_t SuccessShown = 2000;

engine::Routine WatchRoutine(std::shared_ptr<Request> request) {
    co_await engine::RealSeconds(static_cast<float>(WebConnection::timeout));
    // Uses Cancel, not Drop, so Canceled is raised and RequestFailed is not. RequestQueue and
    // RequestFunc listen for Canceled, which is how a stuck request still lets the queue move on.
    if (!request->done)
        request->Cancel();
}

/// Exchanges whose callback has run; released with the next send, outside their own callback.
std::vector<std::shared_ptr<Velmoran::Web::WebRequest>>& Finished() {
    static std::vector<std::shared_ptr<Velmoran::Web::WebRequest>> finished;
    return finished;
}

void MaskValue(std::string& text, std::string_view name) {
    // Form text: name=value up to "&" or a line break, where the name starts a field.
    const std::string field = std::string(name) + "=";
    for (std::size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + 1)) {
        // Skips a hit in the middle of a longer name: when masking "P", the "P=" inside "OP=5"
        // follows an "O" and is left to the pass for "OP".
        if (at > 0 && text[at - 1] != '&' && text[at - 1] != '\n' && text[at - 1] != '?')
            continue;
        const std::size_t start = at + field.size();
        const std::size_t end = std::min(text.find('&', start), text.find('\n', start));
        // A value without a closing "&" or line break runs to the end of the text, so one that was
        // cut off is masked too. "P=77&x=1" becomes "P=***&x=1".
        text.replace(start, (end == std::string::npos ? text.size() : end) - start, "***");
    }
    // JSON text: "name":"value".
    const std::string member = "\"" + std::string(name) + "\":\"";
    for (std::size_t at = text.find(member); at != std::string::npos; at = text.find(member, at + 1)) {
        const std::size_t start = at + member.size();
        std::size_t end = start;
        // A backslash takes the next character with it, so an escaped quote does not end the value
        // early and leave its rest readable. The step of 2 can pass the end of a cut text, hence
        // the std::min below.
        while (end < text.size() && text[end] != '"')
            end += text[end] == '\\' ? 2 : 1;
        text.replace(start, std::min(end, text.size()) - start, "***");
    }
}

} // namespace

std::string_view ErrorTypeName(ErrorType type) {
    switch (type) {
    case ErrorType::Timeout: return "Timeout";
    case ErrorType::HTTP: return "HTTP";
    case ErrorType::QORVX: return "QORVX";
    }
    // Reached only by a value outside the enumerators; a new enumerator needs its own case above.
    return "Unknown";
}

namespace {

/// Fields and entries whose values are secrets or the ids of players, in forms, answers and messages.
constexpr std::array privateFields{
    std::string_view("sessid"),  std::string_view("auth"), std::string_view("Pk"),       std::string_view("P"),
    std::string_view("OP"),      std::string_view("O"),    std::string_view("To"),       std::string_view("F"),
    std::string_view("Fs"),      std::string_view("FId"),  std::string_view("GId"),      std::string_view("Id"),
    std::string_view("id"),      std::string_view("from"), std::string_view("receiver"), std::string_view("sender"),
    std::string_view("opponent")};

bool IdChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

/// Guest ids stand in lists and plain lines too: "g_" that starts a word, and the rest of that word.
void MaskGuestIds(std::string& text) {
    for (std::size_t at = text.find("g_"); at != std::string::npos; at = text.find("g_", at + 2)) {
        // Only a "g_" at the start of a word counts: "g_ab12" becomes "g_***", while "big_x" stays
        // as it is.
        if (at > 0 && IdChar(text[at - 1]))
            continue;
        std::size_t end = at + 2;
        while (end < text.size() && IdChar(text[end]))
            ++end;
        // A bare "g_" with no word characters after it is left alone.
        if (end > at + 2)
            text.replace(at + 2, end - at - 2, "***");
    }
}

} // namespace

bool IsPrivateField(std::string_view name) {
    // An exact, case-sensitive match, which is why the list holds both "Id" and "id".
    return std::ranges::find(privateFields, name) != privateFields.end();
}

std::string AnswerExcerpt(std::string_view body, std::size_t limit) {
    // Cuts before masking, so a huge answer costs no more than its first bytes. Masking can
    // lengthen the text, as a one-character value becomes "***"; the extra 100 leaves room for
    // that.
    std::string shown = PrintableExcerpt(MaskSecrets(body.substr(0, limit)), limit + 100);
    if (body.size() > limit)
        shown += fmt::format("... ({} bytes in all)", body.size());
    return shown;
}

std::string MaskSecrets(std::string_view text) {
    std::string masked(text);
    // Field values go first, by name; the guest ids afterwards catch those that stand outside any
    // listed field.
    for (std::string_view name : privateFields)
        MaskValue(masked, name);
    MaskGuestIds(masked);
    return masked;
}

// Empty callbacks are not registered, so the events hold callable listeners only from here.
Request::Request(std::function<void()> onSuccess, std::function<void()> onFailure) {
    if (onSuccess)
        RequestSucceeded.Add(std::move(onSuccess));
    if (onFailure)
        RequestFailed.Add(std::move(onFailure));
}

void Request::Send(DoneCallback doneCallback) {
    // The completion callback owns the request, which keeps it alive until the answer even if the
    // caller lets go of it.
    auto self = shared_from_this();
    OnSend([self, doneCallback](bool success) {
        if (self->ignoreResult)
            return;
        // Set before the events, so a listener that calls Cancel or Drop on this request finds it
        // over and changes nothing. The listeners run before doneCallback, which is what moves a
        // queue or sequence on.
        self->done = true;
        (success ? self->RequestSucceeded : self->RequestFailed).Raise();
        if (doneCallback)
            doneCallback(success);
    });
    // Raised after OnSend returns; a request that completes inside OnSend has raised its result
    // event before this one.
    RequestSent.Raise();
}

// Ends the request without reporting failure: only Canceled is raised. Does nothing once a result
// has arrived or the request was cancelled or dropped before.
void Request::Cancel() {
    if (done || ignoreResult)
        return;
    ignoreResult = true;
    ReleaseHandler();
    Canceled.Raise();
}

// The counterpart of Cancel for a caller who must learn of the loss: RequestFailed is raised and
// Canceled is not, so listeners that advance a queue on cancellation stay quiet.
void Request::Drop() {
    if (done || ignoreResult)
        return;
    ignoreResult = true;
    ReleaseHandler();
    // The failure handlers may let go of the last holder but this one.
    const auto self = weak_from_this().lock();
    // Inner requests are dropped before this one's own failure listeners run.
    OnDropped();
    RequestFailed.Raise();
}

WebFormRequest::WebFormRequest(std::string adress, std::optional<Form> form,
                               std::function<void(const std::string&)> onSuccess, ErrorHandler onError)
    : TypedRequest<std::string>(std::move(onSuccess), std::move(onError)), adress(std::move(adress)),
      form(std::move(form)) {}

std::string WebFormRequest::Body() const {
    return form ? Encode(*form) : std::string();
}

std::string WebFormRequest::ToString() const {
    std::string text = adress;
    if (!form)
        return text;
    // Limits the log entry: only the first 2000 characters of the encoded form are shown, one
    // field per line.
    const std::string body = Body().substr(0, 2000);
    std::size_t start = 0;
    // The bound is inclusive so that an empty body or a trailing "&" ends the loop in the normal
    // way; the check on end skips empty fields.
    while (start <= body.size()) {
        const std::size_t end = std::min(body.find('&', start), body.size());
        if (end > start)
            text += "\n" + body.substr(start, end - start);
        start = end + 1;
    }
    return MaskSecrets(text);
}

struct WebFormAttempts {
    /// The handler holds the request itself: when the engine stops before the attempts are over, nothing will answer
    /// any more, so the request lets go of it, or the two would keep each other.
    struct EndedEarly {
        std::shared_ptr<WebFormRequest> request;
        bool over = false;
        ~EndedEarly() {
            if (!over && !request->done)
                request->ReleaseHandler();
        }
    };

    static engine::Routine Run(std::shared_ptr<WebFormRequest> request) {
        EndedEarly attempts{request};
        while (true) {
            // The limits shrink so that all attempts end together. With maxRetries 2 they start at
            // 0, 5 and 10 seconds with limits of 15, 10 and 5, so each runs out at about 15
            // seconds. Earlier attempts are not stopped when a later one starts.
            request->Attempt(static_cast<float>((request->maxRetries - request->retries) * 5 + 5));
            co_await engine::RealSeconds(5);
            ++request->retries;
            // A dropped or cancelled request sends no more duplicates: nobody hears them.
            if (request->retries > request->maxRetries || request->done || request->ignoreResult) {
                // On this ordinary way out the last attempt may still be waiting for its answer,
                // so the handler has to stay; the flag keeps the destructor from releasing it.
                attempts.over = true;
                co_return;
            }
        }
    }
};

void WebFormRequest::SendTyped(RequestHandler handler) {
    // The state of an earlier send is cleared first, as a done left set would make Attempt return
    // at once.
    done = false;
    retries = 0;
    pending = std::move(handler);
    // Without retries there is one attempt with the full time limit. Otherwise the routine spaces
    // the duplicates, and the first outcome wins, a failure included.
    if (maxRetries == 0) {
        Attempt(static_cast<float>(WebConnection::timeout));
        return;
    }
    engine::Engine::Routines().Start(
        WebConnection::Instance(), WebFormAttempts::Run(std::static_pointer_cast<WebFormRequest>(shared_from_this())));
}

void WebFormRequest::Attempt(float timeoutSeconds) {
    if (done)
        return;
    auto self = std::static_pointer_cast<WebFormRequest>(shared_from_this());
    WebConnection::Send(
        [self](const Exchange& exchange) {
            // The handler holds the request, so it is let go once heard or ignored, or the two would keep each other.
            if (self->ignoreResult)
                self->pending = nullptr;
            // Duplicates of one request share this flag: after the first outcome, the answers of
            // the other attempts end here.
            if (self->done || self->ignoreResult)
                return;
            self->done = true;
            self->response = exchange.body;
            self->responseStatus = exchange.status;
            self->responseHeaders = exchange.headers;
            // Moved out before the call, so the request no longer holds the handler while it runs,
            // and a handler that sends the request again does not have its new pending one erased.
            const RequestHandler handler = std::exchange(self->pending, nullptr);
            self->OnDone(exchange, handler);
        },
        adress, timeoutSeconds, form, maxAnswerSize);
}

void WebFormRequest::OnDone(const Exchange& exchange, const RequestHandler& handler) {
    // A timeout passes no body. Success below passes Timeout with an empty message, so the flag,
    // not the error type, tells whether the call worked.
    if (!exchange.finished)
        handler(false, nullptr, ErrorType::Timeout, "time limit for the request reached!");
    else if (!exchange.error.empty())
        handler(false, &exchange.body, ErrorType::HTTP, exchange.error);
    else
        handler(true, &exchange.body, ErrorType::Timeout, "");
}

QORVXRequest::QORVXRequest(std::string_view call, Form form, std::function<void(const JsonValue&)> onData,
                           ErrorHandler onError)
    : WebFormRequest(GetURL(call), std::move(form), {}, std::move(onError)) {
    // Up to three attempts in all, the first one included.
    maxRetries = 2;
    maxAnswerSize = MaxAnswerSize;
    if (onData)
        DataReceived.Add(std::move(onData));
}

std::string QORVXRequest::GetURL(std::string_view call) {
    return Configuration::ServerUrl.value_or("") + "/api/" + std::string(call);
}

// Takes the value of "r=" from the first field within the first 100 characters: "&r=42&x=1" gives
// "42". Leading "&" are skipped, and an "r=" in a later field is not looked at.
std::optional<std::string> QORVXRequest::GetR(std::string_view body) {
    body = body.substr(0, 100);
    std::size_t start = 0;
    while (start < body.size() && body[start] == '&')
        ++start;
    const std::string_view first = body.substr(start, body.find('&', start) - start);
    const std::size_t at = first.find("r=");
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string part(first);
    part.erase(at, 2);
    return part;
}

void QORVXRequest::OnParsingFailed(const std::string& request, const std::string& exception) {
    // The exception may quote the answer's value, which a hostile server makes as long and strange as it likes.
    engine::LogError("OnParsingFailed: {} \nException: {}\n\n\n\n", MaskSecrets(request),
                     AnswerExcerpt(exception, 300));
    // Listeners get both texts unmasked; only the log line above is masked and shortened, so a
    // listener that logs them has to call MaskSecrets itself.
    ParsingFailed.Raise(request, exception);
}

// The base class maps nothing and so reports no error. An override returns a text when the data
// cannot be mapped, and OnDone then fails the request.
std::optional<std::string> QORVXRequest::OnSuccess(const JsonValue&) {
    return std::nullopt;
}

void QORVXRequest::OnDone(const Exchange& exchange, const RequestHandler& handler) {
    if (!exchange.finished || !exchange.error.empty()) {
        WebFormRequest::OnDone(exchange, handler);
        return;
    }
    if (exchange.body.empty()) {
        handler(false, &exchange.body, ErrorType::QORVX, "no response");
        return;
    }
    const auto parsed = JsonText::Parse(exchange.body);
    const JsonValue* ss = parsed ? parsed->Find("Ss") : nullptr;
    // The answer counts as a success only if "Ss" is a real boolean true; a number or a text such
    // as "true" ends at the bottom as an unavailable server.
    if (ss && ss->IsBool() && ss->AsBool()) {
        engine::LogInfo("QORVX Success!\n{}", AnswerExcerpt(exchange.body, SuccessShown));
        const JsonValue* found = parsed->Find("Data");
        // Missing data or data of another kind than an object does not fail the call: OnSuccess
        // and the listeners get a default JsonValue instead.
        const JsonValue data = found && found->IsObject() ? *found : JsonValue();
        if (const auto error = OnSuccess(data)) {
            // An answer that cannot be mapped is a failure, so that the caller hears of it.
            handler(false, &exchange.body, ErrorType::QORVX, "parse");
            return;
        }
        // Raised after OnSuccess has accepted the data and before the handler reports success, so
        // data listeners have run by the time the request counts as done.
        DataReceived.Raise(data);
        handler(true, &exchange.body, ErrorType::Timeout, "");
        return;
    }
    // A false "Ss" is the server's own refusal. The text of "Err" is handed on as the message,
    // empty if the field is missing.
    if (ss && ss->IsBool()) {
        const JsonValue* err = parsed->Find("Err");
        const std::string code = err ? err->Text() : std::string();
        engine::LogInfo("QORVX Error!\n{}", code);
        handler(false, &exchange.body, ErrorType::QORVX, code);
        return;
    }
    engine::LogInfo("{}", AnswerExcerpt(exchange.body));
    handler(false, &exchange.body, ErrorType::QORVX, "qorvx server unavailable");
}

void RequestFunc::OnSend(DoneCallback complete) {
    // The factory runs only now, when the entry reaches its turn, so the request is built from the
    // state at sending time, not at queueing time.
    std::shared_ptr<Request> built = CreateRequest ? CreateRequest() : nullptr;
    this->built = built;
    if (!built) {
        // A missing factory or one that returns nothing counts as failure, so the queue moves on.
        complete(false);
        return;
    }
    // A built request that the watchdog cancels would otherwise leave this entry, and the queue, waiting.
    std::weak_ptr<Request> entry = shared_from_this();
    built->Canceled.Add([entry, complete] {
        if (auto self = entry.lock(); self && !self->done && !self->ignoreResult)
            complete(false);
    });
    built->Send(complete);
}

void RequestFunc::OnDropped() {
    // Finds nothing if the factory has not run yet or the built request is already gone.
    if (const auto request = built.lock())
        request->Drop();
}

void RequestSequence::OnDropped() {
    // Starts at the current step: finished ones have reported their result, while the one in
    // flight and those not yet sent tell their listeners of the failure.
    for (std::size_t step = currentReq; step < sequence.size(); ++step)
        sequence[step]->Drop();
}

void RequestSequence::OnSend(DoneCallback complete) {
    SendStep(std::move(complete));
}

void RequestSequence::SendStep(DoneCallback complete) {
    // Past the last step the whole sequence has succeeded; an empty sequence succeeds at once.
    if (currentReq >= sequence.size()) {
        complete(true);
        return;
    }
    const std::shared_ptr<Request>& step = sequence[currentReq];
    std::weak_ptr<Request> weak = shared_from_this();
    step->Canceled.Add([weak] {
        // A cancelled step cancels the whole sequence, unlike RequestFunc, which turns the
        // cancellation of its built request into a failure.
        if (auto self = weak.lock())
            self->Cancel();
    });
    auto self = std::static_pointer_cast<RequestSequence>(shared_from_this());
    step->Send([self, complete](bool success) {
        if (self->ignoreResult)
            return;
        // The first failure ends the sequence, and the steps behind it are not sent.
        if (!success) {
            complete(false);
            return;
        }
        ++self->currentReq;
        self->SendStep(complete);
    });
}

void RequestQueue::Add(std::shared_ptr<Request> request) {
    // Taken before the move, which leaves the pointer empty.
    const std::string text = request->ToString();
    queue.push_back(std::move(request));
    engine::LogInfo("request count: {}\naddded request:\n{}", queue.size(), text);
    // Only the first entry starts the sending; with more in the queue, the head is under way and
    // Advance will reach this one.
    if (queue.size() == 1)
        MakeRequestFromQueue();
}

void RequestQueue::Add(std::function<std::shared_ptr<Request>()> factory) {
    queue.push_back(std::make_shared<RequestFunc>(std::move(factory)));
    engine::LogInfo("request count: {}\naddded request", queue.size());
    if (queue.size() == 1)
        MakeRequestFromQueue();
}

void RequestQueue::MakeRequestFromQueue() {
    while (!queue.empty() && !exitBlocked) {
        std::shared_ptr<Request> head = queue.front();
        engine::LogInfo("sending request:\n{}", head->ToString());
        // Set before Send, so that a request added by a listener in the meantime cannot start the
        // head a second time.
        exitBlocked = true;
        // A request cancelled while it waited had no queue listener yet, so it is still in line
        // and is removed here unsent.
        if (head->ignoreResult) {
            exitBlocked = false;
            Dequeue();
            continue;
        }
        // Remembers the queue's generation: after Reset or Abandon the number differs, and a late
        // answer or cancellation no longer advances the queue. The lambdas hold the queue by plain
        // pointer, so it must outlive the requests it has sent.
        const int sent = generation;
        std::weak_ptr<Request> weak = head;
        head->Canceled.Add([this, weak, sent] {
            if (auto request = weak.lock(); request && sent == generation)
                Advance(request);
        });
        head->Send([this, weak, sent](bool) {
            if (auto request = weak.lock(); request && sent == generation)
                Advance(request);
        });
        // Leaves the loop, as Advance goes on from here. If the request completed inside Send,
        // Advance has already run and started the next one.
        return;
    }
}

void RequestQueue::Advance(const std::shared_ptr<Request>& head) {
    // Cancellation and answer can both arrive for one request; whichever comes second finds
    // another head, or none, and does nothing.
    if (queue.empty() || queue.front() != head)
        return;
    // Lifted before Dequeue, because a listener of QueueEmptyEvent may add a request, which should
    // go out at once. It then sets the flag again, and the call below does nothing.
    exitBlocked = false;
    Dequeue();
    MakeRequestFromQueue();
}

void RequestQueue::Dequeue() {
    // Needs a non-empty queue: it reads the front, and the count is already the one after removal.
    engine::LogInfo("request count: {}\nremoved request:\n{}", queue.size() - 1, queue.front()->ToString());
    queue.pop_front();
    if (queue.empty())
        QueueEmptyEvent.Raise();
}

void RequestQueue::CancelAll() {
    Reset(false);
}

void RequestQueue::Reset(bool block) {
    // Raised first, so that whatever the drops below set off cannot advance the new queue.
    ++generation;
    // Taken out first: a caller told of its failure may queue a new request, which then goes out (or waits behind
    // the block) as any other would.
    const std::deque<std::shared_ptr<Request>> dropped = std::exchange(queue, {});
    exitBlocked = block;
    QueueEmptyEvent.Raise();
    // Each dropped request raises its own failure event, in queue order, the one in flight
    // included.
    for (const auto& request : dropped)
        request->Drop();
}

void RequestQueue::Abandon() {
    // The silent way to empty the queue: neither the requests' failure events nor QueueEmptyEvent
    // are raised, unlike in Reset.
    ++generation;
    if (!queue.empty()) {
        queue.front()->ignoreResult = true;
        // The handler of the request in flight holds the request itself; an answer that never comes would keep the
        // two alive for good.
        queue.front()->ReleaseHandler();
    }
    queue.clear();
}

void RequestQueue::Block() {
    // Drops what is queued like CancelAll, but leaves the queue held, so requests added afterwards
    // wait.
    Reset(true);
}

WebConnection& WebConnection::Instance() {
    static WebConnection* instance = new WebConnection; // lives for the process
    return *instance;
}

void WebConnection::Send(std::function<void(const Exchange&)> callback, const std::string& url, float timeoutSeconds,
                         const std::optional<WebFormRequest::Form>& form, std::size_t maxAnswerSize) {
    Finished().clear();
    auto web =
        std::make_shared<Velmoran::Web::WebRequest>(url, std::make_shared<FormPayload>(form ? Encode(*form) : ""));
    // The limit comes in seconds and the web request takes milliseconds.
    web->Timeout = static_cast<int>(timeoutSeconds * 1000);
    web->MaxResponseSize = maxAnswerSize;
    // The game server never sends a call elsewhere. Followed, such an answer would take the call to an address that
    // the game never chose, and as a GET without its form; so it fails as it stands.
    web->FollowRedirects = false;
    std::weak_ptr<Velmoran::Web::WebRequest> weak = web;
    // Keeps each exchange alive until its answer. The callback holds it only weakly, since a
    // strong pointer would make the exchange own itself.
    static std::vector<std::shared_ptr<Velmoran::Web::WebRequest>> running;
    running.push_back(web);
    web->Send([weak, callback] {
        auto exchange = weak.lock();
        if (!exchange)
            return;
        const auto it = std::find(running.begin(), running.end(), exchange);
        if (it != running.end())
            running.erase(it);
        Finished().push_back(exchange);
        Exchange result;
        const Velmoran::Web::WebResponse& response = *exchange->Response;
        result.status = response.code;
        result.body = response.cachedText;
        result.headers = exchange->ResponseHeaders();
        result.finished = true;
        if (!response.success) {
            // Code 0 means that no HTTP status came. "imeout" without its first letter matches
            // both "Timeout" and "timeout".
            const bool timedOut = response.code == 0 && (response.message.find("imeout") != std::string::npos ||
                                                         response.message.find("timed out") != std::string::npos);
            // A timeout is reported as unfinished and becomes ErrorType::Timeout in OnDone; other
            // failures count as finished with an error and become HTTP.
            result.finished = !timedOut;
            // The error of a failed exchange must not be empty, because OnDone takes an empty one
            // for success.
            result.error = response.message.empty() ? "The request failed." : response.message;
        }
        callback(result);
    });
}

void WebConnection::MonitorRequest(std::shared_ptr<Request> request) {
    // The routine holds the request until the time limit has passed, even if the answer came long
    // before.
    engine::Engine::Routines().Start(Instance(), WatchRoutine(std::move(request)));
}

} // namespace QORVX
