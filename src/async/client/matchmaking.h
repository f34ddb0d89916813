#pragma once

#include "async/client/data_records.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <optional>
#include <string>
#include <vector>

namespace QORVX {

/// The handshake by which two players agree on a game before it starts: an invitation, its answer and a
/// confirmation, all over the message channel. The player's invitations wait in a queue and only the one at its
/// head takes part; while a game is set up or played the queue is locked, and invitations that arrive meanwhile
/// are announced one at a time once it is unlocked.
///
/// Every message that this reads comes through the channel, which has already put the server-stamped sender in
/// place of whatever the body claimed; an answer or a confirmation counts only when that sender is the opponent of
/// the invitation it names.
///
/// A component of the client's persistent object, made when the client starts. Main thread only.
class Matchmaking : public engine::Component {
public:
    /// How long an accepted invitation waits for the other side's confirmation, in seconds of real time.
    static constexpr float confirmationWaitSeconds = 5.0f;

    /// The first handshake made, until it is destroyed; none before.
    static Matchmaking* Instance() { return instance.Get(); }

    /// The head is the current invitation; the others wait.
    std::vector<Invitation> pendingInvitations;
    /// While set, received invitations wait unannounced.
    bool locked = false;
    /// The player's settings, sent to the opponent when a handshake succeeds.
    std::optional<std::string> playerSettings;
    /// Request ids of random searches that the player cancelled: their late pairings are dropped.
    static inline std::vector<std::string> ignoredRequests;

    /// A received invitation is at the head of an unlocked queue.
    static inline engine::Event<const GameConnectionData&> InvitationReceived;
    /// The invited player said yes to an invitation that this player sent.
    static inline engine::Event<const GameConnectionData&> InvitationAccepted;
    /// The current invitation was declined, withdrawn or timed out.
    static inline engine::Event<const GameConnectionData&> InvitationFailed;
    /// An invitation that this player sent got no answer in time; `InvitationFailed` follows.
    static inline engine::Event<const GameConnectionData&> InvitationExpired;
    /// An invitation to this friend (his id) never reached him: the server refused it, or its call was dropped.
    static inline engine::Event<const std::string&> InvitationNotSent;
    /// Both sides agreed: the data names the room of the game.
    static inline engine::Event<const GameConnectionData&> InvitationSucceeded;
    /// Id, name and settings of the opponent.
    static inline engine::Event<const std::string&, const std::string&, const std::string&> OpponentSettingsReceived;

    /// The head of the queue; null when it is empty.
    Invitation* currentInvitation();

    /// Announces the current invitation again when it is a received one and the queue is not locked.
    void CheckForPendingInvitations();
    /// Says yes to the current received invitation; false when there is none to accept.
    bool AcceptInvitation();
    /// Withdraws or declines the current invitation and drops it.
    void CancelInvitation();
    /// The sender's last step once the other side accepted.
    void ConfirmInvitation();
    /// Invites a friend through the server; nothing while an invitation is current or one is on its way. An
    /// invitation that gets no answer within the configured time is withdrawn and fails.
    void SendInvitation(const std::string& opponentId, const std::string& category);
    /// The server has not yet answered an invitation that this player sent.
    bool IsSendingInvitation() const { return sendingInvitation; }
    /// Seconds of real time until the current sent invitation runs out; none when none waits for an answer.
    std::optional<float> AnswerSecondsLeft() const;
    /// Proposes a rematch straight over the message channel; nothing while an invitation is current.
    void SendRematchProposal(const std::string& opponentId, const std::string& category);
    /// A pairing of the server, accepted already; the side that waits for the confirmation is not the sender.
    void SetPendingRandomInvitation(const GameConnectionData& data, bool waitForConfirm);
    void Lock();
    void Unlock();

    /// Forgets the cancelled searches: for a test's next start.
    static void Reset();

    static void Describe(engine::TypeBuilder<Matchmaking>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void CheckInvitesQueue();
    Invitation* GetInvitation(const GameConnectionData& data);
    void RemoveInvitation();
    void SendResponse(const GameConnectionData& data, bool result);
    void SendConfirm(const GameConnectionData& data, bool result);
    void WaitForConfirmation();
    void StopWaitingForConfirmation();
    engine::Routine WaitForConfirmationRoutine();
    void WaitForAnswer(const GameConnectionData& sent);
    engine::Routine WaitForAnswerRoutine(std::optional<std::string> roomId, float seconds);
    void OnInvitationSucceeded();
    void OnInvitationFailed();

    void OnInvitationReceived(const GameConnectionData& data);
    void OnRandomInvitationReceived(const GameConnectionData& data);
    void OnResponseReceived(const GameConnectionData& data, bool result);
    void OnConfirmationReceived(const GameConnectionData& data, bool result);
    void OnPlayerSettingsReceived(const std::string& id, const std::string& name, const std::string& settings);

    static inline engine::Ref<Matchmaking> instance;
    engine::Routine confirmationWait;
    engine::Routine answerWait;
    /// When the current sent invitation runs out, on the unscaled clock.
    double answerDeadline = 0;
    bool sendingInvitation = false;
};

} // namespace QORVX
