/*
 * Ties a networked object to its session and tracks who may write its state and who gives its
 * input. Attach fills in the identity and numbers the behaviours; after that the state holder
 * changes through ChangeStateAuthority, which tells the behaviours first and the event's listeners
 * second. The authority queries go through GetSession, so they answer false without a session.
 */
#include "engine/session/session_object.h"

#include "engine/scene/scene_object.h"
#include "engine/session/session.h"
#include "engine/session/session_behaviour.h"

namespace engine {

Session* SessionObject::GetSession() const {
    // The raw pointer is handed out only while the Ref beside it still holds.
    return session && sessionRef ? session : nullptr;
}

bool SessionObject::HasStateAuthority() const {
    const Session* owner = GetSession();
    return owner && owner->LocalPlayer() == stateAuthority;
}

bool SessionObject::HasInputAuthority() const {
    const Session* owner = GetSession();
    // An empty input authority belongs to nobody, so it must not match a local player that is
    // empty too.
    return owner && inputAuthority && owner->LocalPlayer() == inputAuthority;
}

void SessionObject::RequestStateAuthority() {
    Session* owner = GetSession();
    if (!owner) {
        LogError("session: '{}' is not spawned", Object().Name());
        return;
    }
    if (HasStateAuthority())
        return;
    // A single-player session has no relay to ask, so the change happens at once. Otherwise this
    // only sends the request, and the holder is still the old one on return.
    if (owner->Mode() == SessionMode::Single)
        ChangeStateAuthority(owner->LocalPlayer());
    else
        owner->Send(wire::Authority{id, owner->LocalPlayer().id});
}

void SessionObject::Attach(Session& owner, std::uint32_t newId, std::string path, PlayerRef input, PlayerRef state) {
    sessionRef = owner;
    session = &owner;
    id = newId;
    templatePath = std::move(path);
    inputAuthority = input;
    stateAuthority = state;
    behaviours.clear();
    for (const Ref<SessionBehaviour>& behaviour :
         Object().GetComponentsInChildren<SessionBehaviour>(Inactive::Include)) {
        behaviour->object = *this;
        // The place is the index in the child order, inactive ones included, so peers need the
        // same hierarchy to agree on it. It forms the high half of a value's key: place 2,
        // property 1 gives 0x00020001.
        behaviour->place = static_cast<std::uint16_t>(behaviours.size());
        behaviours.push_back(behaviour.Get());
    }
}

void SessionObject::ChangeStateAuthority(PlayerRef holder) {
    if (holder == stateAuthority)
        return;
    stateAuthority = holder;
    // The new holder is already set, so a callback that asks HasStateAuthority sees it. Looping
    // over a copy keeps the iteration valid if a callback changes `behaviours`.
    for (SessionBehaviour* behaviour : std::vector(behaviours))
        RunGuarded("state authority", [&] { behaviour->OnStateAuthorityChanged(); });
    StateAuthorityChanged.Raise();
}

void SessionObject::Describe(TypeBuilder<SessionObject>& type) {
    type.Base<Component>();
    type.Command("Id", &SessionObject::Id);
    type.Command("HasStateAuthority", &SessionObject::HasStateAuthority);
    type.Command("HasInputAuthority", &SessionObject::HasInputAuthority);
    type.Command("RequestStateAuthority", &SessionObject::RequestStateAuthority);
}

} // namespace engine
