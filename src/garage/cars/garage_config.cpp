/*
 * Keeps the garage's document, which names the current car and holds an upgrade record per car,
 * and moves cars between the upgrade levels found in the resources. GarageConfigDataManager owns
 * the one loaded document, and GarageUpgrades reaches it through Instance(). An upgrade or
 * downgrade changes the record and saves the document, but does not apply the level's texts;
 * LoadUpgradedKestravaSettings does that as a separate step. Level 0 means no upgrade and has no
 * text of its own.
 */
#include "garage/cars/garage_config.h"

#include "engine/core/log.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "framework/core/core.h"
#include "framework/util/smart_property.h"
#include "match/gameplay_settings.h"
#include "vehicle/setup/settings_loader.h"

#include <fmt/format.h>

namespace holdvane {

namespace {
// These two name parts must match the resource files: GetResourcesFilePath and
// LoadUpgradedKestravaSettings build names with them, and GetMaxUpgradeLevelForVehicle recognizes
// files by them.
constexpr std::string_view levelPrefix = "upgradeLevel";
constexpr std::string_view trailerSuffix = "_trailer";
} // namespace

GarageVehicleSerializableParameters::GarageVehicleSerializableParameters(const std::string& vehicleType)
    : maxUpgradeLevel(GarageUpgrades::GetMaxUpgradeLevelForVehicle(vehicleType)) {}

std::string GarageVehicleSerializableParameters::ToString() const {
    return fmt::format("currentColorID={}, upgradeLevel={}, maxUpgradeLevel={}", currentColorID, upgradeLevel,
                       maxUpgradeLevel);
}

void GarageVehicleSerializableParameters::Describe(engine::TypeBuilder<GarageVehicleSerializableParameters>& type) {
    type.Name("Garage.GarageVehicleSerializableParameters");
    type.Field("currentColorID", &GarageVehicleSerializableParameters::currentColorID);
    type.Field("upgradeLevel", &GarageVehicleSerializableParameters::upgradeLevel);
    type.Field("maxUpgradeLevel", &GarageVehicleSerializableParameters::maxUpgradeLevel);
}

void GarageConfig::SetCurrentVehicleType(const std::string& value) {
    if (value == currentVehicleType)
        return;
    currentVehicleType = value;
    // The new id is stored before the event is raised, so a handler that asks for the current car
    // already gets it.
    CurrentGarageVehicleTypeChanged.Raise(value);
}

GarageVehicleSerializableParameters& GarageConfig::GetSerializableParameters(const std::string& vehicleType) {
    // A record that exists is returned as it is, with the maximum it holds. The reference stays
    // valid while other cars are added, since a std::map does not move its entries.
    if (const auto found = vehiclesParameters.find(vehicleType); found != vehiclesParameters.end())
        return found->second;
    return vehiclesParameters.emplace(vehicleType, GarageVehicleSerializableParameters(vehicleType)).first->second;
}

std::string GarageConfig::ToString() const {
    std::string text = fmt::format("[GARAGE CONFIG]\nCurrentVehicleType: {}, Vehicles Count: {}", currentVehicleType,
                                   vehiclesParameters.size());
    for (const auto& [id, parameters] : vehiclesParameters)
        text += "\n" + id + ": " + parameters.ToString();
    return text;
}

void GarageConfig::Describe(engine::TypeBuilder<GarageConfig>& type) {
    type.Name("Garage.GarageConfig");
    type.Field("vehiclesParameters", &GarageConfig::vehiclesParameters);
    type.Field("currentVehicleType", &GarageConfig::currentVehicleType);
}

GarageConfigDataManager& GarageConfigDataManager::Instance() {
    // The static local registers Reset only once, however often the instance is made again. After
    // a Reset the next call makes a new manager and loads the document, so a reference to the old
    // manager or its config must not be kept across one.
    if (!instance) {
        // The document is the player data's of the services that run; services started anew read their own.
        static const bool followsStops = (Velmoran::Core::WillDeinitialize.AddStatic(&Reset), true);
        (void)followsStops;
        instance = std::make_unique<GarageConfigDataManager>();
        instance->LoadGarageConfig();
    }
    return *instance;
}

GarageConfig& GarageConfigDataManager::LoadGarageConfig() {
    auto loaded = LoadData<std::shared_ptr<GarageConfig>>(FilePath());
    // A load replaces the whole document object. Records and event subscriptions that belong to
    // the previous one do not carry over to it.
    config = loaded ? std::move(loaded) : std::make_shared<GarageConfig>();
    return *config;
}

bool GarageConfigDataManager::SaveGarageConfig() {
    // The folder is made before the document is written into it.
    Velmoran::IOUtils::CreateDirectoryInDataPath(std::string(relativeFilePath));
    return SaveData(FilePath(), config);
}

void GarageConfigDataManager::UpdateCurrentVehicle() {
    // Going through the setter raises the change event, and only when the vehicle differs.
    config->SetCurrentVehicleType(GameplaySettings::VehicleType.Value());
}

std::string GarageUpgrades::GetResourcesDirectoryPath(const std::string& vehicleType) {
    return "KestravaSettingsUpgrades/" + vehicleType;
}

std::optional<std::string> GarageUpgrades::GetResourcesFilePath(const std::string& vehicleType, int level) {
    // Level 0 is the car without upgrades, so there is no file to name. Level 3 gives the car's
    // folder followed by "/upgradeLevel03".
    if (level < 1)
        return std::nullopt;
    return GetResourcesDirectoryPath(vehicleType) + "/" + std::string(levelPrefix) + engine::FormatPadded(level, 2);
}

int GarageUpgrades::GetMaxUpgradeLevelForVehicle(const std::string& vehicleType) {
    int levels = 0;
    // A folder with upgradeLevel01, upgradeLevel01_trailer and upgradeLevel02 gives 2. The result
    // is a count and not the highest number found, so it equals the top level only while the files
    // are numbered from 01 without gaps.
    for (const std::string& path : engine::Resources::List(GetResourcesDirectoryPath(vehicleType))) {
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken as
        // the name.
        const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
        if (name.starts_with(levelPrefix) && !name.ends_with(trailerSuffix))
            ++levels;
    }
    return levels;
}

bool GarageUpgrades::UpgradeVehicle(const std::string& vehicleType) {
    auto& manager = GarageConfigDataManager::Instance();
    auto& parameters = manager.Config().GetSerializableParameters(vehicleType);
    // A car without level texts has a maximum of 0 in its new record and is refused here at once.
    if (parameters.upgradeLevel >= parameters.maxUpgradeLevel)
        return false;
    // The reference points into the manager's document, so the save that follows writes the new
    // level.
    ++parameters.upgradeLevel;
    manager.SaveGarageConfig();
    return true;
}

bool GarageUpgrades::DowngradeVehicle(const std::string& vehicleType) {
    auto& manager = GarageConfigDataManager::Instance();
    auto& parameters = manager.Config().GetSerializableParameters(vehicleType);
    // Level 0 is the floor; going from 1 to 0 is allowed and leaves the car without an upgrade
    // text.
    if (parameters.upgradeLevel <= 0)
        return false;
    --parameters.upgradeLevel;
    manager.SaveGarageConfig();
    return true;
}

std::optional<GarageUpgrades::Settings> GarageUpgrades::LoadUpgradedKestravaSettings(const std::string& vehicleType,
                                                                                     int level) {
    const auto path = GetResourcesFilePath(vehicleType, level);
    if (!path)
        return std::nullopt;
    const auto car = engine::Resources::Load<engine::TextAsset>(*path);
    if (!car) {
        engine::LogWarning("GarageUpgrade: trying to load settings at path \"{}\" - file is missing", *path);
        return std::nullopt;
    }
    Settings settings{car->contents, std::nullopt};
    // The trailer text is optional: without one the car's text is still applied, and the trailer
    // stays empty in the result.
    if (const auto trailer = engine::Resources::Load<engine::TextAsset>(*path + std::string(trailerSuffix)))
        settings.trailer = trailer->contents;
    // The loader gets views into the local settings, which outlive the call.
    SettingsLoader::LoadCar(settings.car,
                            settings.trailer ? std::optional<std::string_view>(*settings.trailer) : std::nullopt);
    return settings;
}

std::optional<GarageUpgrades::Settings> GarageUpgrades::LoadUpgradedKestravaSettings(const std::string& vehicleType) {
    // For a car without a record this makes one in memory at level 0, and the call then gives no
    // settings.
    const int level = GarageConfigDataManager::Instance().Config().GetSerializableParameters(vehicleType).upgradeLevel;
    return LoadUpgradedKestravaSettings(vehicleType, level);
}

} // namespace holdvane
