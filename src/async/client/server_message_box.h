#pragma once

#include "async/client/firebase_manager.h"

#include <memory>
#include <string>

namespace QORVX {

class Request;

/// The game server's message box as the channel's back end. A message goes to the server in a signed call
/// ("SendMessage"), which stamps the sender into it; the inbox asks the server for what waits ("GetMessages"), which
/// also empties it there. Both calls take their turn in the client's request queue, and without a client nothing is
/// sent or fetched.
///
/// The inbox asks often while players are talking, since an invitation's handshake has only a few seconds for each
/// step, and seldom otherwise. Its clock is the engine's unscaled time.
class ServerMessageBox : public IFirebaseManager {
public:
    /// Seconds between two questions of the inbox: while talking, and otherwise.
    static inline float activePollInterval = 1;
    static inline float idlePollInterval = 5;
    /// Seconds after the last message sent or received during which the players count as talking.
    static inline float activeTime = 30;

    std::shared_ptr<IFirebaseNode> Connect(const std::string& directory, const std::string& appId,
                                           const std::string& playerId, bool deleteReceivedMessages) override;
    void ConnectAsync(std::function<void(std::shared_ptr<IFirebaseNode>)> callback, const std::string& directory,
                      const std::string& appId, const std::string& playerId, bool deleteReceivedMessages) override;
    void Send(const std::string& directory, const std::string& appId, const std::string& playerId,
              const MessageDictionary& message) override;
    /// The server's box has nothing to remove: what was fetched is gone.
    void Remove(const std::string&) override {}

private:
    class Inbox;
    std::weak_ptr<Inbox> inbox;
};

} // namespace QORVX
