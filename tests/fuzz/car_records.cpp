// Reads arbitrary bytes as the records of a player's cars that peers send each other: the first byte picks a car's
// setup or the player's car sequence, and the rest, cut or padded to its size, is the record. A record of another size
// is refused; one of its size must read with every text valid UTF-8 of at most its 32 code points, and write and read
// again as the same record.

#include "garage/cars/car_gameplay_setup.h"
#include "garage/cars/car_sequence.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

/// Counts the code points of valid UTF-8, or gives -1.
int CodePoints(const std::string& text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80         ? 1
                                   : (lead >> 5) == 6  ? 2
                                   : (lead >> 4) == 14 ? 3
                                   : (lead >> 3) == 30 ? 4
                                                       : 0;
        if (length == 0 || i + length > text.size())
            return -1;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2)
                return -1;
        i += length;
    }
    return count;
}

void CheckText(const std::string& text) {
    const int count = CodePoints(text);
    if (count < 0 || count > static_cast<int>(holdvane::NetworkText::Capacity))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const bool setup = data[0] % 2 == 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    std::vector<std::uint8_t> record(rest.begin(), rest.end());
    record.resize(setup ? holdvane::CarGameplaySetup::Size : holdvane::NetworkedCarSequence::Size);
    if (setup) {
        // A record of another size is refused.
        if (rest.size() != record.size() && holdvane::CarGameplaySetup::Decode(rest))
            std::abort();
        const auto read = holdvane::CarGameplaySetup::Decode(record);
        if (!read)
            std::abort();
        CheckText(read->CarName);
        CheckText(read->WheelID);
        CheckText(read->WheelHubsID);
        for (const holdvane::NetworkModifier& modifier : read->Mods)
            CheckText(modifier.ID);
        const auto again = holdvane::CarGameplaySetup::Decode(read->Encode());
        if (!again || !(*again == *read))
            std::abort();
        return 0;
    }
    if (rest.size() != record.size() && holdvane::NetworkedCarSequence::Decode(rest))
        std::abort();
    const auto read = holdvane::NetworkedCarSequence::Decode(record);
    if (!read)
        std::abort();
    for (const std::string& car : read->Cars)
        CheckText(car);
    const auto again = holdvane::NetworkedCarSequence::Decode(read->Encode());
    if (!again || again->Cars != read->Cars)
        std::abort();
    return 0;
}
