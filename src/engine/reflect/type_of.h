/*
 * Turns a C++ type into a `TypeInfo` at compile time. The first call of `TypeOf` runs `MakeType`,
 * which takes a fresh description from `NewType`, sets how to construct the type, and picks one
 * `Describe...` function by its traits. That function sets the kind and stores captureless lambdas
 * that cast an erased address back to the real type, so code that knows only the `TypeInfo` can
 * read and change values. A free `Describe` runs last. Later calls return the same description.
 */
#pragma once

// How `TypeOf` tells the kind of a C++ type and fills in its description. Reached through type_builder.h.

#include "engine/reflect/type_builder.h"

#include <variant>

namespace engine {
namespace detail {

/// A description that lives until the process ends, with its default name.
TypeInfo& NewType(const std::type_info& native);
/// The description already made for a C++ type; null when there is none yet.
const TypeInfo* FindMadeType(const std::type_info& native);
void SetScalar(TypeInfo& type, TypeKind kind, std::size_t size, bool isSigned);
void SetContainer(TypeInfo& type, TypeKind kind, TypeGetter element, TypeGetter key = nullptr);
/// Reads the names out of the signature of `EnumSignature`, whose first value is `first`.
void AddEnumerators(TypeInfo& type, std::string_view signature, int first);

template <class T, template <class...> class Template>
inline constexpr bool isInstanceOf = false;
template <template <class...> class Template, class... Args>
inline constexpr bool isInstanceOf<Template<Args...>, Template> = true;

// `std::array` needs its own trait because its length is not a type, so `isInstanceOf` cannot
// match it.
template <class T>
inline constexpr bool isArray = false;
template <class T, std::size_t N>
inline constexpr bool isArray<std::array<T, N>> = true;

// Having a `mapped_type` is the whole test, so a class derived from a map counts as a map too,
// whereas one derived from a vector goes to `DescribeRecord`.
template <class T, class = void>
inline constexpr bool isMap = false;
template <class T>
inline constexpr bool isMap<T, std::void_t<typename T::mapped_type>> = true;

/// Declared only, to find the class whose `Describe` a class has.
template <class Owner>
Owner* DescribedBy(void (*)(TypeBuilder<Owner>&));

// `&T::Describe` also finds a static function inherited from a base. `DescribedBy` then yields
// that base instead of `T`, which `DescribeRecord` uses to tell the two cases apart.
template <class T, class = void>
inline constexpr bool hasMemberDescribe = false;
template <class T>
inline constexpr bool hasMemberDescribe<T, std::void_t<decltype(DescribedBy(&T::Describe))>> = true;

// The call is unqualified, so the function is found in the namespace of `T`, which is a template
// argument of the builder. It has to be declared before `TypeOf<T>` is first used.
template <class T, class = void>
inline constexpr bool hasFreeDescribe = false;
template <class T>
inline constexpr bool hasFreeDescribe<T, std::void_t<decltype(Describe(std::declval<TypeBuilder<T>&>()))>> = true;

template <class T, class = void>
inline constexpr bool sharesItself = false;
template <class T>
inline constexpr bool sharesItself<T, std::void_t<decltype(std::declval<T&>().weak_from_this())>> = true;

/// The compiler spells out each value: by its name where it has one.
template <auto... Values>
const char* EnumSignature() {
    return __PRETTY_FUNCTION__;
}

// The offsets must run from 0 without gaps, because `AddEnumerators` works out each number from
// its position.
template <class Enum, int First, int... Offset>
void FindEnumerators(TypeInfo& type, std::integer_sequence<int, Offset...>) {
    AddEnumerators(type, EnumSignature<static_cast<Enum>(First + Offset)...>(), First);
}

template <class Enum>
void DescribeEnum(TypeInfo& type) {
    using Number = std::underlying_type_t<Enum>;
    // Only this range is searched for names. A signed enum covers -16 to 255, which is 272 values,
    // or -16 to 127 when it is one byte wide; an unsigned one covers 0 to 255. An enumerator of
    // 1000 gets no entry from here.
    constexpr int first = std::is_signed_v<Number> ? -16 : 0;
    constexpr int last = std::is_signed_v<Number> && sizeof(Number) == 1 ? 127 : 255;
    SetScalar(type, TypeKind::Enum, sizeof(Number), std::is_signed_v<Number>);
    FindEnumerators<Enum, first>(type, std::make_integer_sequence<int, last - first + 1>());
}

/// The element access of a list, for an `Owner` that is that list or a class built on it.
template <class Owner, class List>
void FillListAccess(TypeInfo& type) {
    // A vector of bools has no element to point to.
    static constexpr bool isPacked = std::is_same_v<List, std::vector<bool>>;
    // The cast goes to `Owner` first and converts to `List` from there, which adjusts the address
    // when the vector is not at the start of the class. Casting the erased pointer straight to
    // `List` would miss that.
    static constexpr auto of = [](const void* owner) -> const List& { return *static_cast<const Owner*>(owner); };
    static constexpr auto ofMutable = [](void* owner) -> List& { return *static_cast<Owner*>(owner); };
    type.list.size = [](const void* list) { return of(list).size(); };
    // For packed bools the result points at one of two constants, not into the list, so changes
    // have to go through `edit`.
    type.list.at = [](const void* list, std::size_t index) -> const void* {
        static constexpr bool values[]{false, true};
        if constexpr (isPacked)
            return &values[of(list)[index]];
        else
            return &of(list)[index];
    };
    // Assigns a new list instead of resizing, so no old element survives; the other fields of an
    // `Owner` are untouched. An array is set to defaults whatever `size` says: for three elements,
    // a `size` of 2 clears it and returns false.
    type.list.reset = [](void* erased, [[maybe_unused]] std::size_t size) {
        List& list = ofMutable(erased);
        if constexpr (isArray<List>)
            list = List{};
        else
            list = List(size);
        return list.size() == size;
    };
    type.list.edit = [](void* list, std::size_t index, TypeInfo::Filler fill) {
        if constexpr (isPacked) {
            // Filled as a copy and written back, as a packed bool has no address. The pointer
            // given to `fill` is good only during the call.
            bool value = ofMutable(list)[index];
            fill(&value);
            ofMutable(list)[index] = value;
        } else {
            fill(&ofMutable(list)[index]);
        }
    };
}

template <class List>
void DescribeList(TypeInfo& type) {
    SetContainer(type, TypeKind::List, &TypeOf<typename List::value_type>);
    FillListAccess<List, List>(type);
}

/// A described class built on a vector: a record with fields that is also a list (`TypeInfo::IsCollection`).
template <class T, class = void>
inline constexpr bool isCollectionRecord = false;
template <class T>
inline constexpr bool isCollectionRecord<T, std::void_t<typename T::value_type>> =
    std::is_base_of_v<std::vector<typename T::value_type>, T>;

template <class Map>
void DescribeMap(TypeInfo& type) {
    SetContainer(type, TypeKind::Map, &TypeOf<typename Map::mapped_type>, &TypeOf<typename Map::key_type>);
    type.map.size = [](const void* map) { return static_cast<const Map*>(map)->size(); };
    type.map.forEach = [](const void* map, FunctionRef<void(const void*, const void*)> visit) {
        for (const auto& [key, value] : *static_cast<const Map*>(map))
            visit(&key, &value);
    };
    type.map.clear = [](void* map) { static_cast<Map*>(map)->clear(); };
    // The key is filled before the lookup, since its place depends on its value. A key that is
    // already there keeps its value, and the address of that value is returned.
    type.map.insert = [](void* map, TypeInfo::Filler fillKey) -> void* {
        typename Map::key_type key{};
        fillKey(&key);
        return &(*static_cast<Map*>(map))[key];
    };
}

template <class Value>
void DescribeOptional(TypeInfo& type) {
    using Optional = std::optional<Value>;
    SetContainer(type, TypeKind::Optional, &TypeOf<Value>);
    // Takes a const optional yet gives a mutable address, so one function serves reading and
    // writing. Write through it only when the optional itself is not const.
    type.optional.get = [](const void* erased) -> void* {
        const Optional& optional = *static_cast<const Optional*>(erased);
        return optional ? const_cast<Value*>(&*optional) : nullptr;
    };
    type.optional.emplace = [](void* optional) -> void* { return &static_cast<Optional*>(optional)->emplace(Value()); };
    type.optional.reset = [](void* optional) { static_cast<Optional*>(optional)->reset(); };
}

template <class Object>
void DescribeShared(TypeInfo& type) {
    using Pointer = std::shared_ptr<Object>;
    using Mutable = std::remove_const_t<Object>;
    SetContainer(type, TypeKind::Shared, &TypeOf<Mutable>);
    type.shared.get = [](const void* pointer) -> std::shared_ptr<void> {
        return std::const_pointer_cast<Mutable>(*static_cast<const Pointer*>(pointer));
    };
    // The cast from `void` neither checks nor adjusts, so `object` must already point at the
    // `Object` part. For a class with bases `A` and `B`, a pointer to `B` needs the address of the
    // `B` part, not of the whole.
    type.shared.set = [](void* pointer, std::shared_ptr<void> object) {
        *static_cast<Pointer*>(pointer) = std::static_pointer_cast<Object>(std::move(object));
    };
}

template <class Target>
void DescribeReference(TypeInfo& type, Ref<Target>*) {
    SetContainer(type, TypeKind::Reference, &TypeOf<Target>);
    type.reference.get = [](const void* ref) {
        return dynamic_cast<Tracked*>(static_cast<const Ref<Target>*>(ref)->Get());
    };
    type.reference.set = [](void* ref, Tracked* target) {
        // A null `target` also gives a null `typed`; testing both lets null clear the reference
        // and return true, while an object of another type is refused.
        auto* typed = dynamic_cast<Target*>(target);
        if (target && !typed)
            return false;
        *static_cast<Ref<Target>*>(ref) = typed;
        return true;
    };
}

template <class T>
void DescribeRecord(TypeInfo& type) {
    static_assert(std::is_class_v<T> && !isInstanceOf<T, std::unique_ptr> && !isInstanceOf<T, std::variant> &&
                      !isInstanceOf<T, std::function>,
                  "This type cannot be described: see TypeKind for those that can");
    // For a `Derived` seen through its base `T`, this gives the `type_info` of `Derived` and the
    // address where the whole object begins. The object must not be null.
    if constexpr (std::is_polymorphic_v<T>)
        type.dynamicType = [](void* erased) {
            T* object = static_cast<T*>(erased);
            return std::pair(&typeid(*object), dynamic_cast<void*>(object));
        };
    if constexpr (isCollectionRecord<T>) {
        type.element = &TypeOf<typename T::value_type>;
        FillListAccess<T, std::vector<typename T::value_type>>(type);
    }
    if constexpr (hasMemberDescribe<T>) {
        using Owner = std::remove_pointer_t<decltype(DescribedBy(&T::Describe))>;
        TypeBuilder<T> builder(type);
        // When `Describe` is inherited, its builder is for `Owner`, not `T`. `T` then names
        // `Owner` as a base and declares no fields of its own, so offsets stay relative to the
        // class that declares them.
        if constexpr (std::is_same_v<Owner, T>)
            T::Describe(builder);
        else
            builder.template Base<Owner>();
    }
}

template <class T>
const TypeInfo& MakeType() {
    TypeInfo& type = NewType(typeid(T));
    // `construct` and `destroy` are set together, so a type that cannot be made by default has
    // neither.
    if constexpr (std::is_default_constructible_v<T>) {
        type.construct = []() -> void* { return new T(); };
        type.destroy = [](void* object) { std::default_delete<T>()(static_cast<T*>(object)); };
        // `make_shared<T>` knows the real type and so sets up `weak_from_this`; a shared pointer
        // built from the erased result of `construct` would not.
        if constexpr (sharesItself<T>)
            type.constructShared = []() -> std::shared_ptr<void> { return std::make_shared<T>(); };
    }

    // The order of the tests decides the kind: bool is also an integral type, and text and `Boxed`
    // are classes that would otherwise fall through to `DescribeRecord`.
    if constexpr (std::is_same_v<T, bool>)
        SetScalar(type, TypeKind::Bool, 1, false);
    else if constexpr (std::is_integral_v<T>)
        SetScalar(type, TypeKind::Integer, sizeof(T), std::is_signed_v<T>);
    else if constexpr (std::is_floating_point_v<T>)
        SetScalar(type, TypeKind::Float, sizeof(T), true);
    else if constexpr (std::is_same_v<T, std::string>)
        type.kind = TypeKind::Text;
    else if constexpr (std::is_same_v<T, Boxed>)
        type.kind = TypeKind::Any;
    else if constexpr (std::is_enum_v<T>)
        DescribeEnum<T>(type);
    else if constexpr (isInstanceOf<T, std::vector> || isArray<T>)
        DescribeList<T>(type);
    else if constexpr (isMap<T>)
        DescribeMap<T>(type);
    else if constexpr (isInstanceOf<T, std::optional>)
        DescribeOptional<typename T::value_type>(type);
    else if constexpr (isInstanceOf<T, std::shared_ptr>)
        DescribeShared<typename T::element_type>(type);
    else if constexpr (isInstanceOf<T, Ref>)
        DescribeReference(type, static_cast<T*>(nullptr));
    else
        DescribeRecord<T>(type);

    // Runs for every kind, after the kind and default name are set, so it can add to them. A
    // record with a member `Describe` has had that run first.
    if constexpr (hasFreeDescribe<T>) {
        TypeBuilder<T> builder(type);
        Describe(builder);
    }
    return type;
}

} // namespace detail

template <class T>
const TypeInfo& TypeOf() {
    // The language runs this initialiser once even when threads race to it, but it must not be
    // entered again for the same `T` while it runs.
    static const TypeInfo& type = detail::MakeType<T>();
    return type;
}

/// An enumerator's name, or its number when it has none.
template <class Enum>
std::string EnumName(Enum value) {
    const auto number = static_cast<std::int64_t>(value);
    const TypeInfo::Enumerator* found = TypeOf<Enum>().FindEnumerator(number);
    return found ? found->name : std::to_string(number);
}

template <class Enum>
std::optional<Enum> ParseEnum(std::string_view name) {
    // A missing name becomes an empty optional, which callers can tell from an enumerator whose
    // value is 0.
    const TypeInfo::Enumerator* found = TypeOf<Enum>().FindEnumerator(name);
    return found ? std::optional(static_cast<Enum>(found->value)) : std::nullopt;
}

// The commonest descriptions are compiled once.
extern template const TypeInfo& TypeOf<bool>();
extern template const TypeInfo& TypeOf<int>();
extern template const TypeInfo& TypeOf<float>();
extern template const TypeInfo& TypeOf<std::string>();
extern template const TypeInfo& TypeOf<Vector2>();
extern template const TypeInfo& TypeOf<Vector3>();
extern template const TypeInfo& TypeOf<std::vector<int>>();
extern template const TypeInfo& TypeOf<std::vector<float>>();
extern template const TypeInfo& TypeOf<std::vector<std::string>>();

} // namespace engine
