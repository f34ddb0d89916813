#pragma once

#include "engine/core/event.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "ui/core/window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Image;
class SceneObject;
class Sprite;
class Transform;
} // namespace engine

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class DailyRewardConfigNode;
class DailyRewardData;

enum class DailyRewardPanelState : std::int32_t { Active = 0, Inactive = 1, Completed = 2, Premium = 3 };
void Describe(engine::TypeBuilder<DailyRewardPanelState>& type);

/// One day of the daily-reward row: its title, reward, frame and marks.
class DailyRewardPanel : public engine::Component {
public:
    void SetPanel(int day, const std::string& rewardText, std::shared_ptr<engine::Sprite> rewardSprite,
                  engine::Color frameColor, DailyRewardPanelState frameState, bool shine, bool arrow, bool ad);
    /// Bound to the panel's video button.
    void GetForVideo() { VideoClicked.Raise(); }

    engine::Event<> VideoClicked;

    engine::Ref<Velmoran::UI::Label> dayTitle;
    engine::Ref<Velmoran::UI::Label> rewardValue;
    engine::Ref<engine::Image> rewardIcon;
    engine::Ref<engine::SceneObject> checkIcon;
    engine::Ref<engine::Image> backgroundFrame;
    engine::Ref<engine::SceneObject> arrow;
    engine::Ref<engine::SceneObject> shine;
    engine::Ref<engine::SceneObject> videoAdButton;

    /// What the last `SetPanel` decided, for screens and checks.
    DailyRewardPanelState State() const { return state; }

    static void Describe(engine::TypeBuilder<DailyRewardPanel>& type);

private:
    DailyRewardPanelState state = DailyRewardPanelState::Inactive;
};

/// The row of daily rewards. The login form ("DailyRewardPopup") gives today's reward as it opens; the video form
/// ("DailyAdRewardPopup") gives the current step's reward for each rewarded video watched to the end.
class DailyRewardPopup : public Velmoran::UI::ModalWindow {
public:
    /// The video offer whose rewarded video the video form plays.
    static constexpr std::string_view VideoKey = "CrateTimer";

    /// Lays the row out anew; the login form then grants the current day.
    void UpdateList();
    /// A panel's video button.
    void VideoClicked();

    engine::Ref<DailyRewardPanel> RewardPanelTemplate;
    engine::Ref<engine::Transform> LayoutGroup;
    engine::Color ActiveColor{1, 0.8f, 0.25f, 1};
    engine::Color CompletedColor{0.35f, 0.75f, 0.4f, 1};
    engine::Color PremiumColor{0.75f, 0.45f, 1, 1};
    bool AdRewards = false;
    engine::Ref<engine::SceneObject> ReturnTomorrow;

    const std::vector<engine::Ref<DailyRewardPanel>>& Panels() const { return panels; }
    int CurrentIndex() const { return currentIndex; }

    static void Describe(engine::TypeBuilder<DailyRewardPopup>& type);

protected:
    void Initialize() override;
    void OnWillShow() override;
    void OnWillHide() override;

private:
    std::shared_ptr<DailyRewardConfigNode> config;
    std::vector<std::shared_ptr<DailyRewardData>> rewards;
    int currentIndex = 0;
    std::vector<engine::Ref<DailyRewardPanel>> panels;
};

} // namespace holdvane
