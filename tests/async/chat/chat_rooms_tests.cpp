/*
 * Drives the chat manager and its rooms against a recording back end, so no network is involved.
 * The fixture puts the back end into a shared static and then creates the manager on a scene
 * object; joining a room gives the test a node whose events it raises to play incoming messages.
 * Outgoing calls end up in the recorder's lists, where addresses, keys and key order are checked.
 * A room's lists change as soon as an event is raised, while the refresh event is told once frames
 * have run.
 */
#include "async/async_types.h"
#include "async/client/chat_manager.h"
#include "async/client/configuration.h"
#include "async/client/message_manager.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

#include <thread>

namespace QORVX {
namespace {

/// A room back end that connects at once, keeps what is sent and removed, and hands the room's node to the test.
class RecordingRooms : public IFirebaseManager {
public:
    struct Sent {
        std::string directory, appId, roomId;
        MessageDictionary message;
    };

    std::shared_ptr<IFirebaseNode> Connect(const std::string&, const std::string&, const std::string&, bool) override {
        return std::make_shared<DummyFirebaseNode>();
    }
    // Runs the callback before returning, which is why a room counts as connected as soon as
    // JoinRoom returns. The new node replaces the one held in `node`, so a test raises its events
    // on the room joined last.
    void ConnectAsync(std::function<void(std::shared_ptr<IFirebaseNode>)> callback, const std::string& directory,
                      const std::string& appId, const std::string& roomId, bool) override {
        connected.push_back(directory + "/" + appId + "/" + roomId);
        node = std::make_shared<DummyFirebaseNode>();
        callback(node);
    }
    void Send(const std::string& directory, const std::string& appId, const std::string& roomId,
              const MessageDictionary& message) override {
        // Stores a copy, so the entries can still be checked after the call that built the message
        // has returned.
        sent.push_back({directory, appId, roomId, message});
    }
    void Remove(const std::string& url) override { removed.push_back(url); }

    std::shared_ptr<DummyFirebaseNode> node;
    std::vector<std::string> connected, removed;
    std::vector<Sent> sent;
};

class ChatRoomsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterAsyncTypes();
        EngineTest::SetUp();
        // Part of every room address: "test" selects the folder test_chat, then come the
        // application id and the room, as in test_chat/app7/clan9.
        MultiplayerSettings::applicationId = "app7";
        MultiplayerSettings::firebaseDirectory = "test";
        Configuration::SetPlayerId("p-1");
        // Set before a room is joined, as joining connects through this static; the fixture keeps
        // its own reference to read the recordings.
        MessageManager::firebaseManager = rooms;
        chat = &engine::SceneObject::Create("Client").AddComponent<ChatManager>();
    }
    void TearDown() override {
        MessageManager::firebaseManager.reset();
        MultiplayerSettings::Reset();
        Configuration::Reset();
        EngineTest::TearDown();
    }

    // Keeps the order of the entries, so a check with ElementsAre notices a changed order as well
    // as a lost key.
    static std::vector<std::string> Keys(const MessageDictionary& message) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : message)
            keys.push_back(key);
        return keys;
    }
    static std::string At(const MessageDictionary& message, std::string_view key) {
        const JsonValue* value = FindEntry(message, key);
        return value ? value->Text() : "<none>";
    }
    static MessageDictionary Text(std::string text) {
        return {{"type", "chat_message"}, {"id", "p-2"}, {"name", "Bea"},
                {"msg", std::move(text)}, {"role", 4},   {"m_type", 0}};
    }

    std::shared_ptr<RecordingRooms> rooms = std::make_shared<RecordingRooms>();
    ChatManager* chat = nullptr;
};

TEST_F(ChatRoomsTest, AJoinedRoomIsJoinedOnceAtItsAddressAndConnectedBeforeJoinReturns) {
    const auto room = chat->JoinRoom("clan9");
    EXPECT_EQ(room->url, "test_chat/app7/clan9");
    EXPECT_TRUE(room->IsConnected());
    // The same room comes back and no second connection is made: `connected` still holds a single
    // address.
    EXPECT_EQ(chat->JoinRoom("clan9"), room);
    EXPECT_EQ(chat->ChatRooms().size(), 1u);
    EXPECT_THAT(rooms->connected, testing::ElementsAre("test_chat/app7/clan9"));

    chat->Disconnect("clan9");
    // Leaving a room that was never joined must neither throw nor leave an entry behind.
    chat->Disconnect("never-joined");
    EXPECT_TRUE(chat->ChatRooms().empty());
    EXPECT_NE(chat->JoinRoom("clan9"), room);
}

TEST_F(ChatRoomsTest, TheRoomsFolderFollowsTheServerEnvironment) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"prod", "chat"}, {"prod_cluster", "chat_cluster"}, {"test", "test_chat"}, {"elsewhere", "test_chat"}};
    for (const auto& [environment, directory] : cases) {
        // The folder is worked out at each call, so a changed setting counts at once. A name it
        // does not know, such as "elsewhere", gives the test folder.
        MultiplayerSettings::firebaseDirectory = environment;
        EXPECT_EQ(ChatManager::Directory(), directory) << environment;
    }
}

TEST_F(ChatRoomsTest, EachChatKindSendsItsOwnKeysInOrder) {
    chat->JoinRoom("clan9");
    // Taken before the sends, as the lower bound for the date stamped on the text message.
    const auto before = ChatManager::GetTimeStamp();
    chat->SendFirebaseChatTextMessage("clan9", "hello", ClanRole::Elder);
    chat->SendFirebaseFightResultMessage("clan9", "Ada", "Bea");
    chat->SendFirebaseMemberDonatedMessage("clan9");
    chat->SendFirebaseChatTextMessage("clan9", "", ClanRole::Leader);
    chat->SendFirebaseMemberKickedMessage("clan9", "Cal");
    // No room of this name was joined, so this sixth call sends nothing and the count below stays
    // at five.
    chat->SendFirebaseChatTextMessage("elsewhere", "lost", ClanRole::Member);
    ASSERT_EQ(rooms->sent.size(), 5u);

    const auto& text = rooms->sent[0];
    EXPECT_EQ(text.directory + "/" + text.appId + "/" + text.roomId, "test_chat/app7/clan9");
    EXPECT_THAT(Keys(text.message), testing::ElementsAre("type", "id", "name", "msg", "role", "m_type", "date"));
    EXPECT_EQ(At(text.message, "type"), "chat_message");
    EXPECT_EQ(At(text.message, "id"), "p-1");
    EXPECT_EQ(At(text.message, "role"), "3");
    EXPECT_GE(std::stoll(At(text.message, "date")), before);

    const auto& fight = rooms->sent[1].message;
    EXPECT_THAT(Keys(fight), testing::ElementsAre("type", "id", "name", "role", "m_type", "winner", "loser"));
    EXPECT_EQ(At(fight, "m_type"), "3");
    EXPECT_EQ(At(fight, "role"), "4");

    EXPECT_THAT(Keys(rooms->sent[2].message), testing::ElementsAre("type", "id", "name", "role", "m_type"));
    EXPECT_EQ(At(rooms->sent[2].message, "type"), "chat_member_donated");
    // An empty text leaves out the `msg` key instead of sending it empty, while the date is still
    // added.
    EXPECT_THAT(Keys(rooms->sent[3].message), testing::ElementsAre("type", "id", "name", "role", "m_type", "date"));
    // The name of the kicked member travels in `msg`, the key that holds the text in a text
    // message.
    EXPECT_EQ(At(rooms->sent[4].message, "msg"), "Cal");
    EXPECT_EQ(At(rooms->sent[4].message, "m_type"), "6");
}

TEST_F(ChatRoomsTest, AnUnnamedPlayerSendsAnEmptyName) {
    chat->JoinRoom("clan9");
    chat->SendFirebaseEmoteMessage("clan9", ":)", ClanRole::Member);
    ASSERT_EQ(rooms->sent.size(), 1u);
    EXPECT_EQ(At(rooms->sent[0].message, "name"), "");
    EXPECT_EQ(At(rooms->sent[0].message, "type"), "chat_emote");
}

TEST_F(ChatRoomsTest, ChangesWithinAFrameRefreshOnceAndKeepBothListsAligned) {
    const auto room = chat->JoinRoom("clan9");
    int refreshes = 0;
    room->MessagesRefreshed.Add(chat, [&] { ++refreshes; });

    // Four events come before the first frame: m1 arrives and is taken away again, m2 has no
    // content. They are covered by one refresh.
    rooms->node->MessageReceived.Raise(Text("one"), "m1");
    rooms->node->MessageReceived.Raise(MessageDictionary{}, "m2");
    rooms->node->MessageReceived.Raise(Text("three"), "m3");
    rooms->node->MessageRemoved.Raise(MessageDictionary{}, "m1");
    EXPECT_EQ(refreshes, 0);
    RunFrames(2);
    EXPECT_EQ(refreshes, 1);

    const auto messages = room->Messages();
    // Both lists have one entry for each held message. If the empty m2 were dropped from one of
    // them, "three" would no longer stand beside m3.
    EXPECT_THAT(room->MessageReferences(), testing::ElementsAre("m2", "m3"));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_FALSE(messages[0]) << "an empty message keeps its place as none";
    ASSERT_TRUE(messages[1]);
    EXPECT_EQ(messages[1]->Text, "three");
    EXPECT_EQ(messages[1]->MessageID, "m3");

    // A removal of a message the room never held changes nothing but is still told.
    rooms->node->MessageRemoved.Raise(MessageDictionary{}, "m9");
    RunFrames(1);
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(room->MessageReferences().size(), 2u);
}

TEST_F(ChatRoomsTest, OnlyAHeldMessageIsAskedToBeDeletedAndStaysUntilTheBackEndReportsIt) {
    const auto room = chat->JoinRoom("clan9");
    rooms->node->MessageReceived.Raise(Text("one"), "m1");
    room->RemoveMessageDirectly("m9");
    room->RemoveMessageDirectly("m1");
    EXPECT_THAT(rooms->removed, testing::ElementsAre("test_chat/app7/clan9/m1"));
    // Asking for the deletion keeps the entry; it would go with a MessageRemoved event, which this
    // test does not raise.
    EXPECT_EQ(room->MessageReferences().size(), 1u);
}

TEST_F(ChatRoomsTest, MessagesArrivingOnAnotherThreadReachTheMainThreadWhole) {
    const auto room = chat->JoinRoom("clan9");
    int refreshes = 0;
    room->MessagesRefreshed.Add(chat, [&] { ++refreshes; });
    // Calls the room's handler straight from a second thread while the main thread runs frames and
    // reads the same lists.
    std::thread backEnd([&] {
        for (int i = 0; i < 500; ++i)
            room->OnFirebaseMessageReceived(Text("n" + std::to_string(i)), "m" + std::to_string(i));
    });
    while (room->MessageReferences().size() < 500)
        RunFrames(1);
    backEnd.join();
    RunFrames(1);
    // How many refreshes there are depends on how the arrivals fall into frames, so a lower bound
    // is checked.
    EXPECT_GE(refreshes, 1);
    EXPECT_EQ(room->Messages().size(), 500u);
    // A single thread sends, so the order of arrival is the order of sending and the last entry is
    // n499.
    EXPECT_EQ(room->Messages()[499]->Text, "n499");
}

} // namespace
} // namespace QORVX
