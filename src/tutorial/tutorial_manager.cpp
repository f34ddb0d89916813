/*
 * Counts the steps of a scene's tutorial and reports those that StartAt and NextStep enter. A step
 * ends by the NextStep command or, after WaitForUpgrade, by the next upgrade bought. Every change
 * of step, a reset and the component's end drop that wait first, so that an old purchase
 * subscription cannot move a later step.
 */
#include "tutorial/tutorial_manager.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "garage/cars/car_sequence.h"
#include "garage/screens/car_sequence_ui.h"
#include "garage/widgets/upgrade_panel.h"
#include "hud/frame/hud_controller.h"
#include "presentation/performance/device_info.h"
#include "services/analytics/exponea_wrapper.h"
#include "tutorial/tutorial_v2.h"
#include "vehicle/sound/sound_controller.h"

#include <algorithm>

namespace holdvane {

void TutorialManager::OnCreate() {
    Instance = this;
}

void TutorialManager::OnDestroy() {
    // The event belongs to the panel's class, not to this object, so the subscription must not
    // outlast the component.
    StopWaitingForUpgrade();
    if (Instance.Get() == this)
        Instance = {};
}

void TutorialManager::StartAt(int startStep) {
    if (!DeviceInfo::IsMobile)
        if (HUDController* hud = HUDController::Instance())
            hud->SetToKeyboard();
    StopWaitingForUpgrade();
    // A negative start counts as the beginning: -1 becomes 0.
    step = std::max(startStep, 0);
    TutorialStarted = true;
    // The step counter of the reports starts again with each tutorial, at the step it starts from.
    ExponeaImplementation::ExponeaWrapper::ResetTutorialStep(step);
    // The starting step is reported too: a start at 3 reports 3, and the next NextStep reports 4.
    ExponeaImplementation::ExponeaWrapper::ReportTutorialStep(tutorialName, step);
}

void TutorialManager::NextStep() {
    StopWaitingForUpgrade();
    ++step;
    ExponeaImplementation::ExponeaWrapper::ReportTutorialStep(tutorialName, step);
}

void TutorialManager::WaitForUpgrade() {
    // The flag keeps one Add for one Remove when the command comes twice during the same wait.
    if (waitingForUpgrade)
        return;
    waitingForUpgrade = true;
    UpgradePanel::Upgradebought.Add(this, &TutorialManager::OnUpgradeBought);
}

void TutorialManager::OnUpgradeBought() {
    // NextStep ends the wait itself, so two purchases in a row move the tutorial on by one step.
    if (waitingForUpgrade)
        NextStep();
}

void TutorialManager::StopWaitingForUpgrade() {
    if (!waitingForUpgrade)
        return;
    waitingForUpgrade = false;
    UpgradePanel::Upgradebought.Remove(this, &TutorialManager::OnUpgradeBought);
}

bool TutorialManager::AddCarToSequence(const std::string& vehicle) {
    const std::shared_ptr<CarSequence> sequence = CarSequenceUI::CurrentSequence();
    // Index 2 is written below, so the sequence needs at least three places; it is not made longer
    // here.
    if (!sequence || sequence->Cars.size() < 3) {
        engine::LogWarning("The tutorial has no sequence with a third place for \"{}\"", vehicle);
        return false;
    }
    // Replaces whatever car stood third, and the count is worked out again because the contents
    // have changed.
    sequence->Cars[2] = vehicle;
    sequence->CalculateCount();
    // The editor may not be open; the sequence is changed all the same and the result stays true.
    if (const engine::Ref<CarSequenceUI> editor = CarSequenceUI::Instance())
        editor->TutorialAddCarToSlot(vehicle);
    return true;
}

void TutorialManager::ResetTutorial() {
    StopWaitingForUpgrade();
    step = 0;
    TutorialV2::SetMessageMain({});
    // Objects that have gone since their step are skipped. The list is then emptied, so a second
    // reset does not touch the same objects again.
    for (const auto& object : activated)
        if (object)
            object->SetActive(false);
    activated.clear();
}

void TutorialManager::Activate(engine::Ref<engine::SceneObject> object) {
    if (!object)
        return;
    // Switched on before the move, which leaves `object` empty.
    object->SetActive(true);
    activated.push_back(std::move(object));
}

void TutorialManager::Pause() {
    SoundController::MuteCarSounds();
}

void TutorialManager::Resume() {
    SoundController::UnmuteCarSounds();
}

void TutorialManager::Describe(engine::TypeBuilder<TutorialManager>& type) {
    type.Base<engine::Component>();
    type.Field("tutorialName", &TutorialManager::tutorialName);
    type.Field("windowKey", &TutorialManager::windowKey);
    type.Command("ResetTutorial", &TutorialManager::ResetTutorial);
    type.Command("NextStep", &TutorialManager::NextStep);
    type.Command("WaitForUpgrade", &TutorialManager::WaitForUpgrade);
    type.Command("AddCarToSequence", &TutorialManager::AddCarToSequence);
}

} // namespace holdvane
