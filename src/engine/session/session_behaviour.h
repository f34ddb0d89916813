#pragma once

#include "engine/core/function_ref.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/component.h"
#include "engine/session/player_ref.h"
#include "engine/session/wire.h"

#include <cstring>
#include <string_view>
#include <type_traits>

namespace engine {

class Session;
class SessionObject;
class SessionBehaviour;

/// A reference to a networked object that survives the trip to another peer: it travels as the object's id.
struct SessionObjectRef {
    std::uint32_t id = 0;
    bool operator==(const SessionObjectRef&) const = default;
};

namespace detail {
/// Each throws `WireError` for a value that no peer of this game sends: a peer's bytes are checked before anything
/// reads them as a value of their type.
bool ReadTruth(wire::Reader& in);
void CheckFinite(double value);
void CheckEnumerator(const TypeInfo& type, std::int64_t value);
void CheckRotation(const Quaternion& value);
} // namespace detail

/// How a value of a replicated property or a call's argument is written. Numbers, vectors, rotations, object
/// references and fixed-size records travel as their bytes; texts with their length. On arrival a truth value must
/// be 0 or 1, a number and every figure of a vector or rotation finite, a rotation of unit length, and an enumerator
/// one of its type's named values.
template <class T>
struct WireCodec {
    static_assert(std::is_trivially_copyable_v<T>, "Give this type a WireCodec of its own");
    static void Write(wire::Writer& out, const T& value) {
        out.Raw(std::span(reinterpret_cast<const std::uint8_t*>(&value), sizeof(T)));
    }
    static T Read(wire::Reader& in, std::size_t /*limit*/) {
        if constexpr (std::is_same_v<T, bool>) {
            return detail::ReadTruth(in);
        } else if constexpr (std::is_enum_v<T>) {
            std::underlying_type_t<T> number;
            std::memcpy(&number, in.Raw(sizeof(T)).data(), sizeof(T));
            detail::CheckEnumerator(TypeOf<T>(), static_cast<std::int64_t>(number));
            return static_cast<T>(number);
        } else {
            T value;
            std::memcpy(static_cast<void*>(&value), in.Raw(sizeof(T)).data(), sizeof(T));
            if constexpr (std::is_floating_point_v<T>)
                detail::CheckFinite(value);
            return value;
        }
    }
};
template <>
struct WireCodec<std::string> {
    static void Write(wire::Writer& out, const std::string& value) { out.Text(value); }
    static std::string Read(wire::Reader& in, std::size_t limit) { return in.Text(limit ? limit : wire::maxText); }
};

template <>
struct WireCodec<Vector3> {
    static void Write(wire::Writer& out, const Vector3& value) { out.Vec3(value); }
    static Vector3 Read(wire::Reader& in, std::size_t) {
        const Vector3 value = in.Vec3();
        detail::CheckFinite(value.x);
        detail::CheckFinite(value.y);
        detail::CheckFinite(value.z);
        return value;
    }
};
template <>
struct WireCodec<Quaternion> {
    static void Write(wire::Writer& out, const Quaternion& value) { out.Quat(value); }
    static Quaternion Read(wire::Reader& in, std::size_t) {
        const Quaternion value = in.Quat();
        detail::CheckRotation(value);
        return value;
    }
};

/// Who may send a remote call: anyone, or only the peer holding the object's state authority.
enum class CallSenders { Any, StateAuthority };
using CallReceivers = wire::Receivers;

namespace detail {

class ReplicatedBase {
public:
    ReplicatedBase(SessionBehaviour* owner, std::string_view name);
    ReplicatedBase(const ReplicatedBase&) = delete;
    ReplicatedBase& operator=(const ReplicatedBase&) = delete;
    virtual ~ReplicatedBase() = default;

    std::string_view Name() const { return name; }
    virtual void Write(wire::Writer& out) const = 0;
    /// Throws `WireError` when the bytes do not hold a value of this property.
    virtual void Read(wire::Reader& in) = 0;

protected:
    /// False, with an error logged, when this peer may not write it.
    bool MayWrite() const;
    void Changed();

private:
    SessionBehaviour* owner;
    std::string_view name;
    std::uint16_t index;
};

class RemoteCallBase {
public:
    RemoteCallBase(SessionBehaviour* owner, std::string_view name, CallSenders senders, CallReceivers receivers);
    RemoteCallBase(const RemoteCallBase&) = delete;
    RemoteCallBase& operator=(const RemoteCallBase&) = delete;
    virtual ~RemoteCallBase() = default;

    std::string_view Name() const { return name; }
    CallSenders Senders() const { return senders; }
    CallReceivers Receivers() const { return receivers; }
    /// Runs the body with the arguments read from `payload`.
    virtual void Deliver(std::span<const std::uint8_t> payload) = 0;

protected:
    /// Sends the encoded arguments, and says whether the body should also run here at once.
    bool Send(std::vector<std::uint8_t> payload);
    SessionBehaviour* owner;

private:
    std::string_view name;
    CallSenders senders;
    CallReceivers receivers;
    std::uint16_t index;
};

} // namespace detail

/// A value that the peer with the object's state authority writes and every peer reads. Declare it as a member of a
/// `SessionBehaviour`, passing `this`: properties are matched between peers by their order of declaration.
/// Only changed values travel. A text is cut at `maxLength` bytes, and longer ones are refused on arrival.
template <class T>
class Replicated final : public detail::ReplicatedBase {
public:
    Replicated(SessionBehaviour* owner, std::string_view name, T initial = {}, std::size_t maxLength = 0)
        : ReplicatedBase(owner, name), value(std::move(initial)), maxLength(maxLength) {}

    const T& Get() const { return value; }
    operator const T&() const { return value; }
    /// Refused with an error on a peer without state authority.
    void Set(T newValue) {
        if constexpr (std::is_same_v<T, std::string>)
            if (maxLength && newValue.size() > maxLength)
                newValue.resize(maxLength);
        if (newValue == value || !MayWrite())
            return;
        value = std::move(newValue);
        Changed();
    }
    Replicated& operator=(T newValue) {
        Set(std::move(newValue));
        return *this;
    }

    void Write(wire::Writer& out) const override { WireCodec<T>::Write(out, value); }
    void Read(wire::Reader& in) override {
        T arrived = WireCodec<T>::Read(in, maxLength);
        if (in.Left() != 0)
            throw wire::WireError("bytes after a property's value");
        if (!(arrived == value)) {
            value = std::move(arrived);
            Changed();
        }
    }

private:
    T value;
    std::size_t maxLength;
};

/// A call that runs on the peers its receivers name, reliably and in order with the object's other calls and
/// changes. Declare it as a member of a `SessionBehaviour`:
///
///     RemoteCall<int> shortMessage{this, "RpcShortMessage", CallSenders::Any, CallReceivers::All,
///                                  &NetworkPlayer::OnShortMessage};
///
/// Calling it runs the body here at once when this peer is among the receivers. The body runs also on disabled
/// components and inactive objects, and `SessionBehaviour::CallSender` tells who sent it. A call from a peer that
/// the sender rule does not allow is dropped with an error, here and on arrival.
template <class... Args>
class RemoteCall final : public detail::RemoteCallBase {
public:
    template <class Owner>
    RemoteCall(Owner* owner, std::string_view name, CallSenders senders, CallReceivers receivers,
               void (Owner::*body)(Args...))
        : RemoteCallBase(owner, name, senders, receivers),
          invoke([owner, body](const std::decay_t<Args>&... arguments) { (owner->*body)(arguments...); }) {}

    void operator()(const std::decay_t<Args>&... arguments) {
        wire::Writer out;
        (WireCodec<std::decay_t<Args>>::Write(out, arguments), ...);
        if (Send(std::move(out.bytes)))
            RunHere(arguments...);
    }

    void Deliver(std::span<const std::uint8_t> payload) override {
        wire::Reader in(payload);
        // Braces fix the order in which the arguments are read.
        std::tuple<std::decay_t<Args>...> arguments{WireCodec<std::decay_t<Args>>::Read(in, 0)...};
        if (in.Left() != 0)
            throw wire::WireError("bytes after a call's arguments");
        std::apply([&](const auto&... values) { invoke(values...); }, arguments);
    }

private:
    void RunHere(const std::decay_t<Args>&... arguments);

    std::function<void(const std::decay_t<Args>&...)> invoke;
};

/// The base of every component of a networked object that has replicated properties or remote calls. The object's
/// `SessionObject` finds them when it spawns, in the same order on every peer.
class SessionBehaviour : public Component {
public:
    static void Describe(TypeBuilder<SessionBehaviour>& type);

    Ref<SessionObject> NetworkObject() const { return object; }
    /// Null before the object has spawned.
    Session* GetSession() const;
    bool IsSpawned() const;
    bool HasStateAuthority() const;
    bool HasInputAuthority() const;

    /// The names of the properties that changed, here or elsewhere, since the last call; then forgets them.
    std::vector<std::string_view> TakeChanges();
    /// While a remote call's body runs: the peer that sent it. Elsewhere the local player.
    PlayerRef CallSender() const;

protected:
    /// On every peer, once the object is live with its first values.
    virtual void OnSpawned() {}
    /// Before the object is destroyed by a despawn or the end of the session.
    virtual void OnDespawned() {}
    virtual void OnStateAuthorityChanged() {}

private:
    friend class detail::ReplicatedBase;
    friend class detail::RemoteCallBase;
    template <class... Args>
    friend class RemoteCall;
    friend class SessionObject;
    friend class Session;

    void RunCallHere(FunctionRef<void()> body);

    Ref<SessionObject> object;
    std::uint16_t place = 0; ///< among the object's behaviours
    std::vector<detail::ReplicatedBase*> properties;
    std::vector<detail::RemoteCallBase*> calls;
    std::vector<std::uint16_t> dirty;
    std::vector<std::uint16_t> changes;
};

template <class... Args>
void RemoteCall<Args...>::RunHere(const std::decay_t<Args>&... arguments) {
    owner->RunCallHere([&] { invoke(arguments...); });
}

} // namespace engine
