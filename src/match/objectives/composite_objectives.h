#pragma once

#include "match/objectives/collection_objective.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmoran {
struct ValueRandomizer;
}

namespace holdvane {

class RandomizedObjective;

/// Won when enough named objectives of the same container complete while its timer runs; lost when more of them
/// fail than it can spare.
class TimeLimitObjective : public GameplayObjective {
public:
    ObjectiveKind Kind() const override { return ObjectiveKind::TimeLimit; }
    TimeLimitObjective() = default;
    TimeLimitObjective(float limit, int required) : timeLimit(limit), dependanciesRequired(required) {
        TimeLimit = static_cast<int>(limit);
    }

    void Init() override;
    void Start() override;
    void Remove() override;
    bool IsResolvable() const override { return false; }

    /// Takes the dependencies directly and listens to each.
    void SetSuccessDependancies(std::vector<std::shared_ptr<GameplayObjective>> list);
    const std::vector<std::shared_ptr<GameplayObjective>>& SuccessDependancies() const { return successDependancies; }
    void OnProgress(GameplayObjective& objective);
    void DependancyUpdated(GameplayObjective& objective);

    float timeLimit = 60; ///< s
    std::vector<std::string> successDependanciesList;
    int dependanciesRequired = 1;

    static void Describe(engine::TypeBuilder<TimeLimitObjective>& type);

private:
    void Listen(GameplayObjective& dependency);
    void Unlisten(GameplayObjective& dependency);
    void OnGameFinished() { Remove(); }

    std::vector<std::shared_ptr<GameplayObjective>> successDependancies;
    bool dependenciesSet = false;
    float completedDependancies = 0;
    int failedDependancies = 0;
    int allowedFails = 0;
    std::vector<float> scratch;
    bool listeningToFinish = false;
};

enum class ObjectiveSequenceApproach : std::int32_t { Defined = 0, RandomizedOrder = 1, Endless = 2 };

void Describe(engine::TypeBuilder<ObjectiveSequenceApproach>& type);

/// A chain of stages played one at a time: in list order, in a shuffled order, or picked at random for ever. Each
/// stage begins at once and starts five frames later.
class SequencedObjective : public GameplayObjective {
public:
    ObjectiveKind Kind() const override { return ObjectiveKind::Sequenced; }
    void Serialize() override;
    void Deserialize() override;
    void Init() override;
    void Start() override;
    void Remove() override;
    bool IsResolvable() const override;
    void GetDisplayTitle(Velmoran::UI::Label& label) override;
    void UpdateProgress(float value) override;

    const std::shared_ptr<RandomizedObjective>& CurrentObjective() const { return currentObjective; }
    int CurrentSequenceStage() const { return currentSequenceStage; }
    int StageCount() const { return randomizedObjectives ? static_cast<int>(randomizedObjectives->size()) : 0; }
    /// Moves on to the next stage; false after the last.
    bool GetNextObjective();
    /// Logs `title` (unless empty), the current stage's kind and each of its goals with its amount.
    void DebugPrintCurrnetObjectiveGoals(const std::string& title) const;

    std::optional<std::vector<std::shared_ptr<RandomizedObjective>>> randomizedObjectives;
    ObjectiveSequenceApproach sequenceApproach = ObjectiveSequenceApproach::Defined;
    int sequenceRequired = 0;

    engine::Event<SequencedObjective&> StageUpdated;
    /// The new current stage; null after the last.
    engine::Event<RandomizedObjective*> currentObjectiveChanged;
    void OnStageUpdated(SequencedObjective& sequence) { StageUpdated.Raise(sequence); }
    void OnCurrentObjectiveChanged(RandomizedObjective* stage) { currentObjectiveChanged.Raise(stage); }

    static void Describe(engine::TypeBuilder<SequencedObjective>& type);

private:
    void CurrentObjective_StatusUpdated(GameplayObjective& stage);
    void Current_ProgressUpdated(GameplayObjective& stage);
    void SetStage(int value);
    void Begin(std::shared_ptr<RandomizedObjective> stage);
    static engine::Routine BeginStage(std::weak_ptr<SequencedObjective> sequence,
                                      std::shared_ptr<RandomizedObjective> stage);

    std::shared_ptr<RandomizedObjective> currentObjective;
    int randomizedIndex = 0;
    int currentSequenceStage = -1;
    int allowedFails = 0;
    float accumulatedProgress = 0;
};

/// A stage of a sequence: collection goals whose amounts are drawn when the stage begins.
class RandomizedObjective : public GameplayObjective, public ICollectionObjective {
public:
    ObjectiveKind Kind() const override { return ObjectiveKind::Randomized; }
    float GetProgress() const override;
    int GetProgressRewardAmount() const override;
    int GetMaxRewardValue() const override;
    void Init() override;
    void Start() override;
    void Resolve() override;
    void Remove() override;
    void GetDisplayTitle(Velmoran::UI::Label& label) override;

    const std::vector<std::shared_ptr<CollectionCallback>>& CallBacks() const override { return collectionCallbacks; }
    const std::vector<std::shared_ptr<CollectionCallbackData>>& CallBackData() const override;
    void SetCallBackData(std::vector<std::shared_ptr<CollectionCallbackData>> data) override;
    int Required() const override { return collectionsRequired; }
    const std::shared_ptr<CollectionObjective>& CollectionInstance() const { return collectionObjectiveInstance; }

    std::shared_ptr<Velmoran::ValueRandomizer> TimeLimitRandomizer;
    std::optional<std::vector<std::shared_ptr<CollectionCallbackData>>> callbackData;
    std::optional<std::vector<std::shared_ptr<Velmoran::ValueRandomizer>>> collectionAmountRandomizers;
    /// Not stored: set again by the sequence.
    SequencedObjective* parent = nullptr;
    bool OverrideData = false;
    std::string ObjectID;
    std::string TriggerID;
    int collectionsRequired = 0;

    static void Describe(engine::TypeBuilder<RandomizedObjective>& type);

private:
    void Subobjective_StatusUpdated(GameplayObjective& inner);
    void ClampRequired();

    std::shared_ptr<CollectionObjective> collectionObjectiveInstance;
    std::vector<std::shared_ptr<CollectionCallback>> collectionCallbacks;
};

} // namespace holdvane
