/*
 * Fills one leaderboard row from a ranking and opens the shown player's profile when asked.
 * DisplayValue lets the base class handle the list entry and then adds the gap mark.
 * DisplayRankingTexts writes the texts and the flag, leaves the place to SetPositionInRanking and
 * ends with SetUserPanel on the player's own row. Gap mark, medal, place number and flag are
 * switched on or off on each pass, since a row can show one entry after another.
 */
#include "async/screens/leaderboards/leaderboards_panel.h"

#include "async/modes/qorvx_config.h"
#include "async/modes/resources_manager.h"
#include "async/screens/profile/country_flag_manager.h"
#include "async/screens/profile/player_profile_window_control.h"
#include "engine/canvas/image.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/text_utils.h"
#include "framework/util/text_utility.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"

#include <algorithm>
#include <cmath>

namespace QORVX {

void LeaderboardsPanel::DisplayValue(const Velmoran::UI::ListEntryPtr& value) {
    RankingPanelBase::DisplayValue(value);
    if (gapMark)
        gapMark->SetActive(RankingEntry::GapBefore(value));
}

void LeaderboardsPanel::DisplayRankingTexts(const Ranking& ranking) {
    // The score is rounded to a whole number before formatting, with halves going away from zero:
    // 1234.5 becomes 1235.
    if (prize)
        prize->SetTextDirectly(Velmoran::TextUtils::NumberFormat(std::round(ranking.score)));

    const auto& leagues = Betting::Config().leagues;
    if (leagueName && ranking.league && leagues && *ranking.league >= 0 &&
        static_cast<std::size_t>(*ranking.league) < leagues->size()) {
        if (const auto& league = (*leagues)[static_cast<std::size_t>(*ranking.league)])
            leagueName->SetText(league->leagueName);
    }

    if (playerName) {
        std::string name = ranking.nickname.value_or("");
        // A missing nickname is only logged. The label is still written, with empty text, so the
        // name of an earlier entry does not stay on the row.
        if (name.empty())
            engine::LogInfo("missing nickname for ranking.id: {}", ranking.id.value_or(""));
        playerName->SetTextDirectly(Velmoran::TextUtility::ToUpper(name));
    }
    if (level)
        level->SetTextDirectly(std::to_string(ranking.userVisualLevel()));

    SetPositionInRanking(ranking);

    if (flag) {
        // A country without a picture shows no flag rather than a blank box.
        const auto picture =
            ranking.country ? CountryFlag::CountryFlagManager::GetCountryFlag(ranking.country) : nullptr;
        flag->Object().SetActive(picture != nullptr);
        if (picture)
            flag->SetSprite(picture);
    }
    // This comes last, so an override works on a row whose texts are already filled in.
    if (ranking.isUser())
        SetUserPanel();
}

// Whether GetMedal has a picture for the rank decides the case. Each branch hides the other's
// object, so a row that changes from a medal place to a numbered one never shows both. A rankText
// of "12" reads "#12".
void LeaderboardsPanel::SetPositionInRanking(const Ranking& ranking) {
    if (const auto medal = ResourcesManager::GetMedal(ranking.rank)) {
        if (rank)
            rank->Object().SetActive(false);
        if (badge) {
            badge->Object().SetActive(true);
            badge->SetSprite(medal);
        }
        return;
    }
    if (rank) {
        rank->Object().SetActive(true);
        rank->SetTextDirectly("#" + ranking.rankText());
    }
    if (badge)
        badge->Object().SetActive(false);
}

// Does nothing until a ranking has been displayed. The profile gets the avatar picture that the
// row shows at that moment, or null when the row has no avatar image.
void LeaderboardsPanel::StatsButton() {
    if (!displayedRanking)
        return;
    auto* ui = Velmoran::UI::UIService::Current();
    auto* profile = ui ? ui->GetWindow<PlayerProfileWindowControl>() : nullptr;
    if (!profile) {
        engine::LogWarning("LeaderboardsPanel: no player profile window is loaded");
        return;
    }
    profile->Show(*displayedRanking, playerAvatar ? playerAvatar->Sprite() : nullptr);
}

void LeaderboardsPanel::Describe(engine::TypeBuilder<LeaderboardsPanel>& type) {
    type.Name("QORVX.LeaderboardsPanel");
    type.Base<RankingPanelBase>();
    type.Field("badge", &LeaderboardsPanel::badge)
        .Field("flag", &LeaderboardsPanel::flag)
        .Field("rank", &LeaderboardsPanel::rank)
        .Field("playerName", &LeaderboardsPanel::playerName)
        .Field("leagueName", &LeaderboardsPanel::leagueName)
        .Field("prize", &LeaderboardsPanel::prize)
        .Field("level", &LeaderboardsPanel::level)
        .Field("gapMark", &LeaderboardsPanel::gapMark);
    type.Command("StatsButton", &LeaderboardsPanel::StatsButton);
}

void LeaderboardsPanelExtension::Describe(engine::TypeBuilder<LeaderboardsPanelExtension>& type) {
    type.Name("QORVX.LeaderboardsPanelExtension");
    type.Base<LeaderboardsPanel>();
}

void UserLeaderboardsPanelExtension::Describe(engine::TypeBuilder<UserLeaderboardsPanelExtension>& type) {
    type.Name("QORVX.UserLeaderboardsPanelExtension");
    type.Base<LeaderboardsPanelExtension>();
}

} // namespace QORVX
