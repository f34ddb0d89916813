#pragma once

#include "hud/objectives/objectives_ui.h"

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
