/*
 * Keeps a match tutorial's main message and whether the player must wait for it. ShowMessage sets
 * the hold before the text goes out, so listeners to the change already find it in place.
 */
#include "tutorial/tutorial_v2.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "ui/input/input_controll.h"

namespace holdvane {

void TutorialV2::OnCreate() {
    Instance = this;
}

void TutorialV2::OnDestroy() {
    // An older tutorial that goes after a newer one has registered must not clear the newer one's
    // message.
    if (Instance.Get() != this)
        return;
    Instance = {};
    // A tutorial that goes (its match left) must not leave the player held.
    SetCanDrive(true);
    SetMessageMain({});
}

bool TutorialV2::IsAwaitingConfirm() const {
    // Either hold is enough: with `confirm` and a time-out of 5 seconds, the player still waits
    // after the 5 seconds until Confirm, which ends both.
    return awaitingConfirm || (messageTimeOut && engine::Time::PreciseNow() < *messageTimeOut);
}

void TutorialV2::SetMessageMain(std::string text) {
    // Repeating the current text raises no event.
    if (text == messageMain)
        return;
    messageMain = std::move(text);
    MessageMainChanged.Raise(messageMain);
}

void TutorialV2::ShowMessage(std::string text, bool confirm, float timeOut) {
    awaitingConfirm = confirm;
    messageTimeOut.reset();
    if (timeOut > 0)
        messageTimeOut = engine::Time::PreciseNow() + timeOut;
    SetMessageMain(std::move(text));
}

void TutorialV2::Confirm() {
    awaitingConfirm = false;
    messageTimeOut.reset();
}

void TutorialV2::SetCanDrive(bool canDrive) {
    Velmoran::InputControll::InputEnabledGlobal = canDrive;
}

void TutorialV2::Interrupt() {
    Confirm();
    for (const auto& object : stepObjects)
        if (object)
            object->SetActive(false);
    SetMessageMain({});
    SetCanDrive(true);
}

void TutorialV2::Describe(engine::TypeBuilder<TutorialV2>& type) {
    type.Base<engine::Component>();
    type.Field("stepObjects", &TutorialV2::stepObjects);
    type.Command("Confirm", &TutorialV2::Confirm);
    type.Command("Interrupt", &TutorialV2::Interrupt);
}

} // namespace holdvane
