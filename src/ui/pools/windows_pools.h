#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Velmoran::UI {

class Window;

/// The copies of one pool origin. A copy in use is registered as a window of its own, under the origin's key
/// followed by a number that is never reused while the pool lives; a copy handed back waits under the pool's
/// object for the next show.
class WindowPool {
public:
    /// Moves the origin under `poolObject`, keeping its look.
    WindowPool(Window& origin, engine::SceneObject& poolObject);

    /// A waiting copy, or a new one; null once the pool's object is gone.
    Window* GetInstance();
    /// Only a copy in use is taken back.
    void ReleaseInstance(Window& copy);
    /// Hands back every copy in use, the latest first, then destroys the pool's object with the origin.
    void RemovePool();
    /// Makes copies until that many wait.
    void Populate(unsigned size);

    const std::vector<engine::Ref<Window>>& InstancesInUse() const { return inUse; }
    Window* LastInstanceInUse() const;
    Window* Origin() const { return originWindow.Get(); }
    /// Copies made so far, less those found destroyed.
    int Count() const { return count; }

private:
    Window* Make();
    void Return(Window& copy);

    engine::Ref<Window> originWindow;
    engine::Ref<engine::SceneObject> poolParent;
    std::vector<engine::Ref<Window>> free;
    std::vector<engine::Ref<Window>> inUse;
    int count = 0;
    engine::Vector3 originScale{1};
};

/// The window pools of the UI service: one pool per origin, all under the switched-off object "CoreWindowsPools".
class WindowsPools {
public:
    static constexpr std::string_view PoolsParentName = "CoreWindowsPools";

    WindowsPools();
    ~WindowsPools();

    void Initialize();
    /// Destroys every pool with its copies.
    void Deinitialize();

    /// A copy of the origin to show, making its pool when needed. Throws `ArgumentError` when there can be none.
    Window* GetPooledWindowInstance(Window& origin);
    /// A copy goes back to its pool; an origin takes its pool down. Anything else is ignored.
    void ReleasePooledWindow(Window& window);
    /// The pool of a copy or of an origin; null for any other window.
    WindowPool* GetWindowPool(const Window& window) const;
    WindowPool* GetOrCreateWindowPool(Window& window);
    /// Throws `ArgumentError` when the origin has a pool already.
    WindowPool* RegisterPooledWindow(Window& origin);

private:
    engine::Ref<engine::SceneObject> poolsParent;
    std::unordered_map<engine::Ref<Window>, std::unique_ptr<WindowPool>> pools;
    std::unordered_map<engine::Ref<Window>, WindowPool*> instancesFromPools;
};

} // namespace Velmoran::UI
