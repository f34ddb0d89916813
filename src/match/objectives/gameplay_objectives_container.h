#pragma once

#include "app/persistence/sprite_handler.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/io/bytes.h"
#include "engine/scene/component.h"
#include "level/scripting/custom_element.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class GameplayObjectivesContainer;
class ObjectivePanel;

/// Where an objective, or a collection goal, stands. Compared by number.
enum class GameplayObjectiveState : std::int32_t { Idle = 0, InProgress = 1, Completed = 2, Failed = 3 };

void Describe(engine::TypeBuilder<GameplayObjectiveState>& type);

/// The kinds of objective that a container can be given.
enum class GameplayObjectiveTypes : std::int32_t { TimeLimit = 0, Collections = 1, Sequenced = 2 };

void Describe(engine::TypeBuilder<GameplayObjectiveTypes>& type);

/// The exact class of an objective, for code that treats each class apart and ignores subclasses.
enum class ObjectiveKind : std::int32_t { Plain = 0, TimeLimit = 1, Collection = 2, Sequenced = 3, Randomized = 4 };

class CustomRemoteTrigger;

/// What an objective does on entering a state: its remote trigger fires.
struct ObjectiveStateTrigger {
    /// Fires the trigger with apply, read from its stored form on first use, when the level's scripted objects
    /// are all registered.
    void Fire();

    GameplayObjectiveState triggerState = GameplayObjectiveState::Idle;
    /// The stored form of the trigger.
    engine::Bytes triggerSerialized;
    /// Not stored.
    std::shared_ptr<CustomRemoteTrigger> trigger;

    static void Describe(engine::TypeBuilder<ObjectiveStateTrigger>& type);
};

/// One goal of a challenge level, stored with the level's element container: its state, its progress from 0 to 1,
/// an optional time limit, its reward and whether it is a main goal. The referee starts it and decides the match
/// from the states of all goals.
class GameplayObjective : public CustomElement, public std::enable_shared_from_this<GameplayObjective> {
public:
    static constexpr const char* ObjectivesScoreID = "ObjectivesScore";

    /// Before the objective is stored, and after it was read back.
    void Serialize() override {}
    void Deserialize() override {}

    /// Every class that derives from this one names itself here.
    virtual ObjectiveKind Kind() const { return ObjectiveKind::Plain; }
    /// The progress as shown: turned round when `ProgressValueFlipped`.
    virtual float GetProgress() const;
    /// 0 to 1: what share of the reward the objective has earned.
    virtual float GetProgressReward() const;
    virtual int GetProgressRewardAmount() const;
    virtual void SetProgress(float value);
    /// The reward times the time multiplier, rounded half to even.
    virtual int GetMaxRewardValue() const;
    virtual float GetTimeMultiplier() const;
    virtual void Init();
    virtual void Start();
    virtual void Resolve() {}
    virtual void Remove();
    GameplayObjectiveState GetState() const { return state; }
    bool IsOptional() const { return isOptional; }
    void SetOptional(bool value) { isOptional = value; }
    /// Whether the objective, unresolved, would count as won at the end.
    virtual bool IsResolvable() const { return false; }
    /// The localized title with its parameters, put into the label as text.
    virtual void GetDisplayTitle(Velmoran::UI::Label& label);
    /// The title as text; "Default Title" without a key.
    std::string DisplayTitle() const;
    virtual void CallTriggers(GameplayObjectiveState state);
    /// Only in progress, and only for a new value.
    virtual void UpdateProgress(float value);

    void UpdateStatus(GameplayObjectiveState newState);
    /// Stops the running timer.
    void KilLTimer();
    void SetContainer(GameplayObjectivesContainer* owner) { container = owner; }
    /// The reward's icon; the daily challenge shows its own points icon.
    std::shared_ptr<engine::Sprite> GetRewardSprite();
    bool IsEndless() const { return isEndless; }
    float CurrentTime() const { return currentTime; }
    float RawProgress() const { return progress; }

    void OnStatusUpdated(GameplayObjective& objective) { StatusUpdated.Raise(objective); }
    void OnProgressUpdated(GameplayObjective& objective) { ProgressUpdated.Raise(objective); }
    void OnMaxRewardValueChanged(GameplayObjective& objective) { MaxRewardValueChanged.Raise(objective); }
    void OnDisplayTextUpdated() { DisplayTextUpdated.Raise(*this); }

    // Stored.
    bool isOptional = true;
    bool autoSkippable = false;
    std::string rewardID;
    std::string rewardVisual;
    int rewardAmount = 0;
    SpriteReference rewardSprite;
    bool clampProgress = true;
    bool isEndless = false;
    int TimeLimit = 0; ///< s; none at 0
    bool MeasureCompletionTime = false;
    float minTime = 0;  ///< s
    float maxTime = 30; ///< s
    float minTimeMultiplier = 1;
    float maxTimeMultiplier = 0;
    bool isDependanced = false;
    bool customRegister = false;
    GameplayObjectiveState state = GameplayObjectiveState::Idle;
    std::string textLocaleID;
    std::optional<std::vector<std::string>> parameters;
    float objectiveListSpacing = 75;
    bool PartialProgressReward = false;
    std::optional<std::vector<std::shared_ptr<ObjectiveStateTrigger>>> stateTriggers;

    // Not stored.
    GameplayObjectivesContainer* container = nullptr;
    bool ProgressValueFlipped = false;
    int objectiveIndex = -1;
    float startTime = 0;      ///< s of match time
    float completionTime = 0; ///< s
    /// The HUD panel that shows this objective, set when the panel is built; while the timer runs it is told the
    /// seconds left every frame.
    engine::Ref<ObjectivePanel> panel;

    engine::Event<GameplayObjective&> StatusUpdated;
    engine::Event<GameplayObjective&> ProgressUpdated;
    engine::Event<GameplayObjective&> DisplayTextUpdated;
    engine::Event<GameplayObjective&> MaxRewardValueChanged;

    static void Describe(engine::TypeBuilder<GameplayObjective>& type);

protected:
    float progress = 0;
    std::function<float()> timeSource;
    float currentTime = 0;
    engine::Routine timer;

private:
    static engine::Routine TimingUpdate(std::weak_ptr<GameplayObjective> self);
};

/// Holds the objectives of one part of a level, and their stored blob.
class GameplayObjectivesContainer : public engine::Component {
public:
    /// The stored form of the objectives, also kept in `objectivesSerialized`; nothing without any.
    std::optional<engine::Bytes> Serialize();
    /// Reads the objectives back from a blob; nothing happens for no bytes. Bytes that hold no objectives leave the
    /// container without any, with the reason logged. During play each is registered with the referee.
    void Deserialize(engine::ByteSpan data);
    /// Those whose id is listed, in the container's order.
    std::vector<std::shared_ptr<GameplayObjective>> FindObjectives(const std::vector<std::string>& ids) const;

    /// A new objective of that kind with a free id; nothing for another number.
    std::shared_ptr<GameplayObjective> AddObjective(GameplayObjectiveTypes type);
    void RemoveObjective(int index);
    /// Keeps the objective at `index` to be pasted into any container, this one included.
    void CopyObjective(int index);
    static bool IsPastePossible() { return static_cast<bool>(clipboard); }
    /// Nothing is kept to be pasted any more.
    static void ClearClipboard() { clipboard.reset(); }
    /// Appends a copy of the kept objective, with all its settings and a free id of its kind; null with nothing kept.
    std::shared_ptr<GameplayObjective> PasteGameplayObjective();
    /// The kind's name followed by the first counter from 0 that no objective has.
    std::string GetUnusedName(GameplayObjectiveTypes type) const;

    std::vector<std::shared_ptr<GameplayObjective>> objectives;
    engine::Bytes objectivesSerialized;

    static void Describe(engine::TypeBuilder<GameplayObjectivesContainer>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void RegisterWithReferee();
    /// The level spawns bots: its objectives are not played.
    bool discarded = false;
    static inline std::shared_ptr<GameplayObjective> clipboard;
};

} // namespace holdvane
