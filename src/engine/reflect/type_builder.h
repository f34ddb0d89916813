#pragma once

// Include this in the .cpp that defines a `Describe`. Headers only declare: template <class T> class TypeBuilder;

#include "engine/math/quaternion.h"
#include "engine/reflect/boxed.h"
#include "engine/reflect/type_registry.h"

#include <array>
#include <bit>

namespace engine {

/// Run by the baker on a field's value; it throws when the value is wrong, such as a text key that does not exist.
struct FieldCheck {
    std::function<void(const void* value)> run;
};

namespace detail {

/// The type in which a command's parameter or result is boxed.
template <class T>
using BoxedAs = std::conditional_t<std::is_same_v<std::decay_t<T>, std::string_view>, std::string, std::decay_t<T>>;

template <class Result, class... Parameters, class Function>
CommandInfo MakeCommand(std::string_view name, bool isStatic, Function function) {
    auto call = [function](void* object, [[maybe_unused]] std::span<const Boxed> arguments) {
        return [&]<std::size_t... Index>(std::index_sequence<Index...>) {
            const auto invoke = [&]() -> Result {
                return function(object, *static_cast<BoxedAs<Parameters>*>(arguments[Index].Address())...);
            };
            if constexpr (std::is_void_v<Result>)
                return invoke(), Boxed();
            else
                return Boxed::Of(BoxedAs<Result>(invoke()));
        }
        (std::index_sequence_for<Parameters...>());
    };
    return {std::string(name), {&TypeOf<BoxedAs<Parameters>>...}, isStatic, std::move(call), !std::is_void_v<Result>};
}

void AddField(TypeInfo& type, std::string_view name, TypeGetter fieldType, std::ptrdiff_t offset);
void AddBase(TypeInfo& type, TypeInfo::Base base);

} // namespace detail

/// Describes a type, in `static void Describe(TypeBuilder<T>&)` or, for a type that cannot have members, in a free
/// function of that shape declared beside it.
///
///     void LaunchPad::Describe(TypeBuilder<LaunchPad>& type) {
///         type.Base<Component>();
///         type.Field("impulse", &LaunchPad::impulse);
///         type.Field("restTime", &LaunchPad::restTime).Formerly("cooldown");
///         type.Command("Launch", &LaunchPad::Launch);
///     }
///
/// A class with nothing to add needs no `Describe`: it counts as deriving from the class whose one it inherits.
/// An enumeration needs none either, unless it has values outside -16 to 255 or two names for one value.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info(info) {}

    /// Only where the default name (see `TypeInfo::name`) will not do, as for templates.
    TypeBuilder& Name(std::string name) {
        info.name = std::move(name);
        return *this;
    }
    TypeBuilder& FormerName(std::string_view name) {
        info.formerNames.emplace_back(name);
        return *this;
    }

    /// Its direct base class and interfaces.
    template <class... Bases>
    TypeBuilder& Base() {
        (detail::AddBase(info, {&TypeOf<Bases>(), &UpcastTo<Bases>}), ...);
        return *this;
    }

    /// A marker on the type.
    TypeBuilder& Attribute(std::any attribute) {
        info.attributes.Add(std::move(attribute));
        return *this;
    }

    template <class Value, class Owner>
    TypeBuilder& Field(std::string_view name, Value Owner::*member) {
        // A pointer to a data member is its offset, with both compilers that build this.
        const auto offset = std::bit_cast<std::ptrdiff_t>(static_cast<Value T::*>(member));
        detail::AddField(info, name, &TypeOf<Value>, offset);
        return *this;
    }
    /// A former name of the last field.
    TypeBuilder& Formerly(std::string_view name) {
        info.fields.back().formerNames.emplace_back(name);
        return *this;
    }
    /// A marker on the last field.
    TypeBuilder& With(std::any attribute) {
        info.fields.back().attributes.Add(std::move(attribute));
        return *this;
    }

    /// A method or static function that data and scenarios can call. Getters serve as values that scenarios read.
    template <class Result, class Owner, class... Parameters>
    TypeBuilder& Command(std::string_view name, Result (Owner::*method)(Parameters...)) {
        return AddMethod<Result, Parameters...>(name, method);
    }
    template <class Result, class Owner, class... Parameters>
    TypeBuilder& Command(std::string_view name, Result (Owner::*method)(Parameters...) const) {
        return AddMethod<Result, Parameters...>(name, method);
    }
    template <class Result, class... Parameters>
    TypeBuilder& Command(std::string_view name, Result (*function)(Parameters...)) {
        info.commands.push_back(detail::MakeCommand<Result, Parameters...>(
            name, true, [function](void*, auto&... arguments) -> Result { return function(arguments...); }));
        return *this;
    }

    /// Called whenever the fields have been read from data or copied. It derives what depends on them, and throws
    /// when they are wrong. Objects that references point to may not have been read yet.
    template <class Method>
    TypeBuilder& AfterRead(Method method) {
        info.afterRead = [method](void* object) { std::invoke(method, *static_cast<T*>(object)); };
        return *this;
    }

    /// Called before the fields are written or copied from. It fills fields that only stand in for the stored form
    /// of state kept elsewhere in the object, so it must leave what the object means unchanged.
    template <class Method>
    TypeBuilder& BeforeWrite(Method method) {
        info.beforeWrite = [method](void* object) { std::invoke(method, *static_cast<T*>(object)); };
        return *this;
    }

    /// One more name of an enumeration.
    template <class Enum>
    TypeBuilder& Value(std::string_view name, Enum value) {
        info.enumerators.push_back({std::string(name), static_cast<std::int64_t>(value)});
        return *this;
    }

private:
    template <class BaseClass>
    static void* UpcastTo(void* object) {
        return static_cast<BaseClass*>(static_cast<T*>(object));
    }

    template <class Result, class... Parameters, class Method>
    TypeBuilder& AddMethod(std::string_view name, Method method) {
        info.commands.push_back(detail::MakeCommand<Result, Parameters...>(
            name, false, [method](void* object, auto&... arguments) -> Result {
                return (static_cast<T*>(object)->*method)(arguments...);
            }));
        return *this;
    }

    TypeInfo& info;
};

void Describe(TypeBuilder<Vector2>& type);
void Describe(TypeBuilder<Vector3>& type);
void Describe(TypeBuilder<Vector4>& type);
void Describe(TypeBuilder<Vector2Int>& type);
void Describe(TypeBuilder<Vector3Int>& type);
void Describe(TypeBuilder<Quaternion>& type);

} // namespace engine

#include "engine/reflect/type_of.h"
