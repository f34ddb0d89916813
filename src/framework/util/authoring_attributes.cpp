/*
 * Computes what the authoring markers cannot hold as plain data: selectable type names, a header's
 * colour and a checked list handler. Type names are resolved through ReflectionUtility, so the
 * types concerned must be registered before AllTypes or SetModificationHandlerType is called.
 */
#include "framework/util/authoring_attributes.h"

#include "engine/reflect/type_builder.h"
#include "framework/logging/log.h"
#include "framework/util/reflection_utility.h"

namespace Velmoran {

const std::vector<std::string>& TypeSelectorAttribute::AllTypes() const {
    if (found)
        return allTypes;
    // Set before the lookup, so a failed search is remembered too: an unknown base type keeps
    // giving an empty list, even if it is registered later.
    found = true;
    const engine::TypeInfo* base = ReflectionUtility::GetTypeIncludingFormerNames(BaseType);
    if (!base)
        return allTypes;
    // An exclusion name that resolves to no type excludes nothing.
    const engine::TypeInfo* excluded =
        ExcludeDerivingFrom.empty() ? nullptr : ReflectionUtility::GetTypeIncludingFormerNames(ExcludeDerivingFrom);
    for (const engine::TypeInfo* type : ReflectionUtility::GetInheritingTypes(*base, false, {}, IncludeBaseType))
        if (!excluded || !type->Is(*excluded))
            allTypes.push_back(type->name);
    return allTypes;
}

std::vector<std::string> TypeSelectorAttribute::Elements() const {
    // Works on a copy, so shortening leaves the cached full names intact.
    std::vector<std::string> elements = AllTypes();
    if (ShortenTypeNames)
        for (std::string& name : elements)
            name = ShortTypeName(name);
    return elements;
}

std::string TypeSelectorAttribute::ShortTypeName(std::string_view fullName) {
    // A generic's arguments are dropped, so that "Velmoran.Pool<Velmoran.Car>" reads "Pool<>".
    const auto open = fullName.find('<');
    const bool generic = open != std::string_view::npos;
    // Cutting at '<' first keeps the dots inside the arguments out of the search for the last name
    // part. "Velmoran.Pool`1" also gives "Pool<>", and "Velmoran.Car" gives "Car".
    std::string_view outer = fullName.substr(0, open);
    if (outer.ends_with("`1"))
        outer.remove_suffix(2);
    std::string shortName(outer.substr(outer.rfind('.') + 1));
    if (generic || fullName.ends_with("`1"))
        shortName += "<>";
    return shortName;
}

void ColoredHeaderAttribute::SetHexColor(std::string text) {
    if (!text.starts_with('#'))
        text.insert(text.begin(), '#');
    hexColor = text;
    if (const auto parsed = engine::Color::FromHex(text))
        Color = *parsed;
}

void ListDrawerConfigurationAttribute::SetModificationHandlerType(std::string typeName) {
    const engine::TypeInfo* type = ReflectionUtility::GetTypeIncludingFormerNames(typeName);
    const engine::TypeInfo& handler = engine::TypeOf<IListModificationHandler>();
    // A rejected name leaves the previously accepted handler in place.
    if (!type || !type->Is(handler)) {
        Log::ErrorFormat("The type you want to use as list modification handler {0} does not implement {1}", typeName,
                         handler.name);
        return;
    }
    modificationHandlerType = std::move(typeName);
}

} // namespace Velmoran
