#pragma once

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

#include <vector>

namespace Velmoran {

/// The nearest `T` down each branch below the component's object, in child order: a child that has one gives it and
/// is not searched further, one that has none is searched below. The object itself is not included.
template <class T>
std::vector<engine::Ref<T>> GetFirstComponents(const engine::Component& component) {
    std::vector<engine::Ref<T>> found;
    const auto search = [&](const auto& self, const engine::Transform& parent) -> void {
        for (engine::Transform* child : parent.ChildView()) {
            if (const engine::Ref<T> own = child->Object().template GetComponent<T>())
                found.push_back(own);
            else
                self(self, *child);
        }
    };
    search(search, component.Object().GetTransform());
    return found;
}

} // namespace Velmoran
