#include "hud/objectives/objective_widgets.h"

#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "match/game_manager.h"
#include "match/objectives/composite_objectives.h"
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

template <class Widget>
void Follow(Widget& widget, GameplayObjective* old, GameplayObjective* current,
            std::initializer_list<engine::Event<GameplayObjective&> GameplayObjective::*> events) {
    if (old)
        for (const auto event : events)
            (old->*event).Remove(&widget, &Widget::SetValue);
    for (const auto event : events)
        (current->*event).Add(&widget, &Widget::SetValue);
    widget.SetValue(*current);
}

template <class Widget>
void Unfollow(Widget& widget, const engine::Ref<ObjectiveUI>& row,
              std::initializer_list<engine::Event<GameplayObjective&> GameplayObjective::*> events) {
    if (!row || !row->GetObjective())
        return;
    for (const auto event : events)
        (row->GetObjective()->*event).Remove(&widget, &Widget::SetValue);
}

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
    if (label)
        Unfollow(*this, parent, {MaxChanged, Progressed, StatusChanged});
    ObjectiveUIListener::Disable();
}
void ObjectiveCurrentAndMaxRewardValue::ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) {
    Follow(*this, old, current, {MaxChanged, Progressed, StatusChanged});
}
void ObjectiveCurrentAndMaxRewardValue::SetValue(GameplayObjective& objective) {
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
void ObjectiveProgressValue::ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) {
    if (old)
        old->ProgressUpdated.Remove(this, &ObjectiveProgressValue::SetValue);
    current->ProgressUpdated.Add(this, &ObjectiveProgressValue::SetValue);
    targetValue = current->GetProgress();
    slider->SetFillAmount(targetValue);
}
void ObjectiveProgressValue::SetValue(GameplayObjective& objective) {
    targetValue = objective.GetProgress();
}
void ObjectiveProgressValue::OnFrame() {
    if (!slider)
        return;
    currentValue = slider->FillAmount();
    const float difference = targetValue - currentValue;
    const float tolerance = std::max(1e-6f * std::max(std::fabs(currentValue), std::fabs(targetValue)),
                                     8 * std::numeric_limits<float>::min());
    if (std::fabs(difference) < tolerance)
        return;
    const auto manager = GameManager::Instance();
    const bool playing = manager && manager->State() == GameState::Playing;
    slider->SetFillAmount(currentValue + difference * (playing ? 0.05f : 1.f));
}

// --- Title
// ---------------------------------------------------------------------------------------------------------------

void ObjectiveStatusText::Enable() {
    if (!Find(*this, label))
        return;
    if (Velmoran::Core::Localization)
        Velmoran::Core::Localization->LanguageChanged.Add(this, &ObjectiveStatusText::OnLanguageChanged);
    ObjectiveUIListener::Enable();
}
void ObjectiveStatusText::Disable() {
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
    objective.GetDisplayTitle(*label);
}
void ObjectiveStatusText::OnLanguageChanged() {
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
    timeLimit = static_cast<float>(current->TimeLimit);
}
void ObjectiveTimerText::OnFrame() {
    if (!activeObjective || !label)
        return;
    const float left = timeLimit - activeObjective->CurrentTime();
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
    if (!activeObjective || !slider || timeLimit < std::numeric_limits<float>::min())
        return;
    slider->SetFillAmount(std::max((timeLimit - activeObjective->CurrentTime()) / timeLimit, 0.f));
}

// --- Switches
// ------------------------------------------------------------------------------------------------------------

void SetActiveOnEndlessObjective::ObjectiveChanged(GameplayObjective*, GameplayObjective* current) {
    Object().SetActive(current->IsEndless() == SetTo);
}
void SetActiveOnSequencedObjective::ObjectiveChanged(GameplayObjective*, GameplayObjective*) {
    Object().SetActive(parent && parent->IsSequenced());
}
void SetActiveOnTimedObjective::ObjectiveChanged(GameplayObjective*, GameplayObjective* current) {
    Object().SetActive(current->TimeLimit > 0);
}

// --- Descriptions
// --------------------------------------------------------------------------------------------------------

void ObjectiveCurrentAndMaxRewardValue::Describe(engine::TypeBuilder<ObjectiveCurrentAndMaxRewardValue>& type) {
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
void SetActiveOnSequencedObjective::Describe(engine::TypeBuilder<SetActiveOnSequencedObjective>& type) {
    type.Base<ObjectiveUIListener>();
}
void SetActiveOnTimedObjective::Describe(engine::TypeBuilder<SetActiveOnTimedObjective>& type) {
    type.Base<ObjectiveUIListener>();
}

} // namespace holdvane

namespace holdvane {

void Describe(engine::TypeBuilder<ObjectiveCompletionState>& type) {
    type.Value("Completed", ObjectiveCompletionState::Completed)
        .Value("Failed", ObjectiveCompletionState::Failed)
        .Value("PartiallyCompleted", ObjectiveCompletionState::PartiallyCompleted);
}

// --- Effects
// -------------------------------------------------------------------------------------------------------------

void ObjectiveProgressEffect::Enable() {
    if (!effect)
        effect = GetComponent<Velmoran::Effects::Effect>();
    if (effect)
        ObjectiveUIListener::Enable();
}
void ObjectiveProgressEffect::Disable() {
    if (effect && parent && parent->GetObjective())
        parent->GetObjective()->ProgressUpdated.Remove(this, &ObjectiveProgressEffect::SetValue);
    ObjectiveUIListener::Disable();
}
void ObjectiveProgressEffect::ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) {
    if (old)
        old->ProgressUpdated.Remove(this, &ObjectiveProgressEffect::SetValue);
    current->ProgressUpdated.Add(this, &ObjectiveProgressEffect::SetValue);
    SetValue(*current);
}
void ObjectiveProgressEffect::SetValue(GameplayObjective&) {
    effect->Play();
}

void ObjectiveStageEffect::Enable() {
    if (!effect)
        effect = GetComponent<Velmoran::Effects::Effect>();
    if (effect)
        ObjectiveUIListener::Enable();
}
void ObjectiveStageEffect::Disable() {
    if (effect && parent && parent->GetSequenced())
        parent->GetSequenced()->StageUpdated.Remove(this, &ObjectiveStageEffect::SetValue);
    followedSequence = {};
    ObjectiveUIListener::Disable();
}
void ObjectiveStageEffect::ObjectiveChanged(GameplayObjective*, GameplayObjective*) {
    if (!parent || !parent->IsSequenced() || followedSequence.Get() == parent->GetSequenced())
        return;
    followedSequence = parent->GetSequenced();
    parent->GetSequenced()->StageUpdated.Add(this, &ObjectiveStageEffect::SetValue);
}
void ObjectiveStageEffect::SetValue(SequencedObjective&) {
    if (!effect)
        return;
    effect->Object().SetActive(true);
    if (!listeningToFinish) {
        effect->PlayFinished.Add(this, &ObjectiveStageEffect::DisableOnFinished);
        listeningToFinish = true;
    }
    effect->Play();
}
void ObjectiveStageEffect::DisableOnFinished() {
    if (!effect)
        return;
    effect->PlayFinished.Remove(this, &ObjectiveStageEffect::DisableOnFinished);
    listeningToFinish = false;
    effect->Object().SetActive(false);
}

void ObjectiveStateEffect::Enable() {
    if (!effect)
        effect = GetComponent<Velmoran::Effects::Effect>();
    if (effect)
        ObjectiveUIListener::Enable();
}
void ObjectiveStateEffect::Disable() {
    if (effect && parent && parent->GetObjective())
        parent->GetObjective()->StatusUpdated.Remove(this, &ObjectiveStateEffect::SetValue);
    ObjectiveUIListener::Disable();
}
void ObjectiveStateEffect::ObjectiveChanged(GameplayObjective* old, GameplayObjective* current) {
    if (old)
        old->StatusUpdated.Remove(this, &ObjectiveStateEffect::SetValue);
    current->StatusUpdated.Add(this, &ObjectiveStateEffect::SetValue);
    SetValue(*current);
}
void ObjectiveStateEffect::SetValue(GameplayObjective& objective) {
    const GameplayObjectiveState s = objective.GetState();
    const bool partial = objective.PartialProgressReward;
    const float p = objective.GetProgress();
    const bool plays = (state == ObjectiveCompletionState::Completed && s == GameplayObjectiveState::Completed) ||
                       (state == ObjectiveCompletionState::PartiallyCompleted && s == GameplayObjectiveState::Failed &&
                        partial && p > 0) ||
                       (state == ObjectiveCompletionState::Failed && s == GameplayObjectiveState::Failed &&
                        (!partial || p < std::numeric_limits<float>::min()));
    if (!plays)
        return;
    effect->Object().SetActive(true);
    effect->Play();
}

// --- Reward icon and markers
// ----------------------------------------------------------------------------------------------

void ObjectiveRewardIcon::Enable() {
    if (Find(*this, icon))
        ObjectiveUIListener::Enable();
}
void ObjectiveRewardIcon::ObjectiveChanged(GameplayObjective*, GameplayObjective* current) {
    if (!current->rewardSprite.spriteID.empty())
        icon->SetSprite(current->GetRewardSprite());
}

void ObjectiveTimeRewardScalingMarkers::Enable() {
    if (timerBar)
        ObjectiveUIListener::Enable();
}
void ObjectiveTimeRewardScalingMarkers::SetMarkers(GameplayObjective* objective) {
    if (!objective || !objective->MeasureCompletionTime || objective->TimeLimit <= 0) {
        Object().SetActive(false);
        return;
    }
    myObjective = objective;
    SetPosition();
    const auto reward = [&](float multiplier) {
        return std::to_string(
            static_cast<int>(std::nearbyint(multiplier * static_cast<float>(objective->rewardAmount))));
    };
    const std::string minimum = reward(objective->minTimeMultiplier);
    const std::string maximum = reward(objective->maxTimeMultiplier);
    for (const auto& text : {minRewardValue, minRewardValue2})
        if (text)
            text->SetText(minimum);
    for (const auto& text : {maxRewardValue, maxRewardValue2})
        if (text)
            text->SetText(maximum);
}
void ObjectiveTimeRewardScalingMarkers::SetPosition() {
    if (!myObjective || !timerBar || myObjective->TimeLimit <= 0)
        return;
    const float width = timerBar->Size().x;
    const float limit = static_cast<float>(myObjective->TimeLimit);
    if (minMarker)
        minMarker->SetAnchoredPosition(
            {width * (limit - myObjective->minTime) / limit, minMarker->AnchoredPosition().y});
    if (maxMarker)
        maxMarker->SetAnchoredPosition(
            {width * (limit - myObjective->maxTime) / limit, maxMarker->AnchoredPosition().y});
}

// --- Stage bars
// ------------------------------------------------------------------------------------------------------------

void SequenceStageBars::ObjectiveChanged(GameplayObjective*, GameplayObjective*) {
    if (parent && parent->IsSequenced())
        SpawnBars(*parent->GetSequenced());
}
void SequenceStageBars::SpawnBars(SequencedObjective& sequence) {
    if (spawnedSeq.Get() == &sequence)
        return;
    ClearBars();
    if (stageBarTemplate)
        for (int i = 0; i < sequence.StageCount(); ++i) {
            engine::SceneObject& bar = engine::Instantiate(
                *stageBarTemplate, {.parent = engine::Ref<engine::Transform>(&GetTransform()), .active = false});
            if (const auto colour = bar.GetComponent<SetColorBasedOnSequencedIndex>())
                colour->index = i;
            bar.SetActive(true);
            bars.emplace_back(&bar);
        }
    spawnedSeq = &sequence;
}
void SequenceStageBars::ClearBars() {
    for (const auto& bar : bars)
        if (bar)
            engine::DestroyImmediately(bar);
    bars.clear();
}

void SetColorBasedOnSequencedIndex::Enable() {
    if (Find(*this, image))
        ObjectiveUIListener::Enable();
}
void SetColorBasedOnSequencedIndex::Forget() {
    if (myObjective)
        myObjective->StatusUpdated.Remove(this, &SetColorBasedOnSequencedIndex::ApplyState);
    myObjective = {};
}
void SetColorBasedOnSequencedIndex::ObjectiveChanged(GameplayObjective*, GameplayObjective*) {
    if (!parent || !parent->IsSequenced()) {
        Forget();
        Object().SetActive(false);
        return;
    }
    Object().SetActive(true);
    if (hadFirst)
        return;
    hadFirst = true;
    const auto& stages = parent->GetSequenced()->randomizedObjectives;
    if (!stages || index < 0 || index >= static_cast<int>(stages->size()) || !(*stages)[index])
        return;
    myObjective = (*stages)[static_cast<std::size_t>(index)].get();
    myObjective->StatusUpdated.Add(this, &SetColorBasedOnSequencedIndex::ApplyState);
    ApplyState(*myObjective);
}
void SetColorBasedOnSequencedIndex::ApplyState(GameplayObjective& stage) {
    if (!image)
        return;
    switch (stage.GetState()) {
    case GameplayObjectiveState::Idle: image->SetColor(inactiveColor); break;
    case GameplayObjectiveState::InProgress: image->SetColor(currentColor); break;
    case GameplayObjectiveState::Completed:
        image->SetColor(completedColor);
        Forget();
        break;
    case GameplayObjectiveState::Failed:
        image->SetColor(failedColor);
        Forget();
        break;
    }
}

// --- Descriptions
// ------------------------------------------------------------------------------------------------------------

void ObjectiveProgressEffect::Describe(engine::TypeBuilder<ObjectiveProgressEffect>& type) {
    type.Base<ObjectiveUIListener>();
    type.Field("effect", &ObjectiveProgressEffect::effect);
}
void ObjectiveStageEffect::Describe(engine::TypeBuilder<ObjectiveStageEffect>& type) {
    type.Base<ObjectiveUIListener>();
    type.Field("effect", &ObjectiveStageEffect::effect);
}
void ObjectiveStateEffect::Describe(engine::TypeBuilder<ObjectiveStateEffect>& type) {
    type.Base<ObjectiveUIListener>();
    type.Field("effect", &ObjectiveStateEffect::effect).Field("state", &ObjectiveStateEffect::state);
}
void ObjectiveRewardIcon::Describe(engine::TypeBuilder<ObjectiveRewardIcon>& type) {
    type.Base<ObjectiveUIListener>();
    type.Field("icon", &ObjectiveRewardIcon::icon);
}
void ObjectiveTimeRewardScalingMarkers::Describe(engine::TypeBuilder<ObjectiveTimeRewardScalingMarkers>& type) {
    type.Base<ObjectiveUIListener>();
    type.Field("timerBar", &ObjectiveTimeRewardScalingMarkers::timerBar)
        .Field("minMarker", &ObjectiveTimeRewardScalingMarkers::minMarker)
        .Field("maxMarker", &ObjectiveTimeRewardScalingMarkers::maxMarker)
        .Field("minRewardValue", &ObjectiveTimeRewardScalingMarkers::minRewardValue)
        .Field("minRewardValue2", &ObjectiveTimeRewardScalingMarkers::minRewardValue2)
        .Field("maxRewardValue", &ObjectiveTimeRewardScalingMarkers::maxRewardValue)
        .Field("maxRewardValue2", &ObjectiveTimeRewardScalingMarkers::maxRewardValue2);
}
void SequenceStageBars::Describe(engine::TypeBuilder<SequenceStageBars>& type) {
    type.Base<ObjectiveUIListener>();
    type.Field("stageBarTemplate", &SequenceStageBars::stageBarTemplate);
}
void SetColorBasedOnSequencedIndex::Describe(engine::TypeBuilder<SetColorBasedOnSequencedIndex>& type) {
    type.Base<ObjectiveUIListener>();
    type.Field("image", &SetColorBasedOnSequencedIndex::image)
        .Field("completedColor", &SetColorBasedOnSequencedIndex::completedColor)
        .Field("failedColor", &SetColorBasedOnSequencedIndex::failedColor)
        .Field("currentColor", &SetColorBasedOnSequencedIndex::currentColor)
        .Field("inactiveColor", &SetColorBasedOnSequencedIndex::inactiveColor)
        .Field("index", &SetColorBasedOnSequencedIndex::index);
}

} // namespace holdvane

namespace holdvane {

engine::Routine ScaledRewardModule::Resize(engine::Vector2 target, float duration, engine::Routine previous) {
    engine::Routine inner = UIModule::Resize(target, duration, std::move(previous));
    while (inner.Step()) {
        if (markers)
            markers->SetPosition();
        co_yield 0.f;
    }
}

void ScaledRewardModule::Describe(engine::TypeBuilder<ScaledRewardModule>& type) {
    type.Base<Velmoran::ModularUI::UIModule>();
    type.Field("markers", &ScaledRewardModule::markers);
}

} // namespace holdvane
