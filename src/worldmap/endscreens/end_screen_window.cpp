/*
 * Ends the levels that were started from the level lists, the case in which
 * EndScreen::OnGameFinishedWithAd steps aside. The end of the game goes through the play
 * interstitial to HandleGameFinished, and the methods here supply the result's values, medals and
 * closing animation to the VoxelEndScreenWindow base. ReadEarnedValue has to run before
 * EndGameAnimation, which counts up to the stored earnedCoins.
 */
#include "worldmap/endscreens/end_screen_window.h"

#include "ads/policy/interstitial_behaviour.h"
#include "engine/canvas/controls.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "foundation/util/text_utils.h"
#include "framework/effects/effect.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "progression/records/level_score.h"
#include "worldmap/endscreens/add_currency_reward_at_end_of_game.h"
#include "worldmap/levels/level_list_flow.h"

namespace holdvane {

// Both conditions are needed: a level list must be active, and its group must be one that this
// window takes.
bool EndScreenWindow::TakesThisLevel() const {
    return LevelListFlow::Active() && TakesLevelGroup(GameplaySettings::LevelGroup.Value());
}

void EndScreenWindow::HandleGameFinishedWithAd() {
    if (!TakesThisLevel() || Prepared())
        return;
    const engine::Ref<EndScreenWindow> self(this);
    InterstitialBehaviour::ShowPlayInterstitial([self](bool) {
        if (!self)
            return;
        // The interstitial is over, or never came: the reveal need not wait for one.
        self->waitForAdd = false;
        self->HandleGameFinished();
    });
}

void EndScreenWindow::ShowEndScreen() {
    Show();
}

// Without a reward object both values become 0, so nothing remains from an earlier level.
void EndScreenWindow::ReadEarnedValue() {
    const engine::Ref<AddCurrencyRewardAtEndOfGame> reward =
        AddCurrencyRewardAtEndOfGame::Exists() ? AddCurrencyRewardAtEndOfGame::Instance() : nullptr;
    earnedCoins = reward ? reward->CalculateRewardValue() : 0;
    earnedBonus = reward ? reward->CalculateBonusPoints() : 0;
}

int EndScreenWindow::MedalCount() const {
    const engine::Ref<GameManager> manager = GameManager::Instance();
    return manager && manager->Score ? manager->Score->StarCount : 0;
}

// Only GameResult::Finished counts as success; any other result, or no match manager, does not.
bool EndScreenWindow::ShowsSuccess() const {
    const engine::Ref<GameManager> manager = GameManager::Instance();
    return manager && manager->Result == GameResult::Finished;
}

void EndScreenWindow::ClearResult() {
    VoxelEndScreenWindow::ClearResult();
    if (sliderRed)
        sliderRed->SetValue(0);
}

std::vector<engine::Ref<Velmoran::Effects::Effect>> EndScreenWindow::EffectsToReset() const {
    return {medalEffect,     failEffect,   failStickerEffect,    passStickerEffect,       newTopScoreEffect,
            bonusGoldEffect, beatItEffect, bonusGoldBlinkEffect, reportExplanationEffect, doubleRewardShowEffect};
}

void EndScreenWindow::AfterExperience() {
    // The level stands still behind its result until the reveal begins.
    if (const engine::Ref<GameManager> manager = GameManager::Instance())
        manager->PauseLevel(true);
}

engine::Routine EndScreenWindow::EndGameAnimation() {
    // Waits in real time, so the delay does not depend on the time scale.
    co_await engine::RealSeconds(0.2f);
    // The coin count is started on the host before the score is awaited, so the two overlap and
    // the waits below last about as long as the longer one. When skip is set the coins get a
    // duration of 0.
    engine::Routine score = CountScore();
    // The points count with the score: the result would show none otherwise.
    engine::Routine coins = RunOnHost(AnimateText(0, static_cast<float>(earnedCoins), coinsValueLabel,
                                                  TextUtils::IntFormater, skip ? 0 : textAnimationTime, {}));
    if (blockInputModal)
        blockInputModal->HideWithoutTransition();
    if (doubleRewardShowEffect)
        doubleRewardShowEffect->Play();
    if (score)
        co_await score;
    if (coins)
        co_await coins;
    // The tick loop ends and skipping is closed only after both counts are done.
    StopTickLoop();
    canSkip = false;
    CheckForLevelOne();
}

void EndScreenWindow::Describe(engine::TypeBuilder<EndScreenWindow>& type) {
    type.Name("Holdvane.UI.EndScreenWindow");
    type.Base<VoxelEndScreenWindow>();
    type.Field("beatItEffect", &EndScreenWindow::beatItEffect)
        .Field("sliderRed", &EndScreenWindow::sliderRed)
        .Field("earnedCoins", &EndScreenWindow::earnedCoins);
}

} // namespace holdvane
