/*
 * Checks values that arrive from other peers, and keeps the books behind replicated properties and
 * remote calls. Each property or call enters itself in its owner's list when it is constructed,
 * and its position there is the index that `changes`, `dirty` and `SendCall` use. A write passes
 * `MayWrite` and then `Changed`, which notes it for local readers and, with state authority,
 * queues it for the session. A call passes `Send`, whose result decides whether `RunCallHere` also
 * runs the body on this peer.
 */
#include "engine/session/session_behaviour.h"

#include "engine/scene/scene_object.h"
#include "engine/session/session.h"
#include "engine/session/session_object.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace detail {

bool ReadTruth(wire::Reader& in) {
    const std::uint8_t byte = in.U8();
    // Any other byte is refused before it becomes a `bool`, since a `bool` made from raw bytes
    // other than 0 or 1 has no defined behaviour.
    if (byte > 1)
        throw wire::WireError(fmt::format("{} is not a truth value", byte));
    return byte != 0;
}

void CheckFinite(double value) {
    if (!std::isfinite(value))
        throw wire::WireError(fmt::format("{} is not a finite number", value));
}

void CheckEnumerator(const TypeInfo& type, std::int64_t value) {
    if (!type.FindEnumerator(value))
        throw wire::WireError(fmt::format("{} names no value of {}", value, type.name));
}

void CheckRotation(const Quaternion& value) {
    // This must come before the length test: with a NaN figure the comparison below would be false
    // and the rotation would pass.
    for (const float figure : {value.x, value.y, value.z, value.w})
        CheckFinite(figure);
    // Senders write the rotations of transforms, which stay of unit length up to rounding.
    const float lengthSquared = value.x * value.x + value.y * value.y + value.z * value.z + value.w * value.w;
    // The bound is on the square, so lengths from about 0.995 to 1.005 pass. A length of 1.01
    // gives 1.0201 and is refused.
    if (std::abs(lengthSquared - 1) > 0.01f)
        throw wire::WireError(fmt::format("a rotation of length {:.3g}", std::sqrt(lengthSquared)));
}

ReplicatedBase::ReplicatedBase(SessionBehaviour* owner, std::string_view name)
    : owner(owner), name(name), index(static_cast<std::uint16_t>(owner->properties.size())) {
    // The index was taken from the size before this push, so the two agree only while nothing is
    // removed from or reordered in the list.
    owner->properties.push_back(this);
}

bool ReplicatedBase::MayWrite() const {
    const Ref<SessionObject> object = owner->object;
    // Before it spawns, an object is being set up by the peer that spawns it.
    if (!object || !object->GetSession() || object->HasStateAuthority())
        return true;
    LogError("session: '{}' of '{}' is written without state authority", name, object->TemplatePath());
    return false;
}

// Runs for local writes and for arriving values alike. An index is listed once however often the
// value changes, so three writes between two `TakeChanges` calls yield one name.
void ReplicatedBase::Changed() {
    if (std::find(owner->changes.begin(), owner->changes.end(), index) == owner->changes.end())
        owner->changes.push_back(index);
    const Ref<SessionObject> object = owner->object;
    // Without state authority the change is only noted locally, so a value that has just arrived
    // is not queued to be sent out again.
    if (!object || !object->HasStateAuthority())
        return;
    if (std::find(owner->dirty.begin(), owner->dirty.end(), index) == owner->dirty.end())
        owner->dirty.push_back(index);
    if (Session* session = object->GetSession())
        session->MarkDirty(*object);
}

RemoteCallBase::RemoteCallBase(SessionBehaviour* owner, std::string_view name, CallSenders senders,
                               CallReceivers receivers)
    : owner(owner), name(name), senders(senders), receivers(receivers),
      index(static_cast<std::uint16_t>(owner->calls.size())) {
    owner->calls.push_back(this);
}

bool RemoteCallBase::Send(std::vector<std::uint8_t> payload) {
    Session* session = owner->GetSession();
    if (!session || !session->IsRunning()) {
        LogError("session: '{}' is called on an object that is not spawned", name);
        return false;
    }
    const bool authority = owner->HasStateAuthority();
    if (senders == CallSenders::StateAuthority && !authority) {
        LogError("session: '{}' may only be called by the state authority", name);
        return false;
    }
    if (payload.size() > wire::maxPayload) {
        LogError("session: '{}' carries {} bytes, more than {}", name, payload.size(), wire::maxPayload);
        return false;
    }
    // When the authority calls itself nothing is sent and the result is true. From another peer in
    // shared mode the same call is sent and the result is false.
    const bool toAuthorityHere = receivers == CallReceivers::StateAuthority && authority;
    if (session->Mode() == SessionMode::Shared && !toAuthorityHere)
        session->SendCall(*owner, index, receivers, std::move(payload));
    return receivers == CallReceivers::All || toAuthorityHere;
}

} // namespace detail

Session* SessionBehaviour::GetSession() const {
    return object ? object->GetSession() : nullptr;
}
bool SessionBehaviour::IsSpawned() const {
    return GetSession() != nullptr;
}
bool SessionBehaviour::HasStateAuthority() const {
    return object && object->HasStateAuthority();
}
bool SessionBehaviour::HasInputAuthority() const {
    return object && object->HasInputAuthority();
}

std::vector<std::string_view> SessionBehaviour::TakeChanges() {
    std::vector<std::string_view> names;
    // The exchange empties the list before the loop, and names come out in the order of first
    // change.
    for (std::uint16_t place : std::exchange(changes, {}))
        names.push_back(properties[place]->Name());
    return names;
}

PlayerRef SessionBehaviour::CallSender() const {
    const Session* session = GetSession();
    if (!session)
        return {};
    return session->callSender ? session->callSender : session->LocalPlayer();
}

// Needs a session, which `Send` has checked before it returns true. Calls may nest: if a body
// running for player 3 makes a call that also runs here, the sender is the local player during the
// inner body and player 3 again afterwards, even when the inner body throws.
void SessionBehaviour::RunCallHere(FunctionRef<void()> body) {
    Session* session = GetSession();
    const PlayerRef previous = std::exchange(session->callSender, session->LocalPlayer());
    try {
        body();
    } catch (...) {
        session->callSender = previous;
        throw;
    }
    session->callSender = previous;
}

void SessionBehaviour::Describe(TypeBuilder<SessionBehaviour>& type) {
    type.Base<Component>();
    type.Command("HasStateAuthority", &SessionBehaviour::HasStateAuthority);
    type.Command("HasInputAuthority", &SessionBehaviour::HasInputAuthority);
    type.Command("IsSpawned", &SessionBehaviour::IsSpawned);
}

} // namespace engine
