/*
 * Fills the reward rows beside a leaderboard and holds the steps that leaderboard screens share
 * when they open and close. A ranking filter is mapped to a table id, the table is looked up in
 * the daily challenge's configuration, and its tiers are written row by row with a rank range, a
 * crate and two currencies. Other helpers open the embedded career view on a category and move the
 * menu's world panel out of the way. One static flag records that the panel was put away, so a
 * restore shows it only after a hide that really took it down.
 */
#include "async/screens/basic_leaderboards/challenge_reward_tiers.h"

#include "async/client/response_records.h"
#include "async/screens/career/career_window_view.h"
#include "engine/canvas/image.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_object_utility.h"
#include "foundation/util/text_utils.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/localization/localized_text.h"
#include "garage/cars/currency_helper.h"
#include "menus/main/menu_window.h"
#include "presentation/cameras/camera_render_host.h"
#include "progression/daily/daily_challenge_config.h"
#include "progression/daily/daily_challenge_loop_handler.h"
#include "ui/controls/label.h"
#include "ui/controls/label_utility.h"
#include "ui/pools/predefined_windows.h"
#include "ui/service/ui_service.h"
#include "worldmap/endscreens/end_screen.h"
#include "worldmap/map/world.h"
#include "worldmap/map/world_camera.h"

#include <fmt/format.h>

#include <algorithm>

namespace QORVX {

namespace {

/// Shows `object` with the amount of the tier's last reward in that currency; hides it when the tier pays none.
void ShowCurrency(const holdvane::ChallengeEventReward& tier, std::string_view currency,
                  const engine::Ref<engine::SceneObject>& object, const engine::Ref<Velmoran::UI::Label>& label) {
    // Points into the tier's own list. With amounts of 100 and then 250 in the same currency, the
    // label gets 250, not the sum.
    const holdvane::CurrencyReward* last = nullptr;
    for (const auto& reward : tier.CurrencyRewards)
        if (reward.Currency == currency)
            last = &reward;
    // Set in both directions because rows are reused: a tier without this currency must lose the
    // icon that the previous table left on. The label keeps its old text then.
    SetActive(object, last != nullptr);
    if (last)
        SetText(label, Velmoran::TextUtils::NumberFormat(last->Amount));
}

} // namespace

void LeaderBoardChallengeReward::Describe(engine::TypeBuilder<LeaderBoardChallengeReward>& type) {
    type.Name("QORVX.LeaderBoardChallengeReward");
    type.Field("gameObject", &LeaderBoardChallengeReward::gameObject)
        .Field("crate", &LeaderBoardChallengeReward::crate)
        .Field("diamond", &LeaderBoardChallengeReward::diamond)
        .Field("coin", &LeaderBoardChallengeReward::coin)
        .Field("crateIcon", &LeaderBoardChallengeReward::crateIcon)
        .Field("threshold", &LeaderBoardChallengeReward::threshold)
        .Field("crateLabel", &LeaderBoardChallengeReward::crateLabel)
        .Field("diamondLabel", &LeaderBoardChallengeReward::diamondLabel)
        .Field("coinLabel", &LeaderBoardChallengeReward::coinLabel);
}

std::optional<std::string_view> ChallengeRewardTiers::TableFor(ChallengeRankingFilter filter) {
    switch (filter) {
    case ChallengeRankingFilter::Global: return holdvane::DailyChallengeLoopConfigNode::WorldRewardsID;
    case ChallengeRankingFilter::Country: return holdvane::DailyChallengeLoopConfigNode::CountryRewardsID;
    default: return std::nullopt;
    }
}

std::string ChallengeRewardTiers::RangeText(const std::vector<holdvane::ChallengeEventReward>& tiers,
                                            std::size_t index) {
    // The checked access also covers `tiers[index - 1]` below, which lies in range whenever
    // `index` does.
    const std::int64_t last = tiers.at(index).ScoreThreshold;
    // The first tier starts at rank 1: a threshold of 5 gives "#1-5", a threshold of 1 gives "#1".
    if (index == 0)
        return last >= 2 ? fmt::format("#1-{}", last) : fmt::format("#{}", last);
    // A later tier starts one rank after the previous threshold. Thresholds 5 and 10 give "#6-10";
    // 6 and 7 give "#7", since only one rank lies in the tier.
    const std::int64_t previous = tiers[index - 1].ScoreThreshold;
    return previous < last - 1 ? fmt::format("#{}-{}", previous + 1, last) : fmt::format("#{}", last);
}

void ChallengeRewardTiers::Fill(std::vector<LeaderBoardChallengeReward>& rows,
                                const std::vector<holdvane::ChallengeEventReward>& tiers) {
    // Bounded by both counts: a tier past the third is not shown, and a fourth row in the list is
    // not touched.
    for (std::size_t i = 0; i < rows.size() && i < RowCount; ++i) {
        LeaderBoardChallengeReward& row = rows[i];
        if (i >= tiers.size()) {
            SetActive(row.gameObject, false);
            continue;
        }
        const holdvane::ChallengeEventReward& tier = tiers[i];
        SetText(row.threshold, RangeText(tiers, i));
        SetActive(row.gameObject, true);
        // An empty loot box id means that the tier pays no crate, so no picture is looked up for
        // it either.
        SetActive(row.crate, !tier.LootBoxID.empty());
        // A crate without a picture of its own keeps the row's.
        if (const auto closed = !tier.LootBoxID.empty() && row.crateIcon
                                    ? holdvane::EndScreen::GetCrateClosedVisuals(tier.LootBoxID)
                                    : nullptr)
            row.crateIcon->SetSprite(closed);
        ShowCurrency(tier, holdvane::CurrencyHelper::HardCurrency, row.diamond, row.diamondLabel);
        ShowCurrency(tier, holdvane::CurrencyHelper::SoftCurrency, row.coin, row.coinLabel);
    }
}

void ChallengeRewardTiers::Show(std::vector<LeaderBoardChallengeReward>& rows, ChallengeRankingFilter filter) {
    const auto table = TableFor(filter);
    if (!table)
        return;
    auto config = holdvane::DailyChallengeLoopHandler::Config();
    // Before the daily challenge's module has started, its tables are read where it will read them.
    if (!config && Velmoran::Core::Config)
        config = Velmoran::Core::Config->GetConfigNode<holdvane::DailyChallengeLoopConfigNode>(
            holdvane::DailyChallengeLoopConfigNode::ConfigKey);
    // A missing configuration and one without tables are treated alike. The empty tier list makes
    // `Fill` hide the rows, so none of them keeps the tiers of an earlier filter.
    if (!config || config->challengeRewards.empty()) {
        Fill(rows, {});
        return;
    }
    // Every table of that name is shown in turn, so the last one configured is what stays.
    for (const auto& rewards : config->challengeRewards)
        if (rewards && rewards->ID == *table)
            Fill(rows, rewards->challengeRewards);
}

void ChallengeRewardTiers::ShowBoardsFor(ChallengeRankingFilter filter,
                                         const engine::Ref<engine::SceneObject>& fbButtons,
                                         const engine::Ref<engine::SceneObject>& fullRewardsBoard,
                                         const engine::Ref<engine::SceneObject>& commingSoonInfo) {
    const bool friends = filter == ChallengeRankingFilter::Friends;
    SetActive(fbButtons, friends);
    SetActive(fullRewardsBoard, !friends);
    SetActive(commingSoonInfo, !friends);
}

bool CategoryRankings::IsLasting(const std::optional<std::string>& category,
                                 const std::vector<std::string>& lastingIds) {
    // The match is exact and case-sensitive, and a missing category never counts as lasting.
    return category && std::find(lastingIds.begin(), lastingIds.end(), *category) != lastingIds.end();
}

void CategoryRankings::Open(const engine::Ref<CareerWindowView>& view,
                            const engine::Ref<Velmoran::UI::Label>& titleLabel,
                            const engine::Ref<engine::SceneObject>& rankingInfoButton,
                            const std::vector<std::string>& lastingIds, const std::optional<std::string>& category,
                            const std::string& title, ChallengeRankingFilter filter) {
    if (titleLabel)
        titleLabel->SetTextDirectly(title);
    SetActive(rankingInfoButton, IsLasting(category, lastingIds));
    if (!view)
        return;
    // The tab comes first because `Show` may reload at once; in the other order that reload would
    // run while the view still holds the previous filter.
    view->SetActiveTab(filter);
    view->Show(category.value_or(std::string()));
}

Velmoran::UI::PredefinedWindows::MessageDialogContent CategoryRankings::ResetNotice() {
    Velmoran::UI::PredefinedWindows::MessageDialogContent content;
    content.titleContent.SetLocaleKey("RankingReset");
    content.textContent.SetLocaleKey("RankingResetInfo");
    // One entry is one button, and the entry has to exist before it is given its key.
    content.buttonsContent.resize(1);
    content.buttonsContent[0].SetLocaleKey("ok");
    return content;
}

void CategoryRankings::ShowNotice(const Velmoran::UI::PredefinedWindows::MessageDialogContent& content) {
    if (!Velmoran::Core::UI)
        return;
    if (Velmoran::UI::IMessageDialog* dialog = Velmoran::Core::UI->PredefinedWindows().MessageDialog())
        dialog->Show(content);
}

Velmoran::Effects::Effect* CategoryRankings::OwnEffect(const engine::Component& screen,
                                                       engine::Ref<Velmoran::Effects::Effect>& effect) {
    // A reference that is already set is used whatever its control mode; only a component found
    // here has to be `Independent`. When none fits, `effect` stays empty and the next call
    // searches again.
    if (!effect)
        if (const auto own = screen.GetComponent<Velmoran::Effects::Effect>();
            own && own->controlMode == Velmoran::Effects::ControlMode::Independent)
            effect = own;
    return effect.Get();
}

Velmoran::UI::Window* CategoryRankings::WorldPanel() {
    return Velmoran::Core::UI ? Velmoran::Core::UI->GetWindow(holdvane::DefinedWindows::worldPanel) : nullptr;
}

void CategoryRankings::HideWorldPanel() {
    Velmoran::UI::Window* panel = WorldPanel();
    if (!panel)
        return;
    holdvane::VoxelLevel::World::ShowFade = false;
    // A second call while the panel is already hidden also returns here, and the flag keeps what
    // the first call recorded.
    if (!panel->IsVisible())
        return;
    worldPanelAway = true;
    panel->Hide();
}

void CategoryRankings::RestoreWorldPanel() {
    Velmoran::UI::Window* panel = WorldPanel();
    if (!panel)
        return;
    holdvane::VoxelLevel::World::ShowFade = false;
    if (!worldPanelAway)
        return;
    // Cleared before the panel shows, so one hide is answered by one show and a repeated restore
    // does nothing.
    worldPanelAway = false;
    panel->Show();
}

void CategoryRankings::ShowWorldCamera() {
    using holdvane::VoxelLevel::World;
    using holdvane::VoxelLevel::WorldCamera;
    // The world, its camera and that camera's `cam` must all exist; otherwise the render host is
    // not called.
    if (World::Instance && WorldCamera::Instance && WorldCamera::Instance->cam)
        holdvane::CameraRenderHost::SetCamera(WorldCamera::Instance->cam, true);
}

} // namespace QORVX
