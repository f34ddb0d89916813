/*
 * Springs a button up after the level loads and shrinks it away at the green lights by scaling its
 * transform. Both motions share one routine handle, so starting either stops the other. In
 * multiplayer the object is switched off at once and none of this is set up.
 */
#include "hud/powerups/start_power_ups_button.h"

#include "engine/canvas/rect_transform.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "hud/start_lights.h"
#include "match/game_manager.h"
#include "menus/widgets/auto.h"
#include "multiplayer/multiplayer_init_voxel.h"

namespace holdvane {

void StartPowerUpsButton::OnStart() {
    Velmoran::UI::Button::OnStart();
    if (MultiplayerInitVoxel::UseMultiplayer()) {
        Object().SetActive(false);
        return;
    }
    rect = Object().GetComponent<engine::RectTransform>();
    // Zero scale hides the button while its object stays active, ready for Show.
    if (rect)
        GetTransform().SetLocalScale(engine::Vector3(0));
    manager = GameManager::Instance();
    if (manager) {
        manager->LevelLoaded.Add(this, &StartPowerUpsButton::OnLevelLoaded);
        // The level may have finished loading before this subscription, and that event would not
        // come again.
        if (manager->IsLevelLoaded())
            OnLevelLoaded();
    }
    StartLights::OnGreenLights.Add(this, &StartPowerUpsButton::OnGreenLights);
}

void StartPowerUpsButton::OnDestroy() {
    if (manager)
        manager->LevelLoaded.Remove(this, &StartPowerUpsButton::OnLevelLoaded);
    StartLights::OnGreenLights.Remove(this, &StartPowerUpsButton::OnGreenLights);
    Velmoran::UI::Button::OnDestroy();
}

void StartPowerUpsButton::OnLevelLoaded() {
    // Hide ends by deactivating the object, so it is switched on again before Show starts.
    Object().SetActive(true);
    running.Stop();
    running = StartRoutine(Show());
}

void StartPowerUpsButton::OnGreenLights() {
    // An inactive button has nothing to shrink.
    if (!Object().ActiveInHierarchy())
        return;
    running.Stop();
    running = StartRoutine(Hide());
}

engine::Routine StartPowerUpsButton::Show() {
    if (rect)
        GetTransform().SetLocalScale(engine::Vector3(0));
    co_await engine::Seconds(0.5f);
    float y = 0;
    while (true) {
        // Two units per second make the rise last half a second. BackOut overshoots full height
        // before settling at 1.
        y = std::min(y + 2 * engine::Time::Delta(), 1.f);
        if (rect)
            GetTransform().SetLocalScale(engine::Vector3(1, AutoEase::BackOut(y), 0));
        if (y >= 1)
            break;
        co_await engine::NextFrame();
    }
    co_await engine::NextFrame();
}

engine::Routine StartPowerUpsButton::Hide() {
    float y = 1;
    while (y > 0) {
        y -= 2 * engine::Time::Delta();
        // The last step can take y below 0, so it is clamped before easing.
        if (rect)
            GetTransform().SetLocalScale(engine::Vector3(1, AutoEase::BackOut(std::max(y, 0.f)), 0));
        co_await engine::NextFrame();
    }
    Object().SetActive(false);
}

void StartPowerUpsButton::Describe(engine::TypeBuilder<StartPowerUpsButton>& type) {
    type.Name("Holdvane.StartPowerUpsButton");
    type.Base<Velmoran::UI::Button>();
    type.Field("rect", &StartPowerUpsButton::rect);
    type.Field("mode", &StartPowerUpsButton::mode);
}

} // namespace holdvane
