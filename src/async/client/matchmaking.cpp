/*
 * Keeps a queue of invitations and carries its head through the handshake, from Sent or Received
 * by way of Accepted to success or failure. Messages from the channel enter by the handlers that
 * OnCreate registers, the player's decisions enter by the public methods, and both report through
 * static events. Two timers bound the waiting: one for the answer to a sent invitation, one for
 * the confirmation of an accepted one. Removing the head of an unlocked queue announces the next
 * received invitation, so a handler that declines at once can be called again inside its own call.
 */
#include "async/client/matchmaking.h"

#include "async/client/client.h"
#include "async/client/configuration.h"
#include "async/client/message_manager.h"
#include "async/client/qorvx_requests.h"
#include "async/modes/qorvx_config.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

#include <algorithm>
#include <utility>

namespace QORVX {

namespace {

// Both ids must be set: while the player's own id is unknown, no message counts as his own.
bool IsOwnId(const std::optional<std::string>& id) {
    return id && Configuration::PlayerId && *id == *Configuration::PlayerId;
}

/// The same game: the same room, and the same other player. A room id alone is no proof, since anyone who knows it
/// could name it; the other player is the sender that the server stamped on the message.
bool SameGame(const Invitation& invitation, const GameConnectionData& data) {
    // An invitation without a room matches nothing; two absent rooms would otherwise compare
    // equal.
    return invitation.data.roomId && data.roomId == invitation.data.roomId &&
           data.opponentId() == invitation.data.opponentId();
}

/// The other player's side of an arriving record, which replaces what the invitation knew of him.
void TakeOpponent(GameConnectionData& into, const GameConnectionData& from) {
    // A record that carries no opponent leaves the known one as it is.
    if (from.storedOpponentData())
        into.opponentData() = *from.storedOpponentData();
}

} // namespace

// The pointer leads into the vector, so it holds only until the queue next grows or shrinks.
// Raising an event can do either.
Invitation* Matchmaking::currentInvitation() {
    return pendingInvitations.empty() ? nullptr : &pendingInvitations.front();
}

// The first object made keeps the instance slot. The handlers are registered under this object's
// address, by which OnDestroy takes them off again.
void Matchmaking::OnCreate() {
    if (!instance)
        instance = this;
    MessageManager::DirectInvitationReceived.Add(this, &Matchmaking::OnInvitationReceived);
    MessageManager::RandomInvitationReceived.Add(this, &Matchmaking::OnRandomInvitationReceived);
    MessageManager::InvitationResponseReceived.Add(this, &Matchmaking::OnResponseReceived);
    MessageManager::InvitationConfirmReceived.Add(this, &Matchmaking::OnConfirmationReceived);
    MessageManager::PlayerSettingsReceived.Add(this, &Matchmaking::OnPlayerSettingsReceived);
}

void Matchmaking::OnDestroy() {
    MessageManager::DirectInvitationReceived.RemoveAll(this);
    MessageManager::RandomInvitationReceived.RemoveAll(this);
    MessageManager::InvitationResponseReceived.RemoveAll(this);
    MessageManager::InvitationConfirmReceived.RemoveAll(this);
    MessageManager::PlayerSettingsReceived.RemoveAll(this);
    // Both timers resume into this object, so neither may outlive it.
    StopWaitingForConfirmation();
    if (answerWait)
        answerWait.Stop();
    // Only the object that holds the slot empties it; the end of another one leaves the first
    // reachable.
    if (instance.Get() == this)
        instance = nullptr;
}

void Matchmaking::Reset() {
    ignoredRequests.clear();
}

// --- The queue --------------------------------------------------------------------------------------------------

void Matchmaking::CheckInvitesQueue() {
    // A head that is Sent or Accepted is already under way and is not announced. The event gets a
    // copy, because a handler may decline on the spot and so erase the very record that a
    // reference would point to.
    if (const Invitation* current = currentInvitation(); current && current->state == Invitation::State::Received)
        InvitationReceived.Raise(GameConnectionData(current->data));
}

void Matchmaking::CheckForPendingInvitations() {
    if (!locked)
        CheckInvitesQueue();
}

// Searches the whole queue, head included. The result is null when nothing matches and, like the
// head's pointer, ends with the next change of the queue.
Invitation* Matchmaking::GetInvitation(const GameConnectionData& data) {
    const auto found = std::ranges::find_if(pendingInvitations,
                                            [&](const Invitation& invitation) { return SameGame(invitation, data); });
    return found != pendingInvitations.end() ? &*found : nullptr;
}

void Matchmaking::RemoveInvitation() {
    if (!pendingInvitations.empty())
        pendingInvitations.erase(pendingInvitations.begin());
    if (!locked)
        CheckInvitesQueue();
}

// A flag, not a count: one Unlock undoes however many Lock calls came before it.
void Matchmaking::Lock() {
    locked = true;
}

void Matchmaking::Unlock() {
    // Without this, unlocking a queue that is open already would announce its head a second time.
    if (!locked)
        return;
    locked = false;
    CheckInvitesQueue();
}

// --- Sending ------------------------------------------------------------------------------------------------------

void Matchmaking::SendResponse(const GameConnectionData& data, bool result) {
    // Without a channel the answer is dropped silently, while the callers still move their
    // invitation on.
    if (MessageManager* channel = MessageManager::Instance())
        channel->SendFirebaseResponse(data, result);
}

void Matchmaking::SendConfirm(const GameConnectionData& data, bool result) {
    if (MessageManager* channel = MessageManager::Instance())
        channel->SendFirebaseConfirmation(data, result);
}

void Matchmaking::SendInvitation(const std::string& opponentId, const std::string& category) {
    // The invitation joins the queue only when the server has answered, so the flag covers the
    // time in which the queue still looks empty.
    if (currentInvitation() || sendingInvitation)
        return;
    Client* client = Client::Instance();
    if (!client) {
        engine::LogWarning("invitation: no server client, so nobody can be invited");
        return;
    }
    const std::string roomId = MessageManager::GetRoomId(opponentId, category);
    // The callbacks can run after this component is gone, so they test this reference before they
    // touch any member.
    engine::Ref<Matchmaking> self(this);
    auto request = QORVXRequests::NotifyFriend(
        [self, opponentId, roomId, category](const BaseClanConnectionData& record) {
            if (!self)
                return;
            self->sendingInvitation = false;
            GameConnectionData data = record;
            // The room and the friend are the ones this player asked for, whatever the answer leaves out.
            if (!data.roomId)
                data.roomId = roomId;
            if (!data.category)
                data.category = category;
            data.sender = Configuration::PlayerId;
            data.receiver = opponentId;
            data.opponentData().id = opponentId;
            // To the front, because a friend's invitation may have arrived while the request was
            // out. Answers and the timer look at the head alone, so the sent one has to be there.
            self->pendingInvitations.insert(self->pendingInvitations.begin(),
                                            Invitation(data, true, Invitation::State::Sent));
            self->WaitForAnswer(data);
        },
        opponentId, roomId, category);
    // Refused, unanswered or dropped by a reset of the queue alike, the challenge is over and the player may send
    // another.
    request->errorHandlers.push_back([self, opponentId](ErrorType, const std::string&, Request&) {
        // Reading and clearing the flag in one step lets a request report its failure once, and
        // not at all when its answer has already cleared the flag.
        if (!self || !std::exchange(self->sendingInvitation, false))
            return;
        engine::LogInfo("invitation: the invitation to {} was not sent", opponentId);
        InvitationNotSent.Raise(opponentId);
    });
    // Set before the request is queued: were it to fail at once, the handler would find the flag
    // unset, and setting it afterwards would block further invitations.
    sendingInvitation = true;
    client->requestQueue.Add(request);
}

void Matchmaking::SendRematchProposal(const std::string& opponentId, const std::string& category) {
    if (currentInvitation())
        return;
    const auto data = MessageManager::GetFirebaseInvitation(opponentId, category, true);
    if (!data)
        return;
    if (MessageManager* channel = MessageManager::Instance())
        channel->SendFirebaseRematchProposal(*data);
    // The queue is known to be empty here, so appending makes this the head.
    pendingInvitations.emplace_back(*data, true, Invitation::State::Sent);
    WaitForAnswer(*data);
}

void Matchmaking::SetPendingRandomInvitation(const GameConnectionData& data, bool waitForConfirm) {
    // The pairing goes ahead of any friends' invitations that wait. It starts as Accepted, and the
    // side that does not wait counts as the sender, which is just what ConfirmInvitation asks for.
    pendingInvitations.insert(pendingInvitations.begin(),
                              Invitation(data, !waitForConfirm, Invitation::State::Accepted));
    if (waitForConfirm)
        WaitForConfirmation();
}

// --- The player's answers -----------------------------------------------------------------------------------------

bool Matchmaking::AcceptInvitation() {
    Invitation* current = currentInvitation();
    if (!current || current->isSender || current->state != Invitation::State::Received) {
        engine::LogInfo("no pending invitation");
        return false;
    }
    // The state changes before the answer leaves, since a confirmation with a yes has no effect on
    // an invitation that is still Received.
    current->state = Invitation::State::Accepted;
    SendResponse(current->data, true);
    WaitForConfirmation();
    return true;
}

void Matchmaking::CancelInvitation() {
    Invitation* current = currentInvitation();
    if (!current)
        return;
    // The confirmation timer fails whatever is at the head when it fires, so left running it would
    // hit the next invitation. The answer timer may run on, as it checks the head's state and room
    // first.
    if (current->state == Invitation::State::Accepted)
        StopWaitingForConfirmation();
    // Each side says no in its own message: the sender by a negative confirmation, the invited
    // player by a negative response.
    if (current->isSender)
        SendConfirm(current->data, false);
    else
        SendResponse(current->data, false);
    RemoveInvitation();
}

void Matchmaking::ConfirmInvitation() {
    Invitation* current = currentInvitation();
    if (!current || !current->isSender || current->state != Invitation::State::Accepted)
        return;
    SendConfirm(current->data, true);
    OnInvitationSucceeded();
}

// --- The outcome ------------------------------------------------------------------------------------------------

void Matchmaking::OnInvitationSucceeded() {
    Invitation* current = currentInvitation();
    if (!current)
        return;
    // A copy: a handler may change the queue.
    const GameConnectionData data = current->data;
    InvitationSucceeded.Raise(data);
    if (playerSettings)
        if (MessageManager* channel = MessageManager::Instance(); channel && data.opponentId())
            channel->SendPlayerSettings(*data.opponentId(), *playerSettings);
    // Locked before the head goes, so that RemoveInvitation does not announce the next invitation
    // just as a game begins.
    locked = true;
    RemoveInvitation();
}

void Matchmaking::OnInvitationFailed() {
    Invitation* current = currentInvitation();
    if (!current)
        return;
    const GameConnectionData data = current->data;
    // Handlers run while the failed invitation is still the head, so a rematch proposed from
    // within one does nothing.
    InvitationFailed.Raise(data);
    RemoveInvitation();
}

void Matchmaking::WaitForConfirmation() {
    // Restarts the time, so that at most one confirmation timer runs.
    StopWaitingForConfirmation();
    confirmationWait = StartRoutine(WaitForConfirmationRoutine());
}

void Matchmaking::StopWaitingForConfirmation() {
    if (!confirmationWait)
        return;
    confirmationWait.Stop();
    confirmationWait = {};
}

engine::Routine Matchmaking::WaitForConfirmationRoutine() {
    co_await engine::RealSeconds(confirmationWaitSeconds);
    // Emptied first, so that a handler of the failure which cancels the invitation does not stop
    // the very routine that is calling it.
    confirmationWait = {};
    OnInvitationFailed();
}

// A sent invitation whose answer never comes, because the friend looks away or a message is lost, would hold the
// queue for good: after the configured time it is withdrawn as the player would withdraw it, and fails.
void Matchmaking::WaitForAnswer(const GameConnectionData& sent) {
    if (answerWait)
        answerWait.Stop();
    // A negative setting counts as zero seconds.
    const float seconds = std::max(Betting::Config().invitationAnswerTimeOut, 0.0f);
    // Kept for AnswerSecondsLeft alone; the routine measures its own time. With 30 s set and the
    // clock at 100.0, the deadline is 130.0.
    answerDeadline = engine::Time::PreciseUnscaledNow() + seconds;
    answerWait = StartRoutine(WaitForAnswerRoutine(sent.roomId, seconds));
}

// The room is taken by value because the routine sleeps beyond the caller's argument, and a
// reference would dangle on waking.
engine::Routine Matchmaking::WaitForAnswerRoutine(std::optional<std::string> roomId, float seconds) {
    co_await engine::RealSeconds(seconds);
    answerWait = {};
    Invitation* current = currentInvitation();
    // Answered, withdrawn or replaced in the meantime: nothing runs out.
    if (!current || !current->isSender || current->state != Invitation::State::Sent || current->data.roomId != roomId)
        co_return;
    const GameConnectionData data = current->data;
    engine::LogInfo("invitation: no answer to the invitation to {} within {} s, so it is withdrawn",
                    data.opponentId().value_or(""), seconds);
    // The friend's window goes, and a late yes from him is met with a no.
    SendConfirm(data, false);
    InvitationExpired.Raise(data);
    OnInvitationFailed();
}

std::optional<float> Matchmaking::AnswerSecondsLeft() const {
    if (pendingInvitations.empty())
        return std::nullopt;
    const Invitation& current = pendingInvitations.front();
    if (!current.isSender || current.state != Invitation::State::Sent || !answerWait)
        return std::nullopt;
    // With a deadline of 130.0 this gives 2.5 at 127.5. Once the deadline is past but the routine
    // has not yet resumed, it gives 0 rather than a negative number.
    return static_cast<float>(std::max(answerDeadline - engine::Time::PreciseUnscaledNow(), 0.0));
}

// --- Messages from the other player ---------------------------------------------------------------------------

void Matchmaking::OnInvitationReceived(const GameConnectionData& data) {
    if (IsOwnId(data.sender))
        return;
    // A repeat of the received invitation at the head ends here without a second entry or
    // announcement.
    if (Invitation* current = currentInvitation(); current && SameGame(*current, data)) {
        // Both invited each other for the same room: the one who sent his first says yes to the other's.
        if (current->isSender) {
            TakeOpponent(current->data, data);
            SendResponse(current->data, true);
        }
        return;
    }
    // With the queue switched off by the configuration, an invitation is declined at once if
    // another one is pending or the queue is locked.
    if (Betting::Config().disableInvitationQueue && (!pendingInvitations.empty() || locked)) {
        SendResponse(data, false);
        return;
    }
    pendingInvitations.emplace_back(data, false, Invitation::State::Received);
    // Announced now only if it became the head of an open queue; otherwise RemoveInvitation or
    // Unlock announces it when its turn comes.
    if (pendingInvitations.size() == 1 && !locked)
        InvitationReceived.Raise(data);
}

void Matchmaking::OnRandomInvitationReceived(const GameConnectionData& data) {
    if (data.r && std::ranges::find(ignoredRequests, *data.r) != ignoredRequests.end())
        return;
    // Entered as accepted and sent by this player, so that either branch below finds a head it can
    // act on: a yes if he is still searching, a no if not.
    SetPendingRandomInvitation(data, false);
    const Client* client = Client::Instance();
    if (client && client->userStatus == UserStatus::Waiting)
        ConfirmInvitation();
    else
        CancelInvitation();
}

void Matchmaking::OnResponseReceived(const GameConnectionData& data, bool result) {
    if (Invitation* current = currentInvitation();
        current && SameGame(*current, data) && current->state == Invitation::State::Sent) {
        if (!result) {
            OnInvitationFailed();
            return;
        }
        // Set before the event, whose handler may call ConfirmInvitation straight away, and that
        // works on an Accepted head only. The handler may also erase the head, so it is not
        // touched afterwards.
        current->state = Invitation::State::Accepted;
        TakeOpponent(current->data, data);
        if (data.region)
            current->data.region = data.region;
        InvitationAccepted.Raise(data);
        return;
    }
    // An answer that belongs to nothing this player waits for: whatever it agreed to is off.
    SendConfirm(data, false);
    // The distance from the start of the buffer turns the pointer into a position: the third entry
    // gives 2. The entry goes without an event.
    if (Invitation* queued = GetInvitation(data))
        pendingInvitations.erase(pendingInvitations.begin() + (queued - pendingInvitations.data()));
}

void Matchmaking::OnConfirmationReceived(const GameConnectionData& data, bool result) {
    Invitation* current = currentInvitation();
    if (!current)
        return;
    if (SameGame(*current, data)) {
        StopWaitingForConfirmation();
        const auto state = current->state;
        // A yes also counts while Sent, so a confirmation may overtake the answer. It does not
        // count while Received, as this player has not agreed yet.
        if (result && (state == Invitation::State::Accepted || state == Invitation::State::Sent))
            OnInvitationSucceeded();
        else if (!result && (state == Invitation::State::Accepted || state == Invitation::State::Received))
            OnInvitationFailed();
        return;
    }
    // A withdrawn invitation further back in the queue is dropped without an event; the head stays
    // as it is.
    if (!result)
        if (Invitation* queued = GetInvitation(data))
            pendingInvitations.erase(pendingInvitations.begin() + (queued - pendingInvitations.data()));
}

void Matchmaking::OnPlayerSettingsReceived(const std::string& id, const std::string& name,
                                           const std::string& settings) {
    OpponentSettingsReceived.Raise(id, name, settings);
}

} // namespace QORVX
