/*
 * Turns a level name and group into placed scene objects. GetLevelData checks the names and reads
 * the file, LoadLevel remembers the request and walks the records, and LoadLevelElement skips what
 * the device is too slow for, copies the template from TemplateFor and hands the copy its record.
 * The last loaded data, vehicle type and difficulty stay behind for restarts and vehicle reloads,
 * so a LoadLevel by name has to come before those. Placed elements are tracked in one list that
 * ClearLevel empties, while templates and level lists are cached until Reset.
 */
#include "match/level_data_manager.h"

#include "engine/core/log.h"
#include "engine/resources/asset.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "framework/serialization/binary_serializer.h"
#include "match/game_config.h"
#include "match/level_element.h"
#include "presentation/performance/device_performance.h"
#include "voxel/objects/decorations/voxel_decoration_processor.h"
#include "worldmap/progress/world_handler.h"

#include <algorithm>
#include <charconv>

namespace holdvane {

namespace {

// Gives the absent value only when the parameter is not set. Text that is not entirely an int
// gives 0: "12" yields 12, while "12a", an empty text and a number too large for int yield 0.
int TierParameter(const std::string& group, const std::string& level, const std::string& name, int absent) {
    std::string text;
    if (!GameConfigDataManager::Instance().Config().TryGetCustomParameter(group, level, name, text))
        return absent;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

} // namespace

std::unique_ptr<LevelDataManager>& LevelDataManager::Slot() {
    static std::unique_ptr<LevelDataManager> manager;
    return manager;
}

// Builds the manager on first use; the created flag is kept apart from the slot so that Exists()
// can answer without building one.
LevelDataManager& LevelDataManager::Instance() {
    auto& manager = Slot();
    if (!manager) {
        manager = std::make_unique<LevelDataManager>();
        created = true;
    }
    return *manager;
}

void LevelDataManager::Reset() {
    Slot().reset();
    created = false;
}

bool LevelDataManager::IsPlainName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

std::shared_ptr<LevelData> LevelDataManager::GetLevelData(const std::string& levelName, const std::string& levelGroup) {
    if (!IsPlainName(levelName) || !IsPlainName(levelGroup)) {
        engine::LogWarning("No level \"{}\" in group \"{}\": the names must not hold a path", levelName, levelGroup);
        return nullptr;
    }
    const std::string path = std::string(LevelsFolder) + "/" + levelGroup + "/" + levelName;
    std::string fault;
    std::shared_ptr<LevelData> data;
    // The baked data file first; without one, or with an empty one, the same bytes as a text file.
    engine::Bytes bytes;
    const auto file = engine::Resources::Load<BinaryDataObject>(path);
    if (file && !file->data.empty()) {
        bytes = file->data;
    } else {
        // This is logged even when the text file then supplies the level; "True" means that the
        // data file was missing, "False" that it was empty.
        engine::LogError("d == null {}", file ? "False" : "True");
        if (const auto text = engine::Resources::Load<engine::TextAsset>(path))
            bytes.assign(text->contents.begin(), text->contents.end());
    }
    if (bytes.empty()) {
        fault = file ? "the file is empty" : "the file is missing";
    } else {
        // A damaged file must not end the load with an exception: the message becomes the fault
        // and the caller gets null.
        try {
            data = Velmoran::BinarySerializer::Deserialize(engine::TypeOf<LevelData>(), bytes).ShareAs<LevelData>();
            if (!data)
                fault = "it holds no level";
        } catch (const std::exception& error) {
            fault = error.what();
        }
    }
    if (!data)
        engine::LogError("The level file {}{} cannot be played: {}", path, BinaryDataObject::DataExtension, fault);
    return data;
}

std::shared_ptr<LevelSettings> LevelDataManager::LoadLevel(const std::string& levelName, const std::string& levelGroup,
                                                           const std::string& vehicleType,
                                                           const std::string& difficulty) {
    lastLevelName = levelName;
    lastLevelGroup = levelGroup;
    // Set before anything is placed, because TemplateFor builds the vehicle's path from the type
    // and difficulty.
    lastVehicleType = vehicleType;
    lastDifficulty = difficulty;
    lastLoadedLevelData = GetLevelData(levelName, levelGroup);
    VoxelLevel::WorldHandler::SetLastChallenge(levelGroup, levelName);
    return LoadLevel(lastLoadedLevelData);
}

std::shared_ptr<LevelSettings> LevelDataManager::LoadLevel(std::shared_ptr<LevelData> data) {
    engine::LogInfo(">>>Load level {}", data ? data->Settings.LevelName : std::string());
    // Null data replaces the last level too, so after a failed load a restart places nothing and
    // ReloadVehicle() gives null.
    lastLoadedLevelData = data;
    if (!data)
        return nullptr;
    LevelLoadingStarted.Raise();
    // The affectors of the last level's cars are gone; the new cars make their own once they drive.
    VoxelDecorationProcessor::DisableAffectors();
    engine::Resources::UnloadUnused();
    for (const auto& [path, elements] : data->Elements)
        for (const auto& element : elements)
            LoadLevelElement(element, path);
    LevelLoadingFinished.Raise();
    // The caller gets its own settings object, so changing its name or time leaves the kept level
    // as it was for a restart.
    return std::make_shared<LevelSettings>(data->Settings);
}

void LevelDataManager::LoadLevel() {
    if (lastLoadedLevelData)
        LoadLevel(lastLoadedLevelData);
}

engine::Ref<LevelElement> LevelDataManager::TemplateFor(const std::string& elementPath) {
    // Never cached, since the result depends on the last vehicle type and difficulty. The part
    // before "/Car" is ignored: with type "van" and difficulty "hard" the template is
    // "Prefabs/PerLevel/Vehicles/van/hard/Car".
    if (elementPath.ends_with(VehiclePlacementID)) {
        const auto object = engine::Resources::LoadTemplate(std::string(TemplatesFolder) + "Vehicles/" +
                                                            lastVehicleType + "/" + lastDifficulty + "/Car");
        return object ? object->GetComponent<LevelElement>() : engine::Ref<LevelElement>();
    }
    // A template released since it was cached is read again; one that was missing stays missing.
    if (const auto cached = elementInstances.find(elementPath);
        cached != elementInstances.end() && (cached->second || !cached->second.Life().IsSet()))
        return cached->second;
    engine::Ref<LevelElement> element;
    if (const auto object = engine::Resources::LoadTemplate(std::string(TemplatesFolder) + elementPath))
        element = object->GetComponent<LevelElement>();
    if (!element)
        engine::LogWarning("Element not found at {}", elementPath);
    // A failed search is stored as well, which limits the warning above to one per path. Assigning
    // is needed because a released template may still have an entry here.
    elementInstances.insert_or_assign(elementPath, element);
    return element;
}

engine::Ref<LevelElement> LevelDataManager::LoadLevelElement(const std::shared_ptr<LevelElementSerializable>& element,
                                                             const std::string& elementPath) {
    if (element && element->ElementParameters) {
        const auto found =
            element->ElementParameters->find(engine::Boxed::Of(LevelElementParameters::MinimumPerformanceClass));
        if (found != element->ElementParameters->end()) {
            // A value of another type leaves -1, which shuts out only devices numbered -1 or
            // lower.
            std::int32_t minimum = -1;
            if (const auto* named = found->second.As<Velmoran::DevicePerformanceClass>())
                minimum = static_cast<std::int32_t>(*named);
            else if (const auto* number = found->second.As<int>())
                minimum = *number;
            const auto device = static_cast<std::int32_t>(DevicePerformance::Instance().PerformanceClass());
            // With a minimum of 1, devices of class 0 and 1 skip the element and class 2 places
            // it.
            if (minimum >= device)
                return {};
        }
    }
    const engine::Ref<LevelElement> original = TemplateFor(elementPath);
    if (!original) {
        engine::LogWarning("Element instance not found {}", elementPath);
        return {};
    }
    engine::SceneObject& copy = engine::Instantiate(original->Object());
    copy.SetName(original->Object().Name());
    const engine::Ref<LevelElement> placed = copy.GetComponent<LevelElement>();
    // The element shares the record with the loaded level rather than copying it, so parameters it
    // saves later show up there and in a restart. Without a record it gets a default one with an
    // empty list.
    placed->SetElementSerializable(element ? element : std::make_shared<LevelElementSerializable>());
    // Set after the record, so ElementParametersLoaded() runs before this path is filled in.
    placed->elementPath = elementPath;
    currentLevelElements.push_back(placed);
    return placed;
}

engine::Ref<LevelElement> LevelDataManager::LoadLevelElement(const std::string& type, const std::string& /*gameMode*/,
                                                             const std::string& /*vehicleType*/) {
    auto record = std::make_shared<LevelElementSerializable>();
    // No list, rather than an empty one, makes a LevelElement skip ElementParametersLoaded() and
    // keep the performance class it has.
    record->ElementParameters.reset();
    return LoadLevelElement(record, type);
}

engine::Ref<LevelElement> LevelDataManager::ReloadVehicle() {
    if (!lastLoadedLevelData)
        return {};
    for (const auto& [path, elements] : lastLoadedLevelData->Elements)
        if (path.ends_with(VehiclePlacementID))
            return elements.empty() ? engine::Ref<LevelElement>() : LoadLevelElement(elements.front(), path);
    return {};
}

void LevelDataManager::DestroyVehicle() {
    for (const engine::Ref<LevelElement>& element : LevelElementManager::Instance().elements)
        if (element && element->elementPath.ends_with(VehiclePlacementID)) {
            DestroyLevelElement(element);
            // Stops at once, so the loop never goes on over a list that the destruction may have
            // changed.
            return;
        }
}

void LevelDataManager::DestroyLevelElement(const engine::Ref<LevelElement>& element) {
    if (!element)
        return;
    std::erase(currentLevelElements, element);
    engine::Destroy(engine::Ref<engine::SceneObject>(element->Object()));
}

// An empty or refused group is cached as an empty list. The returned reference stays good until
// Reset(), as adding map entries moves none.
const std::vector<std::string>& LevelDataManager::GetLevelList(const std::string& levelGroup) {
    if (const auto found = levelListCache.find(levelGroup); found != levelListCache.end())
        return found->second;
    std::vector<std::string> names;
    if (IsPlainName(levelGroup))
        for (const std::string& path : engine::Resources::List(std::string(LevelsFolder) + "/" + levelGroup)) {
            const std::size_t slash = path.find_last_of('/');
            std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
            // Cuts at the first dot: "Levels/city/level2.v1.txt" becomes "level2".
            name = name.substr(0, name.find('.'));
            // Two files of one level, such as its data and its text form, differ only after the
            // dot and count once.
            if (std::ranges::find(names, name) == names.end())
                names.push_back(std::move(name));
        }
    std::ranges::sort(names);
    return levelListCache[levelGroup] = std::move(names);
}

std::vector<std::string> LevelDataManager::GetLevelList(const std::string& levelGroup, int playerTier,
                                                        bool isLowMemory) {
    std::vector<std::string> kept;
    const GameConfig& config = GameConfigDataManager::Instance().Config();
    for (const std::string& level : GetLevelList(levelGroup)) {
        std::string ignored;
        if (isLowMemory && config.TryGetCustomParameter(levelGroup, level, "LowMemoryExcluded", ignored))
            continue;
        // Both ends are included: a minimum of 3 and a maximum of 5 keep tiers 3 to 5. Without
        // limits the range is -1 to 9999.
        if (playerTier < TierParameter(levelGroup, level, "MinPlayerTier", -1) ||
            playerTier > TierParameter(levelGroup, level, "MaxPlayerTier", 9999))
            continue;
        kept.push_back(level);
    }
    return kept;
}

void LevelDataManager::ClearLevel() {
    // Elements with a SceneryTier stay in the scene but leave the list, so a later ClearLevel()
    // does not touch them either.
    for (const engine::Ref<LevelElement>& element : currentLevelElements)
        if (element && !element->SceneryTier)
            engine::Destroy(engine::Ref<engine::SceneObject>(element->Object()));
    currentLevelElements.clear();
}

} // namespace holdvane
