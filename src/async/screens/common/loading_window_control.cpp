/*
 * Shows and hides a loading window whose sprite is turned by a routine, and closes the locked-item
 * popup from its button. Show activates the window, stores the speed and starts the routine; Hide
 * undoes this in reverse. The rotation handle is the one record of the running routine, so
 * starting and stopping both go through it.
 */
#include "async/screens/common/loading_window_control.h"

#include "async/screens/common/sound_manager.h"
#include "engine/canvas/image.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "ui/controls/label.h"

namespace QORVX {

void LoadingWindowControl::Show(float speed, const std::string& /*loadingTextKey*/) {
    // The window must be active before StartRotation, which does nothing on an inactive object,
    // and the speed must be stored before the routine reads it.
    Object().SetActive(true);
    if (loadingTextLabel)
        loadingTextLabel->SetText("loadingText");
    rotationSpeed = speed;
    StartRotation();
}

void LoadingWindowControl::Hide() {
    StopRotation();
    Object().SetActive(false);
}

void LoadingWindowControl::StartRotation() {
    // Ending the earlier routine first keeps two of them from turning the sprite together when
    // Show is called twice.
    StopRotation();
    if (Object().ActiveInHierarchy())
        rotation = StartRoutine(Rotate());
}

void LoadingWindowControl::StopRotation() {
    if (rotation)
        rotation.Stop();
    // An empty handle makes a repeated stop harmless.
    rotation = {};
}

engine::Routine LoadingWindowControl::Rotate() {
    if (!rotatingSprite)
        co_return;
    engine::Transform& turned = rotatingSprite->Object().GetTransform();
    // Read once: a new speed takes effect when the window is shown again.
    const float degreesPerSecond = rotationSpeed;
    // At 180 degrees per second a frame of 1/60 s turns the sprite by 3 degrees.
    while (true) {
        // About the rectangle's own forward axis, so it spins in the screen's plane; negative turns it clockwise.
        turned.Rotate(engine::Vector3(0, 0, 1), -degreesPerSecond * engine::Time::Delta());
        co_await engine::NextFrame();
    }
}

void LoadingWindowControl::Describe(engine::TypeBuilder<LoadingWindowControl>& type) {
    type.Name("QORVX.LoadingWindowControl");
    type.Base<Velmoran::UI::ModalWindow>();
    type.Field("rotatingSprite", &LoadingWindowControl::rotatingSprite)
        .Field("loadingTextLabel", &LoadingWindowControl::loadingTextLabel)
        .Field("rotationSpeed", &LoadingWindowControl::rotationSpeed);
    type.Command("StartRotation", &LoadingWindowControl::StartRotation)
        .Command("StopRotation", &LoadingWindowControl::StopRotation);
}

void LoadingWindowControlExtension::Describe(engine::TypeBuilder<LoadingWindowControlExtension>& type) {
    type.Name("QORVX.LoadingWindowControlExtension");
    type.Base<LoadingWindowControl>();
}

void ItemLockedPopupControl::ShowChests() {
    SoundManager::ButtonSound();
    // The qualified name calls the base window's Hide directly, without virtual dispatch.
    ModalWindow::Hide();
}

void ItemLockedPopupControl::Describe(engine::TypeBuilder<ItemLockedPopupControl>& type) {
    type.Name("QORVX.ItemLockedPopupControl");
    type.Base<Velmoran::UI::ModalWindow>();
    type.Command("ShowChests", &ItemLockedPopupControl::ShowChests);
}

void ItemLockedPopupControlExtension::Describe(engine::TypeBuilder<ItemLockedPopupControlExtension>& type) {
    type.Name("QORVX.ItemLockedPopupControlExtension");
    type.Base<ItemLockedPopupControl>();
}

} // namespace QORVX
