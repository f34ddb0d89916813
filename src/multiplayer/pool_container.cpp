#include "multiplayer/pool_container.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "level/spawn_manager.h"
#include "multiplayer/pool_object.h"
#include "voxel/objects/debris/brick_pool_container.h"
#include "voxel/objects/debris/brick_pool_object.h"
#include "voxel/objects/debris/pool_container_parameters.h"

#include <algorithm>

namespace holdvane {

namespace {

constexpr std::string_view cloneSuffix = "(Clone)";

} // namespace

engine::Ref<PoolContainer> PoolContainer::CreatePool(const std::string& templatePath,
                                                     engine::Ref<engine::Transform> itemsRoot,
                                                     const engine::TypeInfo* type) {
    if (templatePath.empty())
        return {};
    if (type && !type->Is(engine::TypeOf<PoolObject>())) {
        engine::LogError("Invalid IPoolObject-type \"{}\" for prefab \"{}\"", type->name, templatePath);
        return {};
    }
    engine::SceneObject& host = itemsRoot ? itemsRoot->Object() : engine::SceneObject::Create("Pool " + templatePath);
    const bool bricks = type && type->Is(engine::TypeOf<BrickPoolObject>());
    PoolContainer& pool = bricks ? static_cast<PoolContainer&>(host.AddComponent<BrickPoolContainer>())
                                 : host.AddComponent<PoolContainer>();
    pool.templatePath = templatePath;
    pool.itemsRoot = itemsRoot ? itemsRoot : engine::Ref<engine::Transform>(pool.GetTransform());
    pool.overridedType = type ? type : &engine::TypeOf<PoolObject>();
    return pool;
}

void PoolContainer::OnStart() {
    if (!prewarmed)
        PreWarm();
}

void PoolContainer::OnDestroy() {
    store.clear();
    allObjects.clear();
}

bool PoolContainer::LoadTemplate() {
    if (cachedTemplate)
        return true;
    const engine::Ref<engine::SceneObject> found = engine::Resources::LoadTemplate(templatePath);
    if (!found)
        return false;
    cachedTemplate = found;
    cachedScale = found->GetTransform().LocalScale();
    IPoolObject* own = found->GetComponent<IPoolObject>().Get();
    needToAddPoolObject = own == nullptr;
    prewarmDisabled = own && own->DisablePrewarm();
    if (!overridedType)
        overridedType = &engine::TypeOf<PoolObject>();
    const std::size_t capacity = static_cast<std::size_t>(std::max(32, preWarmCount));
    store.reserve(capacity);
    allObjects.reserve(capacity);
    return true;
}

void PoolContainer::PreWarm() {
    prewarmed = true;
    if (!LoadTemplate() || prewarmDisabled)
        return;
    skipReset = true;
    for (int i = 0; i < preWarmCount; ++i)
        Recycle(InstantiateNewCopy({}));
    skipReset = false;
}

engine::Ref<IPoolObject> PoolContainer::InstantiateNewCopy(const Callback& callback) {
    try {
        engine::SceneObject& made = engine::Instantiate(*cachedTemplate, {.active = false});
        IPoolObject* copy = needToAddPoolObject ? dynamic_cast<IPoolObject*>(&made.AddComponent(*overridedType))
                                                : made.GetComponent<IPoolObject>().Get();
        if (!copy) {
            engine::DestroyImmediately(made);
            return {};
        }
        copy->SetPoolContainer(*this);
        copy->Init();
        engine::Transform& transform = made.GetTransform();
        transform.SetParent(itemsRoot, engine::Keep::LocalPose);
        transform.SetLocalScale(cachedScale);
        made.SetActive(false);
        std::string name = made.Name();
        if (name.ends_with(cloneSuffix))
            made.SetName(name.substr(0, name.size() - cloneSuffix.size()));
        copy->SetObjectIndex(static_cast<int>(allObjects.size()));
        allObjects.emplace_back(copy);
        if (callback)
            callback(*copy);
        return copy;
    } catch (const std::exception& error) {
        engine::LogError("Pool {} could not make a copy: {}", templatePath, error.what());
        return {};
    }
}

engine::Ref<IPoolObject> PoolContainer::Get(const Callback& callback, bool allowedToFail) {
    if (!LoadTemplate())
        return {};
    while (!store.empty()) {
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
    if (!skipReset)
        copy->Reset();
    copy->PoolTransform().SetParent(GetTransform(), engine::Keep::LocalPose);
    copy->SetActive(false);
    if (!InStore(copy.Get()))
        store.push_back(copy);
}

std::string PoolContainer::ManagerID() const {
    return Manager ? Manager->ID : std::string();
}

engine::Ref<IPoolObject> PoolContainer::GetWithIndex(int index) {
    if (index < 0 || index >= static_cast<int>(allObjects.size())) {
        engine::LogError("Requested index was out of bounds, spawnerID {} /Object: {} / Id {}", ManagerID(),
                         templatePath, index);
        return {};
    }
    return allObjects[static_cast<std::size_t>(index)];
}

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
    if (!cachedTemplate)
        return;
    for (const engine::Ref<IPoolObject>& copy : allObjects) {
        if (!copy)
            continue;
        try {
            engine::DestroyImmediately(engine::Ref<engine::SceneObject>(copy->PoolSceneObject()));
        } catch (const std::exception& error) {
            engine::LogError("Pool {} could not destroy a copy: {}", templatePath, error.what());
        }
    }
    allObjects.clear();
    store.clear();
}

void PoolContainer::Describe(engine::TypeBuilder<PoolContainer>& type) {
    type.Base<engine::Component>();
    type.Field("_templatePath", &PoolContainer::templatePath).With(engine::ResourcePath());
    type.Field("preWarmCount", &PoolContainer::preWarmCount);
}

} // namespace holdvane
