/*
 * Keeps the daily challenge button current while it is enabled. OnEnable starts a routine that
 * refreshes the button about once a second, reading the challenge and its remaining time from the
 * loop handler. Ranks are asked far less often, when the challenge changes or rankRefreshInterval
 * has run down, and they arrive through callbacks that write straight into the labels.
 */
#include "progression/daily/daily_challenge_widgets.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/localization/localization_service.h"
#include "progression/daily/daily_challenge_config.h"
#include "progression/daily/daily_challenge_loop_handler.h"
#include "ui/controls/label.h"
#include "worldmap/menu/world_map_widgets.h"

namespace holdvane {

void DailyChallengeButton::Launch() {
    DailyChallengeLoopHandler::TryLaunchDailyChallenge();
}

std::string DailyChallengeButton::LevelDisplayName(const std::string& levelName) {
    std::string text;
    if (Velmoran::Core::Localization && Velmoran::Core::Localization->TryGetString("dailyLevel_" + levelName, text))
        return text;
    return levelName;
}

// Forgetting the ranked challenge and the countdown makes the first refresh ask for ranks at once,
// however recently they were asked before the button was disabled.
void DailyChallengeButton::OnEnable() {
    untilRanks = 0;
    rankedChallenge.clear();
    ticking = StartRoutine(Tick());
}

void DailyChallengeButton::OnDisable() {
    if (ticking)
        StopRoutine(ticking);
    ticking = {};
}

engine::Routine DailyChallengeButton::Tick() {
    while (true) {
        // Refreshing before the wait fills the labels right away instead of a second late.
        Refresh();
        co_await engine::Seconds(1);
        // The countdown goes by passes: set to 60, it reaches 0 after 60 of them, and the next
        // Refresh asks again.
        untilRanks -= 1;
    }
}

void DailyChallengeButton::Refresh() {
    const bool active = DailyChallengeLoopHandler::IsDailyChallengeActive();
    if (content && content->ActiveSelf() != active)
        content->SetActive(active);
    const auto challenge = DailyChallengeLoopHandler::CurrentDailyChallenge();
    if (!active || !challenge)
        return;
    if (levelLabel)
        levelLabel->SetTextDirectly(LevelDisplayName(challenge->level.LevelName));
    if (timeLabel)
        timeLabel->SetTextDirectly(
            VoxelLevel::WorldDailyChallengeTimer::SetTime(DailyChallengeLoopHandler::TryGetDailyTimeLeft()));
    if (challenge->ID() != rankedChallenge || untilRanks <= 0)
        AskRanks();
}

void DailyChallengeButton::AskRanks() {
    DailyChallengeLoopHandler* loop = DailyChallengeLoopHandler::Instance();
    const auto challenge = DailyChallengeLoopHandler::CurrentDailyChallenge();
    if (!loop || !challenge)
        return;
    // Noted before the answers arrive, so that a slow or absent answer does not make every pass
    // ask again. When the handler or the challenge is missing nothing is noted, and the next pass
    // tries anew.
    rankedChallenge = challenge->ID();
    untilRanks = rankRefreshInterval;
    for (const bool world : {true, false}) {
        const engine::Ref<Velmoran::UI::Label> label = world ? worldRankLabel : countryRankLabel;
        if (!label)
            continue;
        // The answer may come after the button is gone, so the callback holds the label's
        // reference and not this. Rank "12" becomes "#12", while NoRank is shown bare.
        loop->GetDailyRankDisplayValue(
            [label](const std::string& rank) {
                if (label)
                    label->SetTextDirectly(rank == DailyChallengeLoopHandler::NoRank ? rank : "#" + rank);
            },
            world);
    }
}

void DailyChallengeButton::Describe(engine::TypeBuilder<DailyChallengeButton>& type) {
    type.Name("Holdvane.DailyChallengeButton");
    type.Base<engine::Component>();
    type.Field("content", &DailyChallengeButton::content);
    type.Field("levelLabel", &DailyChallengeButton::levelLabel);
    type.Field("timeLabel", &DailyChallengeButton::timeLabel);
    type.Field("worldRankLabel", &DailyChallengeButton::worldRankLabel);
    type.Field("countryRankLabel", &DailyChallengeButton::countryRankLabel);
    type.Field("rankRefreshInterval", &DailyChallengeButton::rankRefreshInterval);
    type.Command("Launch", &DailyChallengeButton::Launch);
}

} // namespace holdvane
