#pragma once

#include "async/client/json.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

#include <functional>
#include <memory>
#include <string>

namespace QORVX {

/// One message between players: string keys, in the order they were written, with texts, flags or numbers as values.
using MessageDictionary = JsonObject;

/// The entry of a message, or none.
const JsonValue* FindEntry(const MessageDictionary& message, std::string_view key);
/// Sets an entry, in its place when the key is there already, else at the end.
void SetEntry(MessageDictionary& message, std::string key, JsonValue value);
void RemoveEntry(MessageDictionary& message, std::string_view key);

/// The player's inbox at a message back end, while it is connected. Its events may be raised on any thread.
class IFirebaseNode : public engine::Tracked {
public:
    ~IFirebaseNode() override = default;

    /// With the message and the back end's id of it.
    engine::Event<const MessageDictionary&, const std::string&> MessageReceived;
    engine::Event<const MessageDictionary&, const std::string&> MessageRemoved;

    virtual void Disconnect() = 0;
};

/// Where messages between players go: addressed by directory, application id and the receiver's player id.
class IFirebaseManager {
public:
    virtual ~IFirebaseManager() = default;

    /// `deleteReceivedMessages`: what the inbox hands over is taken out of it.
    virtual std::shared_ptr<IFirebaseNode> Connect(const std::string& directory, const std::string& appId,
                                                   const std::string& playerId, bool deleteReceivedMessages) = 0;
    virtual void ConnectAsync(std::function<void(std::shared_ptr<IFirebaseNode>)> callback,
                              const std::string& directory, const std::string& appId, const std::string& playerId,
                              bool deleteReceivedMessages) = 0;
    virtual void Send(const std::string& directory, const std::string& appId, const std::string& playerId,
                      const MessageDictionary& message) = 0;
    virtual void Remove(const std::string& url) = 0;
};

/// An inbox that never receives anything.
class DummyFirebaseNode : public IFirebaseNode {
public:
    void Disconnect() override {}
};

/// A back end that takes every call and delivers nothing: what is sent is dropped.
class DummyFirebaseManager : public IFirebaseManager {
public:
    std::shared_ptr<IFirebaseNode> Connect(const std::string& directory, const std::string& appId,
                                           const std::string& playerId, bool deleteReceivedMessages) override;
    /// Calls back at once, on the calling thread.
    void ConnectAsync(std::function<void(std::shared_ptr<IFirebaseNode>)> callback, const std::string& directory,
                      const std::string& appId, const std::string& playerId, bool deleteReceivedMessages) override;
    void Send(const std::string&, const std::string&, const std::string&, const MessageDictionary&) override {}
    void Remove(const std::string&) override {}
};

} // namespace QORVX
