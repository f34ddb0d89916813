#pragma once

#include "app/persistence/resources_data_manager.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "match/level_data.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

class LevelElement;

/// Reads level files, places their elements from the templates under "Prefabs/PerLevel/", lists the levels of a
/// group and keeps the last loaded level for restarts.
class LevelDataManager : public BinaryResourcesDataManager {
public:
    static constexpr std::string_view LevelsFolder = "Levels";
    static constexpr std::string_view TemplatesFolder = "Prefabs/PerLevel/";
    /// The template path of a level's vehicle placement ends so.
    static constexpr std::string_view VehiclePlacementID = "/Car";

    static LevelDataManager& Instance();
    static bool Exists() { return created; }
    /// Forgets the caches and the last level, as at the start of a run.
    static void Reset();

    /// Reads "Levels/<group>/<level>" and places it. Null settings when the level is missing or unreadable.
    std::shared_ptr<LevelSettings> LoadLevel(const std::string& levelName, const std::string& levelGroup,
                                             const std::string& vehicleType, const std::string& difficulty);
    /// Places a level; null for no data. What is in the scene already stays.
    std::shared_ptr<LevelSettings> LoadLevel(std::shared_ptr<LevelData> data);
    /// Places the last loaded level again, for a restart.
    void LoadLevel();
    /// Null when missing or unreadable, which is logged with the file and the fault. Names holding a path separator or
    /// ".." name no level: they may come from another peer and must not reach outside the levels folder.
    std::shared_ptr<LevelData> GetLevelData(const std::string& levelName, const std::string& levelGroup);
    /// Null when the device is too slow for it or its template is missing.
    engine::Ref<LevelElement> LoadLevelElement(const std::shared_ptr<LevelElementSerializable>& element,
                                               const std::string& elementPath);

    /// One element of the template at `type`, put at the default pose (the origin, unturned) without parameters. The
    /// mode and the vehicle type are not looked at.
    engine::Ref<LevelElement> LoadLevelElement(const std::string& type, const std::string& gameMode,
                                               const std::string& vehicleType);
    /// Places the last level's vehicle again, from the template of the last vehicle type and difficulty; null when
    /// that level had no vehicle placement.
    engine::Ref<LevelElement> ReloadVehicle();
    /// Takes away the first vehicle that the element manager lists.
    void DestroyVehicle();
    /// Forgets the element and destroys its object.
    void DestroyLevelElement(const engine::Ref<LevelElement>& element);

    /// The group's level names in text order ("level10" before "level2"), listed once and kept.
    const std::vector<std::string>& GetLevelList(const std::string& levelGroup);
    /// The group's list without the levels that the game configuration keeps from this tier or from low-memory
    /// devices.
    std::vector<std::string> GetLevelList(const std::string& levelGroup, int playerTier, bool isLowMemory);
    /// Destroys every level element this manager placed that is still there.
    void ClearLevel();

    const std::shared_ptr<LevelData>& LastLoadedLevelData() const { return lastLoadedLevelData; }
    const std::vector<engine::Ref<LevelElement>>& CurrentLevelElements() const { return currentLevelElements; }

    /// A group or level name that is safe to put into a resource path.
    static bool IsPlainName(std::string_view name);

    engine::Event<> LevelLoadingStarted;
    engine::Event<> LevelLoadingFinished;

private:
    engine::Ref<LevelElement> TemplateFor(const std::string& elementPath);

    std::map<std::string, engine::Ref<LevelElement>, std::less<>> elementInstances;
    std::vector<engine::Ref<LevelElement>> currentLevelElements;
    std::map<std::string, std::vector<std::string>, std::less<>> levelListCache;
    std::string lastLevelName, lastLevelGroup, lastVehicleType, lastDifficulty;
    std::shared_ptr<LevelData> lastLoadedLevelData;

    static inline bool created = false;
    static std::unique_ptr<LevelDataManager>& Slot();
};

} // namespace holdvane
