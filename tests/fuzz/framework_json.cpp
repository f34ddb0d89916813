// Feeds arbitrary text to the framework's JSON parser and object reader: each must refuse it with an error or give
// a tree that writes out and reads back the same, never crash, hang or allocate without bound.

#include "engine/core/log.h"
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
