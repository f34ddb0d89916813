/*
 * Decides whether the first-run tutorial still has to be played and starts one of the scene's
 * tutorials by name. The component registers itself while it lives, so that the static
 * StartTutorial can reach the scene's list. That call takes the step from the level sequences and
 * passes it to the member overload, which switches the tutorial on.
 */
#include "tutorial/tutorial_handler.h"

#include "data/service/data_service_interface.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "progression/live/level_sequences_handler.h"
#include "tutorial/tutorial_manager.h"
#include "ui/service/ui_service.h"

#include <string>

namespace holdvane {

bool TutorialHandler::TutorialCompleted() {
    if (const LevelSequencesHandler* sequences = LevelSequencesHandler::Instance())
        return sequences->MenuTutorialCompleted();
    // Without player data (tools, and tests of single parts) there is no player to lead through a tutorial.
    if (!Velmoran::Core::Data)
        return true;
    // The default of false makes a player without a stored value count as new.
    const auto completed =
        Velmoran::Core::Data->GetProperty<bool>(std::string(LevelSequencesHandler::MenuTutorialCompletedKey), false,
                                                Velmoran::Core::Data->CloudOrDefaultContainer());
    // A property that cannot be had counts as not done, whereas a missing data service above
    // counts as done.
    return completed && completed->Value();
}

namespace {

// Reading and writing both go through here, so they share one name, default and container. Another
// name would make the flag read as false for players who have already set it.
std::shared_ptr<Velmoran::SmartProperty<bool>> ChallengesTutorialFlag() {
    if (!Velmoran::Core::Data)
        return nullptr;
    return Velmoran::Core::Data->GetProperty<bool>("Val_ChallengesTutorialCompleted2", false,
                                                   Velmoran::Core::Data->CloudOrDefaultContainer());
}

} // namespace

bool TutorialHandler::ChallengesTutorialCompleted2() {
    const auto flag = ChallengesTutorialFlag();
    return flag && flag->Value();
}

void TutorialHandler::SetChallengesTutorialCompleted2(bool value) {
    // Without a data service the value is dropped silently.
    if (const auto flag = ChallengesTutorialFlag())
        flag->SetValue(value);
}

void TutorialHandler::OnCreate() {
    instance = this;
}

void TutorialHandler::OnDestroy() {
    // If the next scene's handler registers before this one goes, its reference must survive, so
    // only the registered handler clears it.
    if (instance.Get() == this)
        instance = {};
}

void TutorialHandler::StartTutorial(int) {
    TutorialHandler* handler = Instance();
    // A player who is done gets nothing from this call; the overload it leads to has no such check
    // and plays whatever it is asked for.
    if (!handler || TutorialCompleted())
        return;
    const LevelSequencesHandler* sequences = LevelSequencesHandler::Instance();
    handler->StartTutorial(handler->currentTutorial, sequences ? sequences->StepIndex() : 0);
}

bool TutorialHandler::StartTutorial(const std::string& name, int stepIndex) {
    for (const auto& tutorial : tutorials) {
        // Empty references in the list are skipped, and of two tutorials with one name the first
        // is started.
        if (!tutorial || tutorial->tutorialName != name)
            continue;
        tutorial->Object().SetActive(true);
        tutorial->StartAt(stepIndex);
        if (!tutorial->windowKey.empty())
            if (Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current())
                ui->ShowWindow(tutorial->windowKey);
        // Success means that the tutorial was started; it is reported even when no UI service was
        // there to show the window.
        return true;
    }
    engine::LogWarning("The scene has no tutorial named \"{}\"", name);
    return false;
}

void TutorialHandler::Describe(engine::TypeBuilder<TutorialHandler>& type) {
    type.Base<engine::Component>();
    type.Field("tutorials", &TutorialHandler::tutorials);
    type.Field("currentTutorial", &TutorialHandler::currentTutorial);
}

} // namespace holdvane
