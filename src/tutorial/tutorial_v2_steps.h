#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <string>
#include <vector>

namespace holdvane {

class MultiplayerCarControllerVoxel;

/// A step of the code-driven tutorial that puts one message in front of the player. On a desktop it first turns the
/// HUD to the keyboard's legend, then shows the keyboard's text while that legend is up and the other text otherwise.
class TutorialV2Step : public engine::Component {
public:
    /// The message for the keyboard's legend, and the one for the pad's or the touch controls.
    std::string keyboardMessage;
    std::string otherMessage;
    /// Whether the player must confirm the message, and how long (seconds of game time) it holds them at least.
    bool confirm = false;
    float timeOut = 0;

    /// The message that fits the HUD's layout now.
    const std::string& Message() const;
    /// Whether the step has done what it waits for.
    bool Done() const { return done; }

    static void Describe(engine::TypeBuilder<TutorialV2Step>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Finish();

private:
    bool done = false;
};

/// The first step: it only shows the greeting that fits the HUD's layout.
class TutorialV2StepStart : public TutorialV2Step {
public:
    static void Describe(engine::TypeBuilder<TutorialV2StepStart>& type);
};

/// Asks the player to spin the car round, and is done once the local car has turned a full circle in either way.
class TutorialV2StepSpin : public TutorialV2Step {
public:
    /// Degrees of turning that count as a spin.
    float spinDegrees = 360;
    float Turned() const { return turned; }

    static void Describe(engine::TypeBuilder<TutorialV2StepSpin>& type);

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    float turned = 0;
    float lastYaw = 0;
    bool hasYaw = false;
};

/// The step where the remote bots ram the player: every remote bot's car deals 30 more damage and drives straight
/// on for 3.5 s of game time; then the player's car is put back on a spawn point and healed, only to 30 % of its
/// health while this step runs, and the player drives again.
class TutorialV2StepHealing : public TutorialV2Step {
public:
    static constexpr std::string_view DamageModifierId = "Tutorial_DamageDone";
    static constexpr float BotDamageBonus = 30;
    static constexpr float RamSeconds = 3.5f;

    /// Whether a healing step runs now.
    static bool IsActive() { return running > 0; }

    static void Describe(engine::TypeBuilder<TutorialV2StepHealing>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Run();
    void TakeBonusBack();

    static inline int running = 0;
    bool counted = false;
    std::vector<int> boostedCars; ///< view ids of the bot cars that carry the damage bonus
    bool throttleSet = false;
};

/// A marker that points at one element of the HUD's current layout (by the element's id), following it
/// each frame. It shows only while that element is placed, and, with `keyboardOnly`, only on the keyboard's legend.
class TutorialHUDElement : public engine::Component {
public:
    /// The id of the HUD element, as "NitroButton".
    std::string elementName;
    bool keyboardOnly = false;

    /// The element of the current layout that it points at; null when the layout has none of that name.
    engine::Ref<engine::Component> Target() const;
    bool Shown() const { return shown; }

    static void Describe(engine::TypeBuilder<TutorialHUDElement>& type);

protected:
    void OnFrame() override;

private:
    bool shown = false;
};

} // namespace holdvane
