#pragma once

#include "foundation/util/value_randomizer.h"
#include "level/scripting/custom_element.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Transform;
}

namespace holdvane {

/// Moves the target along the axes that have a randomizer, by draws from the match's seeded stream; with
/// `roundToInt` the position becomes whole numbers.
class RandomPositionOffsetModification : public CustomAction {
public:
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void RandomizedPosition(engine::Transform& transform);

    std::shared_ptr<Velmoran::ValueRandomizer> xRandomizer;
    std::shared_ptr<Velmoran::ValueRandomizer> yRandomizer;
    std::shared_ptr<Velmoran::ValueRandomizer> zRandomizer;
    bool roundToInt = false;

    static void Describe(engine::TypeBuilder<RandomPositionOffsetModification>& type);
};

/// Turns the target's world rotation on the axes that have a randomizer; a positive `roundUp` snaps the angle down
/// to a multiple of that many degrees.
class RandomRotationModification : public CustomAction {
public:
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void RandomizedPosition(engine::Transform& transform);

    std::shared_ptr<Velmoran::ValueRandomizer> xRandomizer;
    std::shared_ptr<Velmoran::ValueRandomizer> yRandomizer;
    std::shared_ptr<Velmoran::ValueRandomizer> zRandomizer;
    std::int32_t roundUp = 0; ///< degrees

    static void Describe(engine::TypeBuilder<RandomRotationModification>& type);
};

/// Scales the target's local scale on the axes that have a randomizer.
class RandomScaleModification : public CustomAction {
public:
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void RandomScale(engine::Transform& transform);

    std::shared_ptr<Velmoran::ValueRandomizer> xRandomizer;
    std::shared_ptr<Velmoran::ValueRandomizer> yRandomizer;
    std::shared_ptr<Velmoran::ValueRandomizer> zRandomizer;

    static void Describe(engine::TypeBuilder<RandomScaleModification>& type);
};

/// Arms (applied) and disarms (cleared) triggers of a scripted object.
class InitTriggerModification : public CustomAction {
public:
    void InitModification() override;
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void UpdateTargetIDs(const std::string& oldId, const std::string& newId) override;
    bool FindSpawnerInstance();
    void InitTriggers(bool apply);

    std::string targetSpawner;
    std::optional<std::vector<std::string>> triggerIDs;

    static void Describe(engine::TypeBuilder<InitTriggerModification>& type);

private:
    std::vector<std::shared_ptr<CustomTrigger>> triggers;
    engine::Ref<CustomObject> targetSpawnerInstance;
};

/// Cancels the pending delayed firings of triggers of a scripted object, when applied and when cleared.
class ResetTriggerCallsModification : public CustomAction {
public:
    void InitModification() override;
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void UpdateTargetIDs(const std::string& oldId, const std::string& newId) override;
    bool FindSpawnerInstance();
    void ResetDelayedCalls();

    std::string targetSpawner;
    std::optional<std::vector<std::string>> triggerIDs;

    static void Describe(engine::TypeBuilder<ResetTriggerCallsModification>& type);

private:
    std::vector<std::shared_ptr<CustomTrigger>> triggers;
    engine::Ref<CustomObject> targetSpawnerInstance;
};

} // namespace holdvane
