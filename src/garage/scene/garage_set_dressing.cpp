/*
 * Moves the garage's background figures and connects its colour swatches and menu buttons. The car
 * and the pedestrian each keep a clock of unscaled time that places them on the straight line
 * between two points; once it passes the length of the pass, the next one begins. A swatch press
 * travels by event from the swatch to the list, which replays its indicator and raises its own
 * event with the same index. The menu buttons share one click handler and differ in the menu call
 * they make.
 */
#include "garage/scene/garage_set_dressing.h"

#include "engine/animation/animator.h"
#include "engine/canvas/image.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/effects/effect.h"
#include "menus/main/menu_window.h"
#include "ui/service/ui_service.h"

#include <algorithm>

namespace holdvane {

using engine::Vector3;

namespace {

/// At `from`, facing `to`.
void PlaceAt(engine::Transform& moved, const engine::Transform& from, const engine::Transform& to) {
    moved.SetPosition(from.Position());
    // Points that coincide give no direction to normalize, so below a distance of about 0.0001 the
    // old rotation stays.
    const Vector3 direction = to.Position() - from.Position();
    if (engine::SquaredLength(direction) > 1e-8f)
        moved.SetRotation(engine::LookRotation(engine::Normalized(direction), engine::Axis::up));
}

Vector3 Between(const engine::Transform& from, const engine::Transform& to, float time, float length) {
    // The clamp keeps the result on the segment, and a length of zero or less counts as arrived.
    // At 2.5 s of 10 the share is 0.25, a quarter of the way.
    const float share = length > 0 ? std::clamp(time / length, 0.f, 1.f) : 1.f;
    return from.Position() + (to.Position() - from.Position()) * share;
}

// Looked up afresh at each click; on null the buttons ignore the click.
MenuWindow* MainMenu() {
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    return ui ? ui->GetWindow<MenuWindow>() : nullptr;
}

} // namespace

void GarageCarBehaviour::OnCreate() {
    StartPass();
}

void GarageCarBehaviour::StartPass() {
    if (cars.empty())
        return;
    currentCar = engine::Random::Shared().Range(0, static_cast<int>(cars.size()));
    // Sets each model on or off, so it does not matter which one the last pass showed, or whether
    // the draw repeats it.
    for (int i = 0; i < static_cast<int>(cars.size()); ++i)
        if (cars[static_cast<std::size_t>(i)])
            cars[static_cast<std::size_t>(i)]->Object().SetActive(i == currentCar);
    if (startPoint && endPoint)
        PlaceAt(GetTransform(), *startPoint, *endPoint);
    // The wait is kept as negative time: a draw of 3 s sets the clock to -3, and the car stands at
    // the start until it reaches zero.
    currentTime = -engine::Random::Shared().Range(minTimeDelay, maxTimeDelay);
}

void GarageCarBehaviour::OnFrame() {
    currentTime += engine::Time::UnscaledDelta();
    if (currentTime < 0)
        return;
    if (currentTime > transitionTime) {
        StartPass();
        return;
    }
    if (startPoint && endPoint)
        GetTransform().SetPosition(Between(*startPoint, *endPoint, currentTime, transitionTime));
    if (cars.empty() || !cars[static_cast<std::size_t>(currentCar)])
        return;
    // The turn is the same step every frame, so the wheels' speed follows the frame rate and not
    // the car's speed.
    for (const engine::Ref<engine::Transform>& wheel : cars[static_cast<std::size_t>(currentCar)]->wheels)
        if (wheel)
            wheel->Rotate(engine::Axis::right, 5, engine::Space::Local);
}

void GaragePedestrianBehaviour::OnCreate() {
    StartWalk();
}

// A draw below the chance swaps the ends: with 30, a draw of 12 turns the figure about and a draw
// of 30 does not. After a swap the new start is the point just reached; without one the figure is
// set back to the old start.
void GaragePedestrianBehaviour::StartWalk() {
    // A turn-about lasts: the next walks start from the new end.
    if (engine::Random::Shared().Range(0, 100) < changeDirectionChance)
        std::swap(startPoint, endPoint);
    if (startPoint && endPoint)
        PlaceAt(GetTransform(), *startPoint, *endPoint);
    if (animator)
        animator->SetTrigger("Move");
    currentTime = 0;
}

void GaragePedestrianBehaviour::OnFrame() {
    currentTime += engine::Time::UnscaledDelta();
    if (currentTime > transitionTime) {
        StartWalk();
        return;
    }
    if (startPoint && endPoint)
        GetTransform().SetPosition(Between(*startPoint, *endPoint, currentTime, transitionTime));
}

// The index is what the swatch later sends with a press, so it must equal the swatch's place in
// the list.
void GarageColor::Init(int index) {
    if (sprite)
        colorValue = sprite->GetColor();
    id = index;
}

void GarageColor::SetColorValue(engine::Color color) {
    color.a = 1;
    colorValue = color;
    if (sprite)
        sprite->SetColor(color);
}

void GarageColor::OnGarageColorButtonPressed() {
    GarageColorButtonPressed.Raise(id);
}

// Filled by whichever comes first, this search or the list's own creation, and searched again once
// the reference has become empty.
engine::Ref<GarageColorsList> GarageColorsList::Instance() {
    if (!instance)
        instance = engine::Scenes::FindComponent<GarageColorsList>();
    return instance;
}

void GarageColorsList::OnCreate() {
    if (!instance)
        instance = *this;
    int index = 0;
    for (const engine::Ref<engine::Transform>& child : GetTransform().Children()) {
        const engine::Ref<GarageColor> swatch = child->Object().GetComponent<GarageColor>();
        // A child without a swatch uses up no number: with a label between two swatches these
        // still get 0 and 1, which are their places in `garageColors`.
        if (!swatch)
            continue;
        swatch->Init(index++);
        swatch->GarageColorButtonPressed.Add(this, &GarageColorsList::OnSwatchPressed);
        garageColors.push_back(swatch);
    }
}

void GarageColorsList::OnDestroy() {
    for (const engine::Ref<GarageColor>& swatch : garageColors)
        if (swatch)
            swatch->GarageColorButtonPressed.RemoveAll(this);
    // Only the registered list clears the shared reference, so that destroying a second one leaves
    // the first registered.
    if (instance.Get() == this)
        instance = {};
}

engine::Color GarageColorsList::GetColor(int index) const {
    if (index < 0 || index >= static_cast<int>(garageColors.size()) || !garageColors[static_cast<std::size_t>(index)])
        return engine::Color::white;
    return garageColors[static_cast<std::size_t>(index)]->ColorValue();
}

void GarageColorsList::OnSwatchPressed(int index) {
    if (Velmoran::Effects::Effect* indicator = currentColorIndicatorAnimation.Get()) {
        // Stopped and rewound first, so that a press during a running tween starts it from the
        // beginning.
        indicator->Stop();
        indicator->SetProgress(0);
        indicator->Play();
    }
    OnGarageVehicleColorChanged(index);
}

void GarageMenuButton::OnPointerClick(engine::PointerEventData&) {
    Clicked();
}

void GarageMenuPlayButton::Clicked() {
    if (MenuWindow* menu = MainMenu())
        menu->OpenNormalMode();
}

void GarageMenuEasyButton::Clicked() {
    if (MenuWindow* menu = MainMenu())
        menu->OpenEasyMode();
}

void GarageMenuMultiplayerButton::Clicked() {
    if (MenuWindow* menu = MainMenu())
        menu->OpenMultiplayer();
}

void GarageCarObject::Describe(engine::TypeBuilder<GarageCarObject>& type) {
    type.Base<engine::Component>();
    type.Field("wheels", &GarageCarObject::wheels);
}

void GarageCarBehaviour::Describe(engine::TypeBuilder<GarageCarBehaviour>& type) {
    type.Base<engine::Component>();
    type.Field("startPoint", &GarageCarBehaviour::startPoint);
    type.Field("endPoint", &GarageCarBehaviour::endPoint);
    type.Field("transitionTime", &GarageCarBehaviour::transitionTime);
    type.Field("minTimeDelay", &GarageCarBehaviour::minTimeDelay);
    type.Field("maxTimeDelay", &GarageCarBehaviour::maxTimeDelay);
    type.Field("cars", &GarageCarBehaviour::cars);
    type.Command("Waiting", &GarageCarBehaviour::Waiting);
}

void GaragePedestrianBehaviour::Describe(engine::TypeBuilder<GaragePedestrianBehaviour>& type) {
    type.Base<engine::Component>();
    type.Field("startPoint", &GaragePedestrianBehaviour::startPoint);
    type.Field("endPoint", &GaragePedestrianBehaviour::endPoint);
    type.Field("animator", &GaragePedestrianBehaviour::animator);
    type.Field("transitionTime", &GaragePedestrianBehaviour::transitionTime);
    type.Field("changeDirectionChance", &GaragePedestrianBehaviour::changeDirectionChance);
}

void GarageColor::Describe(engine::TypeBuilder<GarageColor>& type) {
    type.Base<engine::Component>();
    type.Field("sprite", &GarageColor::sprite);
    type.Command("OnGarageColorButtonPressed", &GarageColor::OnGarageColorButtonPressed);
}

void GarageColorsList::Describe(engine::TypeBuilder<GarageColorsList>& type) {
    type.Base<engine::Component>();
    type.Field("currentColorIndicatorAnimation", &GarageColorsList::currentColorIndicatorAnimation);
}

void GarageMenuButton::Describe(engine::TypeBuilder<GarageMenuButton>& type) {
    type.Base<engine::Component>();
}

// Names the button class as its base and not the component, so the described chain follows the
// class hierarchy.
void GarageMenuPlayButton::Describe(engine::TypeBuilder<GarageMenuPlayButton>& type) {
    type.Base<GarageMenuButton>();
}

void GarageMenuEasyButton::Describe(engine::TypeBuilder<GarageMenuEasyButton>& type) {
    type.Base<GarageMenuButton>();
}

void GarageMenuMultiplayerButton::Describe(engine::TypeBuilder<GarageMenuMultiplayerButton>& type) {
    type.Base<GarageMenuButton>();
}

} // namespace holdvane
