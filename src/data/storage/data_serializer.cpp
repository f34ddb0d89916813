/*
 * Turns groups of property records into binary or JSON text and back, one stored record per key.
 * When writing, the codec found through a record's property yields the boxed value, which is
 * serialized on its own into a small stored record; the keyed group of those is then serialized as
 * a whole. Reading runs the two steps in reverse, with the codec found by the stored type name.
 * Because each value is encoded apart from its group, one bad value can be listed while its
 * neighbours go through. The serializer classes choose the format and leave the per-record work to
 * the helpers in the unnamed namespace.
 */
#include "data/storage/data_serializer.h"

#include "data/properties/value_codecs.h"
#include "engine/reflect/type_builder.h"
#include "framework/serialization/binary_serializer.h"
#include "framework/serialization/json.h"

#include <optional>

namespace Velmoran::Data {
namespace {

/// A record as the binary form stores it: the value's own bytes, named by its value type.
struct StoredProperty {
    // The name that `CodecNamed` looks up on reading, so a name once written has to stay known to
    // `ValueCodecs` for its records to load.
    std::string type;
    std::uint32_t version = 0;
    std::vector<std::uint8_t> value;

    // Each name is stated apart from its C++ member, so renaming the member alone leaves the
    // registered name as it was.
    static void Describe(engine::TypeBuilder<StoredProperty>& builder) {
        builder.Name("Velmoran.Data.StoredProperty");
        builder.Field("type", &StoredProperty::type);
        builder.Field("version", &StoredProperty::version);
        builder.Field("value", &StoredProperty::value);
    }
};

/// A record as the JSON form stores it: the value's own JSON text.
struct StoredJsonProperty {
    std::string type;
    std::uint32_t version = 0;
    // JSON held inside a JSON string: the number 42 is kept as the two characters 42, while a text
    // keeps its own quotes, which are escaped once more when the record is written.
    std::string value;

    static void Describe(engine::TypeBuilder<StoredJsonProperty>& builder) {
        builder.Name("Velmoran.Data.StoredJsonProperty");
        builder.Field("type", &StoredJsonProperty::type);
        builder.Field("version", &StoredJsonProperty::version);
        builder.Field("value", &StoredJsonProperty::value);
    }
};

using StoredGroup = engine::OrderedMap<std::string, StoredProperty>;
using StoredJsonGroup = engine::OrderedMap<std::string, StoredJsonProperty>;

// A record without a property ends in the same exception as one whose type has no codec, so
// callers need no check of their own.
const ValueCodec& CodecOf(const PropertyData& record) {
    const ValueCodec* codec = record.Property() ? ValueCodecs::Of(*record.Property()) : nullptr;
    if (!codec)
        throw SerializationError("The value of property '" + record.Key + "' is of a type that cannot be stored.");
    return *codec;
}

const ValueCodec& CodecNamed(const std::string& name) {
    const ValueCodec* codec = ValueCodecs::Find(name);
    if (!codec)
        throw SerializationError("The stored value type '" + name + "' is not one that properties hold.");
    return *codec;
}

// The codec has the last word on whether the value fits: when `make` returns null, no record is
// built. The key comes from the caller, since the stored form does not carry it.
PropertyDataPtr MakeRecord(const std::string& key, const ValueCodec& codec, const engine::Boxed& value,
                           std::uint32_t version) {
    // A stored empty optional or null pointer reads back as an empty value, and makes the type's default, which is
    // that same empty value.
    std::shared_ptr<ISmartProperty> property = codec.make(value ? &value : nullptr);
    if (!property)
        throw SerializationError("The stored value of '" + key + "' is not a " + codec.type->name + ".");
    auto record = std::make_shared<PropertyData>();
    record->Key = key;
    record->Version = version;
    record->SetProperty(std::move(property));
    return record;
}

// Name and bytes both come from the one codec type, so `Restore` decodes with the type that
// encoded.
StoredProperty Store(const PropertyData& record) {
    const ValueCodec& codec = CodecOf(record);
    const engine::Boxed value = codec.get(*record.Property());
    return {codec.type->name, record.Version, BinarySerializer::Serialize(*codec.type, value.Address())};
}

PropertyDataPtr Restore(const std::string& key, const StoredProperty& stored) {
    const ValueCodec& codec = CodecNamed(stored.type);
    // The value is raw bytes, hence the byte span; the string view used for whole groups and
    // single records takes their text form instead.
    return MakeRecord(key, codec, BinarySerializer::Deserialize(*codec.type, engine::ByteSpan(stored.value)),
                      stored.version);
}

/// The group as stored. With `unstorable`, a record that cannot be stored does not stop the others: it is listed
/// there and takes the form that the earlier texts (read by `readEarlier`) hold for its key, when they hold one.
template <class Stored, class StoreRecord, class ReadEarlier>
engine::OrderedMap<std::string, Stored> StoreStorable(const PropertyMap& group, IDataSerializer::Unstorable* unstorable,
                                                      const StoreRecord& store, const ReadEarlier& readEarlier) {
    engine::OrderedMap<std::string, Stored> stored;
    // Unset means that the earlier texts were not read yet; set but empty means that they were
    // read and gave nothing, so a second failing value does not read them again.
    std::optional<std::vector<engine::OrderedMap<std::string, Stored>>> earlier;
    for (const auto& [key, record] : group) {
        if (!unstorable) {
            // Without a list to fill, the exception leaves the function and the whole group is
            // given up.
            stored.insert_or_assign(key, store(*record));
            continue;
        }
        try {
            // `store` runs before the insertion, so a value that throws leaves no half-made entry
            // behind.
            stored.insert_or_assign(key, store(*record));
            continue;
        } catch (const std::exception& error) {
            unstorable->records.push_back({key, error.what()});
        }
        if (!earlier) {
            // Read only once a value fails, and a text that cannot be read holds nothing to keep.
            earlier.emplace();
            // The list of texts may itself be null, which counts as having none. Each text has its
            // own try, so one that cannot be read does not hide those after it.
            for (const std::string& text : unstorable->earlier ? *unstorable->earlier : std::vector<std::string>())
                try {
                    if (auto read = readEarlier(text))
                        earlier->push_back(std::move(*read));
                } catch (const std::exception&) {
                }
        }
        // The first text that holds the key wins, so their order is their priority: if the first
        // and second both hold "gold", the first one's form is written. The form is copied as
        // stored, with its old type name and version, and is not decoded here.
        for (const auto& texts : *earlier)
            if (const Stored* kept = texts.TryGet(key)) {
                stored.insert_or_assign(key, *kept);
                // `back()` is still the entry added for this key, as nothing is pushed between the
                // failure and this point.
                unstorable->records.back().keptEarlier = true;
                break;
            }
    }
    return stored;
}

StoredGroup StoreGroup(const PropertyMap& group, IDataSerializer::Unstorable* unstorable) {
    // The optional gives the binary read the same shape as the JSON read, whose result may be
    // empty; a binary text that cannot be read throws instead, and the caller's catch passes over
    // it.
    return StoreStorable<StoredProperty>(group, unstorable, Store, [](const std::string& text) {
        return std::optional(BinarySerializer::Deserialize<StoredGroup>(std::string_view(text)));
    });
}

StoredJsonProperty StoreJson(const PropertyData& record) {
    const ValueCodec& codec = CodecOf(record);
    const engine::Boxed value = codec.get(*record.Property());
    return {codec.type->name, record.Version, Json::SerializeToString(*codec.type, value.Address())};
}

/// A value's JSON text may be a bare number or text, which the reader takes only inside an object.
engine::Boxed ReadJsonValue(const engine::TypeInfo& type, const std::string& text) {
    // For the text 42 this parses {"v":42} and finds a leaf; for {"x":1} it parses {"v":{"x":1}}
    // and finds a nested tree, which is read as the type directly.
    const auto tree = Json::GetPropertyTreeFromJson("{\"v\":" + text + "}");
    if (const auto nested = tree->GetPropertyTree("v"))
        return Json::DeserializeFromPropertyTree(type, nested);
    // Neither a tree nor a leaf under "v" gives an empty box, which `RestoreJson` reports as
    // unreadable.
    const auto leaf = tree->GetProperty("v");
    if (!leaf)
        return {};
    engine::Boxed value = type.Create();
    Json::SetFromText(leaf->Value(), type, value.Address(), "value");
    return value;
}

PropertyDataPtr RestoreJson(const std::string& key, const StoredJsonProperty& stored) {
    const ValueCodec& codec = CodecNamed(stored.type);
    // Null has to be settled before the general read, where an empty box means failure: here the
    // empty box is the value itself, and the codec makes the type's default from it.
    if (stored.value == "null")
        return MakeRecord(key, codec, {}, stored.version);
    engine::Boxed value = ReadJsonValue(*codec.type, stored.value);
    if (!value)
        throw InvalidJsonFormatException("The stored value of '" + key + "' cannot be read.");
    return MakeRecord(key, codec, value, stored.version);
}

/// One record of a group: a value that cannot be restored is listed rather than ending the read of the others.
template <class RestoreRecord>
void RestoreInto(PropertyMap& group, std::vector<IDataSerializer::UnreadableRecord>& unreadable, const std::string& key,
                 const RestoreRecord& restore) {
    try {
        // `restore` is evaluated first, so when it throws, the group keeps what it held and the
        // key appears only in `unreadable`. A key met twice keeps the later value.
        group.insert_or_assign(key, restore());
    } catch (const std::exception& error) {
        unreadable.push_back({key, error.what()});
    }
}

} // namespace

void IDataSerializer::Describe(engine::TypeBuilder<IDataSerializer>&) {}

PropertyMap IDataSerializer::DeserializeGroup(const std::string& text) const {
    std::vector<UnreadableRecord> unreadable;
    // The strict read is the tolerant one plus a check, so each format implements only the latter.
    // One listed record is enough to drop the whole group, and the message names the first of
    // them.
    PropertyMap group = DeserializeReadable(text, unreadable);
    if (!unreadable.empty())
        throw SerializationError("The stored record '" + unreadable.front().key +
                                 "' cannot be read: " + unreadable.front().reason);
    return group;
}

} // namespace Velmoran::Data

namespace Velmoran::Data::Serialization {

std::string BinaryDataSerializer::Serialize(const PropertyMap& group, Unstorable* unstorable) const {
    return BinarySerializer::SerializeToString(StoreGroup(group, unstorable));
}

void BinaryDataSerializer::SerializeOnThread(const PropertyMap& group, Unstorable* unstorable,
                                             std::function<void(std::string)> callback) const {
    // `StoreGroup` runs as an argument, before the asynchronous call starts, so the worker gets
    // finished stored records and never touches the live properties. An exception from a value
    // that cannot be stored therefore reaches the caller directly.
    BinarySerializer::SerializeToStringAsync(StoreGroup(group, unstorable), std::move(callback));
}

PropertyMap BinaryDataSerializer::DeserializeReadable(const std::string& text,
                                                      std::vector<UnreadableRecord>& unreadable) const {
    PropertyMap group;
    // Only the outer text is decoded outside `RestoreInto`, so a failure here ends the read, while
    // a failure inside one record does not.
    for (const auto& entry : BinarySerializer::Deserialize<StoredGroup>(std::string_view(text)))
        RestoreInto(group, unreadable, entry.first, [&] { return Restore(entry.first, entry.second); });
    return group;
}

std::string BinaryDataSerializer::Serialize(const PropertyData& record) const {
    return BinarySerializer::SerializeToString(Store(record));
}

PropertyDataPtr BinaryDataSerializer::DeserializeRecord(const std::string& text) const {
    // A single record's text has no key in it, so the result carries an empty one and the caller
    // has to fill it in.
    return Restore("", BinarySerializer::Deserialize<StoredProperty>(std::string_view(text)));
}

std::string JsonDataSerializer::Serialize(const PropertyMap& group, Unstorable* unstorable) const {
    return Json::SerializeToString(
        StoreStorable<StoredJsonProperty>(group, unstorable, StoreJson, [](const std::string& text) {
            return Json::DeserializeFromString<StoredJsonGroup>(text);
        }));
}

PropertyMap JsonDataSerializer::DeserializeReadable(const std::string& text,
                                                    std::vector<UnreadableRecord>& unreadable) const {
    const auto stored = Json::DeserializeFromString<StoredJsonGroup>(text);
    // An empty result would otherwise pass for a group without records, and the caller could take
    // lost data for a new container.
    if (!stored)
        throw InvalidJsonFormatException("The stored properties cannot be read.");
    PropertyMap group;
    for (const auto& entry : *stored)
        RestoreInto(group, unreadable, entry.first, [&] { return RestoreJson(entry.first, entry.second); });
    return group;
}

std::string JsonDataSerializer::Serialize(const PropertyData& record) const {
    return Json::SerializeToString(StoreJson(record));
}

PropertyDataPtr JsonDataSerializer::DeserializeRecord(const std::string& text) const {
    const auto stored = Json::DeserializeFromString<StoredJsonProperty>(text);
    if (!stored)
        throw InvalidJsonFormatException("The stored property cannot be read.");
    // As in the binary form, the key is left empty; an unknown type name or a misfitting value
    // throws from here, with no list to catch it.
    return RestoreJson("", *stored);
}

void BinaryDataSerializer::Describe(engine::TypeBuilder<BinaryDataSerializer>& type) {
    // Only the `IDataSerializer` base is declared to the reflection; `IDataThreadedSerializer`
    // stays a plain C++ base.
    type.Base<IDataSerializer>();
}

void JsonDataSerializer::Describe(engine::TypeBuilder<JsonDataSerializer>& type) {
    type.Base<IDataSerializer>();
}

} // namespace Velmoran::Data::Serialization

namespace Velmoran::Data {

// The two stored record types live in this file's unnamed namespace, so their registration has to
// be done here, through a function that other code can call.
void RegisterStoredRecordTypes() {
    engine::TypeRegistry::Add<StoredProperty, StoredJsonProperty>();
}

} // namespace Velmoran::Data
