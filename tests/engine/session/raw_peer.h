#pragma once

#include "engine/session/internal/session_link.h"
#include "engine/session/wire.h"
#include "session_fixture.h"

namespace engine {

/// A peer that speaks the wire directly, with no session behind it.
class RawPeer {
public:
    explicit RawPeer(std::uint16_t port) {
        std::string whyNot;
        link = SessionLink::Open({"local", "127.0.0.1", port}, 10, &whyNot);
        EXPECT_TRUE(link) << whyNot;
    }

    /// Whether the connection completed within `seconds`.
    bool Connect(float seconds = 2) {
        const bool connected =
            Await([](const SessionLink::Arrival& arrival) { return arrival.kind == SessionLink::Kind::Connected; },
                  seconds)
                .has_value();
        // The relay counts the connection once it hears this end's acknowledgement.
        link->Flush();
        return connected;
    }

    /// The relay's answer to a join: a welcome or a refusal; nothing when none came.
    std::optional<wire::Message> Join(std::string room = "room") {
        Send(wire::Join{.room = std::move(room), .maxPlayers = 16});
        const auto answer = Await(
            [](const SessionLink::Arrival& arrival) {
                const auto envelope = wire::Decode(arrival.data);
                return envelope && (std::holds_alternative<wire::Welcome>(envelope->message) ||
                                    std::holds_alternative<wire::Refused>(envelope->message));
            },
            2);
        if (!answer)
            return std::nullopt;
        wire::Message message = wire::Decode(answer->data)->message;
        if (const auto* welcome = std::get_if<wire::Welcome>(&message))
            id = welcome->you;
        return message;
    }

    void Send(const wire::Message& message, bool reliable = true) {
        link->Send(wire::Encode(message), reliable);
        link->Flush();
    }

    /// The first message that `wanted` takes, reading at most `seconds`; what comes before it is let go.
    template <class Wanted>
    std::optional<SessionLink::Arrival> Await(Wanted wanted, float seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<float>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            SessionLink::Arrival arrival = link->Poll();
            if (arrival.kind == SessionLink::Kind::None) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            if (arrival.kind == SessionLink::Kind::Disconnected)
                disconnected = true;
            if (wanted(arrival))
                return arrival;
        }
        return std::nullopt;
    }

    /// Reads for `seconds`, and whether the relay ended the connection meanwhile.
    bool DisconnectedWithin(float seconds) {
        (void)Await([](const SessionLink::Arrival& arrival) { return arrival.kind == SessionLink::Kind::Disconnected; },
                    seconds);
        return disconnected;
    }

    void Close() { link->Close(); }

    std::unique_ptr<SessionLink> link;
    std::uint32_t id = 0;
    bool disconnected = false;
};

template <class M>
bool Is(const std::optional<wire::Message>& message) {
    return message && std::holds_alternative<M>(*message);
}

} // namespace engine
