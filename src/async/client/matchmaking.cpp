#include "async/client/matchmaking.h"

namespace QORVX {

Invitation* Matchmaking::currentInvitation() {
    return pendingInvitations.empty() ? nullptr : &pendingInvitations.front();
}

void Matchmaking::OnCreate() {
    if (!instance)
        instance = this;
}

void Matchmaking::OnDestroy() {
    if (instance.Get() == this)
        instance = nullptr;
}

void Matchmaking::Reset() {}
void Matchmaking::CheckForPendingInvitations() {}
bool Matchmaking::AcceptInvitation() {
    return false;
}
void Matchmaking::CancelInvitation() {}
void Matchmaking::ConfirmInvitation() {}
void Matchmaking::SendInvitation(const std::string&, const std::string&) {}
void Matchmaking::SendRematchProposal(const std::string&, const std::string&) {}
void Matchmaking::SetPendingRandomInvitation(const GameConnectionData&, bool) {}
void Matchmaking::Lock() {
    locked = true;
}
void Matchmaking::Unlock() {
    locked = false;
}

} // namespace QORVX
