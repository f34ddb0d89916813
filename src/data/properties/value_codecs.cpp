/*
 * Keeps the process-wide table that leads from a type name, a type or a property object to the
 * functions that make, read and assign values of that type. Codecs are filed by type name, and a
 * second index leads from the property class to that name. Registration has to come before lookup,
 * since an unregistered type is simply not found.
 */
#include "data/properties/value_codecs.h"

#include "engine/core/ordered_map.h"
#include "engine/math/date_time.h"
#include "engine/reflect/type_builder.h"

#include <map>
#include <unordered_map>

namespace Velmoran::Data {
namespace {

struct Table {
    engine::OrderedMap<std::string, ValueCodec> byName;
    std::unordered_map<std::type_index, std::string> byClass;
};

// Created on first use, so registration does not depend on the order in which static objects are
// set up.
Table& Codecs() {
    static Table table;
    return table;
}

} // namespace

void ValueCodecs::Add(std::type_index propertyClass, ValueCodec codec) {
    Table& table = Codecs();
    // Both inserts leave an existing entry alone, so adding a type twice keeps the first codec.
    table.byClass.emplace(propertyClass, codec.type->name);
    table.byName.try_emplace(codec.type->name, codec);
}

const ValueCodec* ValueCodecs::Find(std::string_view typeName) {
    return Codecs().byName.TryGet(std::string(typeName));
}

const ValueCodec* ValueCodecs::Find(const engine::TypeInfo& valueType) {
    const ValueCodec* codec = Find(valueType.name);
    // An equal name is not enough: the codec's functions cast to one exact class, so the type
    // itself must match.
    return codec && codec->type == &valueType ? codec : nullptr;
}

const ValueCodec* ValueCodecs::Of(const ISmartProperty& property) {
    const Table& table = Codecs();
    // `typeid` on the reference gives the object's real class; a class derived from a registered
    // one is not found.
    const auto found = table.byClass.find(std::type_index(typeid(property)));
    return found == table.byClass.end() ? nullptr : Find(found->second);
}

void RegisterPropertiesTypes() {
    // The value types that the framework and the game's foundation store; the game's folders add their records.
    ValueCodecs::Add<bool>();
    ValueCodecs::Add<std::uint8_t>();
    ValueCodecs::Add<std::uint16_t>();
    ValueCodecs::Add<std::int32_t>();
    ValueCodecs::Add<std::int64_t>();
    ValueCodecs::Add<float>();
    ValueCodecs::Add<double>();
    ValueCodecs::Add<std::string>();
    ValueCodecs::Add<engine::DateTime>();
    ValueCodecs::Add<std::optional<bool>>();
    ValueCodecs::Add<std::vector<std::string>>();
    ValueCodecs::Add<std::vector<std::int32_t>>();
    ValueCodecs::Add<std::vector<float>>();
    ValueCodecs::Add<std::shared_ptr<std::vector<std::uint8_t>>>();
    ValueCodecs::Add<std::shared_ptr<std::vector<std::int32_t>>>();
    ValueCodecs::Add<std::shared_ptr<std::vector<float>>>();
    ValueCodecs::Add<std::shared_ptr<std::vector<std::string>>>();
    ValueCodecs::Add<std::map<std::int32_t, std::int32_t>>();
    ValueCodecs::Add<std::map<std::int32_t, std::string>>();
    ValueCodecs::Add<std::map<std::string, engine::DateTime>>();
    ValueCodecs::Add<std::map<std::string, std::map<std::string, std::string>>>();
}

} // namespace Velmoran::Data
