#include "async/client/matchmaking.h"
#include "async/client/message_manager.h"
#include "async/invitations/friend.h"
#include "async/support/server_game_test.h"
#include "engine/io/crypto.h"

#include <gmock/gmock.h>

namespace QORVX {
namespace {

using asyncserver::testing::Json;

/// What the handshake announced, as "event room".
struct Heard {
    std::vector<std::string> events;
    void Listen(engine::Tracked& owner) {
        const auto add = [this](const char* what) {
            return [this, what](const GameConnectionData& data) {
                events.push_back(std::string(what) + " " + data.roomId.value_or("?"));
            };
        };
        Matchmaking::InvitationReceived.Add(&owner, add("received"));
        Matchmaking::InvitationAccepted.Add(&owner, add("accepted"));
        Matchmaking::InvitationFailed.Add(&owner, add("failed"));
        Matchmaking::InvitationSucceeded.Add(&owner, add("succeeded"));
        Matchmaking::InvitationExpired.Add(&owner, add("expired"));
    }
};

/// The game's client on the real game server in this process, with friends who talk to it as other games do.
class HandshakeTest : public ServerGameTest {
protected:
    HandshakeTest() { settings = asyncserver::testing::TestSettings(); }
    void SetUp() override {
        ServerGameTest::SetUp();
        if (HasFatalFailure())
            return;
        MessageManager::firebaseManager = std::make_shared<ServerMessageBox>();
        bea = std::make_unique<FriendsGame>(server->Port(), "Bea");
        cai = std::make_unique<FriendsGame>(server->Port(), "Cai");
        heard.Listen(listener);
    }
    void LetGo() override {
        MessageManager::firebaseManager.reset();
        bea.reset();
        cai.reset();
    }

    Matchmaking& StartGame() {
        StartWithPlayerData();
        EXPECT_TRUE(Matchmaking::Instance());
        return *Matchmaking::Instance();
    }
    /// Runs until the game has heard this many events of the handshake.
    [[nodiscard]] bool HeardCount(std::size_t count) {
        return RunUntilReally([&] { return heard.events.size() >= count; }, 20);
    }
    std::vector<Json> InboxOf(FriendsGame& player, std::size_t count = 1) {
        return player.AwaitInbox([this](const std::function<bool()>& condition,
                                        float seconds) { return RunUntilReally(condition, seconds); },
                                 count);
    }
    std::unique_ptr<FriendsGame> bea, cai;
    engine::Tracked listener;
    Heard heard;
};

TEST_F(HandshakeTest, AFriendsInvitationAcceptedAndConfirmedStartsTheGameInTheRoomBothNamed) {
    Matchmaking& handshake = StartGame();
    const std::string room = bea->Room("duel");
    EXPECT_EQ(room, MessageManager::GetRoomId(bea->client.player, "duel"));
    bea->Invite("duel");
    ASSERT_TRUE(HeardCount(1));
    EXPECT_THAT(heard.events, ::testing::ElementsAre("received " + room));

    ASSERT_TRUE(handshake.AcceptInvitation());
    // Once accepted, it cannot be accepted again, and nothing else can be started meanwhile.
    EXPECT_FALSE(handshake.AcceptInvitation());
    handshake.SendRematchProposal(cai->client.player, "duel");
    EXPECT_EQ(handshake.pendingInvitations.size(), 1u);
    const std::vector<Json> answers = InboxOf(*bea);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["request"], "response");
    EXPECT_EQ(answers[0]["result"], true);
    EXPECT_EQ(answers[0]["room"], room);
    EXPECT_EQ(answers[0]["from"], Own());

    bea->Confirm(room, true);
    ASSERT_TRUE(HeardCount(2));
    EXPECT_EQ(heard.events[1], "succeeded " + room);
    EXPECT_TRUE(handshake.pendingInvitations.empty());
    // The game is on: the queue waits until it is over, and matchmaking plays it against Bea.
    EXPECT_TRUE(handshake.locked);
    ASSERT_TRUE(MatchmakingManager::currentGame);
    EXPECT_EQ(MatchmakingManager::currentGame->roomId, room);
    EXPECT_EQ(MatchmakingManager::currentGame->opponentId(), bea->client.player);
    EXPECT_EQ(Client::Instance()->userStatus, UserStatus::Playing);
    EXPECT_TRUE(cai->Inbox().empty());
}

TEST_F(HandshakeTest, TheGamesOwnProposalIsConfirmedByItselfOnceTheFriendSaysYes) {
    Matchmaking& handshake = StartGame();
    handshake.SendRematchProposal(bea->client.player, "duel");
    const std::vector<Json> proposals = InboxOf(*bea);
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals[0]["request"], "request");
    EXPECT_EQ(proposals[0]["rematch"], true);
    // Bea names the same room for the same category without being told it.
    const std::string room = bea->Room("duel");
    EXPECT_EQ(proposals[0]["room"], room);

    bea->Answer(room, true);
    ASSERT_TRUE(HeardCount(2));
    EXPECT_THAT(heard.events, ::testing::ElementsAre("accepted " + room, "succeeded " + room));
    const std::vector<Json> confirmations = InboxOf(*bea);
    ASSERT_EQ(confirmations.size(), 1u);
    EXPECT_EQ(confirmations[0]["request"], "confirm");
    EXPECT_EQ(confirmations[0]["result"], true);
    EXPECT_EQ(confirmations[0]["room"], room);
    EXPECT_TRUE(handshake.pendingInvitations.empty());
}

TEST_F(HandshakeTest, AFriendInvitedThroughTheServerHearsItFromThePlayerAndHerYesStartsTheGame) {
    Matchmaking& handshake = StartGame();
    bea->client.Admin("Befriend", {{"P", Own()}, {"F", bea->client.player}});
    handshake.SendInvitation(bea->client.player, "duel");
    ASSERT_TRUE(RunUntilReally([&] { return !handshake.pendingInvitations.empty(); }, 20));
    const Invitation& sent = handshake.pendingInvitations[0];
    EXPECT_TRUE(sent.isSender);
    EXPECT_EQ(sent.state, Invitation::State::Sent);
    const std::string room = bea->Room("duel");
    EXPECT_EQ(sent.data.roomId, room);
    EXPECT_EQ(sent.data.opponentId(), bea->client.player);
    // Nothing more is sent while it is current.
    handshake.SendInvitation(cai->client.player, "duel");
    EXPECT_EQ(handshake.pendingInvitations.size(), 1u);

    const std::vector<Json> invitations = InboxOf(*bea);
    ASSERT_EQ(invitations.size(), 1u);
    EXPECT_EQ(invitations[0]["request"], "request");
    EXPECT_EQ(invitations[0]["room"], room);
    EXPECT_EQ(invitations[0]["from"], Own());

    // Bea had invited the game to the same room meanwhile: she is told yes at once.
    bea->Invite("duel");
    const std::vector<Json> agreed = InboxOf(*bea);
    ASSERT_EQ(agreed.size(), 1u);
    EXPECT_EQ(agreed[0]["request"], "response");
    EXPECT_EQ(agreed[0]["result"], true);
    EXPECT_TRUE(heard.events.empty());

    bea->Answer(room, true);
    ASSERT_TRUE(HeardCount(2));
    EXPECT_THAT(heard.events, ::testing::ElementsAre("accepted " + room, "succeeded " + room));
    const std::vector<Json> confirmations = InboxOf(*bea);
    ASSERT_EQ(confirmations.size(), 1u);
    EXPECT_EQ(confirmations[0]["request"], "confirm");
    EXPECT_EQ(confirmations[0]["result"], true);
    EXPECT_TRUE(cai->Inbox().empty());
}

TEST_F(HandshakeTest, InvitationsWaitTheirTurnAndTheNextIsOfferedWhenOneIsDeclinedOrTheQueueUnlocked) {
    Matchmaking& handshake = StartGame();
    bea->Invite("duel");
    cai->Invite("duel");
    ASSERT_TRUE(RunUntilReally([&] { return handshake.pendingInvitations.size() == 2; }, 20));
    EXPECT_THAT(heard.events, ::testing::ElementsAre("received " + bea->Room("duel")));

    handshake.CancelInvitation();
    EXPECT_THAT(heard.events, ::testing::ElementsAre("received " + bea->Room("duel"), "received " + cai->Room("duel")));
    const std::vector<Json> declined = InboxOf(*bea);
    ASSERT_EQ(declined.size(), 1u);
    EXPECT_EQ(declined[0]["request"], "response");
    EXPECT_EQ(declined[0]["result"], false);

    // While the queue is locked an invitation waits unannounced; unlocking offers it.
    handshake.CancelInvitation();
    handshake.Lock();
    heard.events.clear();
    bea->Invite("sprint");
    ASSERT_TRUE(RunUntilReally([&] { return handshake.pendingInvitations.size() == 1; }, 20));
    handshake.CheckForPendingInvitations();
    EXPECT_TRUE(heard.events.empty());
    handshake.Unlock();
    EXPECT_THAT(heard.events, ::testing::ElementsAre("received " + bea->Room("sprint")));
}

/// The same, with the queue turned off in the competitive settings.
class SingleInvitationTest : public HandshakeTest {
protected:
    SingleInvitationTest() {
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local", "categories": ["open"], "disableInvitationQueue": true})";
    }
};

TEST_F(SingleInvitationTest, WithoutTheQueueAnInvitationThatFindsAnotherIsDeclinedAtOnce) {
    Matchmaking& handshake = StartGame();
    bea->Invite("duel");
    ASSERT_TRUE(HeardCount(1));
    cai->Invite("duel");
    const std::vector<Json> declined = InboxOf(*cai);
    ASSERT_EQ(declined.size(), 1u);
    EXPECT_EQ(declined[0]["request"], "response");
    EXPECT_EQ(declined[0]["result"], false);
    ASSERT_EQ(handshake.pendingInvitations.size(), 1u);
    EXPECT_EQ(handshake.pendingInvitations[0].data.opponentId(), bea->client.player);
}

/// A friend's invitation waits two minutes of the unscaled clock for its answer, which outlast the real seconds
/// that the friends' messages take on their way, simulated frames running faster than the wall clock.
class AnswerWaitTest : public HandshakeTest {
protected:
    AnswerWaitTest() {
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local", "categories": ["open"], "invitationAnswerTimeOut": 120})";
    }
};

TEST_F(AnswerWaitTest, AnUnansweredInvitationRunsOutThenTheNextWaitingOneIsOfferedAndTheFriendCanBeAskedAgain) {
    Matchmaking& handshake = StartGame();
    bea->client.Admin("Befriend", {{"P", Own()}, {"F", bea->client.player}});
    const std::string room = bea->Room("duel");
    handshake.SendInvitation(bea->client.player, "duel");
    EXPECT_TRUE(handshake.IsSendingInvitation());
    // A second press while the first is on its way sends nothing.
    handshake.SendInvitation(bea->client.player, "duel");
    ASSERT_TRUE(RunUntilReally([&] { return !handshake.pendingInvitations.empty(); }, 20));
    EXPECT_FALSE(handshake.IsSendingInvitation());
    ASSERT_EQ(InboxOf(*bea).size(), 1u);
    // Cai's invitation waits behind it, unannounced.
    cai->Invite("duel");
    ASSERT_TRUE(RunUntilReally([&] { return handshake.pendingInvitations.size() == 2; }, 20));
    EXPECT_TRUE(heard.events.empty());

    ASSERT_TRUE(handshake.AnswerSecondsLeft());
    const float left = *handshake.AnswerSecondsLeft();
    ASSERT_GT(left, 5.0f);
    RunSeconds(left - 1);
    EXPECT_TRUE(heard.events.empty());
    EXPECT_EQ(handshake.pendingInvitations[0].state, Invitation::State::Sent);
    RunSeconds(2);
    EXPECT_THAT(heard.events,
                ::testing::ElementsAre("expired " + room, "failed " + room, "received " + cai->Room("duel")));
    ASSERT_EQ(handshake.pendingInvitations.size(), 1u);
    EXPECT_FALSE(handshake.pendingInvitations[0].isSender);
    // Bea's window goes, and her late yes is met with a no.
    const std::vector<Json> withdrawn = InboxOf(*bea);
    ASSERT_EQ(withdrawn.size(), 1u);
    EXPECT_EQ(withdrawn[0]["request"], "confirm");
    EXPECT_EQ(withdrawn[0]["result"], false);
    EXPECT_EQ(withdrawn[0]["room"], room);

    // Once Cai is declined, Bea is invited again, and the player withdraws that one himself.
    handshake.CancelInvitation();
    InboxOf(*cai);
    heard.events.clear();
    handshake.SendInvitation(bea->client.player, "duel");
    ASSERT_TRUE(RunUntilReally([&] { return !handshake.pendingInvitations.empty(); }, 20));
    EXPECT_EQ(handshake.pendingInvitations[0].state, Invitation::State::Sent);
    ASSERT_EQ(InboxOf(*bea).size(), 1u);
    handshake.CancelInvitation();
    EXPECT_TRUE(handshake.pendingInvitations.empty());
    EXPECT_FALSE(handshake.AnswerSecondsLeft());
    const std::vector<Json> cancelled = InboxOf(*bea);
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(cancelled[0]["request"], "confirm");
    EXPECT_EQ(cancelled[0]["result"], false);
    // A withdrawn invitation does not run out later.
    RunSeconds(121);
    EXPECT_TRUE(heard.events.empty());
}

TEST_F(HandshakeTest, AnAcceptedInvitationWithoutConfirmationFailsAfterFiveSecondsAndALateOneChangesNothing) {
    Matchmaking& handshake = StartGame();
    bea->Invite("duel");
    ASSERT_TRUE(HeardCount(1));
    ASSERT_TRUE(handshake.AcceptInvitation());
    RunSeconds(Matchmaking::confirmationWaitSeconds - 0.5f);
    EXPECT_EQ(heard.events.size(), 1u);
    ASSERT_EQ(handshake.pendingInvitations.size(), 1u);
    EXPECT_EQ(handshake.pendingInvitations[0].state, Invitation::State::Accepted);

    RunSeconds(1);
    EXPECT_THAT(heard.events, ::testing::ElementsAre("received " + bea->Room("duel"), "failed " + bea->Room("duel")));
    EXPECT_TRUE(handshake.pendingInvitations.empty());
    EXPECT_FALSE(handshake.locked);

    bea->Confirm(bea->Room("duel"), true);
    Deliver();
    EXPECT_EQ(heard.events.size(), 2u);
    EXPECT_FALSE(MatchmakingManager::currentGame);
}

TEST_F(HandshakeTest, AnAnswerOrConfirmationFromAnyoneButTheInvitedFriendIsIgnored) {
    Matchmaking& handshake = StartGame();
    const std::string room = bea->Room("duel");
    // Cai knows the room of the game's proposal to Bea and says yes in her place.
    handshake.SendRematchProposal(bea->client.player, "duel");
    ASSERT_EQ(InboxOf(*bea).size(), 1u);
    cai->Answer(room, true);
    cai->Confirm(room, true);
    // Cai is told that nothing of his is on.
    const std::vector<Json> toCai = InboxOf(*cai);
    ASSERT_EQ(toCai.size(), 1u);
    EXPECT_EQ(toCai[0]["request"], "confirm");
    EXPECT_EQ(toCai[0]["result"], false);
    Deliver();
    EXPECT_TRUE(heard.events.empty());
    ASSERT_EQ(handshake.pendingInvitations.size(), 1u);
    EXPECT_EQ(handshake.pendingInvitations[0].state, Invitation::State::Sent);
    // Nor can Cai pose as Bea by naming her in the message.
    cai->Send(
        {{"type", "direct"}, {"request", "response"}, {"result", true}, {"room", room}, {"id", bea->client.player}});
    Deliver();
    EXPECT_TRUE(heard.events.empty());

    // Bea herself still can.
    bea->Answer(room, true);
    ASSERT_TRUE(HeardCount(2));
    EXPECT_THAT(heard.events, ::testing::ElementsAre("accepted " + room, "succeeded " + room));

    // The other way round: the game accepted Bea's invitation, and Cai's refusal in her name, which comes first,
    // does not call it off.
    MatchmakingManager::CancelBattle();
    heard.events.clear();
    const std::string sprint = bea->Room("sprint");
    bea->Invite("sprint");
    ASSERT_TRUE(HeardCount(1));
    ASSERT_TRUE(handshake.AcceptInvitation());
    cai->Confirm(sprint, false);
    bea->Confirm(sprint, true);
    ASSERT_TRUE(HeardCount(2));
    EXPECT_THAT(heard.events, ::testing::ElementsAre("received " + sprint, "succeeded " + sprint));
    log.Take(engine::LogLevel::Warning);
}

TEST_F(HandshakeTest, AServerPairingIsConfirmedOnlyWhileThePlayerSearchesAndNeverForACancelledSearch) {
    Matchmaking& handshake = StartGame();
    const auto pairing = [&](const std::string& requestId) {
        bea->Send({{"type", "random"}, {"room", "pair-" + requestId}, {"category", "duel"}, {"ReqId", requestId}});
    };
    // Not searching: declined at once.
    pairing("first");
    const std::vector<Json> declined = InboxOf(*bea);
    ASSERT_EQ(declined.size(), 1u);
    EXPECT_EQ(declined[0]["request"], "confirm");
    EXPECT_EQ(declined[0]["result"], false);
    EXPECT_TRUE(handshake.pendingInvitations.empty());

    // A search that the player withdrew: its late pairing is dropped without a word.
    Matchmaking::ignoredRequests.push_back("second");
    pairing("second");
    Deliver();
    EXPECT_TRUE(bea->Inbox().empty());
    EXPECT_TRUE(handshake.pendingInvitations.empty());

    Client::Instance()->SetStatus(UserStatus::Waiting, std::nullopt);
    pairing("third");
    const std::vector<Json> confirmed = InboxOf(*bea);
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_EQ(confirmed[0]["result"], true);
    EXPECT_EQ(confirmed[0]["room"], "pair-third");
    EXPECT_THAT(heard.events, ::testing::ElementsAre("succeeded pair-third"));
}

/// What matchmaking hands the game of the opponent's messages during a game.
struct MessageHooks : IMatchmakingHandler {
    void OnTextMessageReceived(const std::optional<std::string>& text) override {
        texts.push_back(text.value_or("<none>"));
    }
    void OnImageMessageReceived(int imageId) override { images.push_back(imageId); }
    void OnOpponentLeave() override { ++leaves; }
    std::vector<std::string> texts;
    std::vector<int> images;
    int leaves = 0;
};

/// The same, with the short messages that players may send each other during a game.
class InGameMessagesTest : public HandshakeTest {
protected:
    InGameMessagesTest() {
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local", "categories": ["open"], "messages": ["good game", "nice shot"]})";
    }
    /// Plays the handshake of Bea's invitation to its end: the game is on against her.
    void PlayAgainstBea(Matchmaking& handshake) {
        bea->Invite("duel");
        ASSERT_TRUE(HeardCount(1));
        ASSERT_TRUE(handshake.AcceptInvitation());
        ASSERT_EQ(InboxOf(*bea).size(), 1u);
        bea->Confirm(bea->Room("duel"), true);
        ASSERT_TRUE(HeardCount(2));
        ASSERT_TRUE(MatchmakingManager::currentGame);
        MatchmakingManager::MatchmakingHandler = &hooks;
    }
    static Json Message(const std::string& type, const std::string& key, const std::string& category = {}) {
        return {{"type", type}, {"key", key}, {"category", category}};
    }

    MessageHooks hooks;
};

TEST_F(InGameMessagesTest, OnlyTheOpponentsOwnMessagesReachTheGameAndNoNumberIsIgnored) {
    Matchmaking& handshake = StartGame();
    ASSERT_NO_FATAL_FAILURE(PlayAgainstBea(handshake));
    // Cai is not in the game, and naming Bea as the sender does not make him her.
    cai->Send(Message("text", "0"));
    cai->Send(Message("image", "3"));
    Json posing = Message("text", "exitGame", "control");
    posing["id"] = bea->client.player;
    posing["name"] = "Bea";
    cai->Send(posing);
    bea->Send(Message("text", "1"));
    bea->Send(Message("text", "7"));
    bea->Send(Message("text", "one"));
    bea->Send(Message("text", "exitGame", "lobby"));
    bea->Send(Message("image", "2"));
    bea->Send(Message("image", "smile"));
    Deliver();
    EXPECT_EQ(hooks.texts, (std::vector<std::string>{"nice shot", "<none>"}));
    EXPECT_EQ(hooks.images, (std::vector<int>{2}));
    EXPECT_EQ(hooks.leaves, 0);

    bea->Send(Message("text", "exitGame", "control"));
    Deliver();
    EXPECT_EQ(hooks.leaves, 1);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(InGameMessagesTest, ThePlayersMessagesAndHisLeavingReachTheOpponentAndNobodyElse) {
    Matchmaking& handshake = StartGame();
    ASSERT_NO_FATAL_FAILURE(PlayAgainstBea(handshake));
    MatchmakingManager::SendMessage(DirectMessageType::Text, "1");
    MatchmakingManager::SendMessage(DirectMessageType::Emoticon, "4");
    const std::vector<Json> sent = InboxOf(*bea, 2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["type"], "text");
    EXPECT_EQ(sent[0]["key"], "1");
    EXPECT_EQ(sent[0]["category"], "");
    EXPECT_EQ(sent[1]["type"], "image");
    EXPECT_EQ(sent[1]["key"], "4");
    for (const Json& message : sent)
        EXPECT_EQ(message["from"], Own());

    MatchmakingManager::StopDrawing();
    const std::vector<Json> left = InboxOf(*bea);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["type"], "text");
    EXPECT_EQ(left[0]["key"], "exitGame");
    EXPECT_EQ(left[0]["category"], "control");
    EXPECT_FALSE(MatchmakingManager::currentGame);
    // With the game over, nothing more goes out.
    MatchmakingManager::SendMessage(DirectMessageType::Text, "0");
    Deliver();
    EXPECT_TRUE(bea->Inbox().empty());
    EXPECT_TRUE(cai->Inbox().empty());
}

} // namespace
} // namespace QORVX
