#pragma once

#include "engine/math/random.h"

#include <algorithm>
#include <optional>
#include <span>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace Velmoran {

/// Thrown by `TopologicalSort` when asked to.
class CyclicDependencyError : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

/// An element drawn from the game's shared generator, or the given one; nothing for an empty list.
template <class T>
std::optional<T> PickRandom(std::span<const T> list, engine::Random& random = engine::Random::Shared()) {
    if (list.empty())
        return std::nullopt;
    return list[static_cast<std::size_t>(random.Range(0, static_cast<int>(list.size())))];
}

template <class T>
void Shuffle(std::span<T> list, engine::Random& random = engine::Random::Shared()) {
    for (std::size_t n = list.size(); n > 1; --n)
        std::swap(list[static_cast<std::size_t>(random.Range(0, static_cast<int>(n)))], list[n - 1]);
}

/// The first element of each key, in order.
template <class T, class KeySelector>
std::vector<T> DistinctBy(std::span<const T> source, KeySelector key) {
    std::vector<T> result;
    std::unordered_set<std::decay_t<decltype(key(source[0]))>> seen;
    for (const T& item : source)
        if (seen.insert(key(item)).second)
            result.push_back(item);
    return result;
}

/// Dependencies before their dependents; independent items keep their order. A cycle is cut where it closes, or
/// throws `CyclicDependencyError` naming the item met again.
/// `dependencies(item)` gives a range of items; `name(item)` a text for the error.
template <class T, class Dependencies, class Name>
std::vector<T> TopologicalSort(std::span<const T> source, Dependencies dependencies, bool throwOnCycle, Name name) {
    std::vector<T> result;
    std::vector<T> visited;
    const auto contains = [](const std::vector<T>& list, const T& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };
    const auto visit = [&](const auto& self, const T& item) -> void {
        if (contains(visited, item)) {
            if (throwOnCycle && !contains(result, item))
                throw CyclicDependencyError("Cyclic dependency found on item '" + name(item) + "'");
            return;
        }
        visited.push_back(item);
        for (const T& dependency : dependencies(item))
            self(self, dependency);
        result.push_back(item);
    };
    for (const T& item : source)
        visit(visit, item);
    return result;
}

} // namespace Velmoran
