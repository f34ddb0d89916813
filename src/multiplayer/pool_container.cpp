/*
 * Makes copies of a template object, lends them out and takes them back, so that play reuses
 * objects instead of creating new ones. Get loads the template on first need, then takes a waiting
 * copy from the store or has InstantiateNewCopy make one; Recycle hides a copy and puts it back.
 * Each pool is either local or networked, as the template's own component decides, and keeps two
 * collections for its kind: the copies made and those free. A local copy is known by its position
 * in the list, a networked one by a number derived from its network id. NetworkObjectPool is a
 * separate, simpler queue of session objects.
 */
#include "multiplayer/pool_container.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/session/session_object.h"
#include "level/spawn_manager.h"
#include "multiplayer/networking.h"
#include "multiplayer/pool_object.h"
#include "voxel/objects/debris/brick_pool_container.h"
#include "voxel/objects/debris/brick_pool_object.h"
#include "voxel/objects/debris/pool_container_parameters.h"

#include <algorithm>

namespace holdvane {

namespace {

constexpr std::string_view cloneSuffix = "(Clone)";

} // namespace

// Returns null for an empty path or a type that is not a PoolObject. A null type is accepted and
// means plain PoolObject.
engine::Ref<PoolContainer> PoolContainer::CreatePool(const std::string& templatePath,
                                                     engine::Ref<engine::Transform> itemsRoot,
                                                     const engine::TypeInfo* type) {
    if (templatePath.empty())
        return {};
    if (type && !type->Is(engine::TypeOf<PoolObject>())) {
        engine::LogError("Invalid IPoolObject-type \"{}\" for prefab \"{}\"", type->name, templatePath);
        return {};
    }
    // With a root given, the pool component sits on the root's own object; otherwise a new object
    // is made and serves as the root too.
    engine::SceneObject& host = itemsRoot ? itemsRoot->Object() : engine::SceneObject::Create("Pool " + templatePath);
    const bool bricks = type && type->Is(engine::TypeOf<BrickPoolObject>());
    PoolContainer& pool = bricks ? static_cast<PoolContainer&>(host.AddComponent<BrickPoolContainer>())
                                 : host.AddComponent<PoolContainer>();
    // Assigned after AddComponent, so code that runs while the component is being added must not
    // rely on the path yet.
    pool.templatePath = templatePath;
    pool.itemsRoot = itemsRoot ? itemsRoot : engine::Ref<engine::Transform>(pool.GetTransform());
    pool.overridedType = type ? type : &engine::TypeOf<PoolObject>();
    return pool;
}

void PoolContainer::OnStart() {
    // A pool that was warmed before its start is not filled a second time.
    if (!prewarmed)
        PreWarm();
}

// Lets go of the references without destroying the copies; destroying them is the work of
// DestroyAll.
void PoolContainer::OnDestroy() {
    store.clear();
    allObjects.clear();
    storeMultiplayerSynced.clear();
    allMultiplayerSynced.clear();
}

// Taken from the network id and not from a list position, so it does not depend on the order in
// which copies were made. The narrowing to int can give a negative number, which is fine for a map
// key.
int NetworkIndex(const engine::SessionObject& view) {
    return static_cast<int>(std::hash<std::uint32_t>{}(view.Id()));
}

bool PoolContainer::LoadTemplate() {
    // The template and the flags read from it are set once; after a failed load the next call
    // tries again.
    if (cachedTemplate)
        return true;
    const engine::Ref<engine::SceneObject> found = engine::Resources::LoadTemplate(templatePath);
    if (!found)
        return false;
    cachedTemplate = found;
    cachedScale = found->GetTransform().LocalScale();
    IPoolObject* own = found->GetComponent<IPoolObject>().Get();
    // A template without a pool component of its own gets one of overridedType added to each copy.
    // It also counts as local, since both flags below need that component.
    needToAddPoolObject = own == nullptr;
    prewarmDisabled = own && own->DisablePrewarm();
    isMultiplayerSynced = own && own->IsMultiplayerSynced();
    if (!overridedType)
        overridedType = &engine::TypeOf<PoolObject>();
    // The networked maps grow as they need; a local pool holds its fill ahead of play without growing.
    if (!isMultiplayerSynced) {
        // A count of 10 reserves 32 places, a count of 100 reserves 100.
        const std::size_t capacity = static_cast<std::size_t>(std::max(32, preWarmCount));
        store.reserve(capacity);
        allObjects.reserve(capacity);
    }
    return true;
}

void PoolContainer::PreWarm() {
    // Set before loading, so OnStart does not repeat an attempt that failed.
    prewarmed = true;
    if (!LoadTemplate() || prewarmDisabled)
        return;
    // New copies have just been through Init, so Recycle is told to leave out their Reset. A copy
    // that could not be made arrives as null, which Recycle ignores.
    skipReset = true;
    for (int i = 0; i < preWarmCount; ++i)
        Recycle(InstantiateNewCopy({}));
    skipReset = false;
}

// Builds one copy, registers it and returns it inactive; it does not enter the store, as the
// caller is its first user. Failure gives null, and an exception is logged here instead of
// reaching the caller.
engine::Ref<IPoolObject> PoolContainer::InstantiateNewCopy(const Callback& callback) {
    try {
        engine::SceneObject* spawned = nullptr;
        engine::Ref<engine::SessionObject> view;
        // A networked pool's template carries its pooled-object component, so nothing is added to its copies.
        if (isMultiplayerSynced) {
            // Spawned for every peer at the origin; the user places it when it takes it.
            const engine::Ref<Networking> networking = Networking::Instance();
            view = networking ? networking->Spawn(templatePath, engine::Vector3(0), engine::Quaternion(1, 0, 0, 0), {})
                              : engine::Ref<engine::SessionObject>{};
            if (!view)
                return {};
            spawned = &view->Object();
        } else {
            spawned = &engine::Instantiate(*cachedTemplate, {.active = false});
        }
        engine::SceneObject& made = *spawned;
        // The cast gives null when the added type does not implement IPoolObject, which the next
        // test catches.
        IPoolObject* copy = needToAddPoolObject ? dynamic_cast<IPoolObject*>(&made.AddComponent(*overridedType))
                                                : made.GetComponent<IPoolObject>().Get();
        if (!copy) {
            if (!view)
                engine::DestroyImmediately(made);
            return {};
        }
        // Comes before Init, so that a copy can already reach its pool there.
        copy->SetPoolContainer(*this);
        copy->Init();
        engine::Transform& transform = made.GetTransform();
        transform.SetParent(itemsRoot, engine::Keep::LocalPose);
        // Puts the template's scale back after the change of parent.
        transform.SetLocalScale(cachedScale);
        made.SetActive(false);
        std::string name = made.Name();
        // "Brick(Clone)" becomes "Brick".
        if (name.ends_with(cloneSuffix))
            made.SetName(name.substr(0, name.size() - cloneSuffix.size()));
        if (view) {
            // The index is the key under which the next line registers the copy, so it has to be
            // set first.
            copy->SetObjectIndex(NetworkIndex(*view));
            RegisterNetworkingCopy(*copy);
        } else {
            // The size before the insertion is the position the copy will get: 0 for the first, 1
            // for the second. GetWithIndex depends on this, so single entries must not be erased
            // from allObjects.
            copy->SetObjectIndex(static_cast<int>(allObjects.size()));
            allObjects.emplace_back(copy);
        }
        if (callback)
            callback(*copy);
        return copy;
    } catch (const std::exception& error) {
        engine::LogError("Pool {} could not make a copy: {}", templatePath, error.what());
        return {};
    }
}

// The callback runs on a new and on a reused copy alike, before it is returned. With
// `allowedToFail` an empty store gives null instead of a new copy. The copy is handed over as the
// store held it; activating it is left to the caller.
engine::Ref<IPoolObject> PoolContainer::Get(const Callback& callback, bool allowedToFail) {
    if (!LoadTemplate())
        return {};
    if (isMultiplayerSynced) {
        while (!storeMultiplayerSynced.empty()) {
            // Held in a local reference because the erase below destroys the map entry.
            const engine::Ref<IPoolObject> copy = storeMultiplayerSynced.begin()->second;
            storeMultiplayerSynced.erase(storeMultiplayerSynced.begin());
            if (!copy)
                continue;
            if (callback)
                callback(*copy);
            return copy;
        }
        return allowedToFail ? engine::Ref<IPoolObject>{} : InstantiateNewCopy(callback);
    }
    while (!store.empty()) {
        // The copy stored last is reused first, and taking it from the back moves no other
        // entries.
        const engine::Ref<IPoolObject> copy = store.back();
        if (!copy) {
            // Destroyed while it waited; nobody can use it.
            store.pop_back();
            continue;
        }
        if (!copy->ReadyToUse())
            // It stays in the store for a later request.
            return InstantiateNewCopy(callback);
        store.pop_back();
        if (callback)
            callback(*copy);
        return copy;
    }
    if (allowedToFail)
        return {};
    return InstantiateNewCopy(callback);
}

bool PoolContainer::InStore(const IPoolObject* copy) const {
    return std::any_of(store.begin(), store.end(), [copy](const auto& held) { return held.Get() == copy; });
}

void PoolContainer::Recycle(engine::Ref<IPoolObject> copy) {
    if (!copy)
        return;
    // Reset runs while the copy is still active and under its user's parent; the two steps after
    // it change both.
    if (!skipReset)
        copy->Reset();
    copy->PoolTransform().SetParent(GetTransform(), engine::Keep::LocalPose);
    copy->SetActive(false);
    // Both branches ignore a copy that is already waiting. Stored twice, it would be handed to two
    // users at once.
    if (isMultiplayerSynced)
        storeMultiplayerSynced.try_emplace(copy->ObjectIndex(), copy);
    else if (!InStore(copy.Get()))
        store.push_back(copy);
}

void PoolContainer::RegisterNetworkingCopy(IPoolObject& copy) {
    allMultiplayerSynced[copy.ObjectIndex()] = engine::Ref<IPoolObject>(&copy);
}

std::string PoolContainer::ManagerID() const {
    return Manager ? Manager->ID : std::string();
}

// Counts entries, including those whose object has been destroyed since.
int PoolContainer::Count() const {
    return static_cast<int>(isMultiplayerSynced ? allMultiplayerSynced.size() : allObjects.size());
}

int PoolContainer::FreeCount() const {
    return static_cast<int>(isMultiplayerSynced ? storeMultiplayerSynced.size() : store.size());
}

engine::Ref<IPoolObject> PoolContainer::GetWithIndex(int index) {
    if (isMultiplayerSynced) {
        if (const auto found = allMultiplayerSynced.find(index); found != allMultiplayerSynced.end())
            return found->second;
        // Collected for the error message alone; a successful lookup has returned by now.
        std::string registered;
        for (const auto& [known, copy] : allMultiplayerSynced)
            registered += std::to_string(known) + ". ";
        engine::LogError("Requested Networking object not found, spawnerID {} /Object: {} / Id {}, Registered: {}",
                         ManagerID(), templatePath, index, registered);
        return {};
    }
    // The bounds test covers negative indexes too, which the cast below would turn into huge
    // positions.
    if (index < 0 || index >= static_cast<int>(allObjects.size())) {
        engine::LogError("Requested index was out of bounds, spawnerID {} /Object: {} / Id {}", ManagerID(),
                         templatePath, index);
        return {};
    }
    return allObjects[static_cast<std::size_t>(index)];
}

// Takes back the copies still in use and skips those in the store. Networked copies are not kept
// in allObjects, so they are not affected.
void PoolContainer::RecycleAll() {
    if (!cachedTemplate)
        return;
    // Recycling changes nothing in the list of all copies, only the store.
    for (const engine::Ref<IPoolObject>& copy : std::vector(allObjects))
        if (copy && !InStore(copy.Get()))
            Recycle(copy);
}

void PoolContainer::ResetAll() {
    if (!cachedTemplate)
        return;
    // Unlike RecycleAll this reaches waiting copies as well, and leaves the copies in use where
    // they are.
    for (const engine::Ref<IPoolObject>& copy : std::vector(allObjects))
        if (copy)
            copy->Reset();
}

void PoolContainer::InitAll() {
    if (!cachedTemplate)
        return;
    for (const engine::Ref<IPoolObject>& copy : std::vector(allObjects))
        if (copy)
            copy->Init();
}

void PoolContainer::DestroyAll() {
    if (!cachedTemplate || isMultiplayerSynced)
        return;
    for (const engine::Ref<IPoolObject>& copy : allObjects) {
        if (!copy)
            continue;
        // Caught per copy, so one failure does not keep the rest from being destroyed.
        try {
            engine::DestroyImmediately(engine::Ref<engine::SceneObject>(copy->PoolSceneObject()));
        } catch (const std::exception& error) {
            engine::LogError("Pool {} could not destroy a copy: {}", templatePath, error.what());
        }
    }
    // Both lists go together, or the store would keep entries for destroyed copies. Numbering
    // starts at 0 again, and the cached template stays, so the pool can be used further.
    allObjects.clear();
    store.clear();
}

// Added at the back while GetFromPool takes from the front, so the object that has waited longest
// is reused first.
void NetworkObjectPool::ReturnToPool(engine::Ref<engine::SessionObject> object) {
    free.push_back(std::move(object));
}

engine::Ref<engine::SessionObject> NetworkObjectPool::GetFromPool(const engine::Vector3& position,
                                                                  const engine::Quaternion& rotation,
                                                                  engine::Ref<engine::Transform> parent) {
    while (!free.empty()) {
        const engine::Ref<engine::SessionObject> object = free.front();
        free.erase(free.begin());
        if (!object) {
            engine::LogWarning("Recycled object was destroyed - not re-using!");
            continue;
        }
        engine::Transform& transform = object->GetTransform();
        transform.SetParent(parent, engine::Keep::LocalPose);
        // The pose follows the change of parent, because keeping the local pose under a new parent
        // shifts the object in the world.
        transform.SetPosition(position);
        transform.SetRotation(rotation);
        return object;
    }
    // Null means that nothing usable was waiting, and the caller has to provide an object itself.
    return {};
}

void NetworkObjectPool::Clear() {
    for (const engine::Ref<engine::SessionObject>& object : free)
        if (object) {
            engine::LogInfo("Destroying pooled object: {}", object->Object().Name());
            engine::Destroy(engine::Ref<engine::SceneObject>(object->Object()));
        }
    free.clear();
}

void PoolContainer::Describe(engine::TypeBuilder<PoolContainer>& type) {
    type.Base<engine::Component>();
    type.Field("_templatePath", &PoolContainer::templatePath).With(engine::ResourcePath());
    type.Field("preWarmCount", &PoolContainer::preWarmCount);
}

} // namespace holdvane
