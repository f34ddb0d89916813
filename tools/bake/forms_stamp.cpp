/*
 * Walks the graph of registered types breadth first and chains one line of text per type into a
 * single hash. The list of pending types grows while it is walked, and a set of those already seen
 * keeps each type to one line and ends cycles.
 */
#include "bake/forms_stamp.h"

#include "bake/file_state.h"
#include "engine/reflect/type_registry.h"

#include <fmt/format.h>

#include <set>
#include <vector>

namespace bake {

std::uint64_t FormsStamp() {
    std::set<const engine::TypeInfo*> seen;
    std::vector<const engine::TypeInfo*> pending;
    const auto follow = [&](const engine::TypeInfo* type) {
        if (type && seen.insert(type).second)
            pending.push_back(type);
    };
    for (const engine::TypeInfo* type : engine::TypeRegistry::All())
        follow(type);

    std::uint64_t hash = HashBytes({});
    // In the order found, which is the order of registration followed by what each type names.
    for (std::size_t next = 0; next < pending.size(); ++next) {
        // Refers to the type itself, not to the list's slot, so it stays valid when follow() makes
        // the list reallocate.
        const engine::TypeInfo& type = *pending[next];
        std::string text = fmt::format("{}|{}|{}|{}", type.name, static_cast<int>(type.kind), type.size, type.isSigned);
        for (const auto& enumerator : type.enumerators)
            text += fmt::format("|e {}={}", enumerator.name, enumerator.value);
        for (const auto& base : type.bases) {
            text += "|b " + base.type->name;
            follow(base.type);
        }
        for (const auto& field : type.fields) {
            const engine::TypeInfo& fieldType = field.type();
            text += fmt::format("|f {}:{}", field.name, fieldType.name);
            follow(&fieldType);
        }
        if (type.element)
            follow(&type.element());
        if (type.key)
            follow(&type.key());
        // The line break keeps the end of one type's text from running into the next type's name.
        hash = HashBytes(text + "\n", hash);
    }
    return hash;
}

} // namespace bake
