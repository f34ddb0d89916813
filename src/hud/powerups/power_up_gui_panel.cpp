/*
 * Gives the local player's car one use button per power-up base type and drives those buttons from
 * the power-up broadcast. A broadcast reaches SetButton only when its key equals viewID, which
 * OnNewCar moves along with the car. Buttons come from MakeButton, either ahead of play in the
 * prewarm routine or when a type first turns up, and are found again through a map keyed by base
 * type. Key input and ShownID work on lastButton, which SetToSlot sets. A small separate component
 * toggles the bots and colours itself to match.
 */
#include "hud/powerups/power_up_gui_panel.h"

#include "app/persistence/sprite_handler.h"
#include "combat/bots/ai_manager_handler.h"
#include "combat/powerups/power_up.h"
#include "combat/powerups/power_up_data.h"
#include "combat/powerups/power_up_sync.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "hud/powerups/button_broadcast.h"
#include "hud/powerups/power_up_button.h"
#include "match/level_data_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"

namespace holdvane {

void PowerUpGUIPanel::OnStart() {
    MultiplayerInitVoxel::OnNewCarAssigned.Add(this, &PowerUpGUIPanel::OnNewCar);
    PowerUpSync::OnPowerUpBroadcast.Add(this, &PowerUpGUIPanel::OnPowerUp);
    if (LevelDataManager::Exists())
        LevelDataManager::Instance().LevelLoadingStarted.Add(this, &PowerUpGUIPanel::ClearActiveButtons);
    // A car assigned before this subscription is not announced again, so the current one is read
    // here. Without a car, viewID keeps its value, -1 by default, until OnNewCar sets it.
    if (const auto car = MultiplayerInitVoxel::GetCurrentLocalCar())
        viewID = car->myID;
    StartRoutine(PrewarmButtons());
    // A mismatch is only reported. The buttons are made from the configuration's records, not from
    // powerupTypes.
    if (powerupTypes.size() != slotsAnchors.size())
        engine::LogError("PowerUp types doesn't equal slots count. Types: {}, Slots: {}", powerupTypes.size(),
                         slotsAnchors.size());
}

void PowerUpGUIPanel::OnDestroy() {
    MultiplayerInitVoxel::OnNewCarAssigned.RemoveAll(this);
    PowerUpSync::OnPowerUpBroadcast.RemoveAll(this);
    if (LevelDataManager::Exists())
        LevelDataManager::Instance().LevelLoadingStarted.RemoveAll(this);
    // Entries are empty for records that got no button. Buttons that SetButton makes later are
    // children of the panel's own transform and are not in this list.
    for (const auto& button : instantiatedButtons)
        if (button)
            engine::Destroy(button);
}

// Copies the template under the parent, ties the new button to this panel and centres it on its
// anchor. Returns null without a template or when the copy carries no PowerUpButton, so callers
// must check the result.
PowerUpButton* PowerUpGUIPanel::MakeButton(engine::Transform& parent) {
    if (!buttonTemplate)
        return nullptr;
    engine::SceneObject& copy = engine::Instantiate(*buttonTemplate, {.parent = parent, .active = true});
    const auto button = copy.GetComponent<PowerUpButton>();
    if (!button)
        return nullptr;
    button->panel = *this;
    button->rectTransform = copy.GetComponent<engine::RectTransform>();
    if (button->rectTransform)
        button->rectTransform->SetAnchoredPosition(engine::Vector2(0));
    return button.Get();
}

// Makes a button for each distinct base type that wants one, leaves them enabled for two frames,
// then puts them away. With records of types A, A and B, all using buttons, entries 0 and 2 are
// filled, entry 1 stays empty and the map gets two buttons.
engine::Routine PowerUpGUIPanel::PrewarmButtons() {
    const auto config = PowerUpDataHandler::Config();
    // The list keeps one entry per record, at the same index. Without a configuration its size is
    // 0, so the loop below never reads through the null config.
    instantiatedButtons.assign(config ? config->powerUps.size() : 0, {});
    engine::Transform* slot = !slotsAnchors.empty() && slotsAnchors[0] ? slotsAnchors[0].Get() : &GetTransform();
    for (std::size_t i = 0; i < instantiatedButtons.size(); ++i) {
        const auto& record = config->powerUps[i];
        // The map test drops repeated base types, and also a type that already has a button from
        // SetButton.
        if (!record || !record->useButton || activeButtons.contains(record->baseType))
            continue;
        PowerUpButton* button = MakeButton(*slot);
        if (!button)
            continue;
        instantiatedButtons[i] = button->Object();
        button->Enable();
        activeButtons[record->baseType] = *button;
    }
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    // A power-up can arrive during the two frames, so this walks the map, which also holds buttons
    // made in the meantime, and checks each for an assignment.
    for (const auto& [type, button] : activeButtons)
        if (button) {
            // Read before Disable, so the answer does not depend on what disabling does to the
            // button.
            const bool holdsPowerUp = static_cast<bool>(button->AssignedPowerUp());
            button->Disable();
            // A button made ahead of its power-up has no icon yet: it must not stand empty on the HUD meanwhile.
            if (!holdsPowerUp)
                button->Object().SetActive(false);
        }
}

void PowerUpGUIPanel::SetButton(const std::shared_ptr<PowerUp>& powerUp, bool active) {
    if (!powerUp || !powerUp->data)
        return;
    const std::string& key = powerUp->data->baseType;
    auto found = activeButtons.find(key);
    // Switching off keeps the map entry, so the same button serves the next power-up of this base
    // type. A type without a button is ignored.
    if (!active) {
        if (found != activeButtons.end() && found->second) {
            found->second->ClearPowerUp();
            found->second->HideIcon();
        }
        return;
    }
    // The entry may exist while its button has been destroyed. insert_or_assign replaces such a
    // dead reference, where a plain insert would leave it in place.
    if (found == activeButtons.end() || !found->second) {
        PowerUpButton* made = MakeButton(GetTransform());
        if (!made)
            return;
        found = activeButtons.insert_or_assign(key, engine::Ref<PowerUpButton>(*made)).first;
    }
    PowerUpButton& button = *found->second;
    if (button.icon)
        button.icon->SetSprite(PowerUpDataHandler::GetIcon(*powerUp->data));
    powerUp->AttachButton(button);
    button.AssignPowerUp(powerUp);
    // A reused button may still show a partly drained fill, so it starts full again.
    button.SetFill(1);
    button.Enable();
    button.ShowIcon();
}

void PowerUpGUIPanel::SetToSlot(const engine::Ref<engine::RectTransform>& rect, PowerUpButton& button) {
    if (lastButton)
        lastButton->HideIcon();
    lastButton = button;
    if (rect)
        rect->SetAnchoredPosition(engine::Vector2(0));
}

// Runs when a level starts loading and when the local player changes cars. The buttons stay in the
// map for reuse; the others are only hidden, while the last one also gives up its power-up.
void PowerUpGUIPanel::ClearActiveButtons() {
    if (lastButton) {
        lastButton->ClearPowerUp();
        lastButton->HideIcon();
    }
    for (const auto& [type, button] : activeButtons)
        if (button)
            button->HideIcon();
}

// An index out of range or a missing anchor counts as not empty, so true means that the slot
// exists and has no children. The sign is tested before the cast, which would turn -1 into a huge
// index.
bool PowerUpGUIPanel::CheckEmptySlot(int index) const {
    if (index < 0 || index >= static_cast<int>(slotsAnchors.size()) || !slotsAnchors[static_cast<std::size_t>(index)])
        return false;
    return slotsAnchors[static_cast<std::size_t>(index)]->ChildCount() == 0;
}

// The copies go into their own list and never into activeButtons, so no broadcast reaches them.
// Repeated calls add up until RemoveSettingsSpawns, and a count of 0 or less makes none.
void PowerUpGUIPanel::SpawnForSettingsPurposes(int count) {
    if (!buttonTemplate)
        return;
    for (int i = 0; i < count; ++i)
        settingsSpawns.push_back(engine::Instantiate(*buttonTemplate, {.parent = GetTransform()}));
}

void PowerUpGUIPanel::RemoveSettingsSpawns() {
    for (const auto& copy : settingsSpawns)
        if (copy)
            engine::Destroy(copy);
    settingsSpawns.clear();
}

void PowerUpGUIPanel::InputDown() {
    if (lastButton && lastButton->buttonBroadcast)
        lastButton->buttonBroadcast->InputDown();
}

void PowerUpGUIPanel::InputUp() {
    if (lastButton && lastButton->buttonBroadcast)
        lastButton->buttonBroadcast->InputUp();
}

// A power-up that is assigned but not applied gives an empty string, just like no button at all.
std::string PowerUpGUIPanel::ShownID() const {
    const auto powerUp = lastButton ? lastButton->AssignedPowerUp() : nullptr;
    return powerUp && powerUp->data && powerUp->IsApplied() ? powerUp->data->id : std::string();
}

void PowerUpGUIPanel::OnNewCar(PlayerEntity& entity, engine::Ref<MultiplayerCarControllerVoxel>,
                               engine::Ref<MultiplayerCarControllerVoxel> newCar) {
    if (entity.EntityID != MultiplayerInitVoxel::GetLocalPlayersEntityID() || !newCar)
        return;
    // The old car's buttons are cleared before viewID changes, because from then on broadcasts for
    // the old car no longer pass the test in OnPowerUp and could not switch them off.
    ClearActiveButtons();
    viewID = newCar->myID;
}

void PowerUpGUIPanel::OnPowerUp(int key, std::shared_ptr<PowerUp> powerUp, bool active) {
    if (key != viewID || !powerUp || !powerUp->data || !powerUp->data->useButton)
        return;
    SetButton(powerUp, active);
}

void PowerUpGUIPanel::Describe(engine::TypeBuilder<PowerUpGUIPanel>& type) {
    using P = PowerUpGUIPanel;
    type.Base<engine::Component>();
    type.Field("viewID", &P::viewID);
    type.Field("buttonTemplate", &P::buttonTemplate);
    type.Field("slotsAnchors", &P::slotsAnchors);
    type.Field("powerupTypes", &P::powerupTypes);
    type.Command("InputDown", &P::InputDown);
    type.Command("InputUp", &P::InputUp);
    type.Command("ClearActiveButtons", &P::ClearActiveButtons);
    type.Command("ShownID", &P::ShownID);
}

// UseAIButton --------------------------------------------------------------------------------------------------

void UseAIButton::OnStart() {
    image = GetComponent<engine::Image>();
    // Inactive children are searched too, so a label that starts hidden is still found.
    text = GetComponentInChildren<engine::Text>(engine::Inactive::Include);
    Init();
}

// Redraws from the manager's flag: green for on, red for off. Without a manager the button keeps
// its look.
void UseAIButton::Init() {
    AIManagerHandler* ai = AIManagerHandler::Instance();
    if (!ai)
        return;
    if (image)
        image->SetColor(ai->UseAI ? engine::Color(0, 1, 0, 1) : engine::Color(1, 0, 0, 1));
    if (text)
        text->SetText(ai->UseAI ? "Bots: ON" : "Bots: OFF");
}

void UseAIButton::UseAI() {
    if (AIManagerHandler* ai = AIManagerHandler::Instance()) {
        // The flag lives in the manager and the button stores no copy, so Init must run after each
        // change.
        ai->UseAI = !ai->UseAI;
        Init();
    }
}

void UseAIButton::Describe(engine::TypeBuilder<UseAIButton>& type) {
    type.Base<engine::Component>();
    type.Command("UseAI", &UseAIButton::UseAI);
}

} // namespace holdvane
