/*
 * Builds a row of day rewards and pays the current one, either as the window opens or after a
 * video. UpdateList is the centre: it destroys the old panels, copies the configured rewards,
 * drops the unavailable ones, takes the current position from DailyRewardModule and tells the
 * panels through SetPanel how to look. With AdRewards off it then pays the current reward itself;
 * with AdRewards on, a panel's button leads to VideoClicked, which pays after a finished video and
 * calls UpdateList again. Both payments index rewards with currentIndex, so the two must come from
 * the same build.
 */
#include "progression/live/daily_reward_popup.h"

#include "data/service/data_service_interface.h"
#include "engine/canvas/image.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_object_utility.h"
#include "foundation/util/object_serializer.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "progression/live/daily_reward_module.h"
#include "store/video_skip_time.h"
#include "ui/controls/label.h"

#include <exception>

namespace holdvane {

using namespace Velmoran;

namespace {

constexpr std::string_view BackgroundWindow = "Background";

} // namespace

void Describe(engine::TypeBuilder<DailyRewardPanelState>& type) {
    type.Value("Active", DailyRewardPanelState::Active);
    type.Value("Inactive", DailyRewardPanelState::Inactive);
    type.Value("Completed", DailyRewardPanelState::Completed);
    type.Value("Premium", DailyRewardPanelState::Premium);
}

// One day.

void DailyRewardPanel::Describe(engine::TypeBuilder<DailyRewardPanel>& type) {
    type.Base<engine::Component>();
    type.Field("dayTitle", &DailyRewardPanel::dayTitle);
    type.Field("rewardValue", &DailyRewardPanel::rewardValue);
    type.Field("rewardIcon", &DailyRewardPanel::rewardIcon);
    type.Field("checkIcon", &DailyRewardPanel::checkIcon);
    type.Field("backgroundFrame", &DailyRewardPanel::backgroundFrame);
    type.Field("arrow", &DailyRewardPanel::arrow);
    type.Field("shine", &DailyRewardPanel::shine);
    type.Field("videoAdButton", &DailyRewardPanel::videoAdButton);
    type.Command("GetForVideo", &DailyRewardPanel::GetForVideo);
}

void DailyRewardPanel::SetPanel(int day, const std::string& rewardText, std::shared_ptr<engine::Sprite> rewardSprite,
                                engine::Color frameColor, DailyRewardPanelState frameState, bool shineOn, bool arrowOn,
                                bool ad) {
    state = frameState;
    if (dayTitle)
        dayTitle->SetText("mPopupDesc_DailyBonusReward_Day", {std::to_string(day)});
    if (rewardValue)
        rewardValue->SetTextDirectly(rewardText);
    // A reward without a picture of its own keeps the panel's.
    if (rewardIcon && rewardSprite)
        rewardIcon->SetSprite(std::move(rewardSprite));
    SetActive(shine, shineOn);
    const bool checked = frameState == DailyRewardPanelState::Completed ||
                         (frameState == DailyRewardPanelState::Premium && ad && !shineOn);
    SetActive(checkIcon, checked);
    if (rewardIcon)
        rewardIcon->Object().SetActive(!checked);
    if (backgroundFrame) {
        backgroundFrame->SetColor(frameColor);
        backgroundFrame->Object().SetActive(frameState != DailyRewardPanelState::Inactive);
    }
    SetActive(arrow, arrowOn);
    SetActive(videoAdButton, shineOn);
}

// The row.

void DailyRewardPopup::Describe(engine::TypeBuilder<DailyRewardPopup>& type) {
    type.Base<UI::ModalWindow>();
    type.Field("RewardPanelTemplate", &DailyRewardPopup::RewardPanelTemplate);
    type.Field("LayoutGroup", &DailyRewardPopup::LayoutGroup);
    type.Field("ActiveColor", &DailyRewardPopup::ActiveColor);
    type.Field("CompletedColor", &DailyRewardPopup::CompletedColor);
    type.Field("PremiumColor", &DailyRewardPopup::PremiumColor);
    type.Field("AdRewards", &DailyRewardPopup::AdRewards);
    type.Field("ReturnTomorrow", &DailyRewardPopup::ReturnTomorrow);
    type.Command("VideoClicked", &DailyRewardPopup::VideoClicked);
}

void DailyRewardPopup::Initialize() {
    config = DailyRewardModule::Config();
}

void DailyRewardPopup::OnWillShow() {
    if (Core::UI && Core::UI->GetWindow(BackgroundWindow))
        Core::UI->ShowWindow(BackgroundWindow);
    // In the login form this call also pays, so the window is to be opened only when a day is due.
    UpdateList();
    ModalWindow::OnWillShow();
}

void DailyRewardPopup::OnWillHide() {
    if (Core::UI && Core::UI->GetWindow(BackgroundWindow))
        Core::UI->HideWindow(BackgroundWindow);
    ModalWindow::OnWillHide();
}

void DailyRewardPopup::UpdateList() {
    // The whole scene object goes, not only the component, and at once, so old and new panels
    // never share the layout.
    for (const auto& panel : panels)
        if (panel)
            engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&panel->Object()));
    panels.clear();
    rewards.clear();

    // Read anew: the configuration may have been replaced since the window was made.
    if (const auto current = DailyRewardModule::Config())
        config = current;
    DailyRewardModule* module = DailyRewardModule::Instance();
    // The old row is already gone here and rewards is empty, so the range check in VideoClicked
    // turns away a video that finishes later.
    if (!config || !module) {
        Log::Error("The daily rewards cannot be shown: the daily-reward module is not running");
        return;
    }
    // A reference into the module: pay writes through it before asking the module to save. The
    // keys are zero-based positions in the filtered row.
    auto& granted = module->GetGrantedRewardsCache();
    try {
        rewards = ObjectSerializer::Clone(AdRewards ? config->dailyAdRewards : config->dailyRewards);
    } catch (const std::exception& error) {
        Log::ErrorFormat("The daily rewards cannot be copied: {0}", error.what());
        rewards.clear();
    }
    // Dropping a reward moves the later ones up. If the second of seven is unavailable, the third
    // gets index 1, is titled day 2, and the login cycle is six days long.
    std::erase_if(rewards,
                  [](const std::shared_ptr<DailyRewardData>& reward) { return !reward || !reward->IsAvailable(); });
    const int count = static_cast<int>(rewards.size());
    // The login streak wraps and the ad streak does not. With seven rewards a login streak of 9
    // gives (2 + 7) % 7 = 2 and one of -1 gives 6, while an ad streak of 7 or more is past the end
    // and no panel is current.
    if (AdRewards)
        currentIndex = module->GetAdStreakValue();
    else
        // With no reward available the row stays empty and nothing is due; the cycle of days needs at least one.
        currentIndex = count > 0 ? ((module->GetStreakValue() % count) + count) % count : 0;

    // Lives outside the loop because an inactive panel changes only the alpha and keeps the colour
    // of the panel before it.
    engine::Color color = engine::Color::white;
    for (int i = 0; i < count; ++i) {
        // Without a template no panel appears, but the login payment below still takes place.
        if (!RewardPanelTemplate)
            break;
        const engine::Ref<engine::Transform> parent =
            LayoutGroup ? LayoutGroup : engine::Ref<engine::Transform>(&GetTransform());
        DailyRewardPanel& panel = engine::Instantiate(*RewardPanelTemplate, {.parent = parent, .active = true});
        panels.emplace_back(&panel);
        if (AdRewards)
            panel.VideoClicked.Add(this, &DailyRewardPopup::VideoClicked);
        std::string text = rewards[i]->GetDisplayText();
        DailyRewardPanelState state;
        if (i > currentIndex) {
            state = DailyRewardPanelState::Inactive;
            color.a = 0;
        } else if (i == currentIndex) {
            state = DailyRewardPanelState::Active;
            color = ActiveColor;
        } else {
            state = DailyRewardPanelState::Completed;
            color = CompletedColor;
            // A past login day shows the text recorded when it was paid, if there is one, instead
            // of what the reward says now.
            if (!AdRewards)
                if (const auto cached = granted.find(i); cached != granted.end())
                    text = cached->second;
        }
        // Index 6 is the seventh panel. Its premium look replaces the state and colour chosen
        // above, except when it is the current one and stays Active.
        if (i == 6 && currentIndex != 6) {
            state = DailyRewardPanelState::Premium;
            color = PremiumColor;
        }
        // With currentIndex 2, the panel at index 2 is titled day 3 and shines, and those from
        // index 3 on carry the arrow.
        panel.SetPanel(i + 1, text, rewards[i]->GetSprite(), color, state, i == currentIndex, i > currentIndex,
                       AdRewards);
    }

    if (!AdRewards) {
        if (currentIndex < count) {
            // The day's reward and the record of it reach the disk together.
            const auto pay = [&] {
                rewards[currentIndex]->GrantReward();
                granted[currentIndex] = rewards[currentIndex]->GetDisplayText();
                module->SaveGrantedRewardsCache();
            };
            // pay refers to locals by reference, so it must have run by the time this function
            // returns.
            if (Core::Data)
                Core::Data->SaveTogether(pay);
            else
                pay();
        }
    } else {
        SetActive(ReturnTomorrow, currentIndex >= count);
    }
}

void DailyRewardPopup::VideoClicked() {
    // The window may be gone when the video ends, so the callback tests this reference before
    // reading anything through it.
    engine::Ref<DailyRewardPopup> self(this);
    VideoSkipTime::Show(std::string(VideoKey), [self](VideoPlaybackResult result) {
        if (!self || result != VideoPlaybackResult::Finished)
            return;
        const int index = self->currentIndex;
        if (index < 0 || index >= static_cast<int>(self->rewards.size()))
            return;
        // The step's reward and the step counted reach the disk together, so that no video pays its step twice.
        const auto pay = [&] {
            self->rewards[index]->GrantReward();
            if (DailyRewardModule* module = DailyRewardModule::Instance())
                module->IncreaseAdStreakValue();
        };
        if (Core::Data)
            Core::Data->SaveTogether(pay);
        else
            pay();
        self->UpdateList();
    });
}

} // namespace holdvane
