#pragma once

#include "engine/scene/component.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

namespace engine {

/// `dynamic_cast<T*>` of a component, where `T` is a component class or an interface that components implement.
/// Searches ask the same few questions of the same classes every frame, and the runtime answers each by walking the
/// class tree and comparing names; here each concrete class is asked once per `T`, and the answer kept. Where `T`
/// lies within an object of a given concrete class is the same for every such object, so the kept answer is a
/// distance from its `Component` part, or none. The answers met lately sit in a small table indexed by the class,
/// which a search mostly hits; the map behind it keeps them all.
template <class T>
T* CastComponent(Component& component) {
    if constexpr (std::is_base_of_v<T, Component>) {
        return &component;
    } else {
        constexpr std::ptrdiff_t none = std::numeric_limits<std::ptrdiff_t>::min();
        struct Recent {
            const std::type_info* type;
            std::ptrdiff_t distance;
        };
        constexpr std::size_t recentSize = 16;
        // Per thread, since a search may run wherever its caller does. The table is plain data, so reaching it needs
        // no check that it was made; the classes are few, so the map stays small.
        thread_local Recent recent[recentSize] = {};
        thread_local std::unordered_map<const std::type_info*, std::ptrdiff_t> distances;
        auto* const from = reinterpret_cast<std::byte*>(&component);
        const std::type_info* const type = &typeid(component);
        // Type records are aligned, so their lowest bits say nothing.
        Recent& slot = recent[(reinterpret_cast<std::uintptr_t>(type) >> 4) % recentSize];
        if (slot.type != type) {
            const auto [at, fresh] = distances.try_emplace(type, none);
            if (fresh)
                if (T* cast = dynamic_cast<T*>(&component))
                    at->second = reinterpret_cast<std::byte*>(cast) - from;
            slot = {type, at->second};
        }
        return slot.distance == none ? nullptr : reinterpret_cast<T*>(from + slot.distance);
    }
}

} // namespace engine
