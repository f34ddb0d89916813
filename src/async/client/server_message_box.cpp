#include "async/client/server_message_box.h"

#include "async/client/client.h"
#include "async/client/forms.h"
#include "async/client/qorvx_requests.h"
#include "async/client/request.h"
#include "async/client/response_records.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "framework/logging/log.h"

#include <limits>

namespace QORVX {

namespace {

constexpr std::string_view sendCall = "SendMessage";
constexpr std::string_view fetchCall = "GetMessages";

/// A signed call whose failures go where every call's go.
template <class Request, class... Answer>
std::shared_ptr<Request> Call(std::string_view name, const SignedForm& form, Answer... onAnswer) {
    auto request = std::make_shared<Request>(name, form.ToHttpForm(name), std::move(onAnswer)..., nullptr);
    request->errorHandlers = QORVXRequests::errorDelegate;
    return request;
}

/// The client, once the server knows the player.
Client* ConnectedClient() {
    Client* client = Client::Instance();
    return client && client->playerDataSet ? client : nullptr;
}

} // namespace

/// Asks the server for the player's messages, one question at a time, as often as the talk needs.
class ServerMessageBox::Inbox : public IFirebaseNode {
public:
    Inbox() {
        engine::Engine::FrameStarted.Add(this, [this] { OnFrameStarted(); });
    }

    void Disconnect() override {
        connected = false;
        engine::Engine::FrameStarted.RemoveAll(this);
    }

    /// A message went out or came in: an answer is likely soon.
    void Hurry() { activeUntil = engine::Time::PreciseUnscaledNow() + ServerMessageBox::activeTime; }

private:
    void OnFrameStarted() {
        // The queue lets go of a question that it cancels, so one still held and not done is still on its way.
        if (!connected)
            return;
        if (const auto asked = pending.lock(); asked && !asked->done && !asked->ignoreResult)
            return;
        const double now = engine::Time::PreciseUnscaledNow();
        const float interval =
            now < activeUntil ? ServerMessageBox::activePollInterval : ServerMessageBox::idlePollInterval;
        if (now - lastAsked < interval)
            return;
        Client* client = ConnectedClient();
        if (!client)
            return;
        lastAsked = now;
        const engine::LifeToken life = Life();
        auto request = Call<QORVXRecordRequest<GetMessagesArgs>>(fetchCall, SignedForm(),
                                                                 [this, life](const GetMessagesArgs& box) {
                                                                     if (life.IsAlive())
                                                                         OnMessages(box);
                                                                 });
        pending = request;
        client->requestQueue.Add(request);
    }

    void OnMessages(const GetMessagesArgs& box) {
        if (!connected)
            return;
        for (const GetMessagesArgs::BoxMessage& entry : box.messages) {
            Hurry();
            MessageReceived.Raise(entry.message, entry.id.value_or(std::string()));
        }
    }

    bool connected = true;
    double lastAsked = -std::numeric_limits<double>::infinity();
    double activeUntil = -std::numeric_limits<double>::infinity();
    std::weak_ptr<Request> pending;
};

std::shared_ptr<IFirebaseNode> ServerMessageBox::Connect(const std::string&, const std::string&, const std::string&,
                                                         bool) {
    // The server knows whose box it is from the signed call; every question names the configured player.
    auto opened = std::make_shared<Inbox>();
    inbox = opened;
    return opened;
}

void ServerMessageBox::ConnectAsync(std::function<void(std::shared_ptr<IFirebaseNode>)> callback,
                                    const std::string& directory, const std::string& appId, const std::string& playerId,
                                    bool deleteReceivedMessages) {
    auto opened = Connect(directory, appId, playerId, deleteReceivedMessages);
    if (callback)
        callback(std::move(opened));
}

void ServerMessageBox::Send(const std::string&, const std::string&, const std::string& playerId,
                            const MessageDictionary& message) {
    Client* client = ConnectedClient();
    if (!client) {
        Velmoran::Log::Warning("a message is dropped: the server does not know the player yet");
        return;
    }
    SignedForm form;
    form.AddField("To", playerId);
    form.AddField("M", JsonText::Write(JsonValue(message)));
    client->requestQueue.Add(Call<QORVXRequest>(sendCall, form, std::function<void(const JsonValue&)>()));
    if (auto open = inbox.lock())
        open->Hurry();
}

} // namespace QORVX
