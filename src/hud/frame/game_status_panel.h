#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "framework/config/config_node.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class ContentSizeFitter;
class HorizontalLayoutGroup;
class Image;
class SceneObject;
class Sprite;
} // namespace engine
namespace Velmoran::Effects {
class Effect;
}
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

enum class GameModeType;

/// What resetting a car costs in one game mode: `baseValue` of `collection`, times the factor of the reset's number.
struct ResetCost {
    GameModeType gameMode{};
    std::string collection;
    std::int32_t baseValue = 1;
    /// The factor of the first, second, ... reset; past the end, the last one.
    std::vector<std::int32_t> cost;

    std::int32_t multiplier(std::size_t index) const;

    static void Describe(engine::TypeBuilder<ResetCost>& type);
};

/// The reset price of each game mode.
class ResetButtonConfig : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_resetButtonConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    std::vector<ResetCost> resetValues;

    static void Describe(engine::TypeBuilder<ResetButtonConfig>& type);
};

/// A collection and the icon that shows it.
struct CollectionSprite {
    std::string collectionID;
    std::shared_ptr<engine::Sprite> sprite;

    static void Describe(engine::TypeBuilder<CollectionSprite>& type);
};

/// The HUD strip at the top: the match timer, the objectives gauge of objective matches, the penalty counter, the
/// pause button and the car-reset button.
class GameStatusPanel : public engine::Component {
public:
    static engine::Ref<GameStatusPanel> Instance() { return instance; }

    /// The objectives' total progress, in percent; shown rounded half to even.
    void UpdateGameProgress(float percent);
    int Penalty() const { return penalty; }
    /// The effect plays forward on a change from 0 and backward on a change to 0.
    void SetPenalty(int value);
    void EnablePenalty(bool show);
    void SetColors();
    /// Lays the strip out again and switches the layout off half a second later.
    void ReLayout();

    engine::Ref<engine::SceneObject> timerParent, progressParent;
    engine::Ref<Velmoran::UI::Label> gameProgress;
    engine::Ref<engine::Image> gameProgressImage, percentIcon;
    engine::Ref<Velmoran::UI::Label> timerLabel;
    engine::Ref<Velmoran::Effects::Effect> penaltyEffect;
    engine::Ref<Velmoran::UI::Label> penaltyLabel;
    engine::Ref<engine::SceneObject> penaltyObj;
    engine::Ref<engine::Button> pauseButton;
    engine::Ref<engine::HorizontalLayoutGroup> layoutGroup;
    engine::Ref<engine::ContentSizeFitter> sizeFitter;
    engine::Ref<engine::SceneObject> ResetCar;
    int penalty = 0;
    float maxPoints = 0;

    static void Describe(engine::TypeBuilder<GameStatusPanel>& type);

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void ResetStatus();
    void AssignValuesForGameType();
    engine::Routine DisableLayoutGroup();

    static inline engine::Ref<GameStatusPanel> instance;
};

/// Shows what resetting the car costs in this match: the icon of the paying collection and "-" and the amount, or
/// nothing while a reset is free. A level
/// may override the mode's base price; it does so on this match's own copy of the price, so that the next level
/// starts from the configured one.
class ResetButton : public engine::Component {
public:
    static std::string Collection();
    /// The price at the current factor.
    static int Cost();
    /// The price of the next reset of that car: 0 with no active price.
    static int GetCost(int carID);
    /// One more reset of that car; the local player's button shows the new price.
    static void IncreaseMultiplierIndex(int carID);
    static const ResetCost* ActiveCost() { return resetCost ? resetCost.get() : nullptr; }
    const std::string& ValueText() const;
    /// The icon shown before the price: that of the paying collection in `collectionSprites`, else `collection`'s.
    std::shared_ptr<engine::Sprite> Icon() const;

    std::vector<CollectionSprite> collectionSprites;
    engine::Ref<engine::Image> collectionIco;
    engine::Ref<Velmoran::UI::Label> valueLabel;
    CollectionSprite collection;

    static void Describe(engine::TypeBuilder<ResetButton>& type);

    /// Forgets the match's price, for a fresh start.
    static void ResetForRestart();

private:
    void OnStart() override;
    void OnDestroy() override;
    void AssignData();
    void Refresh(int id);
    void LetGoOfSelection();

    std::shared_ptr<ResetButtonConfig> config;
    GameModeType gameMode{};

    static inline std::shared_ptr<ResetCost> resetCost;
    static inline int costIndex = 0;
    static inline engine::Ref<ResetButton> instance;
    static inline std::map<int, int> resetCount;
};

} // namespace holdvane
