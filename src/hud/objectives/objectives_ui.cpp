/*
 * Shows the match's objectives as a list of rows and tells the widgets inside each row which
 * objective to display. The list clones a row from a template for each objective and hands the
 * objective over. It then orders the rows under a main and an optional header and rebuilds the
 * layout, once at once and once some frames later. A row given a sequence follows its current
 * stage and passes each stage change on. Widgets subscribe to their parent row while enabled and
 * apply a change at once or after a delay.
 */
#include "hud/objectives/objectives_ui.h"

#include "engine/canvas/layout.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "hud/frame/game_status_panel.h"
#include "match/game_manager.h"
#include "match/objectives/composite_objectives.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "ui/modular/modular_ui.h"

#include <limits>

namespace holdvane {

// --- Row
// ---------------------------------------------------------------------------------------------------------------

GameplayObjective* ObjectiveUI::GetObjective() const {
    // For a sequence the result is the stage now running, which can be null, so callers that need
    // an objective fall back to the sequence itself, as `SortRows` does.
    if (sequenced)
        return sequenced->CurrentObjective().get();
    return objective.get();
}

// Null and the objective already held are ignored, so repeating a call neither notifies nor
// subscribes twice.
void ObjectiveUI::SetObjective(std::shared_ptr<GameplayObjective> assigned) {
    if (!assigned || assigned == objective)
        return;
    const auto sequence = std::dynamic_pointer_cast<SequencedObjective>(assigned);
    if (!sequence) {
        OnObjectiveChanged(objective.get(), assigned.get());
    } else {
        // The row leaves the earlier sequence before `sequenced` is overwritten; afterwards stage
        // changes of that sequence could no longer be unhooked through this field.
        if (sequenced)
            sequenced->currentObjectiveChanged.Remove(this, &ObjectiveUI::StageChanged);
        prevSequenced = sequenced;
        sequenced = sequence;
        if (sequence->CurrentObjective().get() != lastRandomized) {
            sequence->currentObjectiveChanged.Add(this, &ObjectiveUI::StageChanged);
            StageChanged(sequence->CurrentObjective().get());
        }
    }
    // Assigned last because the plain branch above reads the outgoing objective from this field,
    // and the move empties `assigned`.
    objective = std::move(assigned);
}

// The old stage comes from `lastRandomized`, since the event delivers only the new one. It is
// updated after the notification so that the handler gets the real pair: going from stage A to B
// reports (A, B), then stores B.
void ObjectiveUI::StageChanged(RandomizedObjective* stage) {
    OnObjectiveChanged(lastRandomized, stage);
    lastRandomized = stage;
}

// The sequence is shared and can outlive the row, so the handler must go before the row does.
void ObjectiveUI::OnDestroy() {
    if (sequenced)
        sequenced->currentObjectiveChanged.Remove(this, &ObjectiveUI::StageChanged);
}

// Freezes the row's inner layout once it has settled. The first two fitters and the first two
// groups found stay enabled: with five fitters, indices 4, 3 and 2 are switched off and 0 and 1
// keep working. The signed index matters, as an empty list starts at -1 and skips the loop.
void ObjectiveUI::DisableLayoutRefresh() {
    const auto fitters = GetComponentsInChildren<engine::ContentSizeFitter>(engine::Inactive::Include);
    for (int i = static_cast<int>(fitters.size()) - 1; i >= 2; --i)
        fitters[static_cast<std::size_t>(i)]->SetEnabled(false);
    const auto groups = GetComponentsInChildren<engine::LayoutGroup>(engine::Inactive::Include);
    for (int i = static_cast<int>(groups.size()) - 1; i >= 2; --i)
        groups[static_cast<std::size_t>(i)]->SetEnabled(false);
}

void ObjectiveUI::Deactivate() {
    if (const auto layout = GetComponent<Velmoran::ModularUI::ModularUIController>())
        layout->SetAllToSizeVariant("Deactivate", 0.5f);
}

void ObjectiveUI::Describe(engine::TypeBuilder<ObjectiveUI>& type) {
    type.Base<engine::Component>();
    type.Command("Deactivate", &ObjectiveUI::Deactivate);
}

// --- Widget base ---------------------------------------------------------------------------------------------------

void ObjectiveUIListener::Enable() {
    if (!parent)
        parent = GetComponentInParent<ObjectiveUI>(engine::Inactive::Include);
    if (!parent)
        return;
    parent->ObjectiveChanged.Add(this, &ObjectiveUIListener::Handle);
    bound = true;
    // A widget enabled after the objective was set would otherwise show nothing until the next
    // change.
    Handle(nullptr, parent->GetObjective());
}

void ObjectiveUIListener::Disable() {
    if (bound && parent)
        parent->ObjectiveChanged.Remove(this, &ObjectiveUIListener::Handle);
    bound = false;
}

// The event's old objective is ignored; `Apply` supplies the one this widget last applied, which
// can differ when updates are delayed.
void ObjectiveUIListener::Handle(GameplayObjective*, GameplayObjective* current) {
    if (!current)
        return;
    // Swaps the stage for the whole sequence. A stage change then reaches the widget with the
    // sequence as both old and new objective. A null stage has already returned above and is not
    // swapped.
    if (UseParentInSequenced && parent && parent->IsSequenced())
        current = parent->GetSequenced();
    const auto manager = GameManager::Instance();
    // `min()` is the smallest positive normal float, so a delay of zero or less applies at once.
    // The delay also counts only while the match is playing; during setup widgets fill
    // immediately.
    if (DelayedUpdate < std::numeric_limits<float>::min() || !manager || manager->State() != GameState::Playing) {
        Apply(current);
        return;
    }
    StartRoutine(Delayed(current));
}

void ObjectiveUIListener::Apply(GameplayObjective* current) {
    GameplayObjective* old = prevObjective;
    // Stored before the call, so code run by `ObjectiveChanged` already sees the new value in
    // `prevObjective`.
    prevObjective = current;
    ObjectiveChanged(old, current);
}

engine::Routine ObjectiveUIListener::Delayed(GameplayObjective* current) {
    // Held as a `Ref` across the wait and tested afterwards, because the objective may be
    // destroyed in the meantime.
    const engine::Ref<GameplayObjective> target(current);
    co_await engine::RealSeconds(DelayedUpdate);
    if (target)
        Apply(target.Get());
}

void ObjectiveUIListener::Describe(engine::TypeBuilder<ObjectiveUIListener>& type) {
    type.Base<engine::Component>();
    type.Field("parent", &ObjectiveUIListener::parent)
        .Field("UseParentInSequenced", &ObjectiveUIListener::UseParentInSequenced)
        .Field("DelayedUpdate", &ObjectiveUIListener::DelayedUpdate);
}

// --- List
// --------------------------------------------------------------------------------------------------------------

void ObjectivesUI::OnCreate() {
    instance = this;
}

void ObjectivesUI::OnStart() {
    MultiplayerInitVoxel::MultiplayerGameReady.Add(this, &ObjectivesUI::OnGameReady);
}

void ObjectivesUI::OnGameReady() {
    SetPanel();
    // `hookedProgress` keeps a repeated ready event from adding the progress handler twice.
    if (!GameplayMonitor::Exists() || hookedProgress)
        return;
    if (const auto panel = GameStatusPanel::Instance()) {
        GameplayMonitor::Instance()->TotalProgressUpdated.Add(panel.Get(), &GameStatusPanel::UpdateGameProgress);
        hookedProgress = true;
    }
}

void ObjectivesUI::OnDestroy() {
    MultiplayerInitVoxel::MultiplayerGameReady.Remove(this, &ObjectivesUI::OnGameReady);
    if (hookedProgress && GameplayMonitor::Exists())
        if (const auto panel = GameStatusPanel::Instance())
            GameplayMonitor::Instance()->TotalProgressUpdated.Remove(panel.Get(), &GameStatusPanel::UpdateGameProgress);
    // Clears the shared instance only if it is still this list, so a newer one that took its place
    // stays registered.
    if (instance.Get() == this)
        instance = {};
}

void ObjectivesUI::SetPanel() {
    Object().SetActive(GameplayMonitor::Exists() && GameplayMonitor::Instance()->ObjectivesBasedGame());
}

void ObjectivesUI::ShowObjectives() {
    // Old rows go immediately, so that the ordering and layout rebuild in `Settle` do not work
    // with them. Without a monitor the list stays empty and `Settle` hides the headers.
    for (const auto& row : activeObjectives)
        if (row)
            engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&row->Object()));
    activeObjectives.clear();
    if (GameplayMonitor::Exists()) {
        const auto objectives = GameplayMonitor::Instance()->GetObjectives();
        for (const auto& objective : objectives) {
            // Custom objectives are left out only here; `AddObjective` does not test the flag.
            if (objective->customRegister) {
                engine::LogError("{} - skipping, is custom", objective->idKey);
                continue;
            }
            MakeRow(objective);
        }
    }
    Settle();
}

void ObjectivesUI::AddObjective(std::shared_ptr<GameplayObjective> objective) {
    MakeRow(std::move(objective));
    Settle();
}

void ObjectivesUI::MakeRow(std::shared_ptr<GameplayObjective> objective) {
    if (!ObjectiveTemplate || !ObjectivesParent)
        return;
    engine::SceneObject& copy = engine::Instantiate(*ObjectiveTemplate, {.parent = ObjectivesParent, .active = true});
    const auto row = copy.GetComponent<ObjectiveUI>();
    if (!row)
        return;
    activeObjectives.push_back(row);
    row->SetObjective(std::move(objective));
}

void ObjectivesUI::Settle() {
    SortRows();
    if (const auto rect = ObjectivesParent ? ObjectivesParent->GetComponent<engine::RectTransform>() : nullptr)
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
    // The immediate rebuild is repeated by this routine some frames later, before the rows' layout
    // is frozen.
    StartRoutine(RefreshLayout());
}

// Numbers headers and rows with one running index, and a hidden header takes no number. Two main
// rows and one optional give header 0, rows 1 and 2, optional header 3, row 4; with no main rows
// the optional header gets 0.
void ObjectivesUI::SortRows() {
    std::vector<engine::Ref<ObjectiveUI>> main, optional;
    for (const auto& row : activeObjectives) {
        if (!row)
            continue;
        const GameplayObjective* shown = row->GetObjective();
        // A sequence without a current stage is sorted by its own optional flag. A row with no
        // objective at all lands among the optional ones.
        if (!shown && row->IsSequenced())
            shown = row->GetSequenced();
        (shown && !shown->IsOptional() ? main : optional).push_back(row);
    }
    int next = 0;
    if (MainHeader) {
        MainHeader->Object().SetActive(!main.empty());
        if (!main.empty())
            MainHeader->SetSiblingIndex(next++);
    }
    for (const auto& row : main)
        row->GetTransform().SetSiblingIndex(next++);
    if (OptionalHeader) {
        OptionalHeader->Object().SetActive(!optional.empty());
        if (!optional.empty())
            OptionalHeader->SetSiblingIndex(next++);
    }
    for (const auto& row : optional)
        row->GetTransform().SetSiblingIndex(next++);
}

engine::Routine ObjectivesUI::RefreshLayout() {
    for (int i = 0; i < 6; ++i)
        co_await engine::NextFrame();
    if (const auto rect = ObjectivesParent ? ObjectivesParent->GetComponent<engine::RectTransform>() : nullptr)
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
    // Must follow the rebuild, which still needs the fitters and groups that this switches off.
    for (const auto& row : activeObjectives)
        if (row)
            row->DisableLayoutRefresh();
}

void ObjectivesUI::Describe(engine::TypeBuilder<ObjectivesUI>& type) {
    type.Base<engine::Component>();
    type.Field("ObjectivesParent", &ObjectivesUI::ObjectivesParent)
        .Field("ObjectiveTemplate", &ObjectivesUI::ObjectiveTemplate)
        .Field("MainHeader", &ObjectivesUI::MainHeader)
        .Field("OptionalHeader", &ObjectivesUI::OptionalHeader);
    type.Command("ShowObjectives", &ObjectivesUI::ShowObjectives);
    type.Command("RowCount", &ObjectivesUI::RowCount);
}

} // namespace holdvane
