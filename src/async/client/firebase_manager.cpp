/*
 * Treats a message as an ordered list of key and value pairs searched from the front, and supplies
 * a message back end that delivers nothing. Messages built through SetEntry hold each key once,
 * which lets FindEntry stop at its first match.
 */
#include "async/client/firebase_manager.h"

#include <algorithm>

namespace QORVX {

// The pointer leads into the message itself, so do not keep it across a SetEntry or RemoveEntry on
// that message.
const JsonValue* FindEntry(const MessageDictionary& message, std::string_view key) {
    const auto found =
        std::find_if(message.begin(), message.end(), [&](const auto& entry) { return entry.first == key; });
    return found == message.end() ? nullptr : &found->second;
}

void SetEntry(MessageDictionary& message, std::string key, JsonValue value) {
    const auto found =
        std::find_if(message.begin(), message.end(), [&](const auto& entry) { return entry.first == key; });
    if (found != message.end())
        found->second = std::move(value);
    else
        message.emplace_back(std::move(key), std::move(value));
}

void RemoveEntry(MessageDictionary& message, std::string_view key) {
    std::erase_if(message, [&](const auto& entry) { return entry.first == key; });
}

std::shared_ptr<IFirebaseNode> DummyFirebaseManager::Connect(const std::string&, const std::string&, const std::string&,
                                                             bool) {
    return std::make_shared<DummyFirebaseNode>();
}

void DummyFirebaseManager::ConnectAsync(std::function<void(std::shared_ptr<IFirebaseNode>)> callback,
                                        const std::string&, const std::string&, const std::string&, bool) {
    // Calling an empty std::function would throw, so a caller without a callback is passed over.
    if (callback)
        callback(std::make_shared<DummyFirebaseNode>());
}

} // namespace QORVX
