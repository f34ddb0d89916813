#include "bake/bake_step.h"
#include "bake/blobs.h"
#include "engine/reflect/type_of.h"
#include "engine/resources/content_reader.h"
#include "engine/resources/json_value.h"
#include "framework/serialization/binary_serializer.h"

namespace bake {

engine::JsonValue InlineBlobs(engine::ContentReader& reader, const engine::JsonValue& json) {
    if (json.IsArray()) {
        engine::JsonValue::Array items;
        for (const auto& item : json.AsArray())
            items.push_back(InlineBlobs(reader, item));
        return engine::JsonValue(std::move(items));
    }
    if (!json.IsObject())
        return json;
    if (const engine::JsonValue* inner = json.Find("$blob")) {
        engine::Boxed value;
        reader.Within("$blob",
                      [&] { reader.Read(InlineBlobs(reader, *inner), engine::TypeOf<engine::Boxed>(), &value); });
        if (!value)
            throw engine::ContentError("a blob is empty");
        engine::JsonValue::Array bytes;
        for (const std::uint8_t byte : Velmoran::BinarySerializer::Serialize(*value.Type(), value.Address()))
            bytes.emplace_back(static_cast<int>(byte));
        return engine::JsonValue(std::move(bytes));
    }
    engine::JsonValue::Members members;
    for (const auto& [name, member] : json.AsObject())
        members.emplace_back(name, InlineBlobs(reader, member));
    return engine::JsonValue(std::move(members));
}

/// Templates are copied without comments and white space. A field that holds bytes, such as the lists that a
/// scripted object's template keeps, is written as {"$blob": value} and baked into the bytes of that value.
BakeStep TemplateStep() {
    return {"templates", ".json",
            [](BakeJob& job) {
                engine::ContentReader reader(job.Source().string());
                const engine::JsonValue json = engine::JsonValue::Parse(job.ReadSource());
                job.Write(job.ResourcePath() + ".template", InlineBlobs(reader, json).ToText());
            },
            1, true};
}

} // namespace bake
