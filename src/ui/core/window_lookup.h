#pragma once

#include <vector>

namespace Velmoran::UI {

class Window;

/// The windows of a list that are of kind `T`, in the list's order. The caller sees `T` whole.
template <class T>
std::vector<T*> WindowsOfKind(const std::vector<Window*>& windows) {
    std::vector<T*> found;
    for (Window* window : windows)
        if (auto* typed = dynamic_cast<T*>(window))
            found.push_back(typed);
    return found;
}

/// The first window of a list that is of kind `T`; null when none is.
template <class T>
T* FirstWindowOfKind(const std::vector<Window*>& windows) {
    for (Window* window : windows)
        if (auto* typed = dynamic_cast<T*>(window))
            return typed;
    return nullptr;
}

} // namespace Velmoran::UI
