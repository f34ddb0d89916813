#pragma once

#include "engine/scene/component.h"

#include <vector>

namespace Velmoran::UI {

class Window;

/// Lets a part of a window, such as its backdrop, reach past the inset windows root to the screen's edges, by the
/// insets of the window's canvas. Applied once, when the window is bound.
class SafeAreaStretch : public engine::Component {
public:
    void Apply(const Window& window);

    bool alwaysAddSmallPadding = true;
    float smallPadding = 2; ///< canvas units on every side, against a seam at the edge
    bool stretchToTheRight = true;
    bool stretchToTheLeft = true;
    bool stretchToTheTop = true;
    bool stretchToTheBottom = true;

    static void Describe(engine::TypeBuilder<SafeAreaStretch>& type);
};

/// Small helpers of lists and parents.
class UiUtils {
public:
    /// The first `T` from the parent upwards, the component's own object left out.
    template <class T>
    static engine::Ref<T> GetComponentInParentExcludingSelf(const engine::Component& component);

    /// Does nothing unless both indexes are inside the list.
    template <class T>
    static void Swap(std::vector<T>& list, int indexA, int indexB) {
        const int count = static_cast<int>(list.size());
        if (indexA < 0 || indexB < 0 || indexA >= count || indexB >= count)
            return;
        std::swap(list[static_cast<std::size_t>(indexA)], list[static_cast<std::size_t>(indexB)]);
    }
};

} // namespace Velmoran::UI

#include "engine/scene/scene_object.h"

template <class T>
engine::Ref<T> Velmoran::UI::UiUtils::GetComponentInParentExcludingSelf(const engine::Component& component) {
    const engine::Ref<engine::Transform> parent = component.GetTransform().Parent();
    return parent ? parent->Object().GetComponentInParent<T>(engine::Inactive::Include) : engine::Ref<T>();
}
