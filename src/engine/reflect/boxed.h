#pragma once

#include "engine/reflect/type_info.h"

namespace engine {

/// A value of any described type, or nothing: the untyped parameters of levels, stored objects, command arguments.
/// Copies share the value. To box or open one by its C++ type, include type_builder.h.
class Boxed {
public:
    Boxed() = default;
    /// `value` points at a complete object of exactly that type.
    Boxed(const TypeInfo& type, std::shared_ptr<void> value) : type(value ? &type : nullptr), value(std::move(value)) {}

    template <class T>
    static Boxed Of(T value) {
        return {TypeOf<T>(), std::make_shared<T>(std::move(value))};
    }
    static Boxed Of(const char* text) { return Of(std::string(text)); }
    static Boxed Of(Boxed boxed) { return boxed; }
    /// The object itself, not the pointer to it.
    template <class T>
    static Boxed Of(std::shared_ptr<T> object) {
        return FromShared(TypeOf<T>(), std::move(object));
    }
    /// Of the object's real type, given its `staticType` part.
    static Boxed FromShared(const TypeInfo& staticType, std::shared_ptr<void> object);

    explicit operator bool() const { return type != nullptr; }
    const TypeInfo* Type() const { return type; }
    void* Address() const { return value.get(); }

    /// Null unless the value is a `T` or derives from it.
    template <class T>
    T* As() const {
        return static_cast<T*>(type ? type->Upcast(value.get(), TypeOf<T>()) : nullptr);
    }
    template <class T>
    std::shared_ptr<T> ShareAs() const {
        return std::static_pointer_cast<T>(ShareAs(TypeOf<T>()));
    }
    std::shared_ptr<void> ShareAs(const TypeInfo& base) const;

    /// The value as exactly that type: numbers change width, numbers and names become enumerators, references change
    /// their class, objects go into pointers and optionals. Throws `TypeError` where it does not fit.
    Boxed ConvertedTo(const TypeInfo& wanted) const;

    /// Numbers, texts and enumerators are equal by type and value, everything else by identity.
    bool operator==(const Boxed& other) const;
    std::size_t Hash() const;

    /// For logs and scenarios: a simple value's text, or else the name of its type.
    std::string ToString() const;

private:
    const TypeInfo* type = nullptr;
    std::shared_ptr<void> value;
};

} // namespace engine

template <>
struct std::hash<engine::Boxed> {
    std::size_t operator()(const engine::Boxed& boxed) const { return boxed.Hash(); }
};
