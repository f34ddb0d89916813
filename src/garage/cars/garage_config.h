#pragma once

#include "app/persistence/docs_data_manager.h"
#include "engine/core/event.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace holdvane {

/// The garage's own record of one car: a colour and an upgrade level of its car setup.
struct GarageVehicleSerializableParameters {
    GarageVehicleSerializableParameters() = default;
    /// A new record, with the number of upgrade levels that the car's setup texts have.
    explicit GarageVehicleSerializableParameters(const std::string& vehicleType);

    std::int32_t currentColorID = 0;
    std::int32_t upgradeLevel = 0; ///< 0 ≤ level ≤ `maxUpgradeLevel` when changed through `GarageUpgrades`
    std::int32_t maxUpgradeLevel = 0;

    /// "currentColorID=0, upgradeLevel=1, maxUpgradeLevel=2"
    std::string ToString() const;

    static void Describe(engine::TypeBuilder<GarageVehicleSerializableParameters>& type);
};

/// The garage's stored document: the car it opens on and a record per car. Independent of the player's cars and
/// their stages, which live with the car states.
class GarageConfig {
public:
    const std::string& CurrentVehicleType() const { return currentVehicleType; }
    /// Stores a different id and raises `CurrentGarageVehicleTypeChanged`; an equal one changes nothing.
    void SetCurrentVehicleType(const std::string& value);

    /// The car's record, made (and not saved) when it has none.
    GarageVehicleSerializableParameters& GetSerializableParameters(const std::string& vehicleType);
    std::string ToString() const;

    std::map<std::string, GarageVehicleSerializableParameters> vehiclesParameters;
    /// Setting it directly raises nothing.
    std::string currentVehicleType;

    engine::Event<const std::string&> CurrentGarageVehicleTypeChanged;

    static void Describe(engine::TypeBuilder<GarageConfig>& type);
};

/// Loads and saves the garage document, kept in the preferences under "Garage/GarageConfig".
class GarageConfigDataManager : public DocsDataManager {
public:
    static constexpr std::string_view relativeFilePath = "Garage/";
    static constexpr std::string_view fileName = "GarageConfig";
    static std::string FilePath() { return std::string(relativeFilePath) + std::string(fileName); }

    /// Made on first use, which loads the document.
    static GarageConfigDataManager& Instance();
    /// Forgets the document; the services' stop does it, so that the next ones read the document anew.
    static void Reset() { instance.reset(); }

    GarageConfig& Config() { return *config; }
    /// An empty document, not saved, when none is stored or it cannot be read.
    GarageConfig& LoadGarageConfig();
    /// False when it could not be stored.
    bool SaveGarageConfig();
    /// The garage shows the vehicle that the player's data names for the next match.
    void UpdateCurrentVehicle();

private:
    static inline std::unique_ptr<GarageConfigDataManager> instance;
    std::shared_ptr<GarageConfig> config = std::make_shared<GarageConfig>();
};

/// The car setup texts of a car's upgrade levels, "KestravaSettingsUpgrades/<car>/upgradeLevel01" and on, each
/// with an optional "_trailer" text, and the garage's moves between those levels.
class GarageUpgrades {
public:
    struct Settings {
        std::string car;
        std::optional<std::string> trailer;
    };

    static std::string GetResourcesDirectoryPath(const std::string& vehicleType);
    /// None below level 1.
    static std::optional<std::string> GetResourcesFilePath(const std::string& vehicleType, int level);
    /// The level texts in the car's folder, trailers not counted; 0 without the folder.
    static int GetMaxUpgradeLevelForVehicle(const std::string& vehicleType);
    /// One level up, saved; false at the maximum.
    static bool UpgradeVehicle(const std::string& vehicleType);
    /// One level down, saved; false at 0.
    static bool DowngradeVehicle(const std::string& vehicleType);
    /// Applies the texts of that level to the scene's car (and trailer), and gives them; none for level 0 or below,
    /// and none with a warning when the level's text is missing.
    static std::optional<Settings> LoadUpgradedKestravaSettings(const std::string& vehicleType, int level);
    /// At the level that the garage document holds for the car.
    static std::optional<Settings> LoadUpgradedKestravaSettings(const std::string& vehicleType);
};

} // namespace holdvane
