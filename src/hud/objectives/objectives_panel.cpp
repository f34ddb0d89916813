/*
 * Builds and runs the rows that show a match's objectives on the HUD. When the game is ready,
 * ObjectivesPanel has its ObjectivesGUI create one ObjectivePanel per objective, first for
 * time-limit dependencies, then sequences, then plain collections, so an earlier pass claims an
 * objective before a later one can. The builder fills in a panel's fields and then calls Init,
 * which subscribes to the objective's events; from then on those events drive titles, watcher
 * rows, stage squares, folding and the reward badge. Panels are keyed by objective in one shared
 * map, from which the headings and counts are derived. The entry classes at the end are simpler
 * lines fed directly by their caller.
 */
#include "hud/objectives/objectives_panel.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/effects/effect.h"
#include "hud/frame/game_status_panel.h"
#include "level/scripting/custom_ease.h"
#include "match/objectives/composite_objectives.h"
#include "match/rules/collection_callback.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "ui/controls/label.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

constexpr engine::Color Green{0, 1, 0, 1};
constexpr engine::Color Red{1, 0, 0, 1};

// The table is indexed by the state's numeric value, so its order must match the enum's. A value
// outside the table reads as "Idle" instead of running past the end.
const char* StateName(GameplayObjectiveState state) {
    static constexpr const char* names[] = {"Idle", "InProgress", "Completed", "Failed"};
    const auto index = static_cast<std::size_t>(state);
    return index < std::size(names) ? names[index] : "Idle";
}

bool Ended(GameplayObjectiveState state) {
    return state == GameplayObjectiveState::Completed || state == GameplayObjectiveState::Failed;
}

// An unassigned reference is skipped, so callers can pass optional scene fields without testing
// them first.
void Show(const engine::Ref<engine::SceneObject>& object, bool active) {
    if (object)
        object->SetActive(active);
}

// Switches the whole object that carries the component, so its children go with it, not just the
// component itself.
template <class T>
void Show(const engine::Ref<T>& component, bool active) {
    if (component)
        component->Object().SetActive(active);
}

// Used for bars that sit inside a frame: switching the parent takes the frame and its other
// children along. Without a component or a parent nothing happens.
template <class T>
void ShowParent(const engine::Ref<T>& component, bool active) {
    if (component)
        if (const auto parent = component->GetTransform().Parent())
            parent->Object().SetActive(active);
}

// Reads the colour back first so that only the alpha changes and the tint set in the scene
// survives.
void SetAlpha(const engine::Ref<engine::Image>& image, float alpha) {
    if (!image)
        return;
    engine::Color colour = image->GetColor();
    colour.a = alpha;
    image->SetColor(colour);
}

// nearbyint follows the current rounding mode, which by default sends halves to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(float value) {
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

// --- Watcher rows ----------------------------------------------------------------------------------------------------

ObjectivePanel::CallBackGUI::CallBackGUI(engine::Ref<engine::SceneObject> row,
                                         std::shared_ptr<CollectionCallback> callback, ObjectivePanel* owner)
    : object(row), collectionCallback(std::move(callback)), objective(owner) {
    // The data is fetched once and kept, because SetResultType reads it later to learn whether
    // this watcher counts towards failure.
    if (collectionCallback)
        callbackData = collectionCallback->GetData();
    // Without a row object the label stays null, and the methods below then skip their label work.
    if (!row)
        return;
    // Inactive children are searched too, so a template whose label starts hidden still works. The
    // progress image is found by place, not by name: it must be the label's second child, hence
    // the check for more than one.
    label = row->GetComponentInChildren<Velmoran::UI::Label>(engine::Inactive::Include);
    if (label && label->GetTransform().ChildCount() > 1)
        progressUpdatedImage = label->GetTransform().Child(1).Object().GetComponent<engine::Image>();
    // Falls back to the panel above the row in the hierarchy when no owner was handed in.
    // RemoveListeners needs this pointer, since the listeners are registered under the panel.
    if (!objective)
        objective = row->GetComponentInParent<ObjectivePanel>(engine::Inactive::Include);
}

std::string ObjectivePanel::CallBackGUI::Text() const {
    if (!label)
        return {};
    // A plain text reaches the shown text only once the label is drawn: read what was set.
    return label->UseNonLocalizedTextInput() ? label->nonLocalizedText : label->GetText();
}

void ObjectivePanel::CallBackGUI::SetText(std::string text) {
    if (label)
        label->SetTextDirectly(std::move(text));
}

// A watcher whose completion means failure turns the whole panel negative, which recolours its
// circle. One such row is enough, and nothing here turns it back.
void ObjectivePanel::CallBackGUI::SetResultType() {
    if (callbackData && callbackData->compareResult == CompareResultType::Fail && objective)
        objective->SetNegative(true);
}

// Asks the watcher to rewrite the label, tints the progress image and passes the fraction on to
// the panel's bar. A row without a label does none of this, not even the bar.
void ObjectivePanel::CallBackGUI::OnProgressUpdated(float progress) {
    if (!label)
        return;
    // Looked up on first use and then kept, so the hierarchy is not searched on each progress
    // event.
    if (!container)
        if (const auto parent = label->GetTransform().Parent())
            container = parent->Object().GetComponent<engine::RectTransform>();
    if (collectionCallback)
        collectionCallback->GetDisplayText(*label);
    SetAlpha(progressUpdatedImage, 0.6f);
    // The bar belongs to the panel and not to the row, so with several rows it shows whichever one
    // reported last.
    if (objective && objective->progressBar)
        objective->progressBar->SetFillAmount(progress);
}

// Final look of a row: the progress tint goes to alpha 0, the text turns red for Fail and green
// for any other result, and the row stops listening so later progress cannot undo this.
void ObjectivePanel::CallBackGUI::SetCallBackStatus(CompareResultType result) {
    SetAlpha(progressUpdatedImage, 0);
    if (label)
        label->SetColor(result == CompareResultType::Fail ? Red : Green);
    RemoveListeners();
}

// Listeners were added with the panel as their owner, so RemoveAll takes the panel's pointer, not
// the row's. The listening flag makes repeated calls harmless, which matters because a row can be
// released on completion, by OnStatusUpdated and again in OnDestroy.
void ObjectivePanel::CallBackGUI::RemoveListeners() {
    if (!listening || !collectionCallback || !objective)
        return;
    collectionCallback->Progress.RemoveAll(objective.Get());
    collectionCallback->Complete.RemoveAll(objective.Get());
    collectionCallback->DisplayTextChanged.RemoveAll(objective.Get());
    listening = false;
}

// --- Panel -----------------------------------------------------------------------------------------------------------

void ObjectivePanel::OnCreate() {
    rect = GetComponent<engine::RectTransform>();
    button = GetComponent<engine::Button>();
    originalSize = rect ? rect->SizeDelta().y : 0;
}

// Unhooks everything that holds a raw pointer to this panel. Objectives can outlive the panel or
// die before it, so they are kept as weak pointers and only those still alive are visited.
void ObjectivePanel::OnDestroy() {
    for (const auto& weak : listened)
        if (const auto objective = weak.lock())
            Leave(*objective);
    listened.clear();
    if (sequencedObjective)
        sequencedObjective->currentObjectiveChanged.Remove(this, &ObjectivePanel::OnSequencedCurrentChanged);
    if (sequencedObjective)
        sequencedObjective->currentObjectiveChanged.Remove(this, &ObjectivePanel::RefreshSquares);
    // The watcher lambdas capture raw row pointers, so they must be gone before callbackChilds is
    // destroyed with the panel.
    for (const auto& row : callbackChilds)
        row->RemoveListeners();
    StopAllRoutines();
}

// Removes every handler the panel may have put on an objective, whichever of them was really
// added, so OnDestroy need not remember which role each objective had.
void ObjectivePanel::Leave(GameplayObjective& objective) {
    objective.StatusUpdated.Remove(this, &ObjectivePanel::OnStatusUpdated);
    objective.StatusUpdated.Remove(this, &ObjectivePanel::DestroyMe);
    objective.StatusUpdated.Remove(this, &ObjectivePanel::SequenceUpdated);
    objective.ProgressUpdated.RemoveAll(this);
}

ObjectivesPanel* ObjectivePanel::Owner() const {
    return ObjectivesPanel::Instance().Get();
}

float ObjectivePanel::X() const {
    return rect ? rect->SizeDelta().x : 0;
}

float ObjectivePanel::Y() const {
    return rect ? rect->SizeDelta().y : 0;
}

float ObjectivePanel::Height() const {
    return Y();
}

// The flag is stored even when there is no circle to colour.
void ObjectivePanel::SetNegative(bool value) {
    isNegative = value;
    if (circle)
        circle->SetColor(value ? negativeColor : positiveColor);
}

void ObjectivePanel::SetPosition(engine::Vector2 pos) {
    GetTransform().SetLocalPosition({pos.x, pos.y, 0});
}

// Connects the panel to its objective and draws its first state. The builder must already have set
// referencedObjective, isOptional, isDependant, isSequenced, sequencedObjective and
// collectionObjective, because each of them is read here to choose the events, labels and sibling
// place.
void ObjectivePanel::Init(engine::Vector2) {
    if (referencedObjective) {
        state = referencedObjective->GetState();
        referencedObjective->StatusUpdated.Add(this, &ObjectivePanel::OnStatusUpdated);
        // A title with counts follows them as they move.
        referencedObjective->ProgressUpdated.Add(this, [this](GameplayObjective&) { SetTitle(); });
        // Each objective subscribed to is also recorded, so that OnDestroy can find it again and
        // unhook.
        listened.push_back(referencedObjective);
    }
    // A separate collection objective folds the row through DestroyMe when it ends. If it is the
    // same object as referencedObjective, as BuildSequence sets it, OnStatusUpdated already
    // handles the end and a second handler is not added.
    if (isDependant && collectionObjective && collectionObjective != referencedObjective) {
        collectionObjective->StatusUpdated.Add(this, &ObjectivePanel::DestroyMe);
        listened.push_back(collectionObjective);
    }
    // The sequence announces each new stage here, and the handler then subscribes to that stage.
    // The endless flag is copied now because RefreshSquares uses it to choose between a counter
    // and squares.
    if (isDependant && isSequenced && sequencedObjective) {
        sequencedObjective->currentObjectiveChanged.Add(this, &ObjectivePanel::OnSequencedCurrentChanged);
        endless = sequencedObjective->sequenceApproach == ObjectiveSequenceApproach::Endless;
    }
    Show(obligatory, !isOptional);
    Show(side, isOptional);
    if (isSequenced)
        Show(sequencedStatus, true);

    // The cast tests for the interface, not for the objective's kind, so any objective that offers
    // watchers gets rows. A null objective gives a null cast; it is logged below and the rest of
    // Init still runs.
    const auto* collection = dynamic_cast<ICollectionObjective*>(referencedObjective.get());
    if (!referencedObjective) {
        engine::LogError("Objective not assigned to Panel");
    } else if (collection && callbackTemplate && callbackAnchor) {
        // One row is cloned from the template for each watcher, and empty slots in the list are
        // skipped.
        for (const auto& watcher : collection->CallBacks()) {
            if (!watcher)
                continue;
            engine::SceneObject& copy =
                engine::Instantiate(*callbackTemplate, {.parent = callbackAnchor, .active = true});
            auto row = std::make_unique<CallBackGUI>(&copy, watcher, this);
            row->SetResultType();
            // The lambdas keep this raw pointer. It stays valid when callbackChilds grows, because
            // the vector moves the unique_ptr and not the row it owns. The listeners must
            // therefore be removed before a row is freed.
            CallBackGUI* held = row.get();
            watcher->ListenComplete(this, [held](CompareResultType result) { held->SetCallBackStatus(result); });
            watcher->Progress.Add(this, [held](float progress) { held->OnProgressUpdated(progress); });
            watcher->DisplayTextChanged.Add(this, [held] {
                if (held->label && held->collectionCallback)
                    held->collectionCallback->GetDisplayText(*held->label);
            });
            // Set once the three listeners are in place; without it RemoveListeners would return
            // early and leave them behind.
            held->listening = true;
            if (held->label)
                watcher->GetDisplayText(*held->label);
            // Starts the row at zero: the text is written, the progress image gets its tint and
            // the panel's bar is emptied before the first real event.
            held->OnProgressUpdated(0);
            // Read after the watcher has written the label, so it holds the finished text.
            // SetToEndScreenPanel puts it back later, when the label may show a state name
            // instead.
            startTitle = held->Text();
            callbackChilds.push_back(std::move(row));
        }
    }
    SetTitle();
    // A panel that was folded away can be initialised again for another objective; its height is
    // then brought back to the one measured in OnCreate.
    if (contentHidden && rect)
        rect->SetSizeDelta({rect->SizeDelta().x, originalSize});

    // Required rows go to the front and optional ones to the back, so the two kinds stay apart
    // whatever order they were built in. Among required rows the one built last comes first.
    if (isOptional)
        GetTransform().SetAsLastSibling();
    else
        GetTransform().SetAsFirstSibling();
    // Must follow the panel's own move: a required row has just taken the first place, and the
    // heading has to be put back in front of it.
    if (const auto owner = Owner(); owner && owner->mainObjectives)
        owner->mainObjectives->GetTransform().SetAsFirstSibling();

    // A sequence carries its own reward, so its badge shows that one and not the reward of the
    // current stage.
    SetTimer();
    if (isSequenced && sequencedObjective)
        InitializeReward(*sequencedObjective);
    else if (referencedObjective)
        InitializeReward(*referencedObjective);
}

// A sequence's title wins over the title of its current stage. Outside a sequence only collection
// objectives write the label; for other kinds it keeps the text it had.
void ObjectivePanel::SetTitle() {
    if (!objectivesLabel)
        return;
    if (isSequenced && sequencedObjective)
        sequencedObjective->GetDisplayTitle(*objectivesLabel);
    else if (referencedObjective && referencedObjective->Kind() == ObjectiveKind::Collection)
        referencedObjective->GetDisplayTitle(*objectivesLabel);
}

// Timer

void ObjectivePanel::SetTimer() {
    // Any limit below 1 counts as no limit, and so does a missing objective.
    if (!referencedObjective || referencedObjective->TimeLimit < 1) {
        DeactivateTimer();
        return;
    }
    TimeLimit = referencedObjective->TimeLimit;
    // The owner runs the routine when there is one, so it is not tied to this panel's own
    // routines. That is why CreateTimer has to check that the panel still exists.
    if (const auto owner = Owner())
        owner->StartRoutine(CreateTimer());
    else
        StartRoutine(CreateTimer());
}

// The bar's frame and the required label take turns: CreateTimer swaps them the other way round.
void ObjectivePanel::DeactivateTimer() {
    ShowParent(timerBar, false);
    Show(requiredLabel, true);
}

engine::Routine ObjectivePanel::CreateTimer() {
    // The routine may be running on the owner while this panel is destroyed. The reference turns
    // null in that case, and it is tested after the waits, before any member is touched.
    const engine::Ref<ObjectivePanel> self(this);
    co_await engine::NextFrame();
    for (int i = 0; i < 5 && self; ++i)
        co_await engine::NextFrame();
    if (!self)
        co_return;
    Show(requiredLabel, false);
    ShowParent(timerBar, true);
    StartRoutine(TimerSmoothing());
    co_await engine::NextFrame();
}

// Starts full and moves the bar towards time / TimeLimit. The blend factor t grows by 0.5 a
// second: at 1 s a fill of 1 with a goal of 0.5 moves to 0.75 in that frame, and from 2 s on t is
// capped at 1, so the bar shows the goal directly. The loop has no exit of its own and ends when
// the routine is stopped, as in OnDestroy.
engine::Routine ObjectivePanel::TimerSmoothing() {
    float t = 0;
    if (timerBar)
        timerBar->SetFillAmount(1);
    for (;;) {
        co_await engine::NextFrame();
        t += engine::Time::Delta() * 0.5f;
        // The limit is tested on each frame because it is the divisor below.
        if (timerBar && TimeLimit > 0) {
            const float fill = timerBar->FillAmount();
            const float goal = time / static_cast<float>(TimeLimit);
            timerBar->SetFillAmount(fill + (goal - fill) * std::clamp(t, 0.f, 1.f));
        }
    }
}

// Stage squares

void ObjectivePanel::SetSquare(int index, int colour) {
    if (index < 0 || index >= static_cast<int>(squares.size()) || !squares[static_cast<std::size_t>(index)])
        return;
    if (colour >= 0 && colour < static_cast<int>(squareStatesColor.size()))
        squares[static_cast<std::size_t>(index)]->SetColor(squareStatesColor[static_cast<std::size_t>(colour)]);
}

// Lays out the stage markers once. startSquares is cleared on the first call, so a panel that
// RebuildSequence uses again keeps the squares it has already coloured.
void ObjectivePanel::SetSequencedRequired(SequencedObjective& sequence) {
    if (!startSquares)
        return;
    startSquares = false;
    const int count = sequence.StageCount();
    allObjectives = count;
    // An endless sequence has no last stage to draw, so the squares give way to endlessObj and
    // RefreshSquares only writes a number.
    if (sequence.sequenceApproach == ObjectiveSequenceApproach::Endless) {
        endless = true;
        Show(endlessObj, true);
        Show(squaresParent, false);
        return;
    }
    // With fewer squares in the scene than stages, none are set up, so a cut-off row is never
    // taken for the whole sequence.
    if (count == 0 || static_cast<int>(squares.size()) < count)
        return;
    for (int i = 0; i < count; ++i) {
        const auto& square = squares[static_cast<std::size_t>(i)];
        if (!square)
            continue;
        square->Object().SetActive(true);
        SetSquare(i, 0);
        // StageCount() must not exceed the size of randomizedObjectives, since it bounds this
        // index. An empty stage slot counts as not optional.
        const bool optionalStage = (*sequence.randomizedObjectives)[static_cast<std::size_t>(i)] &&
                                   (*sequence.randomizedObjectives)[static_cast<std::size_t>(i)]->IsOptional();
        // The children are found by place: child 0 marks a required stage and child 1 an optional
        // one, and exactly one of the two is switched on when both exist.
        engine::Transform& own = square->GetTransform();
        if (own.ChildCount() > 0)
            own.Child(0).Object().SetActive(!optionalStage);
        if (own.ChildCount() > 1)
            own.Child(1).Object().SetActive(optionalStage);
    }
    // The first stage is lit here because RefreshSquares does nothing while the stage index is 0.
    SetSquare(0, 1);
}

// Runs when the sequence moves on. With 4 stages and a current index of 2, square 1 is marked as
// over or failed and square 2 becomes the current one.
void ObjectivePanel::RefreshSquares(RandomizedObjective*) {
    if (!sequencedObjective)
        return;
    const int stage = sequencedObjective->CurrentSequenceStage();
    if (endless) {
        // The index counts from 0 while the label counts from 1, so index 2 reads "3".
        if (endlessIndexLabel)
            endlessIndexLabel->SetTextDirectly(std::to_string(stage + 1));
        return;
    }
    const int count = sequencedObjective->StageCount();
    // At index 0 no stage lies behind the current one, so there is nothing to mark.
    if (stage < 1 || static_cast<int>(squares.size()) < count)
        return;
    const auto& stages = *sequencedObjective->randomizedObjectives;
    const bool failed = stage - 1 < count && stages[static_cast<std::size_t>(stage - 1)] &&
                        stages[static_cast<std::size_t>(stage - 1)]->GetState() == GameplayObjectiveState::Failed;
    SetSquare(stage - 1, failed ? 3 : 2);
    // Once the index reaches the stage count the sequence is over: the last square has been marked
    // and no further one is lit.
    if (stage < count)
        SetSquare(stage, 1);
}

// Following the objective

void ObjectivePanel::OnSequencedCurrentChanged(RandomizedObjective* stage) {
    if (!stage)
        return;
    stage->StatusUpdated.Add(this, &ObjectivePanel::SequenceUpdated);
    listened.push_back(stage->shared_from_this());
}

// When a stage starts, the row folds shut and UnFoldSequence opens it again at the end of the
// fold. Any other state ends the subscription to that stage.
void ObjectivePanel::SequenceUpdated(GameplayObjective& stage) {
    if (stage.GetState() != GameplayObjectiveState::InProgress) {
        stage.StatusUpdated.Remove(this, &ObjectivePanel::SequenceUpdated);
        return;
    }
    // A fold already under way is left to finish; queuing an unfold on it would reopen a row that
    // is closing for another reason.
    if (!contentRoutine.IsRunning()) {
        ManageContent(Content::Hide);
        ManageContentEnd.Add(this, &ObjectivePanel::UnFoldSequence);
    }
}

// Unsubscribes first, because the unfolding raises ManageContentEnd as well and would otherwise
// call this again.
void ObjectivePanel::UnFoldSequence() {
    ManageContentEnd.Remove(this, &ObjectivePanel::UnFoldSequence);
    ManageContent(Content::Show);
}

// Despite the name the panel is only folded, not destroyed. States other than Completed and Failed
// are ignored and the handler stays in place for the next change.
void ObjectivePanel::DestroyMe(GameplayObjective& objective) {
    if (!Ended(objective.GetState()))
        return;
    ManageContent(Content::Hide);
    objective.StatusUpdated.Remove(this, &ObjectivePanel::DestroyMe);
}

// The title and stored state follow every change; the rest runs only when the objective has ended.
// Side and required objectives are booked differently, then a sequence with stages left stops
// early, and only a final end colours the status and hides the timer.
void ObjectivePanel::OnStatusUpdated(GameplayObjective& objective) {
    SetTitle();
    state = objective.GetState();
    if (!Ended(state))
        return;
    if (isOptional) {
        if (const auto owner = Owner(); owner && owner->GUI()) {
            auto& gui = *owner->GUI();
            // Counts down the number set by AssignPositions; the side heading disappears together
            // with the last open side objective.
            if (--gui.sideObjectives <= 0)
                owner->SetHasSideObjectives(false);
        }
    } else {
        engine::LogInfo("Objective ended");
        ObjectiveEnded.Raise(objective);
        if (state == GameplayObjectiveState::Completed)
            ++completedObjectives;
        for (const auto& row : callbackChilds) {
            if (!row->label)
                continue;
            // The text is replaced before the listeners go, and from then on no watcher event can
            // write over the state name.
            row->SetText(StateName(state));
            row->RemoveListeners();
            if (state == GameplayObjectiveState::Failed) {
                row->listening = false;
                // Called for the red colour and the cleared progress tint; its own RemoveListeners
                // call finds nothing left to do.
                row->SetCallBackStatus(CompareResultType::Fail);
            }
        }
    }
    // Only a stage has ended here, not the sequence, so the panel leaves this stage and gives no
    // final verdict. Dependent rows are not folded, because SequenceUpdated folds and reopens them
    // when the next stage starts.
    if (isSequenced && sequencedObjective && !Ended(sequencedObjective->GetState())) {
        objective.StatusUpdated.Remove(this, &ObjectivePanel::OnStatusUpdated);
        if (!isDependant)
            ManageContent(Content::Hide);
        return;
    }
    // For a sequence the verdict is that of the whole sequence, so the state of its last stage
    // alone does not decide the colour.
    const bool success = isSequenced && sequencedObjective
                             ? sequencedObjective->GetState() == GameplayObjectiveState::Completed
                             : state == GameplayObjectiveState::Completed;
    if (status)
        status->SetColor(success ? Green : Red);
    Show(requiredTimeLabel, false);
    Show(requiredLabel, false);
    ShowParent(timerBar, false);
    objective.StatusUpdated.Remove(this, &ObjectivePanel::OnStatusUpdated);
    if (!isDependant)
        ManageContent(Content::Hide);
}

// Folding

void ObjectivePanel::ManageContent(Content content) {
    if (contentRoutine.IsRunning())
        return;
    // Passes only a real change. Show while contentHidden is false compares true with false and
    // returns; Hide on a row already hidden compares false with true and returns too.
    if ((content == Content::Show) != contentHidden)
        return;
    // contentHidden is untouched on this path, so the same request still works once the object is
    // active.
    if (!Object().ActiveInHierarchy())
        return;
    contentRoutine = StartRoutine(ManageContentCor(content));
}

// Animates the height between zero and fullSize. contentHidden changes at the start, not at the
// end, so it tells where the row is heading while the routine runs.
engine::Routine ObjectivePanel::ManageContentCor(Content content) {
    if (!rect)
        co_return;
    engine::Vector2 end = rect->SizeDelta();
    if (content == Content::Show) {
        end.y = fullSize;
        contentHidden = false;
        Show(timer, false);
    } else {
        // Remembers the height just before folding, because the matching Show has no other source
        // for the height to return to.
        fullSize = rect->SizeDelta().y;
        end.y = 0;
        contentHidden = true;
    }
    CustomEase ease;
    ease.type = CustomEaseType::BackIn;
    const auto eased = ease.GetEaser();
    float a = 0;
    while (a < 1) {
        const engine::Vector2 size = rect->SizeDelta();
        // Each frame covers a share of the distance still left, not of the whole one. The eased
        // value is clamped because a back-in curve dips below 0 early on, which would push the
        // height away from its goal.
        rect->SetSizeDelta(size + (end - size) * std::clamp(eased(std::clamp(a, 0.f, 1.f)), 0.f, 1.f));
        a += engine::Time::FixedDelta();
        co_await engine::NextFrame();
    }
    // The loop stops once a reaches 1, without a step at full strength, so the exact height is set
    // here.
    rect->SetSizeDelta({rect->SizeDelta().x, content == Content::Show ? fullSize : 0.f});
    // Must be cleared before the event is raised: UnFoldSequence calls ManageContent from inside
    // it, and that call would be dropped while the routine still counts as running.
    contentRoutine = {};
    ManageContentEnd.Raise();
}

// Empties the row list so that the panel can be used for another objective. Listeners are removed
// before clear() frees the rows, since the watchers' lambdas hold raw pointers to them.
void ObjectivePanel::RemoveCallbacks() {
    for (const auto& row : callbackChilds) {
        if (row->object)
            engine::Destroy(row->object);
        row->RemoveListeners();
    }
    callbackChilds.clear();
}

// Reward badge

void ObjectivePanel::InitializeReward(GameplayObjective& objective) {
    if (objective.rewardVisual.empty() && objective.rewardSprite.spriteID.empty()) {
        ShowParent(rewardIco, false);
        return;
    }
    hasID = true;
    if (objective.IsEndless()) {
        Show(rewardLimitless, true);
        Show(rewardLabel, false);
    } else {
        Show(rewardLimitless, false);
        Show(rewardLabel, true);
        if (rewardLabel)
            rewardLabel->SetTextDirectly(std::to_string(objective.rewardAmount));
    }
    RewardShow(5);
}

// The running routine is stopped first, or two of them would set the badge's width against each
// other. An inactive panel starts none.
void ObjectivePanel::RewardShow(float duration) {
    if (!hasID)
        return;
    rewardRoutine.Stop();
    if (Object().ActiveInHierarchy())
        rewardRoutine = StartRoutine(RewardRoutine(true, duration));
}

void ObjectivePanel::RewardHide() {
    if (!hasID)
        return;
    rewardRoutine.Stop();
    if (Object().ActiveInHierarchy())
        rewardRoutine = StartRoutine(RewardRoutine(false, 0));
}

// Slides the badge open or shut by its width. The progress a grows by 4 a second, so it takes
// about a quarter of a second; with a rewardWidth of 80, a = 0.5 gives 40 both ways.
engine::Routine ObjectivePanel::RewardRoutine(bool show, float duration) {
    const auto parent = rewardIco ? rewardIco->GetTransform().Parent() : engine::Ref<engine::Transform>();
    const auto badge = parent ? parent->Object().GetComponent<engine::RectTransform>() : nullptr;
    // The mask stays off for as long as the badge is open and comes back only once the closing run
    // has finished.
    if (show && mask)
        mask->SetEnabled(false);
    for (float a = 0; a < 1 && badge; a += engine::Time::Delta() * 4) {
        const float width = show ? rewardWidth * a : rewardWidth * (1 - a);
        badge->SetSizeDelta({width, badge->SizeDelta().y});
        co_await engine::NextFrame();
    }
    // The loop ends before drawing a = 1, so the final width is set exactly.
    if (badge)
        badge->SetSizeDelta({show ? rewardWidth : 0.f, badge->SizeDelta().y});
    if (show) {
        if (duration > 0) {
            co_await engine::Seconds(5);
            // The handle now points to the closing run, so a later RewardShow can stop that one.
            rewardRoutine = StartRoutine(RewardRoutine(false, 0));
        }
        co_return;
    }
    rewardRoutine = {};
    if (mask)
        mask->SetEnabled(true);
}

// Turns the row into a static line for the end screen, with no timer, button action, background
// sprite or progress bar. Call it once for each panel: a sequence adds its count to startTitle, so
// "Gather" with 2 of 3 completed becomes "Gather 2/3".
void ObjectivePanel::SetToEndScreenPanel() {
    Show(timer, false);
    if (isSequenced)
        startTitle = fmt::format("{} {}/{}", startTitle, completedObjectives, allObjectives);
    if (button)
        button->SetInteractable(false);
    if (background)
        background->SetSprite(nullptr);
    if (!callbackChilds.empty())
        callbackChilds.front()->SetText(startTitle);
    ShowParent(progressBar, false);
    // Undoes the fold that the end of the objective may have left behind.
    if (rect)
        rect->SetSizeDelta({rect->SizeDelta().x, originalSize});
}

void ObjectivePanel::Describe(engine::TypeBuilder<ObjectivePanel>& type) {
    type.Base<engine::Component>();
    type.Field("objectivesLabel", &ObjectivePanel::objectivesLabel)
        .Field("timer", &ObjectivePanel::timer)
        .Field("callbackTemplate", &ObjectivePanel::callbackTemplate)
        .Field("callbackAnchor", &ObjectivePanel::callbackAnchor)
        .Field("status", &ObjectivePanel::status)
        .Field("obligatory", &ObjectivePanel::obligatory)
        .Field("side", &ObjectivePanel::side)
        .Field("percent", &ObjectivePanel::percent)
        .Field("requiredTimeLabel", &ObjectivePanel::requiredTimeLabel)
        .Field("requiredLabel", &ObjectivePanel::requiredLabel)
        .Field("minRequiredSequence", &ObjectivePanel::minRequiredSequence)
        .Field("endlessIndexLabel", &ObjectivePanel::endlessIndexLabel)
        .Field("rewardLabel", &ObjectivePanel::rewardLabel)
        .Field("timerBar", &ObjectivePanel::timerBar)
        .Field("progressBar", &ObjectivePanel::progressBar)
        .Field("percentImage", &ObjectivePanel::percentImage)
        .Field("circle", &ObjectivePanel::circle)
        .Field("rewardIco", &ObjectivePanel::rewardIco)
        .Field("background", &ObjectivePanel::background)
        .Field("sequencedStatus", &ObjectivePanel::sequencedStatus)
        .Field("squares", &ObjectivePanel::squares)
        .Field("squareStatesColor", &ObjectivePanel::squareStatesColor)
        .Field("endlessObj", &ObjectivePanel::endlessObj)
        .Field("squaresParent", &ObjectivePanel::squaresParent)
        .Field("rewardLimitless", &ObjectivePanel::rewardLimitless)
        .Field("negativeColor", &ObjectivePanel::negativeColor)
        .Field("positiveColor", &ObjectivePanel::positiveColor)
        .Field("mainColor", &ObjectivePanel::mainColor)
        .Field("mask", &ObjectivePanel::mask)
        .Field("destroying", &ObjectivePanel::destroying)
        .Field("rewardWidth", &ObjectivePanel::rewardWidth);
    // ManageContent is overloaded, so the cast picks the form without arguments for the command.
    type.Command("ManageContent", static_cast<void (ObjectivePanel::*)()>(&ObjectivePanel::ManageContent));
}

// --- Builder ---------------------------------------------------------------------------------------------------------

ObjectivesPanel::ObjectivesGUI::ObjectivesGUI(ObjectivesPanel& owner)
    : panelTemplate(owner.objectivePanel), collectionObjectsParent(owner.collectionObjectivesParent),
      mainPanel(&owner) {
    // Clears panels that are already in the loaded scenes before new ones are made. Inactive ones
    // are left alone.
    for (const auto& panel : engine::Scenes::FindComponents<ObjectivePanel>())
        if (panel && panel->Object().ActiveInHierarchy())
            engine::Destroy(engine::Ref<engine::SceneObject>(&panel->Object()));
}

// Replaces whatever was shown with panels for the given list. Positions are assigned after all
// panels exist, because the headings and counts depend on the full set. PanelsInitialized is
// raised only if at least one panel was made.
void ObjectivesPanel::ObjectivesGUI::InitializePanels(std::vector<std::shared_ptr<GameplayObjective>> list) {
    objectives = std::move(list);
    currentPosition = {0, 0};
    if (!panels.empty()) {
        for (const auto& [key, panel] : panels)
            if (panel)
                engine::Destroy(engine::Ref<engine::SceneObject>(&panel->Object()));
        panels.clear();
        panelsPositions.clear();
    }
    CreatePanels();
    if (panels.empty()) {
        engine::LogError("Panels Collection is empty");
        return;
    }
    AssignPositions(0, 0);
    Relocate(true);
    PanelsInitialized.Raise();
}

// The order matters: each pass skips objectives that already have a panel. A collection that a
// time limit depends on is therefore built with that limit's settings and is not repeated by
// BuildCollections.
void ObjectivesPanel::ObjectivesGUI::CreatePanels() {
    BuildTimeLimits();
    BuildSequence(objectives, nullptr);
    BuildCollections();
}

// Returns null when the template or parent is unassigned, or when the template carries no
// ObjectivePanel. The build passes stop at the first null, since the next copy would fail in the
// same way.
ObjectivePanel* ObjectivesPanel::ObjectivesGUI::NewPanel() {
    if (!panelTemplate || !collectionObjectsParent)
        return nullptr;
    engine::SceneObject& copy =
        engine::Instantiate(*panelTemplate, {.parent = collectionObjectsParent, .active = true});
    const auto panel = copy.GetComponent<ObjectivePanel>();
    return panel.Get();
}

// The first panel for an objective stays; a second one is refused and false returned, so the
// caller can skip the steps meant for a registered panel.
bool ObjectivesPanel::ObjectivesGUI::Add(GameplayObjective* key, ObjectivePanel& panel) {
    if (panels.contains(key)) {
        engine::LogInfo("A panel for this objective already exists. ");
        return false;
    }
    panels.insert_or_assign(key, engine::Ref<ObjectivePanel>(&panel));
    return true;
}

// The row shows the objective that must succeed in time, not the limit itself. Whether it is
// optional is taken from the limit, so a required objective can sit in an optional row;
// AssignPositions takes this into account.
void ObjectivesPanel::ObjectivesGUI::BuildTimeLimits() {
    for (const auto& objective : objectives) {
        if (!objective || objective->Kind() != ObjectiveKind::TimeLimit)
            continue;
        const auto& limit = static_cast<TimeLimitObjective&>(*objective);
        for (const auto& dependency : limit.SuccessDependancies()) {
            if (!dependency || panels.contains(dependency.get()))
                continue;
            ObjectivePanel* panel = NewPanel();
            if (!panel)
                return;
            panel->referencedObjective = dependency;
            dependency->panel = panel;
            panel->isDependant = true;
            panel->isOptional = limit.IsOptional();
            panel->TimeLimit = limit.TimeLimit;
            panel->Init(currentPosition);
            Add(dependency.get(), *panel);
        }
    }
}

// With given null, each sequence gets a new panel for its current stage. With a panel given, the
// first sequence whose current stage has no panel takes it over, and the pass ends there.
void ObjectivesPanel::ObjectivesGUI::BuildSequence(const std::vector<std::shared_ptr<GameplayObjective>>& list,
                                                   ObjectivePanel* given) {
    for (const auto& objective : list) {
        if (!objective || objective->Kind() != ObjectiveKind::Sequenced)
            continue;
        const auto sequence = std::static_pointer_cast<SequencedObjective>(objective);
        const auto& current = sequence->CurrentObjective();
        // A sequence without a current stage, or whose stage already has a row, is passed over.
        // This is also how a rebuild skips sequences that have not moved on.
        if (!current || panels.contains(current.get()))
            continue;
        ObjectivePanel* panel = given;
        if (panel) {
            // The old entry has to go while referencedObjective still names it, since that pointer
            // is the key in the map.
            if (panel->referencedObjective)
                Remove(panel->referencedObjective.get());
            panel->RemoveCallbacks();
        } else {
            panel = NewPanel();
        }
        if (!panel)
            return;
        panel->sequencedObjective = sequence;
        panel->referencedObjective = current;
        current->panel = panel;
        panel->isDependant = true;
        panel->isSequenced = true;
        panel->isOptional = sequence->IsOptional();
        panel->collectionObjective = current;
        panel->Init(currentPosition);
        if (Add(current.get(), *panel)) {
            panel->SetSequencedRequired(*sequence);
            sequence->currentObjectiveChanged.Add(panel, &ObjectivePanel::RefreshSquares);
        }
        if (given)
            return;
    }
}

// Takes the collections that neither earlier pass has claimed. They are not marked dependent, so
// OnStatusUpdated folds them itself when they end.
void ObjectivesPanel::ObjectivesGUI::BuildCollections() {
    for (const auto& objective : objectives) {
        if (!objective || objective->Kind() != ObjectiveKind::Collection || panels.contains(objective.get()))
            continue;
        ObjectivePanel* panel = NewPanel();
        if (!panel)
            return;
        panel->isOptional = objective->IsOptional();
        panel->referencedObjective = objective;
        objective->panel = panel;
        panel->Init(currentPosition);
        Add(objective.get(), *panel);
    }
}

// Sorts the rows into required ones, optional dependent ones, optional sequences and other
// optional ones, then derives both headings and the two counts. Each row is given the same x and
// y; the groups matter for the headings.
void ObjectivesPanel::ObjectivesGUI::AssignPositions(float x, float y) {
    panelsPositions.clear();
    std::vector<std::pair<GameplayObjective*, ObjectivePanel*>> groups[4];
    for (const auto& [key, panel] : panels) {
        if (!panel)
            continue;
        const int group = !panel->isOptional                          ? 0
                          : panel->isDependant && !panel->isSequenced ? 1
                          : panel->isSequenced                        ? 2
                                                                      : 3;
        groups[group].emplace_back(key, panel.Get());
    }
    for (const auto& group : groups)
        for (const auto& [key, panel] : group)
            panelsPositions.insert_or_assign(key, engine::Vector2{x, y});
    bool main = !groups[0].empty();
    bool sideFlag = false;
    // These rows are optional as panels, but the heading follows the objective itself. A required
    // objective under an optional time limit therefore switches on the main heading, not the side
    // one.
    for (int g = 1; g <= 2; ++g)
        for (const auto& [key, panel] : groups[g])
            (key && key->IsOptional() ? sideFlag : main) = true;
    if (!groups[3].empty())
        sideFlag = true;
    if (mainPanel->bottomBackground) {
        mainPanel->bottomBackground->SetAnchoredPosition({x, y});
        if (const auto own = mainPanel->GetComponent<engine::RectTransform>())
            own->SetSizeDelta({own->SizeDelta().x, -y});
    }
    if (const auto owner = ObjectivesPanel::Instance()) {
        owner->SetHasSideObjectives(sideFlag);
        owner->SetHasMainObjectives(main);
    }
    mainObjectives = static_cast<int>(groups[0].size());
    sideObjectives = static_cast<int>(panels.size()) - mainObjectives;
}

// With destroyingTest set, a single panel marked as destroying holds back the whole pass, so no
// row moves while another is on its way out.
void ObjectivesPanel::ObjectivesGUI::Relocate(bool destroyingTest) {
    if (destroyingTest)
        for (const auto& [key, panel] : panels)
            if (panel && panel->destroying)
                return;
    for (const auto& [key, panel] : panels)
        if (panel)
            if (const auto* position = panelsPositions.TryGet(key))
                panel->SetPosition(*position);
}

// An unknown objective gives the origin, which cannot be told apart from a row that really lies
// there.
engine::Vector2 ObjectivesPanel::ObjectivesGUI::PositionOf(GameplayObjective* objective) const {
    const auto* position = panelsPositions.TryGet(objective);
    return position ? *position : engine::Vector2{0, 0};
}

// Both maps are keyed alike and must lose the entry together; the layout is then worked out again
// from what is left. The panel's scene object is not destroyed here, which lets BuildSequence go
// on using it.
void ObjectivesPanel::ObjectivesGUI::Remove(GameplayObjective* objective) {
    if (!panels.erase(objective)) {
        engine::LogError("Collection does not contain a referenced key.");
        return;
    }
    if (!panelsPositions.erase(objective)) {
        engine::LogError("Positions does not contain a referenced key.");
        return;
    }
    AssignPositions(0, 0);
    Relocate(true);
}

void ObjectivesPanel::ObjectivesGUI::Rebuild() {
    AssignPositions(0, 0);
    Relocate(true);
}

// Moves the given panel on to its next stage. Relocate runs without the destroying test, so rows
// are placed even if one of them is marked.
void ObjectivesPanel::ObjectivesGUI::RebuildSequence(ObjectivePanel& panel) {
    BuildSequence(objectives, &panel);
    AssignPositions(0, 0);
    Relocate(false);
}

// Lists required rows before optional ones and hides their timers on the way, so calling it
// changes what is shown.
std::vector<engine::Ref<engine::SceneObject>> ObjectivesPanel::ObjectivesGUI::GetAllPanels() {
    std::vector<engine::Ref<engine::SceneObject>> main, optional;
    for (const auto& [key, panel] : panels) {
        if (!panel) {
            engine::LogInfo("Handled: a panel was destroyed");
            continue;
        }
        (panel->isOptional ? optional : main).emplace_back(&panel->Object());
        Show(panel->timer, false);
    }
    main.insert(main.end(), optional.begin(), optional.end());
    return main;
}

// --- Owner -----------------------------------------------------------------------------------------------------------

void ObjectivesPanel::OnCreate() {
    instance = this;
}

void ObjectivesPanel::OnStart() {
    MultiplayerInitVoxel::MultiplayerGameReady.Add(this, &ObjectivesPanel::OnGameReady);
    if (GameplayMonitor::Exists() && GameplayMonitor::Instance()->ObjectivesBasedGame() && slideEffect)
        slideEffect->Play();
}

// SetPanel comes first because it can switch this object off, and the last step builds panels only
// while the object is active. Games without objectives thus build none.
void ObjectivesPanel::OnGameReady() {
    SetPanel();
    if (objectivesGUI)
        for (const auto& [key, panel] : objectivesGUI->Panels())
            if (panel)
                panel->ResetContent();
    // The stored value is the next action, so after a reset the first ManageEveryPanelContent call
    // hides the rows.
    contents = ObjectivePanel::Content::Hide;
    // The flag keeps the status panel from being hooked twice if the ready event comes again, and
    // tells OnDestroy whether there is anything to unhook.
    if (GameplayMonitor::Exists() && !hookedProgress)
        if (const auto status = GameStatusPanel::Instance()) {
            GameplayMonitor::Instance()->TotalProgressUpdated.Add(status.Get(), &GameStatusPanel::UpdateGameProgress);
            hookedProgress = true;
        }
    if (buildOnReady && Object().ActiveInHierarchy())
        StartPanels();
}

void ObjectivesPanel::OnDestroy() {
    MultiplayerInitVoxel::MultiplayerGameReady.Remove(this, &ObjectivesPanel::OnGameReady);
    if (hookedProgress && GameplayMonitor::Exists())
        if (const auto status = GameStatusPanel::Instance())
            GameplayMonitor::Instance()->TotalProgressUpdated.Remove(status.Get(),
                                                                     &GameStatusPanel::UpdateGameProgress);
    // Another panel may have registered itself in the meantime; only the current holder clears the
    // shared pointer.
    if (instance.Get() == this)
        instance = {};
}

void ObjectivesPanel::SetHasSideObjectives(bool value) {
    hasSideObjectives = value;
    Show(sideObjectives, value);
}

void ObjectivesPanel::SetHasMainObjectives(bool value) {
    hasMainObjectives = value;
    Show(mainObjectives, value);
}

void ObjectivesPanel::SetPanel() {
    Object().SetActive(GameplayMonitor::Exists() && GameplayMonitor::Instance()->ObjectivesBasedGame());
}

// Waits five frames, then creates a new builder, whose constructor clears the old active panels.
// Without a monitor or with an empty list the builder exists but holds no panels.
engine::Routine ObjectivesPanel::InitializePanels() {
    for (int i = 0; i < 5; ++i)
        co_await engine::NextFrame();
    objectivesGUI = std::make_unique<ObjectivesGUI>(*this);
    if (!GameplayMonitor::Exists())
        co_return;
    auto list = GameplayMonitor::Instance()->GetAllObjectives();
    if (!list.empty())
        objectivesGUI->InitializePanels(std::move(list));
}

// Sends one action to all panels and then flips it for the next call. The flip does not depend on
// whether a panel carried it out, since ManageContent may drop the request.
void ObjectivesPanel::ManageEveryPanelContent() {
    if (objectivesGUI)
        for (const auto& [key, panel] : objectivesGUI->Panels())
            if (panel)
                panel->ManageContent(contents);
    contents =
        contents == ObjectivePanel::Content::Hide ? ObjectivePanel::Content::Show : ObjectivePanel::Content::Hide;
}

void ObjectivesPanel::Describe(engine::TypeBuilder<ObjectivesPanel>& type) {
    type.Base<engine::Component>();
    type.Field("objectivePanel", &ObjectivesPanel::objectivePanel)
        .Field("collectionObjectivesParent", &ObjectivesPanel::collectionObjectivesParent)
        .Field("bottomBackground", &ObjectivesPanel::bottomBackground)
        .Field("sideObjectives", &ObjectivesPanel::sideObjectives)
        .Field("mainObjectives", &ObjectivesPanel::mainObjectives)
        .Field("slideEffect", &ObjectivesPanel::slideEffect)
        .Field("buildOnReady", &ObjectivesPanel::buildOnReady);
    // The command is bound to StartPanels and not to the routine that shares its name.
    type.Command("InitializePanels", &ObjectivesPanel::StartPanels);
    type.Command("ManageEveryPanelContent", &ObjectivesPanel::ManageEveryPanelContent);
    type.Command("PanelCount", &ObjectivesPanel::PanelCount);
}

// --- Entries ---------------------------------------------------------------------------------------------------------

void Describe(engine::TypeBuilder<ObjectivePanel::Content>& type) {
    type.Value("Hide", ObjectivePanel::Content::Hide).Value("Show", ObjectivePanel::Content::Show);
}

void ObjectivesPanelEntry::SetText(const std::string& text) {
    if (displayText)
        displayText->SetTextDirectly(text);
}

// Any state other than Completed or Failed switches both marks off.
void ObjectivesPanelEntry::SetStatus(GameplayObjectiveState value) {
    Show(statusCompleted, value == GameplayObjectiveState::Completed);
    Show(statusFailed, value == GameplayObjectiveState::Failed);
}

void ObjectivesPanelEntry::Describe(engine::TypeBuilder<ObjectivesPanelEntry>& type) {
    type.Base<engine::Component>();
    type.Field("displayText", &ObjectivesPanelEntry::displayText)
        .Field("statusBG", &ObjectivesPanelEntry::statusBG)
        .Field("statusCompleted", &ObjectivesPanelEntry::statusCompleted)
        .Field("statusFailed", &ObjectivesPanelEntry::statusFailed);
}

// An image assigned in the scene takes precedence over the one on the same object.
void CollectionObjectiveEntry::OnCreate() {
    if (!image)
        image = GetComponent<engine::Image>();
}

void CollectionObjectiveEntry::SetCallbackData(std::shared_ptr<CollectionCallbackData> value) {
    data = std::move(value);
    if (typeText && data)
        typeText->SetTextDirectly(data->collectionID);
}

// Turns a fraction into counts. With an amount of 40, a progress of 0.25 reads "10/40". In the
// Single context the count runs against singleAmount and the amount follows the arrow: 0.5 of 5 is
// 2.5, rounded to 2, so an amount of 3 gives "2/5 -> 3". Nothing is written until SetCallbackData
// has supplied the data.
void CollectionObjectiveEntry::OnProgressUpdated(float progress) {
    if (!data)
        return;
    std::string text;
    if (data->collectionContext == CollectionContext::Single && data->singleAmount != 1)
        text = fmt::format("{}/{} -> {}", RoundHalfEven(progress * static_cast<float>(data->singleAmount)),
                           data->singleAmount, data->amount);
    else
        text = fmt::format("{}/{}", RoundHalfEven(progress * static_cast<float>(data->amount)), data->amount);
    SetText(text);
}

// Every result other than Fail counts as completed.
void CollectionObjectiveEntry::OnProgressComplete(CompareResultType result) {
    SetStatus(result == CompareResultType::Fail ? GameplayObjectiveState::Failed : GameplayObjectiveState::Completed);
}

// Needs two colours: the first is for optional objectives, the second for required ones.
void CollectionObjectiveEntry::InitDisplay() {
    if (!image || color.size() < 2 || !referencedObjective)
        return;
    image->SetColor(referencedObjective->IsOptional() ? color[0] : color[1]);
}

void CollectionObjectiveEntry::Describe(engine::TypeBuilder<CollectionObjectiveEntry>& type) {
    type.Base<ObjectivesPanelEntry>();
    type.Field("typeText", &CollectionObjectiveEntry::typeText)
        .Field("image", &CollectionObjectiveEntry::image)
        .Field("color", &CollectionObjectiveEntry::color);
}

// The base class sets the marks; an ended objective also loses its time slider.
void UniversalObjectivesPanelEntry::SetStatus(GameplayObjectiveState value) {
    ObjectivesPanelEntry::SetStatus(value);
    if (Ended(value) && timeSlider && timeSlider->Object().ActiveSelf())
        timeSlider->Object().SetActive(false);
}

void UniversalObjectivesPanelEntry::SetTimeCallback(float duration, std::function<float()> time) {
    objectiveDuration = duration;
    GetObjectiveTime = std::move(time);
    UpdateTimer();
}

// The slider is visible only while there is a time source. It shows what is left: 15 of a duration
// of 60 gives 1 - 0.25 = 0.75. A duration of 0 or less is never divided by, and the slider keeps
// its old value.
void UniversalObjectivesPanelEntry::UpdateTimer() {
    if (!timeSlider)
        return;
    timeSlider->Object().SetActive(static_cast<bool>(GetObjectiveTime));
    if (GetObjectiveTime && objectiveDuration > 0)
        timeSlider->SetValue(1 - GetObjectiveTime() / objectiveDuration);
}

void UniversalObjectivesPanelEntry::Describe(engine::TypeBuilder<UniversalObjectivesPanelEntry>& type) {
    type.Base<ObjectivesPanelEntry>();
    type.Field("timeSlider", &UniversalObjectivesPanelEntry::timeSlider)
        .Field("objectiveDuration", &UniversalObjectivesPanelEntry::objectiveDuration);
}

} // namespace holdvane
