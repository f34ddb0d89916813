/*
 * Turns the stored element lists of a scenery into live objects in the scene and takes them away
 * again. A load goes from a name to the file's data, then from each template path to one instance
 * per stored element, with an event raised before and after. The `SceneryTier` flag marks a placed
 * object as scenery, and `ClearElements` finds what to destroy by that flag, not through
 * `currentLevelElements`. Loading clears nothing itself, so a second load without a clear adds to
 * what stands there.
 */
#include "match/scenery_data_manager.h"

#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "match/level_data_manager.h"
#include "match/level_element.h"

#include <algorithm>
#include <map>

namespace holdvane {

SceneryDataManager& SceneryDataManager::Instance() {
    static SceneryDataManager manager;
    return manager;
}

std::shared_ptr<SceneryData> SceneryDataManager::ReadScenery(const std::string& sceneryName,
                                                             const std::string& sceneryVariant) {
    // Both names become part of a resource path, so a name that is not plain ends here, before any
    // lookup. An empty variant is valid and means the plain scenery.
    if (!LevelDataManager::IsPlainName(sceneryName) ||
        (!sceneryVariant.empty() && !LevelDataManager::IsPlainName(sceneryVariant)))
        return nullptr;
    const std::string plain = std::string(SceneriesFolder) + "/" + sceneryName;
    std::shared_ptr<SceneryData> data;
    // With the name "Harbour" and the variant "Night" this tries "Sceneries/Harbour_Night" first
    // and "Sceneries/Harbour" after it.
    if (!sceneryVariant.empty()) {
        data = LoadData<SceneryData>(plain + "_" + sceneryVariant, true);
        if (!data) {
            engine::LogError("Scenery Variant {} NOT FOUND! Loading default", sceneryVariant);
        }
    }
    if (!data)
        data = LoadData<SceneryData>(plain, true);
    if (data && data->Settings.Name != sceneryName)
        data->Settings.Name = sceneryName;
    return data;
}

std::shared_ptr<ScenerySettings> SceneryDataManager::LoadScenery(const std::string& sceneryName,
                                                                 const std::string& sceneryVariant) {
    return LoadScenery(ReadScenery(sceneryName, sceneryVariant));
}

std::shared_ptr<ScenerySettings> SceneryDataManager::LoadScenery(const std::shared_ptr<SceneryData>& data) {
    // Null data leaves before the first event, so listeners get neither a start nor a finish for
    // such a load.
    if (!data) {
        engine::LogError("sceneryData == null");
        return nullptr;
    }
    SceneryLoadingStarted.Raise();
    // Templates live for one load only: sceneries change rarely and their templates are big.
    std::map<std::string, engine::Ref<LevelElement>, std::less<>> templates;
    for (const auto& [path, elements] : data->Elements) {
        engine::Ref<LevelElement> original;
        if (const auto cached = templates.find(path); cached != templates.end()) {
            original = cached->second;
        } else {
            if (const auto object =
                    engine::Resources::LoadTemplate(std::string(LevelDataManager::TemplatesFolder) + path))
                original = object->GetComponent<LevelElement>();
            if (!original)
                engine::LogWarning("Scenery element not found");
            // A failed lookup is stored too, as a null reference, so the same path would not be
            // looked up twice in one load.
            templates.emplace(path, original);
        }
        // Only this path's elements are left out; the loop goes on with the other paths and the
        // finished event still comes.
        if (!original) {
            engine::LogError("Element type from scenery data does not exist: {}", path);
            continue;
        }
        for (const auto& element : elements) {
            engine::SceneObject& copy = engine::Instantiate(original->Object());
            const engine::Ref<LevelElement> placed = copy.GetComponent<LevelElement>();
            // Without this flag `GetAllElements` would pass the object over and `ClearElements`
            // would leave it standing.
            placed->SceneryTier = true;
            // A null entry in the data still places an element, with default-made values in place
            // of stored ones.
            placed->SetElementSerializable(element ? element : std::make_shared<LevelElementSerializable>());
            copy.SetName(original->Object().Name());
            placed->elementPath = path;
            currentLevelElements.push_back(placed);
        }
    }
    SceneryLoadingFinished.Raise();
    // The caller gets a settings object of its own, separate from the one inside `data`.
    return std::make_shared<ScenerySettings>(data->Settings);
}

void SceneryDataManager::ClearElementsOfAllTypes() {
    LevelElementManager::ResetGameplayRelatedData();
    for (const engine::Ref<LevelElement>& element : engine::Scenes::FindComponents<LevelElement>())
        engine::Destroy(engine::Ref<engine::SceneObject>(element->Object()));
    currentLevelElements.clear();
}

void SceneryDataManager::ClearElements() {
    // The elements come in a vector built for this call, so destroying them does not disturb the
    // loop. Elements without the scenery flag stay.
    for (const engine::Ref<LevelElement>& element : GetAllElements())
        engine::Destroy(engine::Ref<engine::SceneObject>(element->Object()));
    currentLevelElements.clear();
}

std::vector<engine::Ref<LevelElement>> SceneryDataManager::GetAllElements(bool /*saving*/) {
    std::vector<engine::Ref<LevelElement>> elements;
    for (const engine::Ref<LevelElement>& element : engine::Scenes::FindComponents<LevelElement>())
        if (element->SceneryTier)
            elements.push_back(element);
    return elements;
}

void SceneryDataManager::DestroySceneryElement(const engine::Ref<LevelElement>& element) {
    if (!element)
        return;
    // The entry is removed by comparing references before the object goes. An element that is not
    // in the list is destroyed all the same.
    std::erase_if(currentLevelElements, [&](const engine::Ref<LevelElement>& kept) { return kept == element; });
    engine::Destroy(engine::Ref<engine::SceneObject>(element->Object()));
}

std::vector<std::string> SceneryDataManager::GetSceneryList() {
    std::vector<std::string> names;
    for (const std::string& path : engine::Resources::List(std::string(SceneriesFolder))) {
        const std::size_t slash = path.find_last_of('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // Cuts at the first dot: "Sceneries/Harbour_Night.xml" gives "Harbour_Night", so a variant
        // file is listed under its full name. Files that differ only after that dot give one
        // entry.
        name = name.substr(0, name.find('.'));
        if (std::ranges::find(names, name) == names.end())
            names.push_back(std::move(name));
    }
    return names;
}

} // namespace holdvane
