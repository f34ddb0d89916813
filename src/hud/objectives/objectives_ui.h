#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <memory>
#include <vector>

namespace engine {
class SceneObject;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class GameplayObjective;
class RandomizedObjective;
class SequencedObjective;

/// One row of the HUD's objectives list: it holds one objective of the match and tells the widgets below it which
/// objective to show. For a sequence that is its current stage, and the row tells them again at every new stage.
class ObjectiveUI : public engine::Component {
public:
    /// Ignores null and the objective already held.
    void SetObjective(std::shared_ptr<GameplayObjective> objective);
    /// The sequence's current stage in a row of a sequence, else the objective.
    GameplayObjective* GetObjective() const;
    bool IsSequenced() const { return static_cast<bool>(sequenced); }
    SequencedObjective* GetSequenced() const { return sequenced.get(); }
    SequencedObjective* GetPreviousSequenced() const { return prevSequenced.get(); }
    /// Switches off the row's nested layout beyond its first two levels once the list has settled.
    void DisableLayoutRefresh();
    void OnObjectiveChanged(GameplayObjective* previous, GameplayObjective* current) {
        ObjectiveChanged.Raise(previous, current);
    }

    /// Previous and new objective that the widgets must show.
    engine::Event<GameplayObjective*, GameplayObjective*> ObjectiveChanged;

    static void Describe(engine::TypeBuilder<ObjectiveUI>& type);

protected:
    void OnDestroy() override;

private:
    void StageChanged(RandomizedObjective* stage);

    std::shared_ptr<GameplayObjective> objective;
    std::shared_ptr<SequencedObjective> sequenced;
    std::shared_ptr<SequencedObjective> prevSequenced;
    GameplayObjective* lastRandomized = nullptr;
};

/// The base of every objective widget: it finds its row, receives the objective that the row shows, at once or
/// after `DelayedUpdate` seconds of real time during play, and reacts in `ObjectiveChanged`.
class ObjectiveUIListener : public engine::Component {
public:
    /// The widget's reaction; `current` is never null.
    virtual void ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) = 0;

    engine::Ref<ObjectiveUI> parent;
    /// In a row of a sequence, the widget is given the sequence itself.
    bool UseParentInSequenced = false;
    /// s of real time by which a change reaches the widget during play.
    float DelayedUpdate = 0;

    static void Describe(engine::TypeBuilder<ObjectiveUIListener>& type);

protected:
    void OnEnable() override { Enable(); }
    void OnDisable() override { Disable(); }
    virtual void Enable();
    virtual void Disable();

    GameplayObjective* prevObjective = nullptr;

private:
    void Handle(GameplayObjective* previous, GameplayObjective* current);
    void Apply(GameplayObjective* current);
    engine::Routine Delayed(GameplayObjective* current);
    bool bound = false;
};

/// The HUD's list of objective rows: the main objectives under one header, then the optional ones under another.
/// One lives in the match HUD; the referee fills it once it has started the level's objectives.
class ObjectivesUI : public engine::Component {
public:
    static engine::Ref<ObjectivesUI> Instance() { return instance; }

    /// Rebuilds every row from the referee's objectives, leaving out those registered by their own code.
    void ShowObjectives();
    /// One more row, whatever the objective is.
    void AddObjective(std::shared_ptr<GameplayObjective> objective);
    /// Shown exactly in a match of objectives.
    void SetPanel();
    const std::vector<engine::Ref<ObjectiveUI>>& ActiveObjectives() const { return activeObjectives; }
    int RowCount() const { return static_cast<int>(activeObjectives.size()); }

    engine::Ref<engine::Transform> ObjectivesParent;
    engine::Ref<engine::SceneObject> ObjectiveTemplate;
    engine::Ref<engine::Transform> MainHeader;
    engine::Ref<engine::Transform> OptionalHeader;

    static void Describe(engine::TypeBuilder<ObjectivesUI>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnGameReady();
    void MakeRow(std::shared_ptr<GameplayObjective> objective);
    void SortRows();
    void Settle();
    engine::Routine RefreshLayout();

    std::vector<engine::Ref<ObjectiveUI>> activeObjectives;
    bool hookedProgress = false;

    static inline engine::Ref<ObjectivesUI> instance;
};

} // namespace holdvane
