/*
 * Lets types be found by name at run time, by their present name or one they used to have. `Add`
 * puts a description into a list and the name maps, `Remove` takes it out of all of them, and the
 * lookups only read. The registry holds pointers and does not own the descriptions. It takes no
 * lock, so adding and removing must not overlap with other calls.
 */
#include "engine/reflect/type_registry.h"

#include <fmt/format.h>

#include <unordered_map>

namespace engine {
namespace {

struct Registry {
    std::vector<const TypeInfo*> all;
    std::unordered_map<std::string, const TypeInfo*> byName;
    std::unordered_map<std::string, const TypeInfo*> byFormerName;
};

Registry& TheRegistry() {
    // Never destroyed, like the descriptions it points to.
    static auto* registry = new Registry;
    return *registry;
}

} // namespace

void TypeRegistry::Add(const TypeInfo& type) {
    Registry& registry = TheRegistry();
    const auto [present, added] = registry.byName.try_emplace(type.name, &type);
    // Adding the same description again does nothing, not even for former names it has gained
    // since; those need `AddFormerName`.
    if (!added) {
        if (present->second == &type)
            return;
        throw TypeError(fmt::format("two types are named {}", type.name));
    }
    registry.all.push_back(&type);
    for (const std::string& formerName : type.formerNames)
        AddFormerName(type, formerName);
}

void TypeRegistry::AddFormerName(const TypeInfo& type, std::string_view formerName) {
    const auto [present, added] = TheRegistry().byFormerName.try_emplace(std::string(formerName), &type);
    if (!added && present->second != &type)
        throw TypeError(fmt::format("{} and {} were both once named {}", present->second->name, type.name, formerName));
}

void TypeRegistry::Remove(const TypeInfo& type) {
    Registry& registry = TheRegistry();
    std::erase(registry.all, &type);
    // Matches by address, not by name, so former names added separately go as well.
    std::erase_if(registry.byName, [&](const auto& entry) { return entry.second == &type; });
    std::erase_if(registry.byFormerName, [&](const auto& entry) { return entry.second == &type; });
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    const Registry& registry = TheRegistry();
    const auto found = registry.byName.find(std::string(name));
    return found == registry.byName.end() ? nullptr : found->second;
}

const TypeInfo* TypeRegistry::FindIncludingFormerNames(std::string_view name) {
    // A present name wins: if `Foe` was once `Enemy` and a new type is now called `Enemy`, the new
    // one is found.
    if (const TypeInfo* current = Find(name))
        return current;
    const Registry& registry = TheRegistry();
    const auto found = registry.byFormerName.find(std::string(name));
    return found == registry.byFormerName.end() ? nullptr : found->second;
}

const TypeInfo& TypeRegistry::Require(std::string_view name, const TypeInfo& expected) {
    const TypeInfo* found = FindIncludingFormerNames(name);
    if (!found)
        throw TypeError(fmt::format("there is no type {}", name));
    if (!found->Is(expected))
        throw TypeError(fmt::format("{} is no {}", found->name, expected.name));
    return *found;
}

// A view into the registry's own list, so do not keep it across `Add` or `Remove`.
std::span<const TypeInfo* const> TypeRegistry::All() {
    return TheRegistry().all;
}

} // namespace engine
