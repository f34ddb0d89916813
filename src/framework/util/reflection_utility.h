#pragma once

#include "engine/reflect/type_info.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace Velmoran {

/// Finds the registered types by the names that data stores, former names included. Names are the type registry's:
/// "Velmoran.Config.Config", "int", "List<Velmoran.PropertyTree>".
class ReflectionUtility {
public:
    /// Null when no type has that current name.
    static const engine::TypeInfo* GetType(std::string_view fullName);
    static std::span<const engine::TypeInfo* const> GetAllTypes();

    /// Also by a former name, and for containers by the current or former names of their elements. Null when the
    /// name does not resolve.
    static const engine::TypeInfo* GetTypeIncludingFormerNames(std::string_view typeName);
    /// A former name that data may still use. Throws `ArgumentError` (through the exceptions switch) for a former
    /// name that is already taken.
    static void AddFormerTypeName(const engine::TypeInfo& type, std::string_view previousName);

    /// A new object of that type, as a shared object of the type that `base` describes; null when the type cannot be
    /// made or is no `base`.
    static std::shared_ptr<void> CreateInstance(const engine::TypeInfo& type, const engine::TypeInfo& base);

    /// The registered types that derive from or implement `base`, in the order of registration.
    static std::vector<const engine::TypeInfo*>
    GetInheritingTypes(const engine::TypeInfo& base, bool includeAbstract = false,
                       std::span<const engine::TypeInfo* const> excluding = {}, bool includeBaseType = false);
    static bool InheritsOrImplements(const engine::TypeInfo& checkedType, const engine::TypeInfo& base) {
        return checkedType.Is(base);
    }

    static bool IsListOrArray(const engine::TypeInfo& type) { return type.kind == engine::TypeKind::List; }
    static bool IsDictionary(const engine::TypeInfo& type) { return type.kind == engine::TypeKind::Map; }
};

} // namespace Velmoran
