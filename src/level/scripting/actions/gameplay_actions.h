#pragma once

#include "combat/powerups/power_up_data.h"
#include "engine/core/routine.h"
#include "foundation/util/progress_over_time.h"
#include "level/scripting/actions/ai_entity_setup.h"
#include "level/scripting/custom_element.h"
#include "level/scripting/patterns/custom_spawn_pattern_data.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Transform;
}

namespace holdvane {

class CustomHUDMessage;
class MultiplayerCarControllerVoxel;
class PowerUp;

/// Awards `amount` of the collection `id` to the target's car (the local player's car for a target without one);
/// clearing takes it back.
class CollectionModification : public CustomAction {
public:
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;

    /// What the authors picked the key from, a `CollectionsType` by its name ("Coins"); the key itself is `id`. Kept
    /// as text, as the levels' stored scripted objects hold it.
    std::string type = "Coins";
    std::string id;
    std::int32_t amount = 0;

    static void Describe(engine::TypeBuilder<CollectionModification>& type);

private:
    void Award(const TargetObject& target, int value) const;
};

/// Ends the match as running out of time does.
class EndGameModification : public CustomAction {
public:
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;

    static void Describe(engine::TypeBuilder<EndGameModification>& type);
};

/// Makes the target's car take no damage until it is cleared as often as it was applied.
class InvulnerabilityModification : public CustomAction {
public:
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;

    static void Describe(engine::TypeBuilder<InvulnerabilityModification>& type);
};

/// Gives the target all its power-ups, or the one drawn for the match; clearing takes back what this action gave.
class PowerUpModification : public CustomAction {
public:
    void InitModification() override;
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;

    std::vector<std::string> powerUpIds;
    PowerUpsApplyType applyType = PowerUpsApplyType::All;

    static void Describe(engine::TypeBuilder<PowerUpModification>& type);

private:
    std::vector<std::shared_ptr<PowerUp>> powerUps;
    std::int32_t selectedPowerUp = 0;
    std::map<const engine::SceneObject*, std::vector<std::shared_ptr<PowerUp>>> appliedPowerUps;
};

/// Queues a message on the match HUD; by default once per match. Online matches show none.
class HUDMessageModification : public CustomAction {
public:
    void InitModification() override;
    void DestroyModification() override;
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;

    /// The texts as they are shown, with their five arguments filled.
    const std::string& Header() const { return _header; }
    const std::string& Info() const { return _info; }
    bool AlreadyDisplayed() const { return alreadyDisplayed; }

    bool IsTextLocalized = false;
    std::string header;
    std::string info;
    std::optional<std::vector<std::string>> parameters;
    float displayTime = 3; ///< s
    bool LocalPlayerOnly = false;
    bool OneTimeOnly = true;
    bool NewTextUI = false;

    static void Describe(engine::TypeBuilder<HUDMessageModification>& type);

private:
    void PrepareTexts();
    void Display();

    std::string _header;
    std::string _info;
    bool alreadyDisplayed = false;
    static inline engine::Ref<CustomHUDMessage> _messageUI;
};

/// Plays one of the match's pooled sounds.
class PlayAudioModification : public CustomAction {
public:
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;

    std::string id;

    static void Describe(engine::TypeBuilder<PlayAudioModification>& type);
};

/// Brings bots into the match, `interval` seconds apart, each on its spawn point.
class SpawnBotsModification : public CustomAction {
public:
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;

    std::vector<AIEntitySetup> entities;
    float interval = 0; ///< s

    static void Describe(engine::TypeBuilder<SpawnBotsModification>& type);

private:
    engine::Routine Spawn();
    static void SpawnOne(const AIEntitySetup& entity);
};

/// Points where cars without a bound spawn point come back, in turn, while it is applied.
class ResetPointModification : public CustomAction {
public:
    void InitModification() override;
    void DestroyModification() override;
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;

    std::shared_ptr<CustomSpawnPatternData> pointsData;
    bool clearPreviousPoints = true;

    static void Describe(engine::TypeBuilder<ResetPointModification>& type);

private:
    std::vector<engine::Ref<engine::Transform>> instances;
};

/// Flies a collected collectible into the car that collected it, shrinking it away.
class FollowCollectorModification : public CustomAction {
public:
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;

    float duration = 0; ///< s

    static void Describe(engine::TypeBuilder<FollowCollectorModification>& type);

private:
    engine::Routine Fly(engine::Ref<engine::Transform> moving, engine::Ref<engine::Transform> goal,
                        std::unique_ptr<Velmoran::ProgressOverTime> timer);
};

/// The target's car: its own controller, else the local player's current car; null for neither.
engine::Ref<MultiplayerCarControllerVoxel> CarOfTarget(const TargetObject& target);

} // namespace holdvane
