/*
 * Hosts a crate opening on screen and borrows the scene for it. TryOpen shows the window and hands
 * the crate to the stage; OnWillShow records the active scene, lights and time scale before
 * changing them, and OnHidden gives them back and ends whatever opening still runs. Car unlocks
 * arrive by event and set two flags, which hold the display until the popup is confirmed. Input
 * goes straight to the stage: presses change its speed and drags move its grid.
 */
#include "progression/loot/loot_crate_window.h"

#include "data/service/data_service_interface.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/light.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/vehicle_info.h"
#include "garage/scene/garage_manager.h"
#include "garage/scene/garage_vehicles_list.h"
#include "garage/screens/popup_loot_car_unlocked.h"
#include "hud/windows/top_hud.h"
#include "level/props/voxel_collision_effect.h"
#include "menus/main/menu_window.h"
#include "presentation/visuals/game_light.h"
#include "progression/loot/grid3d.h"
#include "progression/loot/loot_crate.h"
#include "progression/loot/loot_crate_card_3d.h"
#include "progression/loot/loot_crate_controller.h"
#include "progression/loot/loot_crate_ui.h"
#include "ui/input/entity_window.h"
#include "ui/service/ui_service.h"
#include "worldmap/map/world.h"

namespace holdvane {

namespace {

LootCrateWindow* FindWindow() {
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    return ui ? ui->GetWindow<LootCrateWindow>() : nullptr;
}

} // namespace

bool LootCrateWindow::TryOpen(std::shared_ptr<LootCrate> crate) {
    LootCrateWindow* window = FindWindow();
    LootCrateUI* stage = LootCrateUI::Instance.Get();
    if (!crate || !window || !stage || stage->IsOpeningCrate())
        return false;
    // A window that is already on its way out is shown again as well.
    if (window->IsHidden() || window->IsHiding())
        window->Show();
    // The window is shown before the stage starts, because OnWillShow clears the skip and puts the
    // props and the grid in their starting state.
    stage->OpenLootCrate(std::move(crate));
    return true;
}

void LootCrateWindow::OnSkip() {
    // Skip has to be set before the speed is read: DefaultOpeningSpeed gives 20 only while it is
    // set, and the reward on show would otherwise go on at 2.5.
    Skip = true;
    if (LootCrateUI* stage = LootCrateUI::Instance.Get(); stage && stage->Controller())
        stage->Controller()->displaySpeed = LootCrateUI::DefaultOpeningSpeed();
    ShowSkipButton(false);
}

// The two flags end at different times: carUnlocked when the popup is shown, paused when the
// player confirms it.
void LootCrateWindow::CarUnlocked(const VehicleInfo& vehicle) {
    lastUnlockedCar = vehicle.ID();
    paused = true;
    carUnlocked = true;
}

void LootCrateWindow::OnCarUnlockedEvent(const VehicleInfo& vehicle) {
    // Cars can be unlocked elsewhere in the game too; a hidden window ignores them, so that the
    // next opening does not start paused on an old car.
    if (!IsHidden())
        CarUnlocked(vehicle);
}

void LootCrateWindow::ShowSkipButton(bool shown) {
    LootCrateWindow* window = Instance.Get();
    if (!window || !window->skipButton)
        return;
    window->skipButton->Object().SetActive(shown);
    // A pad works the window through its selection: the skip while there is one, else the way back. The window
    // may still be on its way in, so its first selection changes too.
    const auto navigation = window->Object().GetComponent<Velmoran::EntityWindow>();
    if (!navigation)
        return;
    const engine::Ref<engine::Button> chosen = shown ? window->skipButton : window->backButton;
    if (!chosen)
        return;
    // SelectOnShow serves a window that is still coming in; one already shown needs the selection
    // moved at once, as below.
    navigation->SelectOnShow = engine::Ref<engine::Selectable>(chosen.Get());
    if (navigation->IsShown())
        navigation->Select(engine::Ref<engine::SceneObject>(chosen->Object()));
}

void LootCrateWindow::ShowSpeedUpHint(bool shown) {
    if (LootCrateWindow* window = Instance.Get(); window && window->speedUp)
        window->speedUp->SetActive(shown);
}

void LootCrateWindow::ShowCarUnlockedPopup() {
    // Cleared before the popup appears, so one report brings one popup.
    carUnlocked = false;
    // The popup may outlive the window, so the callback holds a reference it can test instead of a
    // bare pointer.
    const engine::Ref<LootCrateWindow> self = *this;
    PopupLootCarUnlocked::ShowPopup(lastUnlockedCar.value_or(std::string()), [self] {
        if (self)
            self->paused = false;
    });
}

void LootCrateWindow::OnPointerDown(engine::PointerEventData& event) {
    startPos = event.position;
    // Looked up at each press, so a drag works on the present stage's grid, or does nothing when
    // there is no stage.
    grid = LootCrateUI::Instance ? LootCrateUI::Instance->grid : nullptr;
    LootCrateUI::SpeedUpDisplay();
}

void LootCrateWindow::OnDrag(engine::PointerEventData& event) {
    if (!grid)
        return;
    // Only the step since the last event is added, which is why startPos moves along. A drag from
    // y 300 to y 280 adds 20 to currentY.
    grid->currentY += startPos.y - event.position.y;
    startPos = event.position;
}

void LootCrateWindow::Initialize() {
    Instance = *this;
    // The flag keeps a repeated Initialize from subscribing twice, which would report each car
    // twice.
    if (!subscribed) {
        subscribed = true;
        CarSettingsHandler::CarUnlocked.Add(this, &LootCrateWindow::OnCarUnlockedEvent);
    }
    HudWindow::Initialize();
}

void LootCrateWindow::OnWillShow() {
    if (speedUp)
        speedUp->SetActive(true);
    // Skip is static and would otherwise carry over from the previous showing.
    Skip = false;
    ShowSkipButton(false);

    LootCrateUI* stage = LootCrateUI::Instance.Get();
    // Read before the stage's scene is made active, or there would be nothing to go back to.
    activeScene = engine::Scenes::Active();
    if (stage)
        engine::Scenes::SetActive(stage->Object().GetScene());
    // The stage has its own light: the map's, the garage's or the match's sun would light the cards twice.
    worldLightWas.reset();
    if (VoxelLevel::World* world = VoxelLevel::World::Instance.Get(); world && world->worldLight) {
        worldLightWas = world->worldLight->Enabled();
        world->worldLight->SetEnabled(false);
    }
    garageLightWas.reset();
    if (const auto garage = GarageManager::Instance()) {
        if (garage->garageLight) {
            garageLightWas = garage->garageLight->Enabled();
            garage->garageLight->SetEnabled(false);
        }
    } else if (const engine::Ref<engine::Light> sun = GameLight::GetLight()) {
        sun->SetEnabled(false);
    }
    // The opening runs at normal speed even when the game was slowed or halted; OnHidden puts the
    // old scale back.
    timeScaleOnShow = engine::Time::Scale();
    engine::Time::SetScale(1);
    // The stage's props knock together silently until the crate has landed.
    PlayAudioOnCollision::Enabled = false;

    if (stage) {
        stage->InitProps();
        LootCrateUI::EnableCamera();
        // The texture is taken after EnableCamera, since the canvas belongs to the time the stage
        // is on.
        if (renderedImage)
            renderedImage->SetTexture(std::static_pointer_cast<engine::Texture>(LootCrateUI::canvas));
        stage->ResetGridPos();
    }
    HudWindow::OnWillShow();
    TopHUD::ShowVideoButton(false);
}

void LootCrateWindow::OnShown() {
    HudWindow::OnShown();
    if (Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current())
        for (std::string_view key : {"DailyRewardPopup", "DailyAdRewardPopup"})
            if (Velmoran::UI::Window* popup = ui->GetWindow(key); popup && !popup->IsHidden())
                popup->Hide();
}

void LootCrateWindow::OnWillHide() {
    TopHUD::ShowVideoButton(true);
    if (Velmoran::Core::Data)
        Velmoran::Core::Data->SaveAll();
    HudWindow::OnWillHide();
    // Only the grid's slide stops here; the opening itself goes on until OnHidden.
    if (LootCrateUI* stage = LootCrateUI::Instance.Get())
        stage->StopSlideRoutine();
}

void LootCrateWindow::OnHidden() {
    HudWindow::OnHidden();
    RestoreScene();
    if (LootCrateUI* stage = LootCrateUI::Instance.Get()) {
        LootCrateUI::DisableCamera();
        // Rewards not yet shown are granted here, so closing early costs the player nothing.
        stage->FinishCurrentCrateOpeningSequence();
    }
    if (renderedImage)
        renderedImage->SetTexture(nullptr);
    engine::Time::SetScale(timeScaleOnShow);
    GarageVehiclesList::RemoveInstantiatedVehicles();
    LootCrateCard3D::DeactivateAll();
    if (Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current())
        if (MenuWindow* menu = ui->GetWindow<MenuWindow>())
            menu->RefreshGarageInfoButtons();
}

// A light gets its recorded state back, so one that was off before the opening stays off. The
// records are emptied afterwards and serve one showing only.
void LootCrateWindow::RestoreScene() {
    if (VoxelLevel::World* world = VoxelLevel::World::Instance.Get(); world && world->worldLight && worldLightWas)
        world->worldLight->SetEnabled(*worldLightWas);
    worldLightWas.reset();
    if (const auto garage = GarageManager::Instance()) {
        if (garage->garageLight && garageLightWas)
            garage->garageLight->SetEnabled(*garageLightWas);
    } else if (const engine::Ref<engine::Light> sun = GameLight::GetLight()) {
        sun->SetEnabled(true);
    }
    if (activeScene)
        engine::Scenes::SetActive(*activeScene);
    activeScene = {};
}

void LootCrateWindow::OnDestroy() {
    if (subscribed)
        CarSettingsHandler::CarUnlocked.RemoveAll(this);
    // Cleared only when it still points here, so that a newer window keeps its place.
    if (Instance.Get() == this)
        Instance = {};
    HudWindow::OnDestroy();
}

void LootCrateWindow::Describe(engine::TypeBuilder<LootCrateWindow>& type) {
    type.Base<Velmoran::UI::HudWindow>();
    type.Field("renderedImage", &LootCrateWindow::renderedImage);
    type.Field("backButton", &LootCrateWindow::backButton);
    type.Field("skipButton", &LootCrateWindow::skipButton);
    type.Field("cardsAnchor", &LootCrateWindow::cardsAnchor);
    type.Field("cardAnimationAnchor", &LootCrateWindow::cardAnimationAnchor);
    type.Field("buttonsContainer", &LootCrateWindow::buttonsContainer);
    type.Field("speedUp", &LootCrateWindow::speedUp);
    type.Command("OnSkip", &LootCrateWindow::OnSkip);
}

} // namespace holdvane
