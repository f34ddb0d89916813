#include "tutorial/tutorial_manager.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "services/analytics/exponea_wrapper.h"
#include "tutorial/tutorial_v2.h"
#include "vehicle/sound/sound_controller.h"

#include <algorithm>

namespace holdvane {

void TutorialManager::OnCreate() {
    Instance = this;
}

void TutorialManager::OnDestroy() {
    if (Instance.Get() == this)
        Instance = {};
}

void TutorialManager::StartAt(int startStep) {
    step = std::max(startStep, 0);
    TutorialStarted = true;
    // The step counter of the reports starts again with each tutorial, at the step it starts from.
    ExponeaImplementation::ExponeaWrapper::ResetTutorialStep(step);
    ExponeaImplementation::ExponeaWrapper::ReportTutorialStep(tutorialName, step);
}

void TutorialManager::ResetTutorial() {
    step = 0;
    TutorialV2::SetMessageMain({});
    for (const auto& object : activated)
        if (object)
            object->SetActive(false);
    activated.clear();
}

void TutorialManager::Activate(engine::Ref<engine::SceneObject> object) {
    if (!object)
        return;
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
}

} // namespace holdvane
