// Reads arbitrary bytes as the stored records of the player's data, in both stored forms: text that starts as JSON
// goes to the JSON form, anything else is taken as the binary form's bytes and handed over as the Base64 text that the
// store holds. A group or a record must be refused with an error, or read into values of the types that
// stored properties may hold, which are then written again and read back to the very same text.

#include "data/properties/property_data.h"
#include "data/storage/data_serializer.h"
#include "engine/core/log.h"
#include "engine/io/base64.h"
#include "framework/core/exceptions.h"
#include "game_types.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

using Velmoran::Data::IDataSerializer;

/// Whether the text was refused. The containers take any exception of a read as a damaged text, which they report
/// and keep aside; a repeated key, say, is refused by the property tree's own error.
template <class Read>
bool Refused(Read read) {
    try {
        read();
        return false;
    } catch (const std::exception&) {
        return true;
    }
}

void Group(const IDataSerializer& serializer, const std::string& text) {
    Velmoran::Data::PropertyMap group;
    if (Refused([&] { group = serializer.DeserializeGroup(text); }))
        return;
    // What was read holds only storable values, so it writes; written again, it reads to the same text.
    const std::string written = serializer.Serialize(group, nullptr);
    if (serializer.Serialize(serializer.DeserializeGroup(written), nullptr) != written)
        std::abort();
}

void Record(const IDataSerializer& serializer, const std::string& text) {
    Velmoran::Data::PropertyDataPtr record;
    if (Refused([&] { record = serializer.DeserializeRecord(text); }))
        return;
    if (!record || !record->Property())
        std::abort();
    const std::string written = serializer.Serialize(*record);
    if (serializer.Serialize(*serializer.DeserializeRecord(written)) != written)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        engine::SetTerminalLogLevel(engine::LogLevel::Fault);
        holdvane::RegisterGameTypes();
        Velmoran::Exceptions::Initialize(nullptr);
        return true;
    }();
    (void)registered;
    static const Velmoran::Data::Serialization::BinaryDataSerializer binary;
    static const Velmoran::Data::Serialization::JsonDataSerializer json;
    // The containers skip an empty stored text before it reaches a serializer.
    if (size == 0)
        return 0;
    if (data[0] == '{') {
        const std::string text(reinterpret_cast<const char*>(data), size);
        Group(json, text);
        Record(json, text);
    } else {
        const std::string text = engine::EncodeBase64(engine::ByteSpan(data, size));
        Group(binary, text);
        Record(binary, text);
    }
    return 0;
}
