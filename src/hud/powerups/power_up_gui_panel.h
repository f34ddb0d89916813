#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Image;
class RectTransform;
class Text;
class SceneObject;
class Transform;
} // namespace engine

namespace holdvane {

class MultiplayerCarControllerVoxel;
class PlayerEntity;
class PowerUp;
class PowerUpButton;

/// The HUD's use buttons: one per base type whose record asks for one, made before play, showing the latest
/// power-up applied to the local player's current car in the first slot. A key or pad button presses the button
/// shown.
class PowerUpGUIPanel : public engine::Component {
public:
    /// Shows (or hides) the button of the power-up's base type; a new base type gets a new button.
    void SetButton(const std::shared_ptr<PowerUp>& powerUp, bool active);
    /// Hides the button shown before and puts `rect` at the origin of its slot.
    void SetToSlot(const engine::Ref<engine::RectTransform>& rect, PowerUpButton& button);
    void ClearActiveButtons();
    bool CheckEmptySlot(int index) const;
    /// Copies of the button for a preview of the HUD, never given a power-up.
    void SpawnForSettingsPurposes(int count);
    void RemoveSettingsSpawns();
    /// The key or pad button presses and releases the button shown.
    void InputDown();
    void InputUp();

    engine::Ref<PowerUpButton> LastButton() const { return lastButton; }
    const std::map<std::string, engine::Ref<PowerUpButton>>& ActiveButtons() const { return activeButtons; }
    /// The id of the applied power-up on the button shown last; empty when none shows.
    std::string ShownID() const;

    int viewID = -1;
    engine::Ref<engine::SceneObject> buttonTemplate;
    std::vector<engine::Ref<engine::Transform>> slotsAnchors;
    std::vector<std::string> powerupTypes;

    static void Describe(engine::TypeBuilder<PowerUpGUIPanel>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Routine PrewarmButtons();
    PowerUpButton* MakeButton(engine::Transform& parent);
    void OnNewCar(PlayerEntity& entity, engine::Ref<MultiplayerCarControllerVoxel> oldCar,
                  engine::Ref<MultiplayerCarControllerVoxel> newCar);
    void OnPowerUp(int key, std::shared_ptr<PowerUp> powerUp, bool active);

    std::map<std::string, engine::Ref<PowerUpButton>> activeButtons;
    std::vector<engine::Ref<engine::SceneObject>> instantiatedButtons;
    std::vector<engine::Ref<engine::SceneObject>> settingsSpawns;
    engine::Ref<PowerUpButton> lastButton;
};

/// A test button that switches the bots on and off, showing which.
class UseAIButton : public engine::Component {
public:
    void Init();
    void UseAI();

    static void Describe(engine::TypeBuilder<UseAIButton>& type);

protected:
    void OnStart() override;

private:
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Text> text;
};

} // namespace holdvane
