// Feeds arbitrary text to the JSON parser: it must either refuse it with an error or give a value that writes out
// and reads back the same.

#include "engine/resources/json_value.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::JsonValue value;
    try {
        value = engine::JsonValue::Parse(text);
    } catch (const engine::ContentError&) {
        return 0;
    }
    const std::string written = value.ToText();
    engine::JsonValue again;
    try {
        again = engine::JsonValue::Parse(written);
    } catch (const engine::ContentError&) {
        std::abort(); // what was written cannot be read back
    }
    if (again.ToText() != written)
        std::abort();
    return 0;
}
