/*
 * Small widgets that each show one aspect of the objective in their row: reward numbers, progress,
 * title, time left, or whether an object is visible at all. Those with a label or bar find it in
 * Enable and go on to the base class only if it exists, which is why their SetValue and
 * ObjectiveChanged use it unchecked. Text widgets are driven by the objective's events through
 * Follow and Unfollow. The timers are polled each frame instead, and the progress bar combines
 * both: an event sets the target and OnFrame moves towards it.
 */
#include "hud/objectives/objective_widgets.h"

#include "engine/canvas/image.h"
#include "engine/canvas/text.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "match/game_manager.h"
#include "match/objectives/gameplay_objectives_container.h"
#include "ui/controls/label.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace holdvane {

namespace {

/// Looks the element up on the widget's own object when the template left it empty; false without one.
template <class T>
bool Find(engine::Component& widget, engine::Ref<T>& element) {
    if (!element)
        element = widget.GetComponent<T>();
    return static_cast<bool>(element);
}

// Moves a widget's SetValue from the old objective's events to the new one's. The events come as
// member pointers, so one function serves widgets that listen to different sets. `old` may be
// null, `current` may not. Each widget has to pass the same list here and to Unfollow, or a
// handler would stay behind on the objective.
template <class Widget>
void Follow(Widget& widget, GameplayObjective* old, GameplayObjective* current,
            std::initializer_list<engine::Event<GameplayObjective&> GameplayObjective::*> events) {
    if (old)
        for (const auto event : events)
            (old->*event).Remove(&widget, &Widget::SetValue);
    for (const auto event : events)
        (current->*event).Add(&widget, &Widget::SetValue);
    // Writes the value at once, since the events fire only at the next change.
    widget.SetValue(*current);
}

// The counterpart of Follow for Disable. It reaches the objective through the row, and a row
// without an objective has nothing to take off.
template <class Widget>
void Unfollow(Widget& widget, const engine::Ref<ObjectiveUI>& row,
              std::initializer_list<engine::Event<GameplayObjective&> GameplayObjective::*> events) {
    if (!row || !row->GetObjective())
        return;
    for (const auto event : events)
        (row->GetObjective()->*event).Remove(&widget, &Widget::SetValue);
}

// Short names for the event members, so the lists in ObjectiveChanged and Disable are easy to
// compare.
constexpr auto MaxChanged = &GameplayObjective::MaxRewardValueChanged;
constexpr auto Progressed = &GameplayObjective::ProgressUpdated;
constexpr auto StatusChanged = &GameplayObjective::StatusUpdated;
constexpr auto TextChanged = &GameplayObjective::DisplayTextUpdated;

} // namespace

// --- Reward values
// -----------------------------------------------------------------------------------------------------

void ObjectiveCurrentAndMaxRewardValue::Enable() {
    if (Find(*this, label))
        ObjectiveUIListener::Enable();
}
void ObjectiveCurrentAndMaxRewardValue::Disable() {
    // An empty label means Enable stopped before the base class, so there is nothing to unfollow.
    // The handlers come off through `parent` before the base class is disabled.
    if (label)
        Unfollow(*this, parent, {MaxChanged, Progressed, StatusChanged});
    ObjectiveUIListener::Disable();
}
void ObjectiveCurrentAndMaxRewardValue::ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) {
    Follow(*this, old, current, {MaxChanged, Progressed, StatusChanged});
}
void ObjectiveCurrentAndMaxRewardValue::SetValue(GameplayObjective& objective) {
    // Progress first, maximum second: 150 earned out of 500 reads "150/500".
    label->SetText(fmt::format("{}/{}", objective.GetProgressRewardAmount(), objective.GetMaxRewardValue()));
}

void ObjectiveCurrentRewardValue::Enable() {
    if (Find(*this, label))
        ObjectiveUIListener::Enable();
}
void ObjectiveCurrentRewardValue::Disable() {
    if (label)
        Unfollow(*this, parent, {MaxChanged, Progressed});
    ObjectiveUIListener::Disable();
}
void ObjectiveCurrentRewardValue::ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) {
    // The maximum is followed too, although only the progress amount is shown, so the amount is
    // read again when the maximum changes.
    Follow(*this, old, current, {MaxChanged, Progressed});
}
void ObjectiveCurrentRewardValue::SetValue(GameplayObjective& objective) {
    label->SetText(std::to_string(objective.GetProgressRewardAmount()));
}

void ObjectiveMaxRewardValue::Enable() {
    if (Find(*this, label))
        ObjectiveUIListener::Enable();
}
void ObjectiveMaxRewardValue::Disable() {
    if (label)
        Unfollow(*this, parent, {MaxChanged});
    ObjectiveUIListener::Disable();
}
void ObjectiveMaxRewardValue::ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) {
    // The maximum does not depend on progress, so one event is enough.
    Follow(*this, old, current, {MaxChanged});
}
void ObjectiveMaxRewardValue::SetValue(GameplayObjective& objective) {
    label->SetText(std::to_string(objective.GetMaxRewardValue()));
}

// --- Progress bar
// ------------------------------------------------------------------------------------------------------

void ObjectiveProgressValue::Enable() {
    if (Find(*this, slider))
        ObjectiveUIListener::Enable();
}
void ObjectiveProgressValue::Disable() {
    if (slider)
        Unfollow(*this, parent, {Progressed});
    ObjectiveUIListener::Disable();
}
// Does not use Follow, because SetValue here only moves the target. A new objective has to show
// its own progress at once, not glide there from the previous one's, so the bar is filled
// directly.
void ObjectiveProgressValue::ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) {
    if (old)
        old->ProgressUpdated.Remove(this, &ObjectiveProgressValue::SetValue);
    current->ProgressUpdated.Add(this, &ObjectiveProgressValue::SetValue);
    targetValue = current->GetProgress();
    slider->SetFillAmount(targetValue);
}
// Sets only the goal; OnFrame moves the bar.
void ObjectiveProgressValue::SetValue(GameplayObjective& objective) {
    targetValue = objective.GetProgress();
}
void ObjectiveProgressValue::OnFrame() {
    if (!slider)
        return;
    // Read back from the bar, so the step starts from what is really shown.
    currentValue = slider->FillAmount();
    const float difference = targetValue - currentValue;
    // The tolerance scales with the values: around 0.5 it is about 5e-7. The tiny lower limit
    // matters when both values are 0, as a difference of 0 would not be below a tolerance of 0 and
    // the bar would be written every frame.
    const float tolerance = std::max(1e-6f * std::max(std::fabs(currentValue), std::fabs(targetValue)),
                                     8 * std::numeric_limits<float>::min());
    if (std::fabs(difference) < tolerance)
        return;
    const auto manager = GameManager::Instance();
    const bool playing = manager && manager->State() == GameState::Playing;
    // In play each frame closes 5% of the remaining gap: from 0 towards 1 the bar shows 0.05, then
    // 0.0975. Outside play the factor 1 puts it on the target in one step.
    slider->SetFillAmount(currentValue + difference * (playing ? 0.05f : 1.f));
}

// --- Title
// ---------------------------------------------------------------------------------------------------------------

void ObjectiveStatusText::Enable() {
    if (!Find(*this, label))
        return;
    // The title depends on the language as well as on the objective, so this widget also listens
    // for a switch. Localization may be absent, and the title then follows the objective alone.
    if (Velmoran::Core::Localization)
        Velmoran::Core::Localization->LanguageChanged.Add(this, &ObjectiveStatusText::OnLanguageChanged);
    ObjectiveUIListener::Enable();
}
void ObjectiveStatusText::Disable() {
    // Removed whether or not there is a label, unlike the objective's handlers below.
    if (Velmoran::Core::Localization)
        Velmoran::Core::Localization->LanguageChanged.RemoveAll(this);
    if (label)
        Unfollow(*this, parent, {Progressed, StatusChanged, TextChanged});
    ObjectiveUIListener::Disable();
}
void ObjectiveStatusText::ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) {
    Follow(*this, old, current, {Progressed, StatusChanged, TextChanged});
}
void ObjectiveStatusText::SetValue(GameplayObjective& objective) {
    // The objective writes into the label itself, so no text is returned here.
    objective.GetDisplayTitle(*label);
}
void ObjectiveStatusText::OnLanguageChanged() {
    // A language switch raises none of the objective's events, so the title is written again from
    // here. Before the first objective there is nothing to write.
    if (prevObjective && label)
        SetValue(*prevObjective);
}

// --- Timers
// --------------------------------------------------------------------------------------------------------------

void ObjectiveTimerText::Enable() {
    if (Find(*this, label))
        ObjectiveUIListener::Enable();
}
void ObjectiveTimerText::ObjectiveChanged(GameplayObjective*, GameplayObjective* current) {
    activeObjective = current;
    // The limit is copied when the objective changes; a later change of TimeLimit shows only after
    // the next ObjectiveChanged.
    timeLimit = static_cast<float>(current->TimeLimit);
}
void ObjectiveTimerText::OnFrame() {
    if (!activeObjective || !label)
        return;
    const float left = timeLimit - activeObjective->CurrentTime();
    // Time beyond the limit shows as zero: with a limit of 90 and a current time of 95, the -5
    // left becomes 0.
    label->SetText(Velmoran::TextUtils::TimeFormater(std::max(left, 0.f), sb));
}

void ObjectiveTimerValue::Enable() {
    if (Find(*this, slider))
        ObjectiveUIListener::Enable();
}
void ObjectiveTimerValue::ObjectiveChanged(GameplayObjective*, GameplayObjective* current) {
    activeObjective = current;
    timeLimit = static_cast<float>(current->TimeLimit);
}
void ObjectiveTimerValue::OnFrame() {
    // A limit of zero or less has no share to show, and the test also keeps the division below
    // from dividing by zero.
    if (!activeObjective || !slider || timeLimit < std::numeric_limits<float>::min())
        return;
    // The bar runs from full to empty: with a limit of 120 and 30 seconds gone it stands at 0.75.
    // Past the limit it stays at 0.
    slider->SetFillAmount(std::max((timeLimit - activeObjective->CurrentTime()) / timeLimit, 0.f));
}

// --- Switches
// ------------------------------------------------------------------------------------------------------------

void SetActiveOnEndlessObjective::ObjectiveChanged(GameplayObjective*, GameplayObjective* current) {
    // `SetTo` chooses the sense: true shows the object for endless objectives, false shows it for
    // all others.
    Object().SetActive(current->IsEndless() == SetTo);
}
void SetActiveOnSequencedObjective::ObjectiveChanged(GameplayObjective*, GameplayObjective*) {
    // Being in a sequence is asked of the row, not of the objective, so both arguments go unused.
    // Without a row the object is hidden.
    Object().SetActive(parent && parent->IsSequenced());
}
void SetActiveOnTimedObjective::ObjectiveChanged(GameplayObjective*, GameplayObjective* current) {
    // A TimeLimit of 0 or less means an untimed objective, the same case in which
    // ObjectiveTimerValue leaves its bar alone.
    Object().SetActive(current->TimeLimit > 0);
}

// --- Descriptions
// --------------------------------------------------------------------------------------------------------

void ObjectiveCurrentAndMaxRewardValue::Describe(engine::TypeBuilder<ObjectiveCurrentAndMaxRewardValue>& type) {
    // The described label can be set in a template; Find looks on the widget's own object only
    // when it was left empty.
    type.Base<ObjectiveUIListener>();
    type.Field("label", &ObjectiveCurrentAndMaxRewardValue::label);
}
void ObjectiveCurrentRewardValue::Describe(engine::TypeBuilder<ObjectiveCurrentRewardValue>& type) {
    type.Base<ObjectiveUIListener>();
    type.Field("label", &ObjectiveCurrentRewardValue::label);
}
void ObjectiveMaxRewardValue::Describe(engine::TypeBuilder<ObjectiveMaxRewardValue>& type) {
    type.Base<ObjectiveUIListener>();
    type.Field("label", &ObjectiveMaxRewardValue::label);
}
void ObjectiveProgressValue::Describe(engine::TypeBuilder<ObjectiveProgressValue>& type) {
    type.Base<ObjectiveUIListener>();
    type.Field("slider", &ObjectiveProgressValue::slider);
}
void ObjectiveStatusText::Describe(engine::TypeBuilder<ObjectiveStatusText>& type) {
    type.Base<ObjectiveUIListener>();
    type.Field("label", &ObjectiveStatusText::label);
}
void ObjectiveTimerText::Describe(engine::TypeBuilder<ObjectiveTimerText>& type) {
    type.Base<ObjectiveUIListener>();
    type.Field("label", &ObjectiveTimerText::label);
}
void ObjectiveTimerValue::Describe(engine::TypeBuilder<ObjectiveTimerValue>& type) {
    type.Base<ObjectiveUIListener>();
    type.Field("slider", &ObjectiveTimerValue::slider);
}
void SetActiveOnEndlessObjective::Describe(engine::TypeBuilder<SetActiveOnEndlessObjective>& type) {
    type.Base<ObjectiveUIListener>();
    type.Field("SetTo", &SetActiveOnEndlessObjective::SetTo);
}
// The two switches from here on have no setting of their own, so only the base type is described.
void SetActiveOnSequencedObjective::Describe(engine::TypeBuilder<SetActiveOnSequencedObjective>& type) {
    type.Base<ObjectiveUIListener>();
}
void SetActiveOnTimedObjective::Describe(engine::TypeBuilder<SetActiveOnTimedObjective>& type) {
    type.Base<ObjectiveUIListener>();
}

} // namespace holdvane
