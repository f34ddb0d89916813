/*
 * Draws the status panels that float over cars and manages their lifetime. The manager makes a
 * panel when an entity is assigned a car, hands it that car and its owner's ID, and destroys it
 * when the car is unregistered. A panel fills in its starting state in UpdateValues, then takes
 * health, power-up and nitro changes from events, while OnFrame moves it with the car and advances
 * the trailing bars. The car must be set before UpdateValues, which caches the transform that the
 * per-frame code reads. Panels are looked up by entityID, whereas health events are matched by the
 * car's networkingID.
 */
#include "hud/panels/car_gui_panel.h"

#include "combat/powerups/power_up.h"
#include "combat/powerups/power_up_data.h"
#include "combat/powerups/power_up_sync.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "framework/effects/effect.h"
#include "hud/minimal_ui.h"
#include "hud/placement.h"
#include "hud/powerups/power_up_icon.h"
#include "hud/start_lights.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "ui/controls/label.h"
#include "vehicle/abilities/base_car_abilities.h"
#include "vehicle/car_proximity_sensor.h"
#include "vehicle/damage/car_damage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace holdvane {

namespace {

// The tolerance is relative: about one millionth for values near 1. The tiny absolute floor is
// what lets two exact zeros compare equal, since 0 < 0 would be false.
bool NearlyEqual(float a, float b) {
    const float scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) < std::max(0.000001f * scale, 8 * std::numeric_limits<float>::denorm_min());
}

float Fill(const engine::Ref<engine::Image>& image) {
    return image ? image->FillAmount() : 0.f;
}

// Clamping here lets callers pass raw amounts: UpdateValues sends a count of hit points, and 150
// simply shows as a full bar.
void SetFill(const engine::Ref<engine::Image>& image, float value) {
    if (image)
        image->SetFillAmount(std::clamp(value, 0.f, 1.f));
}

} // namespace

// One panel -------------------------------------------------------------------------------------------------------

void CarGUIPanel::SetCarControllerVoxel(engine::Ref<MultiplayerCarControllerVoxel> car) {
    carController = std::move(car);
}

engine::Ref<engine::RectTransform> CarGUIPanel::Rect() const {
    return GetComponent<engine::RectTransform>();
}

void CarGUIPanel::OnStart() {
    if (const auto damage = CarDamageManager::Instance())
        damage->CarHealthChange.Add(this, &CarGUIPanel::OnHealth);
    CameraSettingsManager::Instance().CameraPositionChanged.Add(
        this,
        [this](RelativeCameraPosition position, CameraSettingsManager::CameraType) { OnCameraPosition(position); });
    // The old car's power-ups went with it; their icons stay registered until their power-ups clear them.
    MultiplayerInitVoxel::OnNewCarAssigned.Add(this, [this](PlayerEntity& entity, auto, auto) {
        if (entity.EntityID != entityID)
            return;
        for (const auto& [key, icon] : activeIcons)
            if (icon)
                icon->HideIcon();
    });
    // Raised for every car, so OnPowerUp filters by view ID itself.
    PowerUpSync::OnPowerUpBroadcast.Add(this, &CarGUIPanel::OnPowerUp);
    // Fills the pool of icons up front; OnPowerUp draws from it and makes another icon only when
    // the pool is empty.
    for (int i = 0; i < spareIcons; ++i)
        if (const auto icon = SpareIcon())
            inactiveIcons.push_back(icon);
    camera = MultiplayerInitVoxel::GameplayCamera;
    UpdateValues();
    // Before that point in the start sequence, the panel refreshes all its values when the event
    // comes. A panel started later has missed it and instead waits for the car's nitro to be
    // applied.
    if (!StartLights::onBeforeFirstLight) {
        StartLights::BeforeFirstLight.Add(this, &CarGUIPanel::UpdateValues);
        lightsSubscribed = true;
    } else if (carController) {
        if (const auto nitroComponent = carController->GetComponent<BaseCarNitro>())
            nitroComponent->NitroApplied.Add(this, &CarGUIPanel::OnNitroApplied);
    }
}

void CarGUIPanel::OnDestroy() {
    // OnNitroApplied checks this flag and does nothing once the panel is on its way out.
    destroyed = true;
    // The pulse may be running on the framework's host rather than on this panel, so it has to be
    // stopped explicitly here.
    KillShine();
    if (CarDamageManager::Exists())
        if (const auto damage = CarDamageManager::Instance())
            damage->CarHealthChange.RemoveAll(this);
    CameraSettingsManager::Instance().CameraPositionChanged.RemoveAll(this);
    MultiplayerInitVoxel::OnNewCarAssigned.RemoveAll(this);
    PowerUpSync::OnPowerUpBroadcast.RemoveAll(this);
    StartLights::BeforeFirstLight.RemoveAll(this);
    if (carController)
        if (const auto nitroComponent = carController->GetComponent<BaseCarNitro>())
            nitroComponent->NitroApplied.RemoveAll(this);
}

engine::Ref<PowerUpIcon> CarGUIPanel::SpareIcon() {
    if (!iconPrefab || !iconParent)
        return {};
    engine::SceneObject& copy = engine::Instantiate(*iconPrefab, {.parent = *iconParent, .active = true});
    return copy.GetComponent<PowerUpIcon>();
}

// Shows or clears the icon for a power-up of this panel's own car. Icons are keyed by the
// power-up's baseType, so two power-ups of one type share an icon. Global power-ups, and those of
// other cars, are ignored.
void CarGUIPanel::OnPowerUp(int viewID, std::shared_ptr<PowerUp> powerUp, bool active) {
    if (!powerUp || !powerUp->data || powerUp->data->powerUpScope == PowerUpScope::Global || !carController ||
        viewID != carController->myID)
        return;
    const std::string& key = powerUp->data->baseType;
    if (active) {
        const auto sprite = PowerUpDataHandler::GetIcon(*powerUp->data);
        // Leaving before an icon is picked means that a power-up without a sprite takes nothing
        // from the pool.
        if (!sprite)
            return;
        engine::Ref<PowerUpIcon> icon;
        // An icon already shown for this type is reused first, then a pooled one, and a new copy
        // is made last.
        if (const auto* held = activeIcons.TryGet(key); held && *held) {
            icon = *held;
        } else if (!inactiveIcons.empty()) {
            icon = inactiveIcons.back();
            inactiveIcons.pop_back();
        } else {
            icon = SpareIcon();
        }
        if (!icon)
            return;
        activeIcons.insert_or_assign(key, icon);
        icon->timerOwner = powerUp;
        powerUp->AttachIcon(*icon);
        if (icon->icon)
            icon->icon->SetSprite(sprite);
        // The size is read after the insertion, so with two icons showing, a third type gets index
        // 2.
        icon->positionIndex = static_cast<int>(activeIcons.size()) - 1;
        icon->powerUpCount = 1;
        icon->ShowIcon();
        return;
    }
    const auto found = activeIcons.find(key);
    // An end without a matching start, or a second end for the same type, finds no live entry and
    // changes nothing.
    if (found == activeIcons.end() || !found->second || found->second->powerUpCount != 1)
        return;
    // A copy of the reference, because erasing the entry invalidates the iterator while the icon
    // is still needed for the pool and for the index comparison below.
    const engine::Ref<PowerUpIcon> gone = found->second;
    gone->powerUpCount = 0;
    gone->HideIcon();
    activeIcons.erase(found);
    inactiveIcons.push_back(gone);
    // Closes the gap: with icons at 0, 1 and 2, clearing the one at 1 asks only the one at 2 to
    // readjust.
    for (const auto& [other, icon] : activeIcons)
        if (icon && icon->positionIndex >= gone->positionIndex)
            icon->ReadjustPosition();
}

// Brings the whole panel in line with its current car. It runs at start, on the start-light event
// and whenever the manager gives the panel another car, so it has to be repeatable: the separator
// lists are reused and not built anew.
void CarGUIPanel::UpdateValues() {
    // The EMP bar is drawn by its horizontal scale, so zero width means no EMP is running.
    if (empImage)
        empImage->GetTransform().SetLocalScale({0, 1, 1});
    if (!carController)
        return;
    // Must come before SetPositionImmediate, which returns without moving anything while myCar is
    // empty.
    myCar = &carController->GetTransform();
    SetPositionImmediate();
    const int viewID = carController->networkingID();
    // Stays 0 when the damage manager has no state for the car; CreateSeparators then returns at
    // once and leaves the marks as they were.
    int totalHP = 0;
    if (const auto damage = CarDamageManager::Instance()) {
        if (const CarDamageState* state = damage->GetCarByViewID(viewID))
            totalHP = std::max(state->carMaxHealth, 0);
        // The remaining hit points as a count: the bars show full, and the next fraction reads as a loss.
        OnHealth(viewID, static_cast<float>(totalHP - damage->GetDamageTaken(viewID)));
    }
    CreateSeparators(static_cast<float>(totalHP), hpPerSeparator, separatorPrefab, hpSeparatorsAnchor, hpSeparators);
    if (playerSquare)
        if (const auto entity = MultiplayerInitVoxel::GetEntity(entityID))
            playerSquare->SetColor(entity->EntityColor);
    if (const auto nitroComponent = carController->GetComponent<BaseCarNitro>())
        if (nitroComponent->Nitro()) {
            nitro = nitroComponent->Nitro();
            CreateSeparators(nitro->amount, nitroPerSeparator, separatorNitroPrefab, nitroSeparatorsAnchor,
                             nitroSeparators);
        }
}

// Divides a bar into units by placing marks along its width, reusing those in the list. With an
// amount of 100, a unit of 25 and a bar 200 wide, count is 5 and step is 50, so marks 1 to 4 land
// at 50, 100, 150 and 200. A non-positive unit or amount is refused, which also keeps the
// divisions valid.
void CarGUIPanel::CreateSeparators(float amount, float unit, const engine::Ref<engine::SceneObject>& prefab,
                                   const engine::Ref<engine::RectTransform>& parent,
                                   std::vector<engine::Ref<engine::RectTransform>>& list) {
    if (!prefab || !parent || unit <= 0 || amount <= 0)
        return;
    const int count = static_cast<int>(amount / unit) + 1;
    // Drops marks that no longer exist, so that they are replaced below and not dereferenced.
    std::erase_if(list, [](const auto& mark) { return !mark; });
    while (static_cast<int>(list.size()) < count) {
        engine::Placement where;
        where.parent = &parent->GetTransform();
        where.active = true;
        engine::SceneObject& mark = engine::Instantiate(*prefab, where);
        list.push_back(mark.GetComponent<engine::RectTransform>());
        if (!list.back())
            return;
    }
    const float step = parent->Size().x * unit / amount;
    // Entry 0 is never moved or switched here. Marks beyond count are hidden and kept, so a car
    // with a smaller amount needs no destruction and a later larger one can show them again.
    for (std::size_t i = 1; i < list.size(); ++i) {
        const bool shown = static_cast<int>(i) < count;
        list[i]->Object().SetActive(shown);
        if (shown)
            list[i]->SetAnchoredPosition({step * static_cast<float>(i), list[i]->AnchoredPosition().y});
    }
}

// Sets up the three bars so that a change is seen as a trail. On a fall from 0.8 to 0.5, healthBar
// and healBar jump to 0.5 while damageBar stays at 0.8 for AnimateBars to drain. On a rise,
// healBar and damageBar jump ahead and healthBar catches up.
void CarGUIPanel::OnHealth(int viewID, float value) {
    if (!carController || viewID != carController->networkingID())
        return;
    // Read before the trend changes, so that a new hit during an unfinished drain starts from
    // where the trailing damage bar stands now, not from the old target.
    currentDamage = healthDecreaing == HealthTrend::Increasing   ? Fill(healBar)
                    : healthDecreaing == HealthTrend::Decreasing ? Fill(damageBar)
                                                                 : Fill(healthBar);
    // Set even when the value turns out unchanged, so a repeated report also postpones the trail
    // by another trailDelay.
    healthUpdateTime = engine::Time::Now();
    if (value == targetHealthValue)
        return;
    healthDecreaing = value < targetHealthValue ? HealthTrend::Decreasing : HealthTrend::Increasing;
    targetHealthValue = value;
    if (healthDecreaing == HealthTrend::Decreasing) {
        SetFill(damageBar, currentDamage);
        SetFill(healBar, value);
        SetFill(healthBar, value);
    } else {
        SetFill(healBar, value);
        SetFill(damageBar, value);
    }
}

// Once trailDelay has passed, moves the trailing bar a fixed fraction of the remaining gap per
// call. With trailRate at 0.1, a bar going from 0.8 to 0.5 passes 0.77 and then 0.743. The goal is
// read from the bar that already jumped, so no separate target is needed.
void CarGUIPanel::AnimateBars() {
    if (healthDecreaing == HealthTrend::None || engine::Time::Now() - healthUpdateTime <= trailDelay)
        return;
    const bool falling = healthDecreaing == HealthTrend::Decreasing;
    const auto& moving = falling ? damageBar : healthBar;
    const float goal = falling ? Fill(healthBar) : Fill(healBar);
    const float now = Fill(moving);
    SetFill(moving, now + trailRate * (goal - now));
    // The steps shrink towards the goal, so a tolerance ends the animation. A missing bar ends it
    // too, as its fill would read 0 for good.
    if (!moving || NearlyEqual(Fill(moving), goal))
        healthDecreaing = HealthTrend::None;
}

// Completes the nitro part of the panel when the power-up arrives after the panel has started.
void CarGUIPanel::OnNitroApplied(std::shared_ptr<PowerUp> applied) {
    if (destroyed || !myCar || !carController)
        return;
    const auto nitroComponent = carController->GetComponent<BaseCarNitro>();
    if (!nitroComponent)
        return;
    // One delivery is enough: the panel unsubscribes before using the result, so later
    // applications on this component do not reach it.
    nitroComponent->NitroApplied.RemoveAll(this);
    nitro = nitroComponent->Nitro();
    if (applied)
        CreateSeparators(applied->amount, nitroPerSeparator, separatorNitroPrefab, nitroSeparatorsAnchor,
                         nitroSeparators);
    else
        engine::LogError("NITRO ERROR: {}", "no power-up applied");
}

void CarGUIPanel::OnCameraPosition(RelativeCameraPosition position) {
    // Only the local player's panel reacts to the view. This switches the whole object, unlike
    // Hide, which just makes the panel transparent.
    if (localPlayerPanel)
        Object().SetActive(position != RelativeCameraPosition::Bonnet);
}

// Shrinks the panel with the camera's distance, measured in units of scaleFactor. Below 0.2 the
// size is held at 0.8, at 0.5 it is 0.5, and from 0.9 on it stays at 0.1, so the panel never
// vanishes or turns inside out. Needs a valid camera.
float CarGUIPanel::SizeFactor(const engine::Vector3& carPosition) const {
    const float d = engine::Distance(carPosition, camera->GetTransform().Position()) / scaleFactor;
    return d < 0.2f ? 0.8f : 1 - std::min(d, 0.9f);
}

// Offsets along the car's own up direction, so the point tilts with the car. Callers must have
// checked myCar.
engine::Vector3 CarGUIPanel::AnchorPoint() const {
    return myCar->Position() + myCar->Up() * (localPlayerPanel ? localDistanceAboveCar : distanceABoveCar);
}

// Places the panel without easing, so that it starts at its car instead of gliding there from the
// prefab's position.
void CarGUIPanel::SetPositionImmediate() {
    const auto rect = Rect();
    if (!rect || !myCar || !camera)
        return;
    const engine::Vector3 anchor = AnchorPoint();
    const engine::Vector3 vp = camera->WorldToViewportPoint(anchor);
    // Equal minimum and maximum anchors pin the panel to one point, given as a fraction of the
    // viewport.
    rect->SetAnchors({vp.x, vp.y}, {vp.x, vp.y});
    const float s = SizeFactor(myCar->Position());
    rect->GetTransform().SetLocalScale(engine::Vector3(1) * s);
}

void CarGUIPanel::Hide() {
    if (canvasGroup)
        canvasGroup->SetAlpha(0);
}

void CarGUIPanel::OnFrame() {
    // The gameplay camera may not have existed at start, so an empty reference is looked up again
    // each frame.
    if (!camera)
        camera = MultiplayerInitVoxel::GameplayCamera;
    // These checks also guard Follow and its helpers, which use myCar, carController and camera
    // without testing them.
    if (!myCar || !carController || !carController->IsAlive() || !camera || !GameManager::GameplayActive ||
        MinimalUI()) {
        Hide();
        return;
    }
    if (canvasGroup)
        canvasGroup->SetAlpha(carController->IsPlaying() ? 1.f : 0.f);
    if (nitroImage && nitro)
        nitroImage->SetFillAmount(std::clamp(nitro->GetFill(), 0.f, 1.f));
    Follow();
    AnimateBars();
}

// Other cars' panels sit exactly on their projected point, while the local player's panel is eased
// to keep it steady on screen.
void CarGUIPanel::Follow() {
    const auto rect = Rect();
    if (!rect)
        return;
    const engine::Vector3 anchor = AnchorPoint();
    engine::Vector3 vp = camera->WorldToViewportPoint(anchor);
    const float s = SizeFactor(myCar->Position());
    const bool local = carController->entityID == MultiplayerInitVoxel::localEntityID;
    if (!local) {
        // Behind the camera a projected point mirrors onto the screen; park the panel far off instead.
        if (vp.z < 0)
            vp.x = 10000;
        rect->SetAnchors({vp.x, vp.y}, {vp.x, vp.y});
        rect->GetTransform().SetLocalScale(engine::Vector3(1) * s);
        return;
    }
    // The share of the gap closed this frame: 0.1 for a frame of 0.02 s. From 0.2 s on it is
    // capped at 1, so a long frame lands on the target and does not overshoot. Unscaled time keeps
    // this independent of the game's time scale.
    const float k = std::clamp(5 * engine::Time::UnscaledDelta(), 0.f, 1.f);
    const engine::Vector2 target{vp.x, vp.y};
    if (CameraPositionLock) {
        // With the lock on, only the horizontal position follows the car; the height is fixed at
        // 0.88 of the viewport.
        smoothX += k * (vp.x - smoothX);
        rect->SetAnchors({smoothX, 0.88f}, {smoothX, 0.88f});
    } else {
        const engine::Vector2 current = rect->AnchorMin();
        // Gaps under a tenth of the viewport are eased; larger ones are jumped, so the panel does
        // not drift across the screen after a sudden change of view.
        const engine::Vector2 next =
            engine::Length(target - current) < 0.1f ? current + (target - current) * k : target;
        rect->SetAnchors(next, next);
    }
    const engine::Vector3 scale = rect->GetTransform().LocalScale();
    rect->GetTransform().SetLocalScale(scale + (engine::Vector3(1) * s - scale) * k);
}

// A new EMP replaces the time left, even if it is shorter. A running countdown picks up the new
// values on its next step, so a second routine is never started beside it. Refusing non-positive
// durations keeps the divisor in EmpCountdown above zero.
void CarGUIPanel::ApplyEMP(float duration) {
    if (duration <= 0)
        return;
    empDuration = empDurationMax = duration;
    if (!empRoutine.IsRunning())
        empRoutine = StartRoutine(EmpCountdown());
}

engine::Routine CarGUIPanel::EmpCountdown() {
    while (empDuration > 0) {
        empDuration -= engine::Time::Delta();
        // The width is the share of time left: 1 s remaining of 4 s gives 0.25. Clamping at 0
        // keeps the last step from producing a negative, mirrored scale.
        if (empImage)
            empImage->GetTransform().SetLocalScale({std::max(empDuration, 0.f) / empDurationMax, 1, 1});
        co_await engine::NextFrame();
    }
}

void CarGUIPanel::ShowDestroyThisCar() {
    if (shineEffect)
        shineEffect->Object().SetActive(true);
    if (destroyThisCar)
        destroyThisCar->SetActive(true);
}

void CarGUIPanel::HideDestroyThisCar() {
    if (shineEffect)
        shineEffect->Object().SetActive(false);
    if (destroyThisCar)
        destroyThisCar->SetActive(false);
}

void CarGUIPanel::Shine() {
    // Ends an earlier pulse first, so that repeated calls do not leave two loops playing the same
    // effect.
    KillShine();
    // On the framework's host, so that the highlight goes on pulsing while the panel is hidden, as in the bonnet
    // view; the panel stops it when it goes.
    if (Velmoran::Core::EngineHost)
        shineRoutine = Velmoran::Core::EngineHost->StartRoutine(ShineLoop());
    else
        shineRoutine = StartRoutine(ShineLoop());
}

void CarGUIPanel::KillShine() {
    // With no pulse running, the effect is left untouched, because ShowDestroyThisCar may have
    // switched it on for its own purpose.
    if (!shineRoutine)
        return;
    shineRoutine.Stop();
    shineRoutine = {};
    if (shineEffect)
        shineEffect->Object().SetActive(false);
}

// Replays the effect every 1.3 s of real time after a short wait, so the pulse does not depend on
// game time. Testing the reference on each round ends the loop if the effect object goes away.
engine::Routine CarGUIPanel::ShineLoop() {
    co_await engine::RealSeconds(0.2f);
    if (!shineEffect)
        co_return;
    shineEffect->Object().SetActive(true);
    while (shineEffect) {
        shineEffect->Play();
        co_await engine::RealSeconds(1.3f);
    }
}

namespace {

engine::Ref<CarGUIPanel> LastLocalBotPanel() {
    // Asked first because Instance creates a manager when there is none, and looking for a panel
    // should not do that.
    if (!CarGUIPanelManager::Exists())
        return {};
    std::shared_ptr<PlayerEntity> bot;
    // The loop does not stop at the first match, so with several local bots the last one in the
    // list is chosen.
    for (const auto& entity : MultiplayerInitVoxel::PlayerEntities)
        if (entity && entity->entityType == EntityType::LocalBot)
            bot = entity;
    return bot ? CarGUIPanelManager::Instance()->GetPanelByOwnerID(bot->EntityID) : engine::Ref<CarGUIPanel>();
}

engine::Ref<CarGUIPanel> LocalPanel() {
    return CarGUIPanelManager::Exists()
               ? CarGUIPanelManager::Instance()->GetPanelByOwnerID(MultiplayerInitVoxel::localEntityID)
               : engine::Ref<CarGUIPanel>();
}

} // namespace

void CarGUIPanel::ShowDestroyTutorialCar() {
    if (const auto panel = LastLocalBotPanel())
        panel->ShowDestroyThisCar();
}

void CarGUIPanel::HideDestroyTutorialCar() {
    if (const auto panel = LastLocalBotPanel())
        panel->HideDestroyThisCar();
}

void CarGUIPanel::StartBarShine() {
    if (const auto panel = LocalPanel())
        panel->Shine();
}

void CarGUIPanel::StopBarShine() {
    if (const auto panel = LocalPanel())
        panel->KillShine();
}

void CarGUIPanel::Describe(engine::TypeBuilder<CarGUIPanel>& type) {
    type.Base<engine::Component>();
    type.Field("placementBck", &CarGUIPanel::placementBck);
    type.Field("placeLabel", &CarGUIPanel::placeLabel);
    type.Field("canvasGroup", &CarGUIPanel::canvasGroup);
    type.Field("iconPrefab", &CarGUIPanel::iconPrefab);
    type.Field("iconParent", &CarGUIPanel::iconParent);
    type.Field("healthBar", &CarGUIPanel::healthBar);
    type.Field("damageBar", &CarGUIPanel::damageBar);
    type.Field("healBar", &CarGUIPanel::healBar);
    type.Field("nitroImage", &CarGUIPanel::nitroImage);
    type.Field("empImage", &CarGUIPanel::empImage);
    type.Field("playerSquare", &CarGUIPanel::playerSquare);
    type.Field("separatorPrefab", &CarGUIPanel::separatorPrefab);
    type.Field("hpSeparatorsAnchor", &CarGUIPanel::hpSeparatorsAnchor);
    type.Field("separatorNitroPrefab", &CarGUIPanel::separatorNitroPrefab);
    type.Field("nitroSeparatorsAnchor", &CarGUIPanel::nitroSeparatorsAnchor);
    type.Field("destroyThisCar", &CarGUIPanel::destroyThisCar);
    type.Field("shineEffect", &CarGUIPanel::shineEffect);
    type.Field("scaleFactor", &CarGUIPanel::scaleFactor);
    type.Field("distanceABoveCar", &CarGUIPanel::distanceABoveCar);
    type.Field("localDistanceAboveCar", &CarGUIPanel::localDistanceAboveCar);
    type.Field("hpPerSeparator", &CarGUIPanel::hpPerSeparator);
    type.Field("nitroPerSeparator", &CarGUIPanel::nitroPerSeparator);
    // Acts on the panel it is called on, whereas the four commands below find their target panel
    // themselves.
    type.Command("ApplyEMP", &CarGUIPanel::ApplyEMP);
    type.Command("ShowDestroyTutorialCar", &CarGUIPanel::ShowDestroyTutorialCar);
    type.Command("HideDestroyTutorialCar", &CarGUIPanel::HideDestroyTutorialCar);
    type.Command("StartBarShine", &CarGUIPanel::StartBarShine);
    type.Command("StopBarShine", &CarGUIPanel::StopBarShine);
}

// The manager -----------------------------------------------------------------------------------------------------

engine::Ref<CarGUIPanelManager> CarGUIPanelManager::Instance() {
    if (instance)
        return instance;
    if (const auto found = engine::Scenes::FindComponent<CarGUIPanelManager>()) {
        instance = found;
        return instance;
    }
    const auto singletons = engine::Scenes::FindWithTag("Singletons");
    engine::SceneObject& object = engine::SceneObject::Create(
        "CarGUIPanelManager", singletons ? singletons->GetTransform() : engine::Ref<engine::Transform>());
    instance = object.AddComponent<CarGUIPanelManager>();
    return instance;
}

// Subscribed on creation rather than in OnStart, separately from the car events, since the game
// mode is looked at when the first light comes.
void CarGUIPanelManager::OnCreate() {
    StartLights::OnFirstLight.Add(this, &CarGUIPanelManager::CheckGameMode);
}

void CarGUIPanelManager::OnStart() {
    instance = *this;
    // Cars assigned before this manager started raised their event too early to be heard, so they
    // are added by hand with an empty old car.
    for (const auto& entity : MultiplayerInitVoxel::PlayerEntities)
        if (entity)
            if (const auto car = entity->GetCurrentCar())
                AddEntity(*entity, {}, car);
    MultiplayerInitVoxel::OnNewCarAssigned.Add(this, &CarGUIPanelManager::AddEntity);
    MultiplayerInitVoxel::OnCarUnregistered.Add(this, &CarGUIPanelManager::OnCarUnregistered);
    MultiplayerInitVoxel::LocalPlayerSpawned.Add(this, &CarGUIPanelManager::OnPlayerSpawned);
}

void CarGUIPanelManager::OnDestroy() {
    StartLights::OnFirstLight.RemoveAll(this);
    MultiplayerInitVoxel::OnNewCarAssigned.RemoveAll(this);
    MultiplayerInitVoxel::OnCarUnregistered.RemoveAll(this);
    MultiplayerInitVoxel::LocalPlayerSpawned.RemoveAll(this);
    Placement::PlacementChanged.RemoveAll(this);
    // Another manager may have taken over the static reference since; only the current holder may
    // clear it.
    if (instance.Get() == this)
        instance = {};
    entities.clear();
}

engine::Ref<CarGUIPanel> CarGUIPanelManager::GetPanelByOwnerID(int entityID) const {
    for (const auto& panel : panels)
        if (panel && panel->entityID == entityID)
            return panel;
    return {};
}

// Gives the entity's panel the new car, or makes a panel if it has none. Entities are compared by
// address, so a participant counts as known as long as the same object is in the list, even after
// its panel was destroyed.
void CarGUIPanelManager::AddEntity(PlayerEntity& entity, engine::Ref<MultiplayerCarControllerVoxel>,
                                   engine::Ref<MultiplayerCarControllerVoxel> newCar) {
    const bool known = std::ranges::any_of(entities, [&](const auto& e) { return e.get() == &entity; });
    if (known) {
        // A participant whose panel went with its last car gets a new one rather than none.
        if (const auto panel = GetPanelByOwnerID(entity.EntityID)) {
            panel->SetCarControllerVoxel(newCar);
            // Needed after the car is swapped, because myCar, the health target and the separators
            // still describe the old one.
            panel->UpdateValues();
        } else {
            MakePanel(entity, newCar);
        }
    } else {
        entities.push_back(MultiplayerInitVoxel::GetEntity(entity.EntityID));
        MakePanel(entity, newCar);
    }
    // Labels are computed from the number of participants, so one more entity can change the text
    // on every panel.
    if (GameplayMonitor::Exists() && UsesPlaces())
        SetPlaces();
}

// The copy is made inactive and switched on only once its car, entityID and localPlayerPanel are
// set, because the panel's start-up code reads all three.
void CarGUIPanelManager::MakePanel(PlayerEntity& entity, engine::Ref<MultiplayerCarControllerVoxel> car) {
    if (!panelPrefab)
        return;
    engine::Placement where;
    where.parent = &GetTransform();
    where.active = false;
    engine::SceneObject& copy = engine::Instantiate(*panelPrefab, where);
    const auto panel = copy.GetComponent<CarGUIPanel>();
    if (!panel) {
        engine::Destroy(engine::Ref<engine::SceneObject>(&copy));
        return;
    }
    panel->SetCarControllerVoxel(car);
    // The local player's panel is drawn over the others.
    const bool local = entity.EntityID == MultiplayerInitVoxel::localEntityID;
    if (local)
        copy.GetTransform().SetAsLastSibling();
    else
        copy.GetTransform().SetAsFirstSibling();
    panel->entityID = entity.EntityID;
    panel->localPlayerPanel = local;
    copy.SetActive(true);
    panels.push_back(panel);
}

// Places are shown in these three modes only; without a monitor the answer is no.
bool CarGUIPanelManager::UsesPlaces() {
    const auto monitor = GameplayMonitor::Instance();
    if (!monitor)
        return false;
    const GameModeType mode = monitor->CurrentGameMode();
    return mode == GameModeType::DeathMatch || mode == GameModeType::Race || mode == GameModeType::Score;
}

// Runs at the first light. The flag keeps a repeated first light from subscribing twice, while the
// labels are refreshed each time.
void CarGUIPanelManager::CheckGameMode() {
    if (!GameplayMonitor::Exists() || !UsesPlaces())
        return;
    if (!placesSubscribed) {
        Placement::PlacementChanged.Add(this, &CarGUIPanelManager::OnPlacementChanged);
        placesSubscribed = true;
    }
    SetPlaces();
}

void CarGUIPanelManager::OnPlacementChanged(PlayerEntity&, int) {
    SetPlaces();
}

// Rewrites all labels, since one change of place moves others as well.
void CarGUIPanelManager::SetPlaces() {
    const int participants = MultiplayerInitVoxel::EntityCount();
    for (const auto& panel : panels) {
        if (!panel || !panel->carController)
            continue;
        const auto entity = MultiplayerInitVoxel::GetEntity(panel->carController->EntityID());
        if (!entity)
            continue;
        if (panel->placementBck && !panel->placementBck->ActiveSelf())
            panel->placementBck->SetActive(true);
        // The label counts down from the number of participants: with 4 of them, a placement of 3
        // reads #1 and a placement of 0 reads #4.
        if (panel->placeLabel)
            panel->placeLabel->SetTextDirectly("#" + std::to_string(participants - entity->placement()));
    }
}

void CarGUIPanelManager::OnCarUnregistered(MultiplayerCarControllerVoxel& car) {
    const auto panel = GetPanelByOwnerID(car.EntityID());
    if (!panel)
        return;
    // The panel leaves the list before its object is destroyed. The entity itself stays in
    // entities, so its next car takes the known branch of AddEntity and gets a fresh panel.
    std::erase(panels, panel);
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&panel->Object()));
}

// Outside multiplayer, a spawn of the local player discards all panels. The entities are kept, and
// AddEntity makes new panels as cars are assigned.
void CarGUIPanelManager::OnPlayerSpawned() {
    if (MultiplayerInitVoxel::UseMultiplayer())
        return;
    for (const auto& panel : panels)
        if (panel)
            engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&panel->Object()));
    panels.clear();
}

void CarGUIPanelManager::Describe(engine::TypeBuilder<CarGUIPanelManager>& type) {
    type.Base<engine::Component>();
    type.Field("panelPrefab", &CarGUIPanelManager::panelPrefab);
}

} // namespace holdvane
