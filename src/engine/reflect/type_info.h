#pragma once

#include "engine/core/function_ref.h"
#include "engine/core/ref.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {

class Boxed;
struct TypeInfo;

/// Types name each other through these, so that a type can contain itself.
using TypeGetter = const TypeInfo& (*)();

class TypeError : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

enum class TypeKind {
    Bool,
    Integer,   ///< Of any width, `char16_t` included.
    Float,     ///< `float` or `double`
    Text,      ///< `std::string`
    Enum,      ///< Its names are found from the declaration.
    Record,    ///< A class, interface or component, with whatever fields it describes.
    List,      ///< `std::vector` or `std::array`
    Map,       ///< `OrderedMap` or a standard map
    Optional,  ///< `std::optional`
    Shared,    ///< `std::shared_ptr`: may be null, shared, or of a derived type.
    Reference, ///< `Ref`
    Any,       ///< `Boxed`
};

/// Markers on a type or field. Any copyable struct serves; whoever reads it defines it.
class Attributes {
public:
    void Add(std::any attribute) { all.push_back(std::move(attribute)); }
    std::span<const std::any> All() const { return all; }

    template <class T>
    const T* Find() const {
        return std::any_cast<T>(Find(typeid(T)));
    }
    const std::any* Find(const std::type_info& type) const;

private:
    std::vector<std::any> all;
};

struct FieldInfo {
    std::string name;
    std::vector<std::string> formerNames;
    TypeGetter type;
    std::ptrdiff_t offset; ///< Within the type that declares it.
    Attributes attributes;
};

/// A method that data can call by name.
struct CommandInfo {
    std::string name;
    std::vector<TypeGetter> parameters;
    bool isStatic;
    /// Takes the declaring type's address and arguments of exactly the parameters' types.
    std::function<Boxed(void* object, std::span<const Boxed> arguments)> call;
    /// The command gives back a result; an action gives nothing.
    bool returnsValue = false;
};

/// An object's address together with what it is.
struct TypedPointer {
    const TypeInfo* type = nullptr;
    void* address = nullptr;
};

/// Everything known about one type. There is one of these per type, so they compare by address.
/// The functions take the address of a value of this very type.
struct TypeInfo {
    /// By default the C++ name with dots, less the namespaces `engine` and `holdvane`: "Velmoran.State", "GameManager".
    /// Built-in types are "bool", "int", "float", "string" and so on; containers "List<int>", "Map<string,int>".
    std::string name;
    std::vector<std::string> formerNames;
    TypeKind kind = TypeKind::Record;
    const std::type_info* native = nullptr;
    Attributes attributes;

    /// Null for a type that is abstract or has no public default constructor.
    void* (*construct)() = nullptr;
    void (*destroy)(void*) = nullptr;
    /// Set where the type derives from `enable_shared_from_this`.
    std::shared_ptr<void> (*constructShared)() = nullptr;

    bool CanCreate() const { return construct != nullptr; }
    /// A default value of this type. Throws `TypeError` when it cannot be made.
    Boxed Create() const;

    // Bool, Integer, Float and Enum

    std::size_t size = 0; ///< bytes
    bool isSigned = false;

    struct Enumerator {
        std::string name;
        std::int64_t value;
    };
    std::vector<Enumerator> enumerators;

    /// Also for Bool and Enum. Setting cuts the value to the type's width.
    std::int64_t GetInteger(const void* value) const;
    void SetInteger(void* value, std::int64_t number) const;
    bool Holds(std::int64_t number) const;
    double GetFloat(const void* value) const;
    void SetFloat(void* value, double number) const;
    const Enumerator* FindEnumerator(std::string_view enumeratorName) const;
    const Enumerator* FindEnumerator(std::int64_t value) const;

    // Record

    struct Base {
        const TypeInfo* type;
        void* (*upcast)(void*);
    };
    std::vector<Base> bases;
    std::vector<FieldInfo> fields;     ///< Its own, in order.
    std::vector<CommandInfo> commands; ///< Its own.
    /// Set by `TypeBuilder::AfterRead`; call it through `FinishReading`.
    std::function<void(void*)> afterRead;
    /// Set by `TypeBuilder::BeforeWrite`; call it through `PrepareWriting`.
    std::function<void(void*)> beforeWrite;
    /// Set for polymorphic types: the complete object and its C++ type.
    std::pair<const std::type_info*, void*> (*dynamicType)(void*) = nullptr;

    /// This type, or one that derives from or implements `base`.
    bool Is(const TypeInfo& base) const;
    /// The address of `object` as a `base`; null when it is none.
    void* Upcast(void* object, const TypeInfo& base) const;
    /// What `object` really is. Throws `TypeError` for a derived class that has never been described.
    TypedPointer MostDerived(void* object) const;

    /// Its own fields, then those of its bases.
    void ForEachField(void* object, FunctionRef<void(const FieldInfo&, void* value)> visit) const;

    struct BoundField {
        const FieldInfo* info = nullptr; ///< Null when there is no such field.
        void* value = nullptr;           ///< Null when no object was given.
    };
    /// By its name, or else by a former one; also in the bases.
    BoundField FindField(std::string_view fieldName, void* object = nullptr) const;

    /// Also in the bases. With a count given, only a command with that many parameters.
    const CommandInfo* FindCommand(std::string_view commandName, std::optional<std::size_t> parameterCount = {}) const;
    /// Calls a command of this type or a base on `object` (null for a static one), converting the arguments.
    Boxed Call(const CommandInfo& command, void* object, std::span<const Boxed> arguments) const;

    /// Every reader and copier calls this once it has set a record's fields. Runs the bases' steps first.
    void FinishReading(void* object) const;
    /// Every writer and copier calls this before it visits a record's fields. Runs the bases' steps first.
    void PrepareWriting(void* object) const;

    /// This type's attribute, or else the nearest base's.
    template <class T>
    const T* FindInherited() const {
        return std::any_cast<T>(FindInherited(typeid(T)));
    }
    const std::any* FindInherited(const std::type_info& attribute) const;

    // Containers

    TypeGetter element = nullptr; ///< Of a List, Optional, Shared or Reference; a Map's values; a collection's.
    TypeGetter key = nullptr;
    /// A record that is a list as well (a described class built on a vector): it has fields, and `list` reaches
    /// its elements.
    bool IsCollection() const { return kind == TypeKind::Record && list.size != nullptr; }

    using Filler = FunctionRef<void(void* value)>;

    struct ListAccess {
        std::size_t (*size)(const void* list);
        const void* (*at)(const void* list, std::size_t index);
        /// Makes it that many default elements; false for an array of another length.
        bool (*reset)(void* list, std::size_t size);
        void (*edit)(void* list, std::size_t index, Filler fill);
    };
    struct MapAccess {
        std::size_t (*size)(const void* map);
        void (*forEach)(const void* map, FunctionRef<void(const void* key, const void* value)> visit);
        void (*clear)(void* map);
        /// The address of the value under a key, which is added when it is missing.
        void* (*insert)(void* map, Filler fillKey);
    };
    struct OptionalAccess {
        void* (*get)(const void* optional); ///< Null when empty.
        void* (*emplace)(void* optional);
        void (*reset)(void* optional);
    };
    struct SharedAccess {
        /// Both point at the `element` part of the object; see `Boxed::FromShared` and `Boxed::ShareAs`.
        std::shared_ptr<void> (*get)(const void* pointer);
        void (*set)(void* pointer, std::shared_ptr<void> object);
    };
    struct ReferenceAccess {
        Tracked* (*get)(const void* ref);
        /// False, and no change, when the target is not an `element`.
        bool (*set)(void* ref, Tracked* target);
    };
    ListAccess list{};
    MapAccess map{};
    OptionalAccess optional{};
    SharedAccess shared{};
    ReferenceAccess reference{};
};

/// The description of `T`, made on first use. Defined in type_builder.h, which its callers include.
template <class T>
const TypeInfo& TypeOf();

} // namespace engine
