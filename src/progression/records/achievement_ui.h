#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace engine {
class Button;
class Image;
class SceneObject;
} // namespace engine
namespace Velmoran::UI {
class Label;
} // namespace Velmoran::UI

namespace holdvane::VoxelAchievements {

class Achievement;

/// One row of the achievements list: the achievement's icon, title and description, its progress towards the next
/// tier, and the prize of the oldest unclaimed tier with that tier's mark. While prizes wait the row swaps its bar for
/// a claim button, which pays one prize per press after a short two-stage fill.
class AchievementUI : public engine::Component {
public:
    void UpdateAchievement();
    void UpdateTierIcon();
    /// Fits the image's native size into `size`: an image smaller than the box both ways grows until its shorter
    /// side fills it, any other shrinks or grows until its longer side does.
    static void FitSprite(engine::Vector2 size, engine::Image& image);
    static engine::Vector2 FittedSize(engine::Vector2 size, engine::Vector2 native);
    void ShowPrizeButton();
    void HidePrizeButton();
    /// The claim button's press.
    void GetPrize();
    /// The prizes of the row's achievement that wait to be claimed.
    int PrizesWaiting() const;
    /// The value its achievement has counted.
    int CountedValue() const;

    engine::Ref<engine::Image> icon;
    /// Set when the row is built; it outlives the row.
    Achievement* achievement = nullptr;
    engine::Ref<Velmoran::UI::Label> title;
    engine::Ref<Velmoran::UI::Label> description;
    engine::Ref<engine::Image> progressBar;
    engine::Ref<Velmoran::UI::Label> progressValue;
    engine::Ref<engine::SceneObject> prizeObject;
    engine::Ref<engine::SceneObject> progressbarObject;
    engine::Ref<engine::Image> prizeIco;
    engine::Ref<Velmoran::UI::Label> prizeAmount;
    engine::Ref<engine::Image> tierIcon;
    engine::Vector2 iconSize{96, 96};
    engine::Vector2 prizeIconSize{40, 40};
    engine::Ref<engine::Image> mask1Image;
    engine::Ref<engine::Image> mask2Image;
    float animationSpeed = 1; ///< fill per second of each stage
    engine::Ref<engine::Button> prizeButton;
    engine::Ref<engine::SceneObject> completedOverlay;

    static void Describe(engine::TypeBuilder<AchievementUI>& type);

protected:
    void OnStart() override;

private:
    engine::Routine AnimateReward();
    void SetInteractable(bool on);
};

} // namespace holdvane::VoxelAchievements

namespace holdvane {

/// The menu's way to the achievements, with a badge counting the prizes that wait to be claimed.
class AchievementsButton : public engine::Component {
public:
    void ShowNotification();
    /// Refreshes the badge of the menu's button, when there is one and it is enabled.
    static void UpdateNotification();

    engine::Ref<engine::SceneObject> notificationBck;
    engine::Ref<Velmoran::UI::Label> notificationLabel;

    static inline engine::Ref<AchievementsButton> Instance;

    static void Describe(engine::TypeBuilder<AchievementsButton>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
};

} // namespace holdvane
