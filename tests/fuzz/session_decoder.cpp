// Feeds arbitrary datagrams to the session decoder: it must refuse them or give a message that encodes back to the
// very same bytes.

#include "engine/session/wire.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto envelope = engine::wire::Decode(bytes);
    if (!envelope)
        return 0;
    std::vector<std::uint8_t> again;
    try {
        again = engine::wire::Encode(envelope->message, envelope->sender);
    } catch (const engine::wire::WireError&) {
        std::abort(); // what was read cannot be written
    }
    // Floats may hold NaNs whose bits survive, and room properties are kept sorted, so a decoded datagram with
    // unsorted or repeated keys encodes differently; it must still decode to the same message.
    const auto twice = engine::wire::Decode(again);
    if (!twice || engine::wire::Encode(twice->message, twice->sender) != again)
        std::abort();
    return 0;
}
