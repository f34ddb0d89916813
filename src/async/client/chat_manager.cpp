/*
 * Mirrors chat rooms kept on a message back end and sends typed messages to them. `ChatManager`
 * joins a room through `ChatRoom::Create`, which connects it; the node's events then fill two
 * parallel lists under the room's lock and set a flag, and the manager's frame call turns that
 * flag into `MessagesRefreshed`. Sending goes the other way, from a typed helper through
 * `SendUserMessage` to the back end, without touching the lists. They change only when the back
 * end reports a message as received or removed.
 */
#include "async/client/chat_manager.h"

#include "async/client/configuration.h"
#include "async/client/message_manager.h"
#include "async/client/player_profile.h"
#include "async/client/server_message_box.h"
#include "engine/reflect/type_builder.h"
#include "framework/logging/log.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace QORVX {

// The parameters have the members' names and are already moved from when `url` is built, hence
// `this->`. It also relies on `url` being declared after the other three, since members are
// initialized in declaration order. Directory "chat", application "app1" and room "r7" give
// "chat/app1/r7".
ChatRoom::ChatRoom(std::string directory, std::string appId, std::string roomId)
    : roomId(std::move(roomId)), directory(std::move(directory)), appId(std::move(appId)),
      url(this->directory + "/" + this->appId + "/" + this->roomId) {}

// Connecting is kept out of the constructor because the callback needs a weak pointer, which
// exists only once a shared pointer owns the room.
std::shared_ptr<ChatRoom> ChatRoom::Create(std::shared_ptr<IFirebaseManager> backEnd, std::string directory,
                                           std::string appId, std::string roomId) {
    auto room = std::make_shared<ChatRoom>(std::move(directory), std::move(appId), std::move(roomId));
    room->backEnd = std::move(backEnd);
    // Weak, so that a pending connection does not keep a room alive that everyone has left; a late
    // answer then does nothing.
    std::weak_ptr<ChatRoom> weak = room;
    // Passes the room's own strings, as the parameters were moved from above.
    room->backEnd->ConnectAsync(
        [weak](std::shared_ptr<IFirebaseNode> node) {
            if (auto alive = weak.lock())
                alive->OnConnected(std::move(node));
        },
        room->directory, room->appId, room->roomId, false);
    return room;
}

// A null node means that no connection came about: no handlers are added, but `Connected` is
// raised all the same, so a listener has to ask `IsConnected`.
void ChatRoom::OnConnected(std::shared_ptr<IFirebaseNode> node) {
    firebaseNode = std::move(node);
    if (firebaseNode) {
        firebaseNode->MessageReceived.Add(this, &ChatRoom::OnFirebaseMessageReceived);
        firebaseNode->MessageRemoved.Add(this, &ChatRoom::OnFirebaseMessageRemoved);
    }
    Connected.Raise();
}

void ChatRoom::SendMessage(const MessageDictionary& message) {
    std::string text = "firebase message sent to " + roomId;
    for (const auto& [key, value] : message)
        text += "\n" + key + " " + value.Text();
    Velmoran::Log::Info(text);
    // Addressed by the room's path rather than through `firebaseNode`, so sending does not wait
    // for the node.
    backEnd->Send(directory, appId, roomId, message);
}

// An id that the room does not hold is ignored without a call to the back end.
void ChatRoom::RemoveMessageDirectly(const std::string& messageID) {
    bool held;
    {
        // Held for the search alone. `thisLock` is not recursive, so a back end that reported the
        // removal from within `Remove` would deadlock in `OnFirebaseMessageRemoved` if the lock
        // were still held.
        std::lock_guard lock(thisLock);
        held = std::ranges::find(allMessagesReferences, messageID) != allMessagesReferences.end();
    }
    if (held)
        backEnd->Remove(url + "/" + messageID);
}

void ChatRoom::OnFirebaseMessageReceived(const MessageDictionary& message, const std::string& messageID) {
    // An empty or unreadable message keeps its place as none, so that both lists stay aligned.
    auto parsed = ClanMessage::CreateFromJSON(JsonValue(message), messageID, true);
    std::lock_guard lock(thisLock);
    // Both lists grow under one lock, which keeps message and id at the same index.
    allMessages.push_back(std::move(parsed));
    allMessagesReferences.push_back(messageID);
    // Only a flag, as this may be a back-end thread. Five messages between two frames lead to one
    // `MessagesRefreshed`.
    refreshed = true;
}

void ChatRoom::OnFirebaseMessageRemoved(const MessageDictionary&, const std::string& messageID) {
    std::lock_guard lock(thisLock);
    const auto found = std::ranges::find(allMessagesReferences, messageID);
    if (found != allMessagesReferences.end()) {
        // Taken before the erase, which invalidates `found`. An id at index 2 removes element 2
        // from both lists.
        const auto index = found - allMessagesReferences.begin();
        allMessagesReferences.erase(found);
        allMessages.erase(allMessages.begin() + index);
    }
    // Set for an unknown id too, so `MessagesRefreshed` does not prove that the lists differ.
    refreshed = true;
}

void ChatRoom::Update() {
    bool changed;
    {
        std::lock_guard lock(thisLock);
        // Reads and clears in one step under the lock, so a message that arrives right afterwards
        // sets the flag again for the next frame.
        changed = std::exchange(refreshed, false);
    }
    // Raised outside the lock: a handler reads the lists through the locked copies.
    if (changed)
        MessagesRefreshed.Raise();
}

// The node is kept, so `IsConnected` tells that a node once came, not that it is still connected.
void ChatRoom::Disconnect() {
    if (firebaseNode)
        firebaseNode->Disconnect();
}

void ChatRoom::Unsubscribe() {
    if (!firebaseNode)
        return;
    // Undoes the two `Add` calls of `OnConnected`.
    firebaseNode->MessageReceived.RemoveAll(this);
    firebaseNode->MessageRemoved.RemoveAll(this);
}

std::vector<std::optional<ClanMessage>> ChatRoom::Messages() const {
    // The copy lets the caller walk the messages while another thread adds to the list.
    std::lock_guard lock(thisLock);
    return allMessages;
}

std::vector<std::string> ChatRoom::MessageReferences() const {
    std::lock_guard lock(thisLock);
    return allMessagesReferences;
}

void ChatManager::OnCreate() {
    instance = this;
}

void ChatManager::OnDestroy() {
    for (const auto& room : chatRooms) {
        // Handlers go first, so that nothing reported during the disconnect reaches the room.
        room->Unsubscribe();
        room->Disconnect();
    }
    chatRooms.clear();
    // A manager made later may already have taken the place; it must not be cleared by the older
    // one's end.
    if (instance.Get() == this)
        instance = nullptr;
}

void ChatManager::OnFrame() {
    // A handler may join or leave rooms: walk a copy.
    const auto rooms = chatRooms;
    for (const auto& room : rooms)
        room->Update();
}

std::string ChatManager::Directory() {
    switch (MultiplayerSettings::GetEnviroment()) {
    case Enviroment::Production: return "chat";
    case Enviroment::ProductionCluster: return "chat_cluster";
    // Any other environment lands here, apart from the production rooms.
    default: return "test_chat";
    }
}

std::int64_t ChatManager::GetTimeStamp() {
    using namespace std::chrono;
    // The device's clock, not the server's; fractions are cut off, so 12.9 s gives 12.
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// With no back end set, the dummy is stored in `MessageManager`'s shared pointer, so the message
// channel gets it as well. `Client::Init` sets one before it adds this component.
std::shared_ptr<IFirebaseManager> ChatManager::BackEnd() {
    if (!MessageManager::firebaseManager)
        MessageManager::firebaseManager = std::make_shared<DummyFirebaseManager>();
    // The server's message box serves the player's own inbox alone: a room connected through it would take that
    // inbox over and send to the room's id as if it were a player's. Rooms then go to a back end that drops them.
    if (dynamic_cast<ServerMessageBox*>(MessageManager::firebaseManager.get())) {
        // Made once per manager, so the warning appears once and later rooms share the same dummy.
        if (!roomlessBackEnd) {
            Velmoran::Log::Warning("the message box has no chat rooms: rooms receive nothing and send nothing");
            roomlessBackEnd = std::make_shared<DummyFirebaseManager>();
        }
        return roomlessBackEnd;
    }
    return MessageManager::firebaseManager;
}

// Rooms are compared by full url, so the same id joins a second room once the environment or
// application id has changed. A missing application id counts as empty text and gives "chat//r7".
std::shared_ptr<ChatRoom> ChatManager::JoinRoom(const std::string& roomId) {
    const std::string directory = Directory(), appId = MultiplayerSettings::applicationId.value_or("");
    const std::string url = directory + "/" + appId + "/" + roomId;
    for (const auto& room : chatRooms)
        if (room->url == url)
            return room;
    auto room = ChatRoom::Create(BackEnd(), directory, appId, roomId);
    chatRooms.push_back(room);
    return room;
}

// Looks at the id alone and takes the earliest joined match. The pointer is borrowed from
// `chatRooms` and must not outlive the room's entry there.
ChatRoom* ChatManager::FindRoom(const std::string& roomId) const {
    const auto found = std::ranges::find_if(chatRooms, [&](const auto& room) { return room->roomId == roomId; });
    return found == chatRooms.end() ? nullptr : found->get();
}

void ChatManager::Disconnect(const std::string& roomId) {
    const auto found = std::ranges::find_if(chatRooms, [&](const auto& room) { return room->roomId == roomId; });
    if (found == chatRooms.end())
        return;
    (*found)->Disconnect();
    // Drops the manager's reference only; a caller that still holds the room keeps it alive.
    chatRooms.erase(found);
}

void ChatManager::SendUserMessage(const std::string& type, const std::string& roomId, const std::string& messageText,
                                  ClanMessage::Type messageType, ClanRole memberRole, const std::string& winner,
                                  const std::string& loser, bool sendDate) {
    ChatRoom* room = FindRoom(roomId);
    if (!room)
        return;
    MessageDictionary message;
    message.emplace_back("type", type);
    message.emplace_back("id", Configuration::PlayerId.value_or(""));
    message.emplace_back("name", PlayerProfile::myNickname());
    // Empty texts are left out rather than sent as empty values, so a reader must expect "msg",
    // "winner", "loser" and "date" to be absent.
    if (!messageText.empty())
        message.emplace_back("msg", messageText);
    // Role and type travel as the enums' numbers, so renumbering either enum changes what other
    // clients read.
    message.emplace_back("role", static_cast<int>(memberRole));
    message.emplace_back("m_type", static_cast<int>(messageType));
    if (!winner.empty())
        message.emplace_back("winner", winner);
    if (!loser.empty())
        message.emplace_back("loser", loser);
    // Sent as decimal text, not as a number.
    if (sendDate)
        message.emplace_back("date", std::to_string(GetTimeStamp()));
    room->SendMessage(message);
}

// The one helper that asks for a date.
void ChatManager::SendFirebaseChatTextMessage(const std::string& roomId, const std::string& text, ClanRole role) {
    SendUserMessage("chat_message", roomId, text, ClanMessage::Type::Normal, role, "", "", true);
}

void ChatManager::SendFirebaseFightResultMessage(const std::string& roomId, const std::string& winner,
                                                 const std::string& loser) {
    SendUserMessage("chat_fight_result", roomId, "", ClanMessage::Type::FightResult, ClanRole::Member, winner, loser,
                    false);
}

// The two ids differ only in case: `roomId` picks the chat room, while `roomID` travels as "msg".
void ChatManager::SendFirebaseBattleMessage(const std::string& roomId, const std::string& roomID, ClanRole role) {
    SendUserMessage("chat_battle", roomId, roomID, ClanMessage::Type::Battle, role, "", "", false);
}

void ChatManager::SendFirebaseEmoteMessage(const std::string& roomId, const std::string& message, ClanRole role) {
    SendUserMessage("chat_emote", roomId, message, ClanMessage::Type::Emote, role, "", "", false);
}

// `member` goes out as "msg"; "id" and "name" remain those of the sending player. The helpers for
// leaving, kicking, promoting and demoting work alike.
void ChatManager::SendFirebaseMemberJoinedMessage(const std::string& roomId, const std::string& member) {
    SendUserMessage("chat_member_joined", roomId, member, ClanMessage::Type::MemberJoined, ClanRole::Member, "", "",
                    false);
}

void ChatManager::SendFirebaseMemberLeftMessage(const std::string& roomId, const std::string& member) {
    SendUserMessage("chat_member_left", roomId, member, ClanMessage::Type::MemberLeft, ClanRole::Member, "", "", false);
}

void ChatManager::SendFirebaseMemberKickedMessage(const std::string& roomId, const std::string& member) {
    SendUserMessage("chat_member_kicked", roomId, member, ClanMessage::Type::MemberKicked, ClanRole::Member, "", "",
                    false);
}

void ChatManager::SendFirebaseMemberPromotedMessage(const std::string& roomId, const std::string& member) {
    SendUserMessage("chat_member_promoted", roomId, member, ClanMessage::Type::MemberPromoted, ClanRole::Member, "", "",
                    false);
}

void ChatManager::SendFirebaseMemberDemotedMessage(const std::string& roomId, const std::string& member) {
    SendUserMessage("chat_member_demoted", roomId, member, ClanMessage::Type::MemberDemoted, ClanRole::Member, "", "",
                    false);
}

// Carries no "msg", so the sender's own "id" and "name" are all that tells who donated.
void ChatManager::SendFirebaseMemberDonatedMessage(const std::string& roomId) {
    SendUserMessage("chat_member_donated", roomId, "", ClanMessage::Type::MemberDonated, ClanRole::Member, "", "",
                    false);
}

void ChatManager::Describe(engine::TypeBuilder<ChatManager>& type) {
    type.Base<engine::Component>();
}

} // namespace QORVX
