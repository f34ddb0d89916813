#pragma once

#include "async/client/data_records.h"
#include "async/client/firebase_manager.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace QORVX {

/// One joined chat room: a mirror of the room's messages on the message back end, in arrival order, with the back
/// end's id of each at the same position. The back end may report messages on any thread; the room tells the main
/// thread once per frame that its lists changed.
class ChatRoom : public engine::Tracked {
public:
    /// `Create` makes and connects it.
    ChatRoom(std::string directory, std::string appId, std::string roomId);

    /// A room connecting through `backEnd`; a back end that answers at once has connected it on return.
    static std::shared_ptr<ChatRoom> Create(std::shared_ptr<IFirebaseManager> backEnd, std::string directory,
                                            std::string appId, std::string roomId);

    const std::string roomId, directory, appId;
    /// directory + "/" + application id + "/" + room id.
    const std::string url;

    void SendMessage(const MessageDictionary& message);
    /// Asks the back end to delete a message that the room holds; the lists follow when the back end reports it.
    void RemoveMessageDirectly(const std::string& messageID);
    /// Raises `MessagesRefreshed` when a message came or went since the last call. Main thread.
    void Update();
    void Disconnect();
    /// Drops the room's handlers from its node.
    void Unsubscribe();

    /// Copies taken under the room's lock; element i of one belongs to element i of the other. A message that
    /// could not be read stays in its place as none.
    std::vector<std::optional<ClanMessage>> Messages() const;
    std::vector<std::string> MessageReferences() const;
    bool IsConnected() const { return firebaseNode != nullptr; }

    /// Any thread.
    void OnFirebaseMessageReceived(const MessageDictionary& message, const std::string& messageID);
    void OnFirebaseMessageRemoved(const MessageDictionary& message, const std::string& messageID);
    void OnConnected(std::shared_ptr<IFirebaseNode> node);

    engine::Event<> Connected;
    engine::Event<> MessagesRefreshed;

private:
    std::shared_ptr<IFirebaseManager> backEnd;
    std::shared_ptr<IFirebaseNode> firebaseNode;
    mutable std::mutex thisLock;
    std::vector<std::optional<ClanMessage>> allMessages;
    std::vector<std::string> allMessagesReferences;
    bool refreshed = false;

    friend class ChatManager;
};

/// The player's chat rooms (a clan's room, say): joins them, sends typed chat messages to them and leaves them. A
/// component of the client's persistent object.
class ChatManager : public engine::Component {
public:
    /// The manager made last; none before one is made and after it has gone.
    static ChatManager* Instance() { return instance.Get(); }

    /// The back end's folder of chat rooms, by the server environment.
    static std::string Directory();
    /// Whole seconds since 1970-01-01 00:00 UTC.
    static std::int64_t GetTimeStamp();

    /// The joined room of that id, or a newly joined one.
    std::shared_ptr<ChatRoom> JoinRoom(const std::string& roomId);
    /// Leaves the first joined room of that id; nothing when there is none.
    void Disconnect(const std::string& roomId);
    const std::vector<std::shared_ptr<ChatRoom>>& ChatRooms() const { return chatRooms; }

    /// Sends a chat message through the first joined room of that id; to a room not joined nothing is sent.
    void SendUserMessage(const std::string& type, const std::string& roomId, const std::string& messageText,
                         ClanMessage::Type messageType, ClanRole memberRole, const std::string& winner,
                         const std::string& loser, bool sendDate);

    void SendFirebaseChatTextMessage(const std::string& roomId, const std::string& text, ClanRole role);
    void SendFirebaseFightResultMessage(const std::string& roomId, const std::string& winner, const std::string& loser);
    void SendFirebaseBattleMessage(const std::string& roomId, const std::string& roomID, ClanRole role);
    void SendFirebaseEmoteMessage(const std::string& roomId, const std::string& message, ClanRole role);
    void SendFirebaseMemberJoinedMessage(const std::string& roomId, const std::string& member);
    void SendFirebaseMemberLeftMessage(const std::string& roomId, const std::string& member);
    void SendFirebaseMemberKickedMessage(const std::string& roomId, const std::string& member);
    void SendFirebaseMemberPromotedMessage(const std::string& roomId, const std::string& member);
    void SendFirebaseMemberDemotedMessage(const std::string& roomId, const std::string& member);
    void SendFirebaseMemberDonatedMessage(const std::string& roomId);

    static void Describe(engine::TypeBuilder<ChatManager>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;

private:
    /// The message channel's back end, unless it only serves the player's own inbox.
    std::shared_ptr<IFirebaseManager> BackEnd();
    ChatRoom* FindRoom(const std::string& roomId) const;

    std::vector<std::shared_ptr<ChatRoom>> chatRooms;
    std::shared_ptr<IFirebaseManager> roomlessBackEnd;
    static inline engine::Ref<ChatManager> instance;
};

} // namespace QORVX
