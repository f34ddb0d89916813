// Feeds arbitrary text to the Base64 decoder, which stored records and save files go through: it must refuse the text
// or give bytes that encode to the same text once the space in it is left out.

#include "engine/io/base64.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto bytes = engine::DecodeBase64(text);
    if (!bytes)
        return 0;
    std::string packed(text);
    std::erase_if(packed, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
    // The decoder refuses padding bits that are not zero, so what it takes has one spelling only.
    if (engine::EncodeBase64(*bytes) != packed)
        std::abort();
    return 0;
}
