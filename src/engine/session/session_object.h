#pragma once

#include "engine/scene/component.h"
#include "engine/session/player_ref.h"

#include <span>
#include <string>

namespace engine {

class Session;
class SessionBehaviour;

/// Makes its object networked: it has the same id on every peer of the session, a peer that holds its state
/// authority (writes its properties and pose) and one that holds its input authority. Put it on the root of a
/// template and spawn that with `Session::Spawn`; peers spawn nothing else. An object whose holder leaves stays,
/// and its state authority passes to the master.
class SessionObject final : public Component {
public:
    static void Describe(TypeBuilder<SessionObject>& type);

    /// 0 until spawned.
    std::uint32_t Id() const { return id; }
    const std::string& TemplatePath() const { return templatePath; }
    bool IsSpawned() const { return session != nullptr; }
    Session* GetSession() const;

    PlayerRef StateAuthority() const { return stateAuthority; }
    PlayerRef InputAuthority() const { return inputAuthority; }
    bool HasStateAuthority() const;
    bool HasInputAuthority() const;
    /// Asks the relay; the master is always granted, others only when nobody holds it. `StateAuthorityChanged`
    /// follows on every peer.
    void RequestStateAuthority();

    /// Raised on every peer whenever the holder changes.
    Event<> StateAuthorityChanged;

    std::span<SessionBehaviour* const> Behaviours() const { return behaviours; }

private:
    friend class Session;

    void Attach(Session& owner, std::uint32_t newId, std::string path, PlayerRef input, PlayerRef state);
    void ChangeStateAuthority(PlayerRef holder);

    Ref<Session> sessionRef;
    Session* session = nullptr;
    std::uint32_t id = 0;
    std::string templatePath;
    PlayerRef stateAuthority;
    PlayerRef inputAuthority;
    std::vector<SessionBehaviour*> behaviours;
};

} // namespace engine
