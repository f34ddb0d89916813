#pragma once

#include "engine/scene/component.h"

#include <cstddef>
#include <limits>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

namespace engine {

/// `dynamic_cast<T*>` of a component, where `T` is a component class or an interface that components implement.
/// Searches ask the same few questions of the same classes every frame, and the runtime answers each by walking the
/// class tree and comparing names; here each concrete class is asked once per `T`, and the answer kept. Where `T`
/// lies within an object of a given concrete class is the same for every such object, so the kept answer is a
/// distance from its `Component` part, or none.
template <class T>
T* CastComponent(Component& component) {
    if constexpr (std::is_base_of_v<T, Component>) {
        return &component;
    } else {
        constexpr std::ptrdiff_t none = std::numeric_limits<std::ptrdiff_t>::min();
        // Per thread, since a search may run wherever its caller does; the classes are few, so it stays small.
        thread_local std::unordered_map<const std::type_info*, std::ptrdiff_t> distances;
        auto* const from = reinterpret_cast<std::byte*>(&component);
        const auto [at, fresh] = distances.try_emplace(&typeid(component), none);
        if (fresh)
            if (T* cast = dynamic_cast<T*>(&component))
                at->second = reinterpret_cast<std::byte*>(cast) - from;
        return at->second == none ? nullptr : reinterpret_cast<T*>(from + at->second);
    }
}

} // namespace engine
