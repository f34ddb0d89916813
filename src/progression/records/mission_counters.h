#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class GameManager;
class GarageVehicleTypeID;
namespace Scoring {
struct LevelScoreData;
}

/// The levels passed, open and with at least one star, among the records.
int PassedLevels(const std::vector<std::shared_ptr<Scoring::LevelScoreData>>& records);

/// Shows "passed/total" of the selected level group, difficulty and vehicle, with a picture of that vehicle; it
/// counts again when the selection changes or a match ends.
class MissionCountForCurrentGameMode : public engine::Component {
public:
    void Refresh();
    void GameplaySettings_LevelGroup_ValueChanged(const std::string&) { Refresh(); }
    void GameplaySettings_Difficulty_ValueChanged(const std::string&) { Refresh(); }
    void GameplaySettings_VehicleType_ValueChanged(const std::string&) { Refresh(); }
    void HandleGameFinished() { Refresh(); }
    /// Follows the end of the match that `manager` runs.
    void HandleGameManagerInstanceInit(GameManager& manager);
    const std::string& CurrentVehicleType() const { return currentVehicleType; }

    engine::Ref<Velmoran::UI::Label> title;
    std::string titleAppendixLocaleKey;
    /// One picture per vehicle type, each named by the type's id.
    engine::Ref<engine::SceneObject> imagesParent;

    static void Describe(engine::TypeBuilder<MissionCountForCurrentGameMode>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    std::string levelGroup, gameDifficulty, vehicleType;
    std::vector<std::shared_ptr<Scoring::LevelScoreData>> modeScores;
    std::optional<std::map<std::string, engine::Ref<engine::SceneObject>>> images;
    std::string currentVehicleType;
};

/// Shows "passed/total" over every level group of the game configuration, at the selected difficulty.
class MissionCountForAllGameModes : public engine::Component {
public:
    void Refresh();
    void GameplaySettings_LevelGroup_ValueChanged(const std::string&) { Refresh(); }
    void GameplaySettings_Difficulty_ValueChanged(const std::string&) { Refresh(); }
    void GameplaySettings_VehicleType_ValueChanged(const std::string&) { Refresh(); }
    void HandleGameFinished() { Refresh(); }
    void HandleGameManagerInstanceInit(GameManager& manager);

    engine::Ref<Velmoran::UI::Label> title;
    std::string titleAppendix;

    static void Describe(engine::TypeBuilder<MissionCountForAllGameModes>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// Shows whether one vehicle of the garage list is unlocked: not sold, or bought.
class MissionCountForSpecifiedVehicle : public engine::Component {
public:
    void Refresh();
    void GameplaySettings_LevelGroup_ValueChanged(const std::string&) { Refresh(); }
    void GameplaySettings_Difficulty_ValueChanged(const std::string&) { Refresh(); }
    void Core_Store_ItemPurchaseSuccess(const std::string&) { Refresh(); }
    void SetGarageVehicle(const std::string& vt);
    /// Flattens the marker to 60 % of its height while not `unlocked`.
    void Selection(bool unlocked);
    bool Unlocked() const;

    engine::Ref<engine::SceneObject> stateUnlocked, unlockedGradient, stateLocked;
    std::string id;
    /// The store item that unlocks the vehicle; empty for none.
    std::string iap;
    engine::Ref<GarageVehicleTypeID> vehicleTypeID;
    engine::Ref<engine::Transform> selection;

    static void Describe(engine::TypeBuilder<MissionCountForSpecifiedVehicle>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
};

} // namespace holdvane
