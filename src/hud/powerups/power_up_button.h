#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <memory>
#include <vector>

namespace engine {
class Button;
class Image;
class RectTransform;
class SceneObject;
} // namespace engine
namespace Velmoran::Effects {
class Effect;
}
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class ButtonBroadcast;
class PowerUp;
class PowerUpGUIPanel;

/// The HUD use button of a power-up: its icon, a ring of the charge left divided by marks into whole charges, a
/// cooldown overlay and a highlight while held. Presses and releases go to the power-up, which decides what a use
/// means. The ring occupies five sixths of the circle; the last sixth, around the fill's origin, is its gap.
class PowerUpButton : public engine::Component {
public:
    static constexpr float angleFactor = 1.f / 360.f;
    static constexpr float cutScope = 0.166666f;
    static constexpr float barScope = 0.833334f;

    /// Hands this button's presses to `powerUp`.
    void AssignPowerUp(const std::shared_ptr<PowerUp>& powerUp);
    /// Stops handing presses on; the power-up stays remembered.
    void ClearPowerUp();
    void ShowIcon();
    void HideIcon();
    void Enable();
    void Disable();
    /// The ring shows `value` (0..1) of the charge.
    void SetFill(float value);
    void SetFillEnabled(bool on);
    /// Marks between `count` charges; marks are made as needed and never destroyed.
    void BuildSeparators(int count);
    void DisableSeperators();
    const std::shared_ptr<PowerUp> AssignedPowerUp() const { return assignedPowerUp.lock(); }
    bool Pressed() const { return pressed; }

    /// The ring's fill amount for a charge fraction.
    static float GetFill(float fill) { return barScope * fill + cutScope * 0.5f; }
    /// Degrees: an angle on a full circle mapped onto the ring.
    static float GetAngle(float angle) { return GetFill(angleFactor * angle) * 360.f; }
    /// `count` marks under `parent`, all but the last turned to the boundaries between charges.
    static std::vector<engine::Ref<engine::SceneObject>> CreateSeperators(int count, const engine::SceneObject& mark,
                                                                          engine::SceneObject& parent);
    /// Marks every `sepAmount` of `amount`, for a pedal whose charge is a continuous amount.
    static std::vector<engine::Ref<engine::SceneObject>>
    CreateSeperators(float amount, float sepAmount, const engine::SceneObject& mark, engine::SceneObject& parent);

    engine::Ref<engine::Button> thisButton;
    engine::Ref<ButtonBroadcast> buttonBroadcast;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Image> imageFill;
    engine::Ref<engine::SceneObject> fillParent;
    engine::Ref<engine::SceneObject> separatorParent;
    engine::Ref<engine::SceneObject> separatorTemplate;
    engine::Ref<engine::RectTransform> rectTransform;
    engine::Ref<engine::Image> gradient;
    std::vector<engine::Ref<engine::SceneObject>> separators;
    engine::Ref<Velmoran::Effects::Effect> effect;
    engine::Ref<engine::Image> cooldownFill;
    engine::Ref<Velmoran::UI::Label> cooldownTxt;
    engine::Ref<PowerUpGUIPanel> panel;

    static void Describe(engine::TypeBuilder<PowerUpButton>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Down();
    void Up();
    void TakeBroadcast();

    std::weak_ptr<PowerUp> assignedPowerUp;
    bool forwarding = false;
    bool pressed = false;
};

} // namespace holdvane
