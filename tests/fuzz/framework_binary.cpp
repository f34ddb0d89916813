// Feeds arbitrary bytes to the stored binary object reader: it must refuse them with an error or give an object that
// writes out and reads back, never crash, hang or allocate without bound.

#include "engine/core/log.h"
#include "engine/core/ordered_map.h"
#include "framework/core/exceptions.h"
#include "framework/framework_types.h"
#include "framework/serialization/binary_serializer.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct Probe {
    int number = 0;
    std::string text;
    std::optional<std::string> maybe;
    std::vector<std::optional<double>> values;
    std::array<std::int16_t, 2> pair{};
    engine::Bytes blob;
    engine::OrderedMap<std::string, std::shared_ptr<Probe>> children;
    std::shared_ptr<Probe> next;
    engine::Boxed any;

    static void Describe(engine::TypeBuilder<Probe>& type) {
        type.Field("number", &Probe::number);
        type.Field("text", &Probe::text);
        type.Field("maybe", &Probe::maybe);
        type.Field("values", &Probe::values);
        type.Field("pair", &Probe::pair);
        type.Field("blob", &Probe::blob);
        type.Field("children", &Probe::children);
        type.Field("next", &Probe::next);
        type.Field("any", &Probe::any);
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
    engine::Boxed read;
    try {
        read = Velmoran::BinarySerializer::Deserialize(engine::TypeOf<Probe>(), engine::ByteSpan(data, size));
    } catch (const Velmoran::SerializationError&) {
        return 0;
    }
    if (!read)
        return 0;
    try {
        // A graph read back may still be too deep or of a cycle to write again; that is an error, not a crash.
        const engine::Bytes written = Velmoran::BinarySerializer::Serialize(*read.Type(), read.Address());
        Velmoran::BinarySerializer::Deserialize(engine::TypeOf<Probe>(), written);
    } catch (const Velmoran::SerializationError&) {
    }
    return 0;
}
