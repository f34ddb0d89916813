/*
 * Implements how scene objects are made, switched on and off, given components and searched. An
 * object's own switch is kept apart from its effective state, which also depends on its parents;
 * World does the work when the effective state changes. The tree hangs on the transforms: a root's
 * is listed in its scene, any other in its parent's children. Notify works from a snapshot,
 * because its callbacks may change the object, while Search walks the live lists and so needs
 * visitors that change nothing.
 */
#include "engine/scene/scene_object.h"

#include "engine/core/main_thread.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"

namespace engine {

SceneObject& SceneObject::Create(std::string name, Ref<Transform> parent) {
    MainThread::Assert();
    World& world = World::Get();
    // Only a reference that was never set makes a root. A set one is dereferenced, so a lost
    // parent is not taken for a wish to have none.
    Transform* above = parent.Life().IsSet() ? &*parent : nullptr;
    Scene& scene = above ? above->Object().GetScene() : Scenes::Active();
    SceneObject& object = world.NewObject(std::move(name), scene);
    if (above) {
        object.transform.parent = above;
        above->children.push_back(&object.transform);
        // Set directly, without World::Activate, since the new object has no components to create
        // or enable yet.
        object.activeInHierarchy = above->Object().activeInHierarchy;
        above->Object().Notify(Audience::Enabled, [](Component& component) { component.OnChildrenChanged(); });
    } else {
        scene.roots.push_back(&object.transform);
        object.activeInHierarchy = !object.IsTemplate();
    }
    return object;
}

std::string SceneObject::Path() const {
    std::string path = name;
    for (const Transform* above = transform.parent; above; above = above->parent)
        path = fmt::format("{}/{}", above->Object().name, path);
    return path;
}

// A refused number leaves the old layer in place. The range matches the 32 bits of a LayerMask.
void SceneObject::SetLayer(int newLayer) {
    if (newLayer < 0 || newLayer >= Layers::count) {
        LogError("{} cannot go on layer {}: layers are 0 to {}", Path(), newLayer, Layers::count - 1);
        return;
    }
    layer = newLayer;
}

bool SceneObject::IsTemplate() const {
    return World::Exists() && scene == World::Get().templates.get();
}

void SceneObject::SetActive(bool active) {
    MainThread::Assert();
    if (activeSelf == active)
        return;
    // The object's own switch is stored even when nothing can run now. Under an inactive parent,
    // switching on changes just this flag and activeInHierarchy stays false.
    activeSelf = active;
    if (destroying || IsTemplate())
        return;
    const bool parentActive = !transform.parent || transform.parent->Object().activeInHierarchy;
    if (active && parentActive)
        World::Get().Activate(*this);
    else if (!active && activeInHierarchy)
        World::Get().Deactivate(*this);
}

Component& SceneObject::AddComponent(const TypeInfo& type) {
    return AddComponent(type, [](Component&) {});
}

Component& SceneObject::AddComponent(const TypeInfo& type, FunctionRef<void(Component&)> configure) {
    MainThread::Assert();
    if (!type.Is(TypeOf<Component>()))
        throw TypeError(fmt::format("{} is no component", type.name));
    if (!type.CanCreate())
        throw TypeError(
            fmt::format("{} cannot be added, since it is abstract or cannot be made by default", type.name));
    if (destroying)
        throw DeadRefError(fmt::format("added {} to the destroyed object {}", type.name, name));

    // Upcast finds the Component part of the new instance, which need not lie at its start when
    // the class has several bases. The unique_ptr then owns it until Attach takes over.
    std::unique_ptr<Component> owned(static_cast<Component*>(type.Upcast(type.construct(), TypeOf<Component>())));
    Component& added = *owned;
    World& world = World::Get();
    // Attached before `configure` runs, so that the callback gets a component that already belongs
    // to its object. If it throws, the half-configured component is destroyed and the caller gets
    // the exception.
    world.Attach(*this, std::move(owned), type);
    try {
        configure(added);
    } catch (...) {
        world.DestroyNow(added);
        throw;
    }
    if (activeInHierarchy) {
        Component* const arrived[]{&added};
        world.Bring(arrived);
    }
    return added;
}

Ref<Component> SceneObject::GetComponent(const TypeInfo& type) const {
    Component* found = nullptr;
    Search(Scope::Own, Inactive::Include, [&](Component& component) {
        // A derived class matches too. The first match wins, and the transform is visited before
        // the other components.
        if (!component.GetType().Is(type))
            return false;
        found = &component;
        return true;
    });
    return found;
}

void SceneObject::Notify(Audience audience, FunctionRef<void(Component&)> deliver) {
    // The receivers are gathered first, since a callback may add or remove components and so upset
    // a walk over the list itself.
    std::vector<Ref<Component>> audienceNow;
    for (const std::unique_ptr<Component>& component : components)
        if (audience == Audience::All ? component->lifecycle.created && !component->lifecycle.destroying
                                      : component->lifecycle.live)
            audienceNow.emplace_back(component.get());
    for (const Ref<Component>& ref : audienceNow) {
        // An earlier callback may have destroyed or disabled this receiver, so it is checked again
        // just before its turn.
        Component* component = ref.Get();
        if (!component || (audience == Audience::Enabled && !component->lifecycle.live))
            continue;
        try {
            deliver(*component);
        } catch (...) {
            LogCurrentException(fmt::format("a notice to {} on {}", component->GetType().name, Path()));
        }
    }
}

bool SceneObject::Search(Scope scope, Inactive inactive, FunctionRef<bool(Component&)> visit) const {
    // The transform counts as a component and comes first. An object being destroyed shows nothing
    // of its own, but the walks still go past it.
    const auto visitOwn = [&](const SceneObject& object) {
        if (object.destroying)
            return false;
        if (visit(object.transform))
            return true;
        for (const std::unique_ptr<Component>& component : object.components)
            if (!component->lifecycle.destroying && visit(*component))
                return true;
        return false;
    };
    const auto skipped = [&](const SceneObject& object) {
        return inactive == Inactive::Skip && !object.activeInHierarchy;
    };

    switch (scope) {
    case Scope::Own: return visitOwn(*this);
    case Scope::Parents:
        if (visitOwn(*this))
            return true;
        for (const Transform* above = transform.parent; above; above = above->parent)
            if (!skipped(above->Object()) && visitOwn(above->Object()))
                return true;
        return false;
    case Scope::Children: {
        if (visitOwn(*this))
            return true;
        // Skipping an inactive child skips all below it. In the Parents walk a skipped object does
        // not end the climb. The lambda gets itself as `self` because it cannot name itself.
        const auto below = [&](const auto& self, const SceneObject& object) -> bool {
            for (const Transform* child : object.transform.children)
                if (!skipped(child->Object()) && (visitOwn(child->Object()) || self(self, child->Object())))
                    return true;
            return false;
        };
        return below(below, *this);
    }
    }
    return false;
}

} // namespace engine
