/*
 * Copies object trees into the running world and destroys objects and components, at once or
 * later. One TreeCopier serves a whole copy: CopyTree builds objects and bare components and
 * records the counterpart of each, then CopyFields fills in the fields, for which that record must
 * be complete. The placement is applied next, and Activate comes last so that callbacks meet a
 * finished tree. Destroy only puts an entry with its time on the world's due list.
 */
#include "engine/core/main_thread.h"
#include "engine/core/time.h"
#include "engine/reflect/copy.h"
#include "engine/scene/world.h"

#include <unordered_map>

namespace engine {

// Goes depth first, an object's components before its children, and appends the copy after its new
// siblings. The local position, rotation and scale are taken as they are, so under a different
// parent the copy may stand elsewhere in the world.
SceneObject& TreeCopier::CopyTree(const SceneObject& original, Transform* parent, Scene& scene) {
    SceneObject& copy = world.NewObject(original.name, scene);
    copy.tag = original.tag;
    copy.layer = original.layer;
    copy.activeSelf = original.activeSelf;
    copy.transform.localPosition = original.transform.localPosition;
    copy.transform.localRotation = original.transform.localRotation;
    copy.transform.localScale = original.transform.localScale;
    copy.transform.parent = parent;
    (parent ? parent->children : scene.roots).push_back(&copy.transform);
    // Objects and transforms are recorded as well as components, since fields may refer to any of
    // them.
    counterparts[&original] = &copy;
    counterparts[&original.transform] = &copy.transform;

    for (const std::unique_ptr<Component>& component : original.components) {
        // What is being destroyed gets no counterpart, so a reference to it from the copied tree
        // goes on naming the original.
        if (component->lifecycle.destroying)
            continue;
        const TypeInfo& type = component->GetType();
        if (!type.CanCreate()) {
            LogError("{} on {} was left out of the copy: it cannot be made", type.name, original.Path());
            continue;
        }
        // The new instance comes as an untyped pointer to its concrete class. Upcast must find its
        // Component part before the static_cast, as the two addresses may differ.
        std::unique_ptr<Component> made(static_cast<Component*>(type.Upcast(type.construct(), TypeOf<Component>())));
        made->lifecycle.enabled = component->lifecycle.enabled;
        // Taken before the move below, which leaves the pointer empty.
        Component& counterpart = *made;
        world.Attach(copy, std::move(made), type);
        counterparts[component.get()] = &counterpart;
        components.emplace_back(component.get(), &counterpart);
    }
    for (const Transform* child : original.transform.children)
        if (!child->Object().destroying)
            CopyTree(child->Object(), &copy.transform, scene);
    return copy;
}

void TreeCopier::CopyFields() {
    // References within the tree move to the copy and others stay. A button that names a label
    // beneath the same root gets the copied label, but one that names a window outside it keeps
    // that window.
    const auto map = [this](Tracked* original) -> Tracked* {
        const auto found = counterparts.find(original);
        return found == counterparts.end() ? original : found->second;
    };
    for (const auto& [original, copy] : components) {
        const TypeInfo& type = copy->GetType();
        try {
            // Casting to void pointers gives the start of the most derived object, which is what
            // the concrete type describes. A Component pointer might point further in.
            CopyValue(type, dynamic_cast<const void*>(original), dynamic_cast<void*>(copy), map);
        } catch (...) {
            LogCurrentException(fmt::format("copying {} of {}", type.name, original->Object().Path()));
        }
    }
}

// Changes the flag alone, with no callbacks, so it belongs before Activate.
void TreeCopier::SetActiveSelf(SceneObject& copy, bool active) {
    copy.activeSelf = active;
}

void TreeCopier::Activate(SceneObject& copy) {
    const Transform* parent = copy.transform.parent;
    // Templates stay inert. A copy without a parent needs only its own flag, while one under an
    // inactive parent is left unactivated here.
    if (copy.activeSelf && !copy.IsTemplate() && (!parent || parent->Object().activeInHierarchy))
        world.Activate(copy);
}

namespace {

SceneObject& CopyPlaced(TreeCopier& copier, const SceneObject& original, const Placement& placement) {
    MainThread::Assert();
    if (!original.Life().IsAlive())
        throw DeadRefError(fmt::format("copied the destroyed object {}", original.Name()));
    // Asks whether a parent was given, not whether it is still alive: only one that was never set
    // makes the copy a root of the active scene.
    Transform* parent = placement.parent.Life().IsSet() ? &*placement.parent : nullptr;
    Scene& scene = parent ? parent->Object().GetScene() : Scenes::Active();
    SceneObject& copy = copier.CopyTree(original, parent, scene);
    // Only the root is renamed: "Door" becomes "Door(Clone)" and its children keep their names.
    copy.SetName(copy.Name() + "(Clone)");
    copier.CopyFields();
    // Each part of the placement is optional, and one left out keeps what was copied from the
    // original.
    if (placement.position)
        copy.GetTransform().SetPosition(*placement.position);
    if (placement.rotation)
        copy.GetTransform().SetRotation(*placement.rotation);
    if (placement.active)
        copier.SetActiveSelf(copy, *placement.active);
    return copy;
}

} // namespace

SceneObject& Instantiate(const SceneObject& original, const Placement& placement) {
    TreeCopier copier(World::Get());
    SceneObject& copy = CopyPlaced(copier, original, placement);
    copier.Activate(copy);
    return copy;
}

Component& InstantiateComponent(const Component& original, const Placement& placement) {
    TreeCopier copier(World::Get());
    SceneObject& copy = CopyPlaced(copier, original.Object(), placement);
    copier.Activate(copy);
    // The tree was copied from the object that holds the original, so the record leads to the
    // matching component in the new tree.
    return *static_cast<Component*>(copier.CounterpartOf(original));
}

void Destroy(Ref<SceneObject> object, float delay) {
    MainThread::Assert();
    // A negative delay counts as 0. Even then the object is not destroyed within this call, unlike
    // with DestroyImmediately.
    if (object)
        World::Get().due.push_back({object, {}, Time::PreciseNow() + std::max(delay, 0.f)});
}

void Destroy(Ref<Component> component, float delay) {
    MainThread::Assert();
    if (component)
        World::Get().due.push_back({{}, component, Time::PreciseNow() + std::max(delay, 0.f)});
}

void DestroyImmediately(Ref<SceneObject> object) {
    MainThread::Assert();
    if (SceneObject* alive = object.Get())
        World::Get().DestroyNow(*alive);
}

void DestroyImmediately(Ref<Component> component) {
    MainThread::Assert();
    if (Component* alive = component.Get())
        World::Get().DestroyNow(*alive);
}

} // namespace engine
