/*
 * Looks types up in the engine's type registry and builds objects from what it returns. Names go
 * straight to the registry first; a container name that fails there is split into its arguments,
 * each is resolved recursively, and the name is rebuilt from the current ones. The class keeps no
 * state of its own, so a former name added here takes effect through the registry in later
 * lookups.
 */
#include "framework/util/reflection_utility.h"

#include "engine/reflect/type_registry.h"
#include "framework/core/exceptions.h"

#include <fmt/format.h>

namespace Velmoran {

using engine::TypeInfo;
using engine::TypeRegistry;

const TypeInfo* ReflectionUtility::GetType(std::string_view fullName) {
    return TypeRegistry::Find(fullName);
}

std::span<const TypeInfo* const> ReflectionUtility::GetAllTypes() {
    return TypeRegistry::All();
}

namespace {

/// Splits "Outer<A,B<C>>" into "Outer" and its top-level arguments; false for a name without arguments.
bool SplitArguments(std::string_view name, std::string_view& outer, std::vector<std::string_view>& arguments) {
    const std::size_t open = name.find('<');
    if (open == std::string_view::npos || !name.ends_with('>'))
        return false;
    outer = name.substr(0, open);
    int depth = 0;
    std::size_t start = open + 1;
    for (std::size_t i = open + 1; i + 1 < name.size(); ++i) {
        if (name[i] == '<')
            ++depth;
        else if (name[i] == '>' && --depth < 0)
            return false;
        else if (name[i] == ',' && depth == 0) {
            arguments.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last argument has no comma after it; it ends just before the closing '>'.
    arguments.push_back(name.substr(start, name.size() - 1 - start));
    return depth == 0;
}

} // namespace

const TypeInfo* ReflectionUtility::GetTypeIncludingFormerNames(std::string_view typeName) {
    if (typeName.empty())
        return nullptr;
    if (const TypeInfo* found = TypeRegistry::FindIncludingFormerNames(typeName))
        return found;
    // A container names its elements, which may have been renamed since.
    std::string_view outer;
    std::vector<std::string_view> arguments;
    if (!SplitArguments(typeName, outer, arguments))
        return nullptr;
    std::string rebuilt = std::string(outer) + "<";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const TypeInfo* argument = GetTypeIncludingFormerNames(arguments[i]);
        if (!argument)
            return nullptr;
        rebuilt += (i ? "," : "") + argument->name;
    }
    rebuilt += ">";
    // An unchanged name has already failed the lookup above. With "Old" renamed to "New",
    // "List<Old>" is looked up as "List<New>".
    return rebuilt == typeName ? nullptr : TypeRegistry::Find(rebuilt);
}

void ReflectionUtility::AddFormerTypeName(const TypeInfo& type, std::string_view previousName) {
    const TypeInfo* taken = TypeRegistry::FindIncludingFormerNames(previousName);
    // Adding the same name to the same type again does nothing. The return leaves the registry
    // unchanged even if Throw comes back.
    if (taken && taken != &type) {
        Exceptions::Throw(ArgumentError(fmt::format("The former type name '{}' is already taken.", previousName)));
        return;
    }
    if (!taken)
        TypeRegistry::AddFormerName(type, previousName);
}

std::shared_ptr<void> ReflectionUtility::CreateInstance(const TypeInfo& type, const TypeInfo& base) {
    if (!type.CanCreate() || !type.Is(base))
        return nullptr;
    std::shared_ptr<void> whole;
    if (type.constructShared)
        whole = type.constructShared();
    else
        whole = std::shared_ptr<void>(type.construct(), type.destroy);
    // Shares ownership with the whole object but points at its base part, whose address may
    // differ. Cast the result to the type of `base`, not of `type`.
    return std::shared_ptr<void>(whole, type.Upcast(whole.get(), base));
}

std::vector<const TypeInfo*> ReflectionUtility::GetInheritingTypes(const TypeInfo& base, bool includeAbstract,
                                                                   std::span<const TypeInfo* const> excluding,
                                                                   bool includeBaseType) {
    std::vector<const TypeInfo*> result;
    for (const TypeInfo* candidate : TypeRegistry::All()) {
        if (candidate->kind != engine::TypeKind::Record || !candidate->Is(base))
            continue;
        if (!includeAbstract && !candidate->CanCreate())
            continue;
        if (candidate == &base && !includeBaseType)
            continue;
        // Excluding a type also drops everything that derives from it.
        const bool excluded = std::any_of(excluding.begin(), excluding.end(),
                                          [&](const TypeInfo* other) { return candidate->Is(*other); });
        if (!excluded)
            result.push_back(candidate);
    }
    return result;
}

} // namespace Velmoran
