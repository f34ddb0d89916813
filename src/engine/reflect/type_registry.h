#pragma once

#include "engine/reflect/type_info.h"

namespace engine {

/// The types that data may name. Each folder's `Register...Types` function adds its own at start-up, on the main
/// thread. Numbers, texts and the maths types are always there. A type that only appears as a field's needs no
/// registration.
class TypeRegistry {
public:
    template <class... Types>
    static void Add() {
        (Add(TypeOf<Types>()), ...);
    }
    /// Adding a type again does nothing. Throws `TypeError` when another type has its name.
    static void Add(const TypeInfo& type);
    static void AddFormerName(const TypeInfo& type, std::string_view formerName);
    /// Takes types out again, names and former names with them: for a program that added types of its own for a
    /// while, such as services that only one start-up of the services may find.
    template <class... Types>
    static void Remove() {
        (Remove(TypeOf<Types>()), ...);
    }
    static void Remove(const TypeInfo& type);

    /// By its current name only; null when there is none.
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* FindIncludingFormerNames(std::string_view name);
    /// The type that data names where an `expected` belongs. Throws `TypeError` when it is unknown or does not fit.
    static const TypeInfo& Require(std::string_view name, const TypeInfo& expected);

    /// In the order of registration.
    static std::span<const TypeInfo* const> All();
};

} // namespace engine
