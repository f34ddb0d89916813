// Hands arbitrary bytes to a networked behaviour as a peer's values of its replicated properties and arguments of its
// remote calls, with the kinds of values that the game's behaviours replicate. Each must be refused with a wire error,
// leaving the property as it was and the call's body unrun, or give values that are valid for their types (a truth
// value 0 or 1, a named enumerator, finite numbers, a rotation of unit length, a text within its bound) and that
// travel again as the same values, a call's arguments as the very same bytes.

#include "engine/math/quaternion.h"
#include "engine/session/player_ref.h"
#include "engine/session/session_behaviour.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

enum class Stance : std::int32_t { Calm, Wary, Angry };

template <class T>
bool Valid(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        std::uint8_t byte = 0;
        std::memcpy(&byte, &value, 1);
        return byte <= 1;
    } else if constexpr (std::is_same_v<T, Stance>) {
        return value == Stance::Calm || value == Stance::Wary || value == Stance::Angry;
    } else if constexpr (std::is_floating_point_v<T>) {
        return std::isfinite(value);
    } else if constexpr (std::is_same_v<T, engine::Vector3>) {
        return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
    } else if constexpr (std::is_same_v<T, engine::Quaternion>) {
        const float length = std::sqrt(value.x * value.x + value.y * value.y + value.z * value.z + value.w * value.w);
        return std::isfinite(length) && std::fabs(length - 1) <= 0.01f;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return value.size() <= engine::wire::maxText;
    } else {
        return true;
    }
}

template <class... Args>
std::vector<std::uint8_t> Encode(const Args&... values) {
    engine::wire::Writer out;
    (engine::WireCodec<Args>::Write(out, values), ...);
    return std::move(out.bytes);
}

/// A behaviour with a property and a call of each shape that the game's networked objects use.
class Crew : public engine::SessionBehaviour {
public:
    static constexpr std::size_t nameLength = 16;

    engine::Replicated<bool> ready{this, "ready"};
    engine::Replicated<int> score{this, "score"};
    engine::Replicated<float> speed{this, "speed"};
    engine::Replicated<std::uint8_t> lap{this, "lap"};
    engine::Replicated<Stance> stance{this, "stance"};
    engine::Replicated<std::string> name{this, "name", {}, nameLength};
    engine::Replicated<engine::SessionObjectRef> target{this, "target"};

    using Calls = engine::CallSenders;
    using To = engine::CallReceivers;
    engine::RemoteCall<> ping{this, "ping", Calls::Any, To::All, &Crew::Heard<>};
    engine::RemoteCall<int, bool> greet{this, "greet", Calls::Any, To::All, &Crew::Heard<int, bool>};
    engine::RemoteCall<int, std::string, bool> say{this, "say", Calls::Any, To::All,
                                                   &Crew::Heard<int, std::string, bool>};
    engine::RemoteCall<engine::Vector3, std::int16_t> hit{this, "hit", Calls::Any, To::All,
                                                          &Crew::Heard<engine::Vector3, std::int16_t>};
    engine::RemoteCall<engine::Vector3, engine::Vector3, engine::Quaternion, int> place{
        this, "place", Calls::Any, To::All, &Crew::Heard<engine::Vector3, engine::Vector3, engine::Quaternion, int>};
    engine::RemoteCall<engine::PlayerRef> kick{this, "kick", Calls::Any, To::All, &Crew::Heard<engine::PlayerRef>};
    engine::RemoteCall<float, std::string> tune{this, "tune", Calls::Any, To::All, &Crew::Heard<float, std::string>};
    engine::RemoteCall<Stance, engine::SessionObjectRef> order{this, "order", Calls::Any, To::All,
                                                               &Crew::Heard<Stance, engine::SessionObjectRef>};

    /// The arguments that the last body ran with, written again; none while no body ran.
    std::optional<std::vector<std::uint8_t>> heard;

private:
    template <class... Args>
    void Heard(Args... arguments) {
        if (!(Valid(arguments) && ...))
            std::abort(); // a body ran with a value that no peer sends
        heard = Encode(arguments...);
    }
};

template <class T>
T Decode(std::span<const std::uint8_t> bytes, std::size_t limit) {
    engine::wire::Reader in(bytes);
    return engine::WireCodec<T>::Read(in, limit);
}

template <class T>
void ReadProperty(engine::Replicated<T>& property, std::span<const std::uint8_t> bytes, std::size_t limit = 0) {
    const T before = property.Get();
    engine::wire::Reader in(bytes);
    try {
        property.Read(in);
    } catch (const engine::wire::WireError&) {
        if (!(property.Get() == before))
            std::abort(); // a refused value was kept
        return;
    }
    const T& value = property.Get();
    if (!Valid(value))
        std::abort();
    if constexpr (std::is_same_v<T, std::string>)
        if (limit && value.size() > limit)
            std::abort(); // a text longer than its property allows
    // Zeros of either sign are one value, so the property may keep the zero it had; it travels again as itself.
    if (!(Decode<T>(bytes, limit) == value) || !(Decode<T>(Encode(value), limit) == value))
        std::abort(); // what was taken is not what came
}

void Deliver(Crew& crew, engine::detail::RemoteCallBase& call, std::span<const std::uint8_t> payload) {
    crew.heard.reset();
    try {
        call.Deliver(payload);
    } catch (const engine::wire::WireError&) {
        if (crew.heard)
            std::abort(); // the body ran with arguments that were refused
        return;
    }
    if (!crew.heard || *crew.heard != std::vector<std::uint8_t>(payload.begin(), payload.end()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes are a run of pieces, each a byte that picks a property or call, a byte of length and that many
    // bytes of value, as a peer's state and call messages carry them one after another.
    Crew crew;
    engine::detail::RemoteCallBase* const calls[] = {&crew.ping,  &crew.greet, &crew.say,  &crew.hit,
                                                     &crew.place, &crew.kick,  &crew.tune, &crew.order};
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::uint8_t which = data[at];
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        const std::span<const std::uint8_t> bytes(data + at + 2, length);
        at += 2 + length;
        switch (which % 15) {
        case 0: ReadProperty(crew.ready, bytes); break;
        case 1: ReadProperty(crew.score, bytes); break;
        case 2: ReadProperty(crew.speed, bytes); break;
        case 3: ReadProperty(crew.lap, bytes); break;
        case 4: ReadProperty(crew.stance, bytes); break;
        case 5: ReadProperty(crew.name, bytes, Crew::nameLength); break;
        case 6: ReadProperty(crew.target, bytes); break;
        default: Deliver(crew, *calls[which % 15 - 7], bytes); break;
        }
    }
    return 0;
}
