/*
 * Drives the gifts window against gifts and rewards kept in the player's stored data, checking
 * both what its rows show and what stays stored. A test fills GiftManager or RewardManager, opens
 * the window from its template, lets frames run so that the lists fill, and then calls the button
 * handlers of the window or its rows directly. The friend list is static state shared by the
 * window and the merging of messages, so the fixture empties it before and after each test. No
 * server answers here: friends are either assigned directly or handed to the window's own response
 * handler.
 */
#include "async/async_types.h"
#include "async/client/player_profile.h"
#include "async/client/response_records.h"
#include "async/client/reward_manager.h"
#include "async/modes/qorvx_config.h"
#include "async/screens/gifts/gifts_window.h"
#include "engine/canvas/controls.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "store/store_test.h"
#include "ui/controls/label.h"

#include <gmock/gmock.h>

namespace QORVX {
namespace {

using State = GiftsWindowControl::State;

Friend Named(const std::string& id, const std::string& name) {
    Friend value;
    value.id = id;
    value.name = name;
    return value;
}

// The sender's name is made from the id, as in "c's name", so it differs from the name in the
// friend list. A test can thus tell that a displayed name such as "Carl" came from the friend list
// and not from the stored message.
GiftMessage From(GiftMessage::Type type, const std::string& id, std::int32_t amount = 1000) {
    GiftMessage message(type, Named(id, id + "'s name"));
    message.giftAmount = amount;
    return message;
}

/// The shipped gifts window over the player's stored gifts and rewards, without a server.
class GiftsWindowTest : public holdvane::StoreTest {
protected:
    // The test framework constructs the fixture before it calls SetUp, so these settings are in
    // place when the base class sets up.
    GiftsWindowTest() {
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local"})";
    }
    void SetUp() override {
        holdvane::RegisterGameTypes();
        holdvane::StoreTest::SetUp();
        GiftsWindowControl::friends.clear();
    }
    void TearDown() override {
        GiftsWindowControl::friends.clear();
        holdvane::StoreTest::TearDown();
        PlayerProfile::Reset();
        Betting::Reset();
    }

    // Leaves the window unshown, so that a caller can still set previousState, which decides the
    // page that Show opens.
    GiftsWindowControl& Open() {
        auto& made = engine::Instantiate(engine::Resources::RequireTemplate("UI/Social/Gifts"));
        RunFrames(1);
        auto window = made.GetComponent<GiftsWindowControl>();
        EXPECT_TRUE(window);
        return *window;
    }
    // Keeps the list's order, which the tests rely on when they index rows. Elements of another
    // type and inactive rows are skipped. The pointers do not own their rows.
    template <class Row>
    static std::vector<Row*> Shown(const engine::Ref<Velmoran::UI::ScrollableList>& list) {
        std::vector<Row*> rows;
        for (const auto& element : list->Elements())
            if (auto* row = dynamic_cast<Row*>(element.Get()); row && row->Object().ActiveSelf())
                rows.push_back(row);
        return rows;
    }
    // A label carries either literal text or a localization key, as its flag tells. Names
    // therefore read as "Ann", while fixed phrases read as their key, such as "gifts_sent_done",
    // whatever the language.
    static std::string Said(const engine::Ref<Velmoran::UI::Label>& label) {
        return label->useNonLocalizedTextInput ? label->nonLocalizedText : label->localizedStringKey;
    }
    static void KnowFriends(GiftsWindowControl& window, std::vector<Friend> friends) {
        GetFriendsArgs answer;
        answer.friends = std::move(friends);
        window.OnGetFriendsSuccessful(std::make_shared<const GetFriendsArgs>(answer));
    }
};

TEST_F(GiftsWindowTest, TheInboxMergesPerSenderAndKeepsTheMessagesOfSendersNotKnownYet) {
    using enum GiftMessage::Type;
    // Five messages become three: the two requests from a collapse into one, b's gifts of 5 and 10
    // add up to 15, and c's gift of 3 stands alone.
    GiftManager::SetGifts({From(Request, "a"), From(Standard, "b", 5), From(Standard, "b", 10), From(Request, "a"),
                           From(Standard, "c", 3)});
    GiftsWindowControl::friends = {Named("a", "Ann"), Named("b", "Ben")};

    const std::vector<GiftMessage> shown = GiftsWindowControl::SortMessages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].type, Request);
    EXPECT_EQ(shown[0].sender, Named("a", "Ann"));
    EXPECT_EQ(shown[1].type, Standard);
    EXPECT_EQ(shown[1].giftAmount, 15);
    EXPECT_EQ(shown[1].sender, Named("b", "Ben"));
    // Carl is no known friend yet: his gift stays stored, out of view, and comes into view once he is known.
    const auto stored = GiftManager::gifts();
    // The merge is written back to the store: three messages are left of five, although only two
    // were returned for display.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[2], From(Standard, "c", 3));

    // With nobody known, nothing is displayed, yet all three messages must survive the call, or
    // gifts would be lost whenever the inbox is sorted before the friend list arrives.
    GiftsWindowControl::friends.clear();
    EXPECT_TRUE(GiftsWindowControl::SortMessages().empty());
    EXPECT_EQ(GiftManager::gifts().size(), 3u);
    GiftsWindowControl::friends = {Named("c", "Carl")};
    const auto later = GiftsWindowControl::SortMessages();
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].sender.name, "Carl");
    EXPECT_EQ(later[0].giftAmount, 3);
}

TEST_F(GiftsWindowTest, ARewardStaysStoredUntilItsRowCollectsItAndThenGivesItsCoinsOnce) {
    // The reward spells its currency COINS while the settings call it Coins; the balance must rise
    // by 300 all the same.
    RewardManager::SetRewards(std::vector<Reward>{Reward("league", {{"COINS", 300}}, std::nullopt)});
    GiftsWindowControl& window = Open();
    // Must come before Show: without it the first showing opens the send page, not the inbox.
    window.previousState = State::Inbox;
    window.Show();
    RunFrames(2);
    // Showing the window takes nothing away from the stored rewards, here nor after a restart.
    ASSERT_TRUE(RewardManager::Rewards());
    EXPECT_EQ(window.unreadMessages(), 1);
    auto rows = Shown<GiftPanel>(window.giftsList);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0]->collectButton->ActiveSelf());
    EXPECT_FALSE(rows[0]->acceptButton->ActiveSelf());
    Restart();
    ASSERT_TRUE(RewardManager::Rewards());

    GiftsWindowControl& again = Open();
    again.previousState = State::Inbox;
    again.Show();
    RunFrames(2);
    rows = Shown<GiftPanel>(again.giftsList);
    ASSERT_EQ(rows.size(), 1u);
    // Read after the restart and just before collecting, so that the difference is this one
    // reward's 300.
    const std::int64_t before = Store().GetCurrencyCount();
    rows[0]->CollectButton();
    EXPECT_EQ(Store().GetCurrencyCount(), before + 300);
    EXPECT_FALSE(RewardManager::Rewards());
    // An equal reward, built anew, is no longer among the stored ones, so collecting it again must
    // pay nothing.
    again.CollectReward(Reward("league", {{"COINS", 300}}, std::nullopt));
    EXPECT_EQ(Store().GetCurrencyCount(), before + 300);
    EXPECT_TRUE(again.emptyInboxLabel->ActiveSelf());
}

TEST_F(GiftsWindowTest, ThePagesShowTheirPartsAndTheWindowReturnsToThePageItLeft) {
    GiftsWindowControl& window = Open();
    window.Show();
    RunFrames(1);
    // The first showing opens the send page with its two choices.
    EXPECT_EQ(window.state(), State::SendGifts);
    EXPECT_TRUE(window.buttonsFrame->ActiveSelf());
    EXPECT_FALSE(window.friendsListFrame->ActiveSelf());
    EXPECT_FALSE(window.inboxFrame->ActiveSelf());
    EXPECT_TRUE(window.inboxTabButton->Interactable());
    EXPECT_FALSE(window.sendGiftsTabButton->Interactable());

    KnowFriends(window, {Named("a", "Ann"), Named("b", "Ben")});
    // The second pass goes straight from the request page to the sending page. Its button checks
    // therefore also prove that the first row, pressed in the pass before, gets a button back. The
    // order matters to the end of the test too, as the sending page is the last one left open.
    for (const auto& [state, request] :
         {std::pair(State::RequestingGifts, true), std::pair(State::SendingGifts, false)}) {
        state == State::RequestingGifts ? window.SendMoneyRequest() : window.SendMoney();
        RunFrames(2);
        EXPECT_FALSE(window.buttonsFrame->ActiveSelf());
        EXPECT_TRUE(window.friendsListFrame->ActiveSelf());
        const auto rows = Shown<FriendPanel>(window.friendsList);
        ASSERT_EQ(rows.size(), 2u);
        for (FriendPanel* row : rows) {
            EXPECT_EQ(row->requestButton->ActiveSelf(), request);
            EXPECT_EQ(row->sendButton->ActiveSelf(), !request);
        }
        EXPECT_EQ(Said(rows[0]->nameLabel), "Ann");
        // Pressed, the row stays and says what went, in place of its button, until the page opens again.
        request ? rows[0]->RequestButton() : rows[0]->SendButton();
        RunFrames(1);
        ASSERT_EQ(Shown<FriendPanel>(window.friendsList).size(), 2u);
        EXPECT_FALSE(rows[0]->requestButton->ActiveSelf());
        EXPECT_FALSE(rows[0]->sendButton->ActiveSelf());
        ASSERT_TRUE(rows[0]->doneLabel->Object().ActiveSelf());
        EXPECT_EQ(Said(rows[0]->doneLabel), request ? "gifts_asked_done" : "gifts_sent_done");
        EXPECT_FALSE(rows[1]->doneLabel->Object().ActiveSelf());
    }
    window.Hide();
    RunFrames(20);
    window.Show();
    RunFrames(1);
    // The page from the loop's last pass, not the send page that the first showing opened.
    EXPECT_EQ(window.state(), State::SendingGifts);
}

TEST_F(GiftsWindowTest, AMessageReceivedOnTheInboxShowsAtOnceAndOnAnotherPageWaits) {
    GiftsWindowControl& window = Open();
    window.Show();
    RunFrames(1);
    KnowFriends(window, {Named("a", "Ann")});
    // The key "g" marks a gift and "r", further down, a request; the category is "gift" for both.
    GiftManager::OnMessageReceived("g", "gift", "Ann", "a");
    RunFrames(1);
    EXPECT_TRUE(Shown<GiftPanel>(window.giftsList).empty());

    window.InboxTabButton();
    RunFrames(2);
    // The page is not opened again after this, so the window itself has to add the row. The
    // request arrives second but is listed first.
    GiftManager::OnMessageReceived("r", "gift", "Ann", "a");
    RunFrames(2);
    const auto rows = Shown<GiftPanel>(window.giftsList);
    ASSERT_EQ(rows.size(), 2u);
    // The request first, with the button that answers it; then the gift with its amount.
    EXPECT_EQ(Said(rows[0]->messageLabel), "gifts_needs_cash");
    EXPECT_TRUE(rows[0]->sendButton->ActiveSelf());
    EXPECT_EQ(Said(rows[1]->nameLabel), "Ann");
    EXPECT_EQ(Said(rows[1]->messageLabel), "gifts_sent_you");
    EXPECT_TRUE(rows[1]->acceptButton->ActiveSelf());
    // A request and a gift from the same sender are not merged with each other, so they count as
    // two.
    EXPECT_EQ(window.unreadMessages(), 2);
}

} // namespace
} // namespace QORVX
