#pragma once

#include "engine/reflect/boxed.h"
#include "framework/util/smart_property.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace Velmoran::Data {

/// How one value type of stored properties is made and read. Stored data names its values by `type->name`; only
/// the value types added here can be saved and loaded, so a stored name outside this table fails the load and
/// never makes an object of some other registered type.
struct ValueCodec {
    const engine::TypeInfo* type = nullptr;
    /// The class of the property object that holds a value of `type`.
    const engine::TypeInfo* propertyType = nullptr;
    /// A new `SmartProperty` of the type holding a copy of `value`, or the type's default without a value; null for a
    /// value of another type. A shared value may also come boxed as the object it points to.
    std::shared_ptr<ISmartProperty> (*make)(const engine::Boxed* value) = nullptr;
    /// A copy of the property's value, boxed as `type`.
    engine::Boxed (*get)(const ISmartProperty& property) = nullptr;
    /// Sets `target` (of this type) to the value of `source` (of this type), raising its change events.
    void (*assign)(ISmartProperty& target, const ISmartProperty& source) = nullptr;
    /// The property's value as the log writes it.
    std::string (*text)(const ISmartProperty& property) = nullptr;
};

/// The closed table of value types that stored properties may hold. Each folder adds the value types of the
/// properties it stores (its records included) in its `Register…Types`.
class ValueCodecs {
public:
    template <class T>
    static void Add() {
        using Property = SmartProperty<T>;
        ValueCodec codec;
        codec.type = &engine::TypeOf<T>();
        codec.propertyType = &engine::TypeOf<Property>();
        codec.make = [](const engine::Boxed* value) -> std::shared_ptr<ISmartProperty> {
            if (!value || !*value)
                return std::make_shared<Property>();
            if (value->Type() == &engine::TypeOf<T>())
                return std::make_shared<Property>(*static_cast<const T*>(value->Address()));
            if constexpr (detail::IsShared<T>::value) {
                using Element = typename T::element_type;
                if (value->Type() == &engine::TypeOf<Element>())
                    return std::make_shared<Property>(value->ShareAs<Element>());
            }
            return nullptr;
        };
        codec.get = [](const ISmartProperty& property) {
            return engine::Boxed(engine::TypeOf<T>(),
                                 std::make_shared<T>(static_cast<const Property&>(property).Value()));
        };
        codec.assign = [](ISmartProperty& target, const ISmartProperty& source) {
            static_cast<Property&>(target).SetValue(static_cast<const Property&>(source).Value());
        };
        codec.text = [](const ISmartProperty& property) { return static_cast<const Property&>(property).ToString(); };
        Add(std::type_index(typeid(Property)), codec);
    }

    /// By the stored name of the value type; null when it is not in the table.
    static const ValueCodec* Find(std::string_view typeName);
    static const ValueCodec* Find(const engine::TypeInfo& valueType);
    /// The codec of the property's exact class; null for a value type outside the table.
    static const ValueCodec* Of(const ISmartProperty& property);

private:
    static void Add(std::type_index propertyClass, ValueCodec codec);
};

} // namespace Velmoran::Data
