// Feeds arbitrary text to the framework's JSON parser and object reader: each must refuse it with an error or give
// a tree that writes out and reads back the same, never crash, hang or allocate without bound. What the parser takes
// must be JSON: the engine's own strict reader is asked too, and a text that only the framework's reads is a fault.

#include "engine/core/log.h"
#include "engine/resources/json_value.h"
#include "framework/core/exceptions.h"
#include "framework/framework_types.h"
#include "framework/serialization/json.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

struct Probe {
    int number = 0;
    std::string text;
    std::vector<std::optional<double>> values;
    engine::OrderedMap<std::string, std::shared_ptr<Probe>> children;

    static void Describe(engine::TypeBuilder<Probe>& type) {
        type.Field("number", &Probe::number);
        type.Field("text", &Probe::text);
        type.Field("values", &Probe::values);
        type.Field("children", &Probe::children);
    }
};

/// Whether the bytes are well-formed UTF-8: no stray continuation byte, no overlong or cut sequence, nothing past
/// U+10FFFF and no surrogate.
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const int extra = byte < 0x80                   ? 0
                          : byte >= 0xC2 && byte < 0xE0 ? 1
                          : byte >= 0xE0 && byte < 0xF0 ? 2
                          : byte >= 0xF0 && byte < 0xF5 ? 3
                                                        : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size())
            return false;
        std::uint32_t point = extra == 0 ? byte : byte & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = point << 6 | (next & 0x3F);
        }
        if ((extra == 2 && point < 0x800) || (extra == 3 && (point < 0x10000 || point > 0x10FFFF)) ||
            (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        engine::SetTerminalLogLevel(engine::LogLevel::Fault);
        Velmoran::RegisterFrameworkTypes();
        engine::TypeRegistry::Add<Probe>();
        Velmoran::Exceptions::Initialize(nullptr);
        return true;
    }();
    (void)registered;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<Velmoran::PropertyTree> tree;
    try {
        tree = Velmoran::Json::GetPropertyTreeFromJson(text);
    } catch (const Velmoran::InvalidJsonFormatException&) {
        return 0;
    } catch (const Velmoran::ArgumentError&) {
        return 0; // a key given twice
    }
    // The framework also takes form feeds and vertical tabs for space, which JSON does not, reads a text of nothing
    // but space as an empty tree, and passes on the bytes of a quoted text without asking whether they are UTF-8;
    // all three are kept.
    if (text.find_first_of("\f\v") == std::string_view::npos &&
        text.find_first_not_of(" \t\r\n") != std::string_view::npos && IsUtf8(text)) {
        try {
            engine::JsonValue::Parse(text);
        } catch (const engine::ContentError& error) {
            // A number too large for a double is JSON all the same, which a reader may refuse: the engine's does,
            // and the framework's keeps its text until a field asks for it. So is a "\u" escape of half a surrogate
            // pair, which the engine's refuses and the framework's passes on as it came.
            const std::string_view why = error.what();
            if (why.find("overflow") == std::string_view::npos && why.find("surrogate") == std::string_view::npos)
                std::abort(); // the framework read a text that is no JSON
        }
    }
    const std::string written = Velmoran::Json::GetJsonFromPropertyTree(*tree);
    try {
        const auto again = Velmoran::Json::GetPropertyTreeFromJson(written);
        if (Velmoran::Json::GetJsonFromPropertyTree(*Velmoran::Json::GetPropertyTreeFromJson(
                Velmoran::Json::GetJsonFromPropertyTree(*again))) != Velmoran::Json::GetJsonFromPropertyTree(*again))
            std::abort();
    } catch (const std::exception&) {
        std::abort(); // what was written cannot be read back
    }
    Velmoran::Json::DeserializeFromPropertyTree(engine::TypeOf<Probe>(), tree);
    return 0;
}
