#include "async/client/message_manager.h"
#include "async/screens/gifts/gifts_window.h"
#include "async/support/server_game_test.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "tools/async-server/server_client.h"
#include "ui/controls/label.h"

#include <gmock/gmock.h>

namespace QORVX {
namespace {

using asyncserver::testing::GameClient;
using asyncserver::testing::Json;

/// The game's client on the game's server in this process, and Bea, who talks to the server as a game does. The one
/// game process plays Ann, or, started again, Bea.
class GiftRoundTripTest : public ServerGameTest {
protected:
    GiftRoundTripTest() { settings = asyncserver::testing::TestSettings(); }
    void RegisterTypes() override { holdvane::RegisterGameTypes(); }
    void SetUp() override {
        ServerGameTest::SetUp();
        if (HasFatalFailure())
            return;
        MessageManager::firebaseManager = std::make_shared<ServerMessageBox>();
        bea = std::make_unique<GameClient>(server->Port(), settings);
        bea->SignUp("Bea");
        GiftsWindowControl::friends.clear();
    }
    void LetGo() override {
        MessageManager::firebaseManager.reset();
        bea.reset();
        GiftsWindowControl::friends.clear();
    }

    void ForgetTheRun() override {
        ServerGameTest::ForgetTheRun();
        GiftsWindowControl::friends.clear();
    }
    void StartGame() {
        Client& client = StartClient();
        ASSERT_TRUE(RunUntilReally([&] { return client.playerDataSet && client.requestQueue.IsEmpty(); }, 20));
    }
    /// The game closes, its stored data is saved, and it starts again as the player with that id and key.
    void RestartAs(const std::string& id, const std::string& key, const std::string& name) {
        ForgetTheRun();
        Restart();
        PlayerProfile::SetPlayerId(id);
        PlayerProfile::SetPlayerKey(id, key);
        PlayerProfile::SetMyNickname(name);
        StartGame();
        ASSERT_EQ(Configuration::PlayerId, id);
    }
    void Settle() {
        ASSERT_TRUE(RunUntilReally([] { return Client::Instance()->requestQueue.IsEmpty(); }, 20));
    }
    /// The shipped window, shown on a page, once the server's friend list has come.
    GiftsWindowControl& OpenWindow(GiftsWindowControl::State page) {
        auto& made = engine::Instantiate(engine::Resources::RequireTemplate("UI/Social/Gifts"));
        RunFrames(1);
        GiftsWindowControl& window = *made.GetComponent<GiftsWindowControl>();
        window.previousState = page;
        window.Show();
        Settle();
        RunFrames(2);
        return window;
    }
    template <class Row>
    static std::vector<Row*> Shown(const engine::Ref<Velmoran::UI::ScrollableList>& list) {
        std::vector<Row*> rows;
        for (const auto& element : list->Elements())
            if (auto* row = dynamic_cast<Row*>(element.Get()); row && row->Object().ActiveSelf())
                rows.push_back(row);
        return rows;
    }

    std::unique_ptr<GameClient> bea;
};

TEST_F(GiftRoundTripTest, AGiftTravelsToAFriendWhoTakesItsCoinsOnceAfterARestartAndARequestIsAnsweredWithAGift) {
    using State = GiftsWindowControl::State;
    StartGame();
    const std::string ann = Own(), annsKey = PlayerProfile::playerKey(), annsName = PlayerProfile::myNickname();
    ASSERT_EQ(bea->Admin("Befriend", {{"P", ann}, {"F", bea->player}})["Ss"], true);
    // Carl, no friend of Bea's, sends her a gift that names Ann as its sender.
    GameClient carl(server->Port(), asyncserver::testing::TestSettings());
    carl.SignUp("Carl");
    carl.Call("SendMessage",
              {{"To", bea->player}, {"M", R"({"type":"text","key":"g","category":"gift","id":")" + ann + R"("})"}});

    // Ann sends Bea a gift from her friend's row.
    GiftsWindowControl& sending = OpenWindow(State::SendGifts);
    sending.SendMoney();
    RunFrames(2);
    auto friends = Shown<FriendPanel>(sending.friendsList);
    ASSERT_EQ(friends.size(), 1u);
    EXPECT_EQ(friends[0]->displayedFriend.id, bea->player);
    friends[0]->SendButton();
    Settle();

    // Bea's game takes it in, and is closed and started again before she accepts it.
    RestartAs(bea->player, bea->key, "Bea");
    Deliver();
    ASSERT_EQ(GiftManager::gifts().size(), 1u);
    RestartAs(bea->player, bea->key, "Bea");
    GiftsWindowControl& inbox = OpenWindow(State::Inbox);
    auto rows = Shown<GiftPanel>(inbox.giftsList);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->nameLabel->nonLocalizedText, annsName);
    EXPECT_EQ(rows[0]->displayedMessage.giftAmount, 1000);
    const std::int64_t coins = Store().GetCurrencyCount();
    GiftPanel& row = *rows[0];
    row.AcceptButton();
    row.AcceptButton();
    EXPECT_EQ(Store().GetCurrencyCount(), coins + 1000);
    EXPECT_TRUE(GiftManager::gifts().empty());
    EXPECT_TRUE(Shown<GiftPanel>(inbox.giftsList).empty());

    // Bea asks Ann for a gift; Ann answers the request with one, which reaches Bea.
    inbox.SendGiftTabButton();
    inbox.SendMoneyRequest();
    RunFrames(2);
    friends = Shown<FriendPanel>(inbox.friendsList);
    ASSERT_EQ(friends.size(), 1u);
    friends[0]->RequestButton();
    Settle();
    RestartAs(ann, annsKey, annsName);
    Deliver();
    GiftsWindowControl& annsInbox = OpenWindow(State::Inbox);
    rows = Shown<GiftPanel>(annsInbox.giftsList);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->displayedMessage.type, GiftMessage::Type::Request);
    ASSERT_EQ(GiftsWindowControl::friends.size(), 1u);
    EXPECT_EQ(rows[0]->nameLabel->nonLocalizedText, GiftsWindowControl::friends[0].name);
    rows[0]->SendButton();
    Settle();
    EXPECT_TRUE(GiftManager::gifts().empty());
    const Json box = bea->Call("GetMessages")["Data"]["Msgs"];
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0]["M"]["key"], "g");
    EXPECT_EQ(box[0]["M"]["from"], ann);
}

TEST_F(GiftRoundTripTest, ASessionServesOnlyItsOwnPlayer) {
    GameClient carl(server->Port(), asyncserver::testing::TestSettings());
    carl.SignUp("Carl");
    // Bea's session was made hers by her sign-up; naming Carl in it is refused, with the reason.
    const Json posed = bea->Call("SendMessage", {{"P", carl.player}, {"To", bea->player}, {"M", R"({"type":"text"})"}});
    EXPECT_EQ(posed["Ss"], false);
    EXPECT_EQ(posed["Err"], "101");
    EXPECT_THAT(posed["Why"].get<std::string>(), ::testing::HasSubstr("another player"));
    EXPECT_EQ(bea->Call("GetMessages")["Data"]["Msgs"].size(), 0u);
    EXPECT_EQ(bea->Call("GetFriends")["Ss"], true);

    // A fresh session belongs to the player whose key its first call proves, and to no other afterwards.
    GameClient dana(server->Port(), asyncserver::testing::TestSettings());
    dana.StartSession();
    dana.player = carl.player;
    dana.key = carl.key;
    EXPECT_EQ(dana.Call("GetFriends")["Ss"], true);
    dana.player = bea->player;
    dana.key = bea->key;
    EXPECT_EQ(dana.Call("GetFriends")["Err"], "101");
}

TEST_F(GiftRoundTripTest, AFriendIsInvitedIntoARoomByAMessageFromTheInviter) {
    GameClient carl(server->Port(), asyncserver::testing::TestSettings());
    carl.SignUp("Carl");
    const asyncserver::testing::Fields invite = {{"O", carl.player}, {"Rid", "room-1"}, {"C", "open"}};
    EXPECT_EQ(bea->Call("NotifyFriend", invite)["Err"], "100");
    ASSERT_EQ(bea->Admin("Befriend", {{"P", bea->player}, {"F", carl.player}})["Ss"], true);
    EXPECT_EQ(bea->Call("NotifyFriend", {{"O", carl.player}})["Err"], "102");

    const Json answer = bea->Call("NotifyFriend", invite);
    ASSERT_EQ(answer["Ss"], true) << answer.dump();
    EXPECT_EQ(answer["Data"]["Room"], "room-1");
    EXPECT_EQ(answer["Data"]["O"], carl.player);
    EXPECT_EQ(answer["Data"]["N"], "Carl");
    const Json box = carl.Call("GetMessages")["Data"]["Msgs"];
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0]["M"]["type"], "direct");
    EXPECT_EQ(box[0]["M"]["request"], "request");
    EXPECT_EQ(box[0]["M"]["room"], "room-1");
    EXPECT_EQ(box[0]["M"]["category"], "open");
    EXPECT_EQ(box[0]["M"]["from"], bea->player);
    EXPECT_EQ(box[0]["M"]["from_name"], "Bea");
}

} // namespace
} // namespace QORVX
