#pragma once

#include "engine/math/color.h"
#include "hud/objectives/objectives_ui.h"
#include "ui/modular/modular_ui.h"

#include <string>

namespace engine {
class Image;
class Text;
} // namespace engine

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

/// Shows the reward earned and the most there is to earn: "15/40".
class ObjectiveCurrentAndMaxRewardValue : public ObjectiveUIListener {
public:
    void ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) override;
    void SetValue(GameplayObjective& objective);

    engine::Ref<engine::Text> label;

    static void Describe(engine::TypeBuilder<ObjectiveCurrentAndMaxRewardValue>& type);

protected:
    void Enable() override;
    void Disable() override;
};

/// Shows the reward earned so far.
class ObjectiveCurrentRewardValue : public ObjectiveUIListener {
public:
    void ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) override;
    void SetValue(GameplayObjective& objective);

    engine::Ref<engine::Text> label;

    static void Describe(engine::TypeBuilder<ObjectiveCurrentRewardValue>& type);

protected:
    void Enable() override;
    void Disable() override;
};

/// Shows the most reward there is to earn.
class ObjectiveMaxRewardValue : public ObjectiveUIListener {
public:
    void ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) override;
    void SetValue(GameplayObjective& objective);

    engine::Ref<engine::Text> label;

    static void Describe(engine::TypeBuilder<ObjectiveMaxRewardValue>& type);

protected:
    void Enable() override;
    void Disable() override;
};

/// A fill bar that jumps to a newly shown objective's progress, then eases 5 % of the way each frame of play.
class ObjectiveProgressValue : public ObjectiveUIListener {
public:
    void ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) override;
    void SetValue(GameplayObjective& objective);

    engine::Ref<engine::Image> slider;
    float targetValue = 0;
    float currentValue = 0;

    static void Describe(engine::TypeBuilder<ObjectiveProgressValue>& type);

protected:
    void Enable() override;
    void Disable() override;

private:
    void OnFrame() override;
};

/// The objective's title, kept up with its progress, state and language.
class ObjectiveStatusText : public ObjectiveUIListener {
public:
    void ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) override;
    void SetValue(GameplayObjective& objective);

    engine::Ref<Velmoran::UI::Label> label;

    static void Describe(engine::TypeBuilder<ObjectiveStatusText>& type);

protected:
    void Enable() override;
    void Disable() override;

private:
    void OnLanguageChanged();
};

/// The time left of a timed objective, as "1:05.30".
class ObjectiveTimerText : public ObjectiveUIListener {
public:
    void ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) override;

    engine::Ref<engine::Text> label;
    float timeLimit = 0; ///< s

    static void Describe(engine::TypeBuilder<ObjectiveTimerText>& type);

protected:
    void Enable() override;

private:
    void OnFrame() override;
    engine::Ref<GameplayObjective> activeObjective;
    std::string sb;
};

/// The time left of a timed objective, as a fill that drains.
class ObjectiveTimerValue : public ObjectiveUIListener {
public:
    void ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) override;

    engine::Ref<engine::Image> slider;
    float timeLimit = 0; ///< s

    static void Describe(engine::TypeBuilder<ObjectiveTimerValue>& type);

protected:
    void Enable() override;

private:
    void OnFrame() override;
    engine::Ref<GameplayObjective> activeObjective;
};

/// Shown exactly when the objective's endless flag is `SetTo`.
class SetActiveOnEndlessObjective : public ObjectiveUIListener {
public:
    void ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) override;
    bool SetTo = true;
    static void Describe(engine::TypeBuilder<SetActiveOnEndlessObjective>& type);
};

/// Shown exactly in a row of a sequence.
class SetActiveOnSequencedObjective : public ObjectiveUIListener {
public:
    void ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) override;
    static void Describe(engine::TypeBuilder<SetActiveOnSequencedObjective>& type);
};

/// Shown exactly for an objective with a time limit.
class SetActiveOnTimedObjective : public ObjectiveUIListener {
public:
    void ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) override;
    static void Describe(engine::TypeBuilder<SetActiveOnTimedObjective>& type);
};

} // namespace holdvane

namespace Velmoran::Effects {
class Effect;
}
namespace engine {
class RectTransform;
}

namespace holdvane {

/// Which end an objective's state effect celebrates.
enum class ObjectiveCompletionState : std::int32_t { Completed = 0, Failed = 1, PartiallyCompleted = 2 };

void Describe(engine::TypeBuilder<ObjectiveCompletionState>& type);

/// Plays its effect whenever the objective makes progress.
class ObjectiveProgressEffect : public ObjectiveUIListener {
public:
    void ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) override;
    void SetValue(GameplayObjective& objective);

    engine::Ref<Velmoran::Effects::Effect> effect;

    static void Describe(engine::TypeBuilder<ObjectiveProgressEffect>& type);

protected:
    void Enable() override;
    void Disable() override;
};

/// Plays its effect at each new stage of a sequence, hiding it again when it has played.
class ObjectiveStageEffect : public ObjectiveUIListener {
public:
    void ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) override;
    void SetValue(SequencedObjective& sequence);

    engine::Ref<Velmoran::Effects::Effect> effect;

    static void Describe(engine::TypeBuilder<ObjectiveStageEffect>& type);

protected:
    void Enable() override;
    void Disable() override;

private:
    void DisableOnFinished();
    engine::Ref<GameplayObjective> followedSequence;
    bool listeningToFinish = false;
};

/// Plays its effect when the objective ends as `state` says.
class ObjectiveStateEffect : public ObjectiveUIListener {
public:
    void ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) override;
    void SetValue(GameplayObjective& objective);

    engine::Ref<Velmoran::Effects::Effect> effect;
    ObjectiveCompletionState state = ObjectiveCompletionState::Completed;

    static void Describe(engine::TypeBuilder<ObjectiveStateEffect>& type);

protected:
    void Enable() override;
    void Disable() override;
};

/// The icon of the objective's reward.
class ObjectiveRewardIcon : public ObjectiveUIListener {
public:
    void ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) override;

    engine::Ref<engine::Image> icon;

    static void Describe(engine::TypeBuilder<ObjectiveRewardIcon>& type);

protected:
    void Enable() override;
};

/// Where on the draining timer bar the completion-time reward starts and stops falling, with the rewards there.
class ObjectiveTimeRewardScalingMarkers : public ObjectiveUIListener {
public:
    void ObjectiveChanged(GameplayObjective*, GameplayObjective* current) override { SetMarkers(current); }
    void SetMarkers(GameplayObjective* objective);
    void SetPosition();

    engine::Ref<engine::RectTransform> timerBar;
    engine::Ref<engine::RectTransform> minMarker;
    engine::Ref<engine::RectTransform> maxMarker;
    engine::Ref<engine::Text> minRewardValue;
    engine::Ref<engine::Text> minRewardValue2;
    engine::Ref<engine::Text> maxRewardValue;
    engine::Ref<engine::Text> maxRewardValue2;

    static void Describe(engine::TypeBuilder<ObjectiveTimeRewardScalingMarkers>& type);

protected:
    void Enable() override;

private:
    engine::Ref<GameplayObjective> myObjective;
};

/// One bar per stage of the sequence that the row shows.
class SequenceStageBars : public ObjectiveUIListener {
public:
    void ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) override;
    void SpawnBars(SequencedObjective& sequence);
    void ClearBars();

    engine::Ref<engine::SceneObject> stageBarTemplate;
    std::vector<engine::Ref<engine::SceneObject>> bars;

    static void Describe(engine::TypeBuilder<SequenceStageBars>& type);

private:
    engine::Ref<GameplayObjective> spawnedSeq;
};

/// The colour of one stage bar: inactive, current, then completed or failed for good.
class SetColorBasedOnSequencedIndex : public ObjectiveUIListener {
public:
    void ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) override;
    void ApplyState(GameplayObjective& stage);

    engine::Ref<engine::Image> image;
    engine::Color completedColor{0.3f, 1, 0.4f, 1};
    engine::Color failedColor{1, 0.3f, 0.3f, 1};
    engine::Color currentColor{1, 0.75f, 0.2f, 1};
    engine::Color inactiveColor{1, 1, 1, 0.25f};
    int index = 0;

    static void Describe(engine::TypeBuilder<SetColorBasedOnSequencedIndex>& type);

protected:
    void Enable() override;

private:
    void Forget();
    engine::Ref<GameplayObjective> myObjective;
    bool hadFirst = false;
};

} // namespace holdvane

namespace holdvane {

/// A module of an objective row whose resizing carries the time-reward markers along with the timer bar.
class ScaledRewardModule : public Velmoran::ModularUI::UIModule {
public:
    engine::Routine Resize(engine::Vector2 target, float duration, engine::Routine previous) override;

    engine::Ref<ObjectiveTimeRewardScalingMarkers> markers;

    static void Describe(engine::TypeBuilder<ScaledRewardModule>& type);
};

} // namespace holdvane
