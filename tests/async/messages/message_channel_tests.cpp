#include "async/client/message_manager.h"
#include "async/support/server_game_test.h"
#include "tools/async-server/server_client.h"

#include <gmock/gmock.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace QORVX {
namespace {

using asyncserver::testing::GameClient;
using asyncserver::testing::Json;

/// Ends the program with a message when the block it guards has not ended in time: a dispatch that deadlocks never
/// comes back to fail by itself.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread([this, limit] {
              std::unique_lock lock(mutex);
              if (!ended.wait_for(lock, limit, [this] { return done; })) {
                  std::fprintf(stderr, "the message channel's dispatch did not come back: deadlocked\n");
                  std::_Exit(1);
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        ended.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread thread;
};

/// What a text message event brought.
struct Text {
    std::string key, category, senderName, senderId;
    bool operator==(const Text&) const = default;
    friend void PrintTo(const Text& text, std::ostream* out) {
        *out << "{" << text.key << ", " << text.category << ", " << text.senderName << ", " << text.senderId << "}";
    }
};

/// The game's client on the real game server, in this process on a free loopback port, and another player, Bea,
/// who talks to the server as a game does.
class MessageChannelTest : public ServerGameTest {
protected:
    MessageChannelTest() { settings = asyncserver::testing::TestSettings(); }
    void SetUp() override {
        ServerGameTest::SetUp();
        if (HasFatalFailure())
            return;
        MessageManager::firebaseManager = std::make_shared<ServerMessageBox>();
        bea = std::make_unique<GameClient>(server->Port(), settings);
        bea->SignUp("Bea");
        MessageManager::TextMessageReceived.Add(&listener, [this](const std::string& key, const std::string& category,
                                                                  const std::string& name, const std::string& id) {
            texts.push_back({key, category, name, id});
        });
    }
    void LetGo() override {
        MessageManager::firebaseManager.reset();
        bea.reset();
    }

    /// Starts the game's client and waits until the server has confirmed the player's data.
    MessageManager& StartGame() {
        StartWithPlayerData();
        EXPECT_TRUE(MessageManager::Instance());
        return *MessageManager::Instance();
    }

    /// Bea sends the message text to the game's player; the server's answer.
    Json BeaSends(const std::string& message, const std::string& to = {}) {
        return bea->Call("SendMessage", {{"To", to.empty() ? Own() : to}, {"M", message}});
    }
    /// What waits in Bea's box, which the question empties.
    Json BeasInbox() { return bea->Call("GetMessages")["Data"]["Msgs"]; }

    std::unique_ptr<GameClient> bea;
    std::vector<Text> texts;
    engine::Tracked listener;
};

TEST_F(MessageChannelTest, AMessageComesFromWhomTheServerStampedAndABodyThatClaimsAnotherSenderIsRefused) {
    StartGame();
    GameClient carl(server->Port(), asyncserver::testing::TestSettings());
    carl.SignUp("Carl");

    // Bea's own message, whatever name she writes into it, arrives under her id and the server's name of her.
    EXPECT_EQ(BeaSends(R"({"type":"text","key":"hi","category":"","id":")" + bea->player + R"(","name":"Dana"})"),
              Json::parse(R"({"Ss":true,"Data":null})"));
    // A stamp of her own making is written over by the server's.
    BeaSends(R"({"type":"text","key":"again","from":")" + carl.player + R"(","from_name":"Carl"})");
    // She poses as Carl to send him a gift in his name: the channel does not believe the body.
    BeaSends(R"({"type":"text","key":"g","category":"gift","id":")" + carl.player + R"(","name":"Carl"})");
    Deliver();

    EXPECT_EQ(texts, (std::vector<Text>{{"hi", "", "Bea", bea->player}, {"again", "", "Bea", bea->player}}));
    EXPECT_TRUE(GiftManager::gifts().empty());
    const auto warnings = log.Take(engine::LogLevel::Warning);
    EXPECT_THAT(warnings, ::testing::Contains(::testing::HasSubstr("claims to come from another player")));
    EXPECT_THAT(warnings, ::testing::Each(::testing::Not(::testing::HasSubstr(carl.player))));
}

TEST_F(MessageChannelTest, AHandlerThatPostsAndSendsFromInsideTheDispatchIsHeardOnTheNextFrame) {
    MessageManager& channel = StartGame();
    int pongs = 0;
    MessageManager::TextMessageReceived.Add(&listener, [&](const std::string& key, const std::string&,
                                                           const std::string&, const std::string& id) {
        if (key == "ping") {
            // Straight into the channel, as a back end on this thread would, and out again to the sender.
            channel.OnFirebaseMessageReceived({{"type", "text"}, {"key", "pong"}, {"from", id}, {"from_name", "Bea"}},
                                              "local");
            channel.SendFirebaseTextMessage(id, "echo", std::nullopt);
        } else if (key == "pong") {
            ++pongs;
        }
    });
    BeaSends(R"({"type":"text","key":"ping","category":""})");
    {
        Watchdog watchdog(std::chrono::seconds(30));
        Deliver();
    }
    EXPECT_EQ(pongs, 1);
    const Json inbox = BeasInbox();
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(inbox[0]["M"]["key"], "echo");
    EXPECT_EQ(inbox[0]["M"]["from"], Own());
    EXPECT_EQ(inbox[0]["M"]["from_name"], PlayerProfile::myNickname());
}

TEST_F(MessageChannelTest, TheInboxHandsEachMessageOverOnceAndInTheOrderSent) {
    MessageManager& channel = StartGame();
    for (const char* key : {"1", "2", "3"})
        BeaSends(fmt::format(R"({{"type":"text","key":"{}"}})", key));
    Deliver();
    Deliver();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].key, "1");
    EXPECT_EQ(texts[1].key, "2");
    EXPECT_EQ(texts[2].key, "3");
    // The server's answer holds nothing that the game's reading of it does not know.
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Each(::testing::Not(::testing::HasSubstr("missing"))));

    // The same on the server: Bea's box gives what waits once, and is empty afterwards.
    channel.SendFirebaseTextMessage(bea->player, "a", "chat");
    channel.SendFirebaseImageMessage(bea->player, "7", std::nullopt);
    ASSERT_TRUE(RunUntilReally([] { return Client::Instance()->requestQueue.IsEmpty(); }, 20));
    const Json inbox = BeasInbox();
    ASSERT_EQ(inbox.size(), 2u);
    EXPECT_EQ(inbox[0]["M"]["type"], "text");
    EXPECT_EQ(inbox[0]["M"]["category"], "chat");
    EXPECT_EQ(inbox[1]["M"]["type"], "image");
    EXPECT_EQ(inbox[1]["M"]["key"], "7");
    EXPECT_EQ(BeasInbox().size(), 0u);
}

TEST_F(MessageChannelTest, AGiftSentThroughTheChannelReachesTheOtherPlayersGifts) {
    StartGame();
    const std::string ann = Own(), annsName = PlayerProfile::myNickname();
    GiftManager::Send(GiftMessage::Type::Standard, bea->player);
    ASSERT_TRUE(RunUntilReally([] { return Client::Instance()->requestQueue.IsEmpty(); }, 20));

    // The same game, started again as Bea, finds the gift among her gifts.
    ForgetTheRun();
    PlayerProfile::SetPlayerId(bea->player);
    PlayerProfile::SetPlayerKey(bea->player, bea->key);
    PlayerProfile::SetMyNickname("Bea");
    std::vector<GiftMessage> received;
    GiftManager::GiftRecieved.Add(&listener, [&](const GiftMessage& gift) { received.push_back(gift); });
    StartGame();
    ASSERT_EQ(Own(), bea->player);
    Deliver();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].type, GiftMessage::Type::Standard);
    EXPECT_EQ(received[0].sender.id, ann);
    EXPECT_EQ(received[0].sender.name, annsName);
    EXPECT_EQ(GiftManager::gifts(), received);
}

TEST_F(MessageChannelTest, InvitationsAndTheirAnswersCarryTheStampedSender) {
    MessageManager& channel = StartGame();
    std::vector<std::pair<std::string, bool>> responses;
    std::vector<std::string> invitations;
    MessageManager::InvitationResponseReceived.Add(&listener, [&](const GameConnectionData& data, bool result) {
        responses.emplace_back(data.sender.value_or(""), result);
    });
    MessageManager::DirectInvitationReceived.Add(&listener, [&](const GameConnectionData& data) {
        invitations.push_back(data.sender.value_or("") + " " + data.storedOpponentData()->name.value_or("") + " " +
                              data.roomId.value_or(""));
    });

    // The invitation as this player sends it, and the confirmation, which carries only what the handshake needs.
    const auto invitation = MessageManager::GetFirebaseInvitation(bea->player, "open", false);
    ASSERT_TRUE(invitation);
    EXPECT_EQ(invitation->roomId, MessageManager::GetRoomId(bea->player, "open"));
    // Bea's device, which orders the two ids the same way, names the same room.
    const std::string own = Own();
    const auto ownKey = Configuration::PlayerKey;
    Configuration::SetPlayerId(bea->player);
    EXPECT_EQ(MessageManager::GetRoomId(own, "open"), invitation->roomId);
    EXPECT_NE(MessageManager::GetRoomId(own, "desert"), invitation->roomId);
    Configuration::SetPlayerId(own);
    Configuration::PlayerKey = ownKey;
    channel.SendFirebaseInvitation(bea->player, "request", *invitation, MessageManager::GetPlayerData());
    channel.SendFirebaseInvitation(bea->player, "confirm", *invitation, MessageManager::GetPlayerData(), true);
    ASSERT_TRUE(RunUntilReally([] { return Client::Instance()->requestQueue.IsEmpty(); }, 20));
    const Json inbox = BeasInbox();
    ASSERT_EQ(inbox.size(), 2u);
    EXPECT_EQ(inbox[0]["M"]["category"], "open");
    EXPECT_EQ(inbox[0]["M"]["room"], *invitation->roomId);
    std::vector<std::string> keys;
    for (const auto& [key, value] : inbox[1]["M"].items())
        keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"type", "request", "result", "receiver", "room", "id", "from", "from_name"}));

    // Bea's answers, one without a result being a refusal, and her invitations.
    BeaSends(R"({"type":"direct","request":"response","room":"r1","id":")" + bea->player + R"("})");
    BeaSends(R"({"type":"direct","request":"response","result":true,"room":"r1"})");
    BeaSends(R"({"type":"direct","request":"request","room":"r2","name":"Bee","level":"three"})");
    BeaSends(R"({"type":"direct","request":"request","room":"r3","name":"Bee","level":"3"})");
    Deliver();
    EXPECT_EQ(responses, (std::vector<std::pair<std::string, bool>>{{bea->player, false}, {bea->player, true}}));
    // A level that is no number spoils the invitation; the name is the server's.
    EXPECT_EQ(invitations, (std::vector<std::string>{bea->player + " Bea r3"}));
}

TEST_F(MessageChannelTest, TheMessageBoxRefusesWhatItCannotDeliverWithAReason) {
    StartGame();
    using asyncserver::testing::Fields;
    const std::string own = Own();
    const std::vector<std::tuple<std::string, Fields, std::string>> cases = {
        {"no such player", {{"To", "g_nobody"}, {"M", R"({"type":"text"})"}}, "430"},
        {"no receiver", {{"M", R"({"type":"text"})"}}, "102"},
        {"no message", {{"To", own}}, "102"},
        {"not JSON", {{"To", own}, {"M", "{type: text"}}, "100"},
        {"not an object", {{"To", own}, {"M", "[1,2]"}}, "100"},
        {"a nested value", {{"To", own}, {"M", R"({"type":{"a":1}})"}}, "100"},
        {"a null value", {{"To", own}, {"M", R"({"type":null})"}}, "100"},
        {"too long", {{"To", own}, {"M", R"({"k":")" + std::string(5000, 'x') + R"("})"}}, "100"},
    };
    for (const auto& [what, fields, code] : cases) {
        const Json answer = bea->Call("SendMessage", fields);
        EXPECT_EQ(answer["Ss"], false) << what;
        EXPECT_EQ(answer["Err"], code) << what;
        EXPECT_TRUE(answer["Why"].is_string() && !answer["Why"].get<std::string>().empty()) << what;
    }
    // Nothing of it reached the player.
    Deliver();
    EXPECT_TRUE(texts.empty());
}

TEST_F(MessageChannelTest, PushesBecomeNotificationsAndOnlyStampedOnesAreReadAsMessages) {
    MessageManager& channel = StartGame();
    const std::string own = Own();
    std::vector<std::string> heard;
    channel.NotificationReceived.Add(&listener, [&](const std::string& text, NotificationType type,
                                                    const std::optional<std::string>& sender,
                                                    const std::optional<std::string>& category) {
        heard.push_back(
            fmt::format("{} {} {} {}", text, static_cast<int>(type), sender.value_or("-"), category.value_or("-")));
    });
    channel.RewardReceived.Add(&listener, [&] { heard.push_back("reward"); });
    const std::string mine = R"("P":")" + own + R"(","O":"g_b","C":"open",)";
    const std::string stamped = R"("type":"text","key":"k","from":"g_b","receiver":")" + own + R"(")";
    const std::vector<std::tuple<std::string, std::string, std::string>> pushes = {
        {"QORVX_NORMAL", mine + R"("type":"battle_won")", "m 0 - -"},
        {"QORVX_NORMAL", mine + R"("type":"battle_lost")", "m 1 - -"},
        {"QORVX_NORMAL", mine + R"("type":"news")", "m 3 - -"},
        {"QORVX_NORMAL", mine + R"("type":"your_turn_won")", "m 2 g_b open"},
        {"QORVX_BACKGROUND", mine + R"("type":"turn")", "m 2 g_b open"},
        {"QORVX_START", mine + R"("type":"turn")", ""},
        {"QORVX_START", mine + R"("type":"reward")", "reward"},
        {"QORVX_NORMAL", R"("P":"g_other","type":"battle_won")", ""},
        {"QORVX_NORMAL", R"("P":)", ""},
        {"QORVX_NORMAL", stamped, "text k"},
        {"QORVX_NORMAL", R"("type":"text","key":"k","receiver":")" + own + R"(")", ""},
        {"QORVX_NORMAL", R"("type":"text","key":"k","from":"g_b","receiver":"g_other")", ""},
        {"OTHER", stamped, ""},
    };
    for (const auto& [type, param, expected] : pushes) {
        heard.clear();
        texts.clear();
        channel.PushReceivedWithParam("m", param, type);
        if (!texts.empty())
            heard.push_back("text " + texts[0].key);
        EXPECT_EQ(fmt::format("{}", fmt::join(heard, "; ")), expected) << type << " " << param;
    }
    // Opening battles from a notification in the background is left to the game when the parameter allows it.
    heard.clear();
    QORVXHandler::SetParameter("QORVX_ALLOW_OPENING_BATTLES_FROM_NOTIFICATIONS", "TRUE");
    channel.PushReceivedWithParam("m", mine + R"("type":"turn")", "QORVX_BACKGROUND");
    EXPECT_TRUE(heard.empty());

    // A cloud message is read a quarter of a second after it came, and also needs the stamp.
    texts.clear();
    channel.ReadQuarnelCloudMessage(R"({"type":"text","key":"cloud","from":"g_b","level":3,"gone":null})");
    channel.ReadQuarnelCloudMessage(R"({"type":"text","key":"forged","id":"g_b"})");
    RunSeconds(0.2f);
    EXPECT_TRUE(texts.empty());
    RunSeconds(0.1f);
    EXPECT_EQ(texts, (std::vector<Text>{{"cloud", "", "", "g_b"}}));
}

} // namespace
} // namespace QORVX
