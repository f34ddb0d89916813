/*
 * Keeps a pool of copies for each origin window and hands them out as registered windows.
 * GetPooledWindowInstance finds or makes the origin's pool, takes a copy from it and notes in
 * instancesFromPools which pool the copy belongs to; ReleasePooledWindow uses that note to send
 * the copy back. Inside a pool, a copy moves between the lists free and inUse, and is taken out of
 * the hierarchy when it returns. Initialize has to run first, as no pool can be made without the
 * parent object.
 */
#include "ui/pools/windows_pools.h"

#include "engine/canvas/rect_transform.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/core/exceptions.h"
#include "ui/core/hierarchy.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"

#include <fmt/format.h>

#include <algorithm>

namespace Velmoran::UI {

namespace {
constexpr auto worldPose = engine::Keep::WorldPose;

engine::TypeInfo const& TypeOfWindow(const Window& window) {
    return window.GetType();
}
} // namespace

// One pool.

WindowPool::WindowPool(Window& origin, engine::SceneObject& poolObject)
    : originWindow(&origin), poolParent(&poolObject) {
    // Scale and offsets are read before the move and written back after it, because keeping the
    // world pose makes SetParent recompute the local values.
    engine::Transform& transform = origin.GetTransform();
    originScale = transform.LocalScale();
    engine::RectTransform* rect = origin.RectTransform();
    const engine::Vector2 offsetMax = rect ? rect->OffsetMax() : engine::Vector2(0);
    const engine::Vector2 offsetMin = rect ? rect->OffsetMin() : engine::Vector2(0);
    transform.SetParent(&poolObject.GetTransform(), worldPose);
    transform.SetLocalScale(originScale);
    if (rect) {
        rect->SetOffsetMax(offsetMax);
        rect->SetOffsetMin(offsetMin);
    }
}

Window* WindowPool::LastInstanceInUse() const {
    // The last one still alive.
    const auto found = std::find_if(inUse.rbegin(), inUse.rend(), [](const auto& copy) { return copy.Get(); });
    return found != inUse.rend() ? found->Get() : nullptr;
}

// With the origin key "Shop" and a count of 2, the copy gets the key "Shop3"; the count goes up
// only after the naming.
Window* WindowPool::Make() {
    Window* origin = originWindow.Get();
    if (!poolParent || !origin)
        return nullptr;
    Window& copy = engine::Instantiate(*origin, engine::Placement{&poolParent->GetTransform()});
    // Named by its key, so that tools and tests can tell the copies apart.
    copy.SetKeyInternal(fmt::format("{}{}", origin->Key(), count + 1));
    copy.Object().SetName(copy.Key());
    copy.SetIsInstance(true);
    ++count;
    return &copy;
}

void WindowPool::Populate(unsigned size) {
    // Populate(3) with one copy waiting makes two more; copies in use do not count. The new ones
    // stay unregistered until GetInstance takes them.
    while (free.size() < size) {
        Window* copy = Make();
        if (!copy)
            return;
        free.emplace_back(copy);
    }
}

Window* WindowPool::GetInstance() {
    Window* copy = nullptr;
    // The copy handed back last is taken first; entries whose window has been destroyed are
    // dropped on the way.
    while (!copy && !free.empty()) {
        copy = free.back().Get();
        free.pop_back();
        if (!copy)
            --count;
    }
    if (!copy)
        copy = Make();
    if (!copy)
        return nullptr;
    inUse.emplace_back(copy);
    // Placed before it is bound, so that the safe-area stretches applied at binding stay.
    copy->GetTransform().SetLocalScale(originScale);
    if (engine::RectTransform* rect = copy->RectTransform()) {
        rect->SetOffsetMax(engine::Vector2(0));
        rect->SetOffsetMin(engine::Vector2(0));
    }
    if (UIService* service = UIService::Current())
        service->RegisterWindow(copy);
    return copy;
}

void WindowPool::ReleaseInstance(Window& copy) {
    const auto found = std::find(inUse.begin(), inUse.end(), engine::Ref<Window>(&copy));
    if (found == inUse.end())
        return;
    inUse.erase(found);
    free.emplace_back(&copy);
    Return(copy);
}

void WindowPool::Return(Window& copy) {
    copy.SetSourceScene({});
    if (UIService* service = UIService::Current())
        if (Hierarchy* hierarchy = service->GetHierarchy())
            hierarchy->RemoveWindow(copy.Key());
    // The local scale may change here, as the world pose is kept; GetInstance sets it anew on the
    // next use.
    if (poolParent)
        copy.GetTransform().SetParent(&poolParent->GetTransform(), worldPose);
}

void WindowPool::RemovePool() {
    // Return brings each live copy back under the pool's object, so that destroying that object
    // takes the copies along with the origin.
    while (!inUse.empty()) {
        const engine::Ref<Window> copy = inUse.back();
        inUse.pop_back();
        if (Window* alive = copy.Get()) {
            free.push_back(copy);
            Return(*alive);
        }
    }
    if (poolParent)
        engine::Destroy(poolParent);
    free.clear();
}

// All pools.

WindowsPools::WindowsPools() = default;

WindowsPools::~WindowsPools() = default;

void WindowsPools::Initialize() {
    engine::SceneObject& parent = engine::SceneObject::Create(std::string(PoolsParentName));
    engine::Scenes::KeepAcrossLoads(parent);
    parent.SetActive(false);
    poolsParent = &parent;
}

void WindowsPools::Deinitialize() {
    if (poolsParent)
        engine::Destroy(poolsParent);
    poolsParent = {};
    // The other map holds bare pointers to the pools owned by this one, so both are emptied
    // together.
    pools.clear();
    instancesFromPools.clear();
}

WindowPool* WindowsPools::GetWindowPool(const Window& window) const {
    const engine::Ref<Window> key(const_cast<Window*>(&window));
    // Copies are looked up first, so a copy leads to its origin's pool and GetOrCreateWindowPool
    // does not start a second pool for it.
    if (const auto copy = instancesFromPools.find(key); copy != instancesFromPools.end())
        return copy->second;
    if (const auto origin = pools.find(key); origin != pools.end())
        return origin->second.get();
    return nullptr;
}

WindowPool* WindowsPools::GetOrCreateWindowPool(Window& window) {
    if (WindowPool* pool = GetWindowPool(window))
        return pool;
    return RegisterPooledWindow(window);
}

WindowPool* WindowsPools::RegisterPooledWindow(Window& origin) {
    if (pools.contains(engine::Ref<Window>(&origin)))
        throw ArgumentError(fmt::format("WindowPool with the same origin window is already registered. Type of origin "
                                        "window: {}, key of origin window: {}.",
                                        TypeOfWindow(origin).name, origin.Key()));
    if (!poolsParent)
        return nullptr;
    engine::SceneObject& poolObject =
        engine::SceneObject::Create(fmt::format("{} Pool", origin.Object().Name()), &poolsParent->GetTransform());
    auto pool = std::make_unique<WindowPool>(origin, poolObject);
    WindowPool* made = pool.get();
    pools.emplace(engine::Ref<Window>(&origin), std::move(pool));
    return made;
}

Window* WindowsPools::GetPooledWindowInstance(Window& origin) {
    WindowPool* pool = GetOrCreateWindowPool(origin);
    // A missing pool throws, while a pool that cannot make a copy gives the caller null.
    if (!pool)
        throw ArgumentError("Could not create window pool for origin window with key: " + origin.Key() + ".");
    Window* copy = pool->GetInstance();
    if (copy)
        instancesFromPools.insert_or_assign(engine::Ref<Window>(copy), pool);
    return copy;
}

void WindowsPools::ReleasePooledWindow(Window& window) {
    const engine::Ref<Window> key(&window);
    if (const auto copy = instancesFromPools.find(key); copy != instancesFromPools.end()) {
        // Read before the erase, which invalidates the iterator.
        WindowPool* pool = copy->second;
        instancesFromPools.erase(copy);
        pool->ReleaseInstance(window);
        return;
    }
    const auto origin = pools.find(key);
    if (origin == pools.end())
        return;
    // Ownership leaves the map first, so the pool can no longer be found while it is taken down,
    // yet lives until this function returns.
    std::unique_ptr<WindowPool> pool = std::move(origin->second);
    pools.erase(origin);
    // The entries go before the pool does, so that none is left pointing at it; waiting copies
    // have none.
    for (const engine::Ref<Window>& copy : std::vector(pool->InstancesInUse()))
        instancesFromPools.erase(copy);
    pool->RemovePool();
}

} // namespace Velmoran::UI
