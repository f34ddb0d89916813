#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class RectTransform;
class SceneObject;
class Transform;
} // namespace engine
namespace holdvane {
class AchievementsWindow;
class GameManager;
class RandomizedItemData;
struct VehicleInfo;
enum class GameState : std::int32_t;
} // namespace holdvane

namespace holdvane::VoxelAchievements {

class AchievementUI;

/// Feeds the achievement counters from the game's events and owns the rows of the achievements list. It counts the
/// local car's match counters once per loaded level, and the menu counters as cars are unlocked, currency earned,
/// items granted, battles won and challenges ended. Nothing counts before the first-run tutorial is done.
class AchievementsManager : public engine::Component {
public:
    /// Refreshes every row, and shows the claim button on those with prizes waiting.
    void Update_UI_Achievements();
    void CheckPrizes();

    void TriggerGameplayAchievements(GameManager& manager);
    void UpdateGameplayAchievementsEvent();
    void UpdateMenuAchievementsEvent(const std::string& ID, int val);
    void Store_CurrencyCountChangedFrom(const std::string& currencyID, std::int64_t count, std::int64_t previousCount);
    /// Counts the battle won by the local player, a few frames after the end screen has shown.
    static engine::Routine CheckResults();
    void ResetAllAchievements();
    /// Completes every achievement, for trying out the list.
    static void AwardAllTest();

    static int LocalCarID();
    bool CanCollect = true;

    engine::Ref<engine::SceneObject> rowTemplate;
    engine::Ref<engine::SceneObject> achievementContainer;
    engine::Ref<engine::Transform> achievementsAnchor;
    engine::Ref<AchievementsWindow> window;
    engine::Ref<engine::RectTransform> rect;

    const std::vector<engine::Ref<AchievementUI>>& Rows() const { return achievementsUI; }

    static inline engine::Ref<AchievementsManager> Instance;

    static void Describe(engine::TypeBuilder<AchievementsManager>& type);

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void BuildRows();
    void Subscribe();
    void OnWindowHidden();
    void OnCarUnlocked(const VehicleInfo& vehicle);
    void OnItemGranted(const std::shared_ptr<RandomizedItemData>& item);
    void OnEndScreenShow();
    void OnEndScreenSequenceCompleted();
    void OnGameStateChanged(GameState state);

    std::vector<engine::Ref<AchievementUI>> achievementsUI;
};

} // namespace holdvane::VoxelAchievements
