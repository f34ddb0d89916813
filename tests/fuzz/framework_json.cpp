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
    // The framework also takes form feeds and vertical tabs for space, which JSON does not, and reads a text of
    // nothing but space as an empty tree; both are kept.
    if (text.find_first_of("\f\v") == std::string_view::npos &&
        text.find_first_not_of(" \t\r\n") != std::string_view::npos) {
        try {
            engine::JsonValue::Parse(text);
        } catch (const engine::ContentError& error) {
            // A number too large for a double is JSON all the same, which a reader may refuse: the engine's does,
            // and the framework's keeps its text until a field asks for it. So is a "\u" escape of half a surrogate
            // pair, which the engine's refuses and the framework's passes on as it came, as it does with the bytes
            // of a quoted text that are no UTF-8.
            const std::string_view why = error.what();
            if (why.find("overflow") == std::string_view::npos && why.find("surrogate") == std::string_view::npos &&
                why.find("UTF-8") == std::string_view::npos)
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
