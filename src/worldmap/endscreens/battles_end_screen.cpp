/*
 * Runs the result screen of a battle, from its decoration to the payment of prizes. When the match
 * ends, the screen is dressed as a league or a mode battle, and `GameFinished` then works out the
 * local place and the keys, counts down to the place, pays coins and crate and fills the result
 * rows. The steps are routines on the engine host; the handles `setPlace` and `awardBattlePrizes`
 * let the sequence wait for them and let the screen stop, continue or drop them. `league`,
 * `results` and `players` are set early in the sequence and read by the later routines, so the
 * order matters.
 */
#include "worldmap/endscreens/battles_end_screen.h"

#include "app/persistence/sprite_handler.h"
#include "async/modes/betting_coins_manager.h"
#include "async/modes/betting_manager.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/sprite.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_object_utility.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/states/state_commands.h"
#include "garage/cars/currency_helper.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/gameplay_settings.h"
#include "match/rules/game_mode_result.h"
#include "match/rules/gameplay_monitor.h"
#include "menus/widgets/auto.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/networking.h"
#include "multiplayer/player_entity.h"
#include "progression/live/battle_loop_handler.h"
#include "progression/live/battle_reward_multiplier.h"
#include "progression/live/features.h"
#include "progression/loot/loot_handler.h"
#include "services/analytics/exponea_wrapper.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"
#include "worldmap/endscreens/player_result_entry.h"

#include <algorithm>
#include <limits>
#include <set>

namespace holdvane {

using namespace ExponeaImplementation;

using Velmoran::Core;

namespace {

/// The rows that the list shows, top to bottom.
template <class Visit>
void ForEachShownRow(const std::vector<engine::Ref<PlayerResultEntry>>& rows, Visit visit) {
    // A row counts only when it and its parents are active, so a hidden panel yields no rows even
    // if they are filled.
    for (const engine::Ref<PlayerResultEntry>& row : rows)
        if (row && row->Object().ActiveInHierarchy())
            visit(*row);
}

/// Where each mode finds its decoration in the per-mode arrays.
int ModeIndex(GameModeType mode) {
    // Death match and unlisted modes share slot 3. The per-mode arrays are filled by hand and may
    // be shorter, so callers compare the index with each array's size.
    switch (mode) {
    case GameModeType::LastManStanding: return 2;
    case GameModeType::Race: return 1;
    case GameModeType::FreeDrive: return 0;
    default: return 3;
    }
}

void ShowNumber(const engine::Ref<Velmoran::UI::Label>& label, std::int64_t value) {
    if (label)
        label->SetTextDirectly(Velmoran::TextUtils::NumberFormat(static_cast<double>(value)));
}

void PlaySound(std::string_view key) {
    // An empty key or a missing audio service means silence, so callers need not test for either.
    if (!key.empty() && Core::Audio)
        Core::Audio->Play(key);
}

} // namespace

bool BattlesEndScreen::IsLeague() const {
    // A death match is what makes a battle a league game here. `Exists` comes first, so that
    // `Instance` is not asked for a monitor when there is none.
    return GameplayMonitor::Exists() && GameplayMonitor::Instance()->CurrentGameMode() == GameModeType::DeathMatch;
}

int BattlesEndScreen::KeysCount(int placement) const {
    // Places 1 and 2 give 3 keys, place 3 gives 2, place 4 gives 1 and later places none. The
    // second prize layout has no keys at all, which also keeps the key report in `GameFinished`
    // from being sent.
    return PrizesV2() ? 0 : std::clamp(5 - placement, 0, 3);
}

int BattlesEndScreen::League() const {
    // Without a battle handler the lowest league, 0, is assumed; `CoinsForPlace` adds 1, so that
    // league still pays.
    return BattleLoopHandler::Instance() ? BattleLoopHandler::Instance()->GetCurrentLeague() : 0;
}

int BattlesEndScreen::CoinsForPlace(int placement, int count) const {
    // With a multiplier of 10, four players and league 0, the winner gets 10 * 4 * 1 = 40 coins
    // and the last 10; league 2 triples both. The product is taken in 64 bits and then limited, so
    // it cannot wrap around, and a place beyond the count gives 0 rather than a negative amount.
    const std::int64_t coins =
        static_cast<std::int64_t>(CoinsRewardMultiplier()) * (count - placement + 1) * (League() + 1);
    return static_cast<int>(std::clamp<std::int64_t>(coins, 0, std::numeric_limits<std::int32_t>::max()));
}

void BattlesEndScreen::AssignCrate() {
    // The tutorial keeps the `CrateType` it already has; other battles ask the battle handler for
    // the one that fits the league. The picture is looked up afterwards because it depends on that
    // type.
    if (!isTutorial && BattleLoopHandler::Instance())
        CrateType = BattleLoopHandler::Instance()->GetDMLeagueAppropriateCrateForWin();
    crateClosed = GetCrateClosedVisuals(CrateType);
    // A crate without a picture of its own keeps the panel's.
    if (crateSprite && crateClosed)
        crateSprite->sprite = crateClosed;
}

// Set-up.

void BattlesEndScreen::Initialize() {
    SetActive(debugButton, true);
    EndScreen::Initialize();
    // The rows are made once, hidden, and reused for each match. A template without a
    // `PlayerResultEntry` adds nothing to `rows`, so the list can be shorter than
    // `playerResultsCount` and its users check its size.
    if (rowTemplate)
        for (int i = 0; i < playerResultsCount; ++i) {
            engine::SceneObject& slot = engine::Instantiate(*rowTemplate, {.parent = playersResultContainer});
            if (const auto row = slot.GetComponentInChildren<PlayerResultEntry>(engine::Inactive::Include)) {
                row->SetRowActive(false);
                rows.push_back(row);
            }
        }
    // The designed scales are remembered here so that `GameFinished` can put them back at the
    // start of a sequence.
    if (trophy)
        trophyScale = trophy->Object().GetTransform().LocalScale();
    if (placementLabel)
        placementScale = placementLabel->Object().GetTransform().LocalScale();
    InitLayoutV2();
}

void BattlesEndScreen::InitLayoutV2() {
    if (!PrizesV2())
        return;
    // With the video feature on and a multiplier bar present, the menu stays hidden until
    // `RewardMultiplierGranted` shows it; declining leaves the screen for the menu state instead.
    if (Features::State(Features::ADS_VideoID) && RewardMultiplier) {
        // The menu buttons wait for the multiplier bar, whose events are bound to the two handlers in the window.
        for (const auto& button : menuButtons)
            SetActive(button, false);
        return;
    }
    // Without the bar, the rewards move into its container and the results to the middle; only the
    // horizontal position is set, and the designed height stays.
    if (LayoutV2Rewards && LayoutV2Container) {
        LayoutV2Rewards->Object().GetTransform().SetParent(LayoutV2Container->Object().GetTransform());
        LayoutV2Rewards->SetAnchoredPosition({-40, LayoutV2Rewards->AnchoredPosition().y});
    }
    if (LayoutV2Results)
        LayoutV2Results->SetAnchoredPosition({0, LayoutV2Results->AnchoredPosition().y});
    SetActive(LayoutV2ResultsButton, false);
    ActivateMenuButtons(true);
    if (RewardMultiplier)
        RewardMultiplier->Object().SetActive(false);
}

void BattlesEndScreen::RewardMultiplierGranted() {
    ActivateMenuButtons(true);
}

void BattlesEndScreen::RewardMultiplierDeclined() {
    // The connection is closed before the state changes, so that the menu is not entered with the
    // match's session still open.
    Networking::Disconnect();
    Velmoran::States::StateCommands::SwitchState("menu");
}

void BattlesEndScreen::OnGameFinished() {
    // The decoration is chosen before the base class handles the finish, so it is in place for
    // whatever the base class shows.
    if (IsLeague())
        LeagueInitializer();
    else
        BattlesInitializer();
    EndScreen::OnGameFinished();
}

void BattlesEndScreen::LeagueInitializer() {
    // `BattlesInitializer` sets these same five objects the other way round. Both set all five, so
    // that nothing from a previous match of the other kind stays visible.
    SetActive(battleEventLayout, true);
    SetActive(battlesCongratulationsContainer, false);
    SetActive(battlesStripe, false);
    SetActive(leagueBadge, true);
    SetActive(leaguePlacement, true);
    if (frame)
        frame->SetColor(leagueColor);
}

void BattlesEndScreen::BattlesInitializer() {
    SetActive(battleEventLayout, false);
    SetActive(battlesCongratulationsContainer, true);
    SetActive(battlesStripe, true);
    SetActive(leagueBadge, false);
    // Each array is checked on its own: for a race the index is 1, and an array with fewer than
    // two entries leaves its part of the decoration as it was.
    const auto index = static_cast<std::size_t>(ModeIndex(GameMode()));
    if (modeIcon && index < spriteIDs.size())
        modeIcon->sprite = SpriteHandler::GetSprite(spriteIDs[index]);
    if (index < modeColors.size()) {
        if (modeStripe)
            modeStripe->SetColor(modeColors[index]);
        if (modeStripeUpper)
            modeStripeUpper->SetColor(modeColors[index]);
    }
    if (modeForegroundBck && index < modeColorsForeground.size())
        modeForegroundBck->SetColor(modeColorsForeground[index]);
    if (barModeLabel && index < modeNames.size())
        barModeLabel->SetTextDirectly(modeNames[index]);
    if (frame)
        frame->SetColor(battleColor);
    SetActive(leaguePlacement, false);
}

// The result sequence.

engine::Routine BattlesEndScreen::GameFinished() {
    // The screen hears the closing move's end before the referee hands out the places in that same call.
    co_await engine::NextFrame();
    // Read once and kept, since `SetPlace` and the accounting below must agree on the kind of
    // battle.
    league = IsLeague();
    if (trophy)
        trophy->Object().GetTransform().SetLocalScale(trophyScale);
    if (placementLabel)
        placementLabel->Object().GetTransform().SetLocalScale(placementScale);
    if (level)
        level->SetTextDirectly(GameplaySettings::LevelNameWithout(GameplaySettings::LevelName.Value()));
    if (sceneName)
        if (const auto manager = GameManager::Instance())
            sceneName->SetTextDirectly(SceneryName(manager->LastLoadedScenery()));

    // Without a monitor the list is empty: the player count is 0 and no rows are filled.
    results = GameplayMonitor::Exists() ? GameplayMonitor::Instance()->GetResults() : std::vector<GameModeResult*>{};
    playersCount = static_cast<int>(results.size());
    int place = 1;
    if (!isTutorial) {
        const auto local = MultiplayerInitVoxel::GetLocalEntity();
        // The local player is found by entity ID, and null results or entities are passed over. If
        // there is no match, the player is ranked last; the tutorial skips the search and always
        // has place 1.
        const auto mine = std::ranges::find_if(results, [&](const GameModeResult* result) {
            return result && local && result->Entity() && result->Entity()->EntityID == local->EntityID;
        });
        place = mine != results.end() ? (*mine)->FinalPlace : playersCount;
    }
    localPlayerPosition = place;
    PreparePrizes(place);
    SetKeys(KeysCount(place));
    if (keys > 0) {
        // `ReportReward` takes no arguments, so the reward's name, type, amount and source have to
        // be set before it.
        ExponeaWrapper::SetRewardName("GotchaKey");
        ExponeaWrapper::SetRewardType(RewardTypes::Currency);
        ExponeaWrapper::SetRewardAmount(keys);
        ExponeaWrapper::SetRewardSource(RewardSources::Gameplay_Battle);
        ExponeaWrapper::ReportReward();
    }
    // `AwardBattlePrizes` reads this for the coins, so it is set before that routine starts. The
    // progress below divides whole numbers: place 2 of 4 gives 2 / 4 = 0 and so 1, place 4 of 4
    // gives 0.
    players = playersCount;
    // Every place but the last counts as a perfect score.
    const float progress = place == 1 ? 1.f : static_cast<float>(1 - (players > 0 ? place / players : 1));
    if (congratsLabel)
        congratsLabel->SetText(SetCongratsText(progress));
    setPlace = RunOnHost(SetPlace(place));
    // League results and points are booked before the wait below, so they do not depend on the
    // panel becoming visible. Places 1, 2 and 3 earn 3, 2 and 1 points, later ones none.
    if (league) {
        if (BattleLoopHandler* battles = BattleLoopHandler::Instance()) {
            ReportLeagueGame(*battles);
            if (const int points = std::min(4 - place, 3); points >= 1)
                BattleLoopHandler::AddBattleCurrency(points);
            battles->SetHasWonLastLeagueGame(place == 1);
        }
    }
    // The prizes start only when the panel is visible and the countdown is over. `SetPlace`
    // empties its handle at its end, so an empty handle counts as finished too.
    while (!Object().ActiveInHierarchy() || (setPlace && !setPlace.IsFinished()))
        co_await engine::NextFrame();

    // The result rows fill while the prizes appear; only the prizes are waited for.
    awardBattlePrizes = RunOnHost(AwardBattlePrizes(place));
    RunOnHost(AnimatePlayerEntries());
    while (awardBattlePrizes && !awardBattlePrizes.IsFinished())
        co_await engine::NextFrame();

    if (!PrizesV2()) {
        animateChanceFor = RunOnHost(AnimateChanceFor());
        if (!Wait())
            animatePrizes = RunOnHost(AnimatePrizes());
        co_await engine::RealSeconds(3);
        // With keys in hand, the key effect plays and the menu buttons are not enabled here;
        // without keys there is nothing to spend, so the menu opens at once. The second prize
        // layout skips this block, as `InitLayoutV2` and the multiplier's handlers see to its
        // buttons.
        if (keys > 0) {
            spendAllkeysWasPlayed = true;
            if (SpendAllKeysEffect)
                SpendAllKeysEffect->Play();
        } else {
            ActivateMenuButtons(true);
            FocusMenuWithoutKeys();
        }
    }
    gameFinished = {};
    AnimationEnded();
    OnEndScreenSequenceCompleted();
    co_await engine::NextFrame();
}

void BattlesEndScreen::ReportLeagueGame(BattleLoopHandler& battles) {
    // The stake flag, the pot and the coin balance are read before the report, because the report
    // changes them; afterwards the payment could not be told from the balance. The report is made
    // even when there is no label to show its outcome.
    const bool stake = QORVX::BettingManager::isStakeBattle;
    const std::int32_t pot = QORVX::BettingCoinsManager::stakedMoney;
    const std::int64_t before = QORVX::BettingCoinsManager::coins();
    battles.ReportBattleQORVXScore();
    if (!stakeLabel)
        return;
    // The report settles the pot: all of it for a win, half of it back for a draw, at most a safety share for a
    // loss.
    const bool settled = stake && !QORVX::BettingManager::isStakeBattle && pot > 0;
    stakeLabel->Object().SetActive(settled);
    if (!settled)
        return;
    // For a pot of 100, a gain of more than 50 coins shows as won, exactly 50 as returned and less
    // as lost. The won text names the coins actually paid, the other two name half of the pot.
    const std::int64_t paid = QORVX::BettingCoinsManager::coins() - before;
    const std::string half = TextUtils::IntFormater(static_cast<float>(pot / 2));
    if (paid > pot / 2)
        stakeLabel->SetText("endscreen_stake_won", {TextUtils::IntFormater(static_cast<float>(paid))});
    else if (paid == pot / 2)
        stakeLabel->SetText("endscreen_stake_back", {half});
    else
        stakeLabel->SetText("endscreen_stake_lost", {half});
}

engine::Routine BattlesEndScreen::SetPlace(int placement) {
    // The list holds one object per place, the first place at index 0, so place 2 has target index
    // 1.
    const std::vector<engine::Ref<engine::SceneObject>>& list = league ? places : battlePlaces;
    const int target = placement - 1;
    for (const auto& object : list)
        SetActive(object, false);
    co_await engine::NextFrame();
    // Counts down from the last place to the player's. With four objects and place 2, the fourth
    // and third show for 0.2 seconds each, with sounds "score_count2" and "score_count1", and the
    // second then stays and plays its effect. A place beyond the list stops at once on the last
    // object, and an empty list shows nothing.
    for (int index = static_cast<int>(list.size()) - 1; index >= 0;) {
        if (index + 1 < static_cast<int>(list.size()))
            SetActive(list[static_cast<std::size_t>(index) + 1], false);
        SetActive(list[static_cast<std::size_t>(index)], true);
        if (target < index) {
            // Lowered before the sound is chosen, so the sound's number is the index about to be
            // shown, not the one on screen.
            --index;
            if (!Mute())
                PlaySound("score_count" + std::to_string(index));
            co_await engine::Seconds(0.2f);
            continue;
        }
        if (const auto& object = list[static_cast<std::size_t>(index)])
            if (const auto effect = object->GetComponent<Velmoran::Effects::Effect>())
                effect->Play();
        break;
    }
    // Emptied so that `GameFinished` stops waiting and `ContinueRoutines` does not start it again.
    setPlace = {};
}

engine::Routine BattlesEndScreen::AwardBattlePrizes(int position) {
    // Worked out once, so that the label, the store and the multiplier bar start from the same
    // amount.
    const int coins = CoinsForPlace(position, players);
    lastCoins = coins;
    SetActive(coinsReward, true);
    // The label shows what `AmountArriving` returns for the coins, while the store is given the
    // plain amount.
    RunOnHost(BattlePrizesAppear(
        coinsReward, coinsRewardLabel,
        static_cast<int>(CurrencyHelper::AmountArriving(std::string(CurrencyHelper::SoftCurrency), coins)),
        "reward_icon_coin"));
    co_await engine::Seconds(0.5f);
    if (Core::Store)
        Core::Store->AddCurrency("Coins", coins);
    if (RewardMultiplier)
        RewardMultiplier->SetReward(CoinsRewardMultiplier() * (League() + 1) * 10, coins);
    // Only the display of the keys; their number was set in `GameFinished`. The limit of 3 matches
    // `KeysCount`, so places 1 and 2 both show 3.
    if (!PrizesV2() && 5 - position >= 1) {
        SetActive(keysReward, true);
        RunOnHost(BattlePrizesAppear(keysReward, keysRewardLabel, std::min(5 - position, 3), "reward_icon_key"));
        co_await engine::Seconds(0.5f);
    }
    if (position == 1 || isTutorial) {
        // Must come before the award, because it settles the `CrateType` that is handed to the
        // loot handler.
        AssignCrate();
        ExponeaWrapper::SetCrateSource(CrateSources::Gameplay_Battle);
        if (LootHandler::Instance)
            LootHandler::Instance->AwardCrate(CrateType);
        SetActive(crateReward, true);
        RunOnHost(BattlePrizesAppear(crateReward, {}, 0, "reward_icon_chest2"));
    } else {
        SetActive(crateReward, false);
    }
    co_await engine::Seconds(1.2f);
    awardBattlePrizes = {};
}

engine::Routine BattlesEndScreen::BattlePrizesAppear(engine::Ref<engine::SceneObject> target,
                                                     engine::Ref<Velmoran::UI::Label> label, int endValue,
                                                     std::string sound) {
    // The parameters are taken by value, since the routine goes on after its caller has moved on
    // and must own the references and the sound's name. Without a target, the label's count is
    // skipped as well.
    if (!target)
        co_return;
    target->GetTransform().SetLocalScale(engine::Vector3(1));
    PlaySound(sound);
    // The steps are per frame, not per second: 34 steps of 0.03 pass 1, and the easing input is
    // held at 1 for the last. The target is tested again after each frame because it may be
    // destroyed in between.
    for (float position = 0; position < 1 && target;) {
        position += 0.03f;
        const float eased = AutoEase::ElasticOut(std::min(position, 1.f));
        target->GetTransform().SetLocalScale({eased, eased, 0});
        co_await engine::NextFrame();
    }
    // The crate passes an empty label, as it has no amount to count.
    if (label)
        RunOnHost(AnimationLerpText(label, 0, endValue, 1));
    co_await engine::NextFrame();
}

engine::Routine BattlesEndScreen::AnimationLerpText(engine::Ref<Velmoran::UI::Label> label, int from, int to,
                                                    float seconds) {
    const float start = engine::Time::UnscaledNow();
    float elapsed = 0;
    int value = from;
    ShowNumber(label, value);
    co_await engine::NextFrame();
    // Each frame covers a share of the distance still left, so the count speeds up early and
    // settles before the end: at half the time, 40 on the way to 100 becomes 70. The loop does not
    // run for a duration of 0, which also keeps the division valid.
    while (elapsed < seconds && label) {
        value = static_cast<int>(value + (to - value) * std::clamp(elapsed / seconds, 0.f, 1.f));
        elapsed = engine::Time::UnscaledNow() - start;
        ShowNumber(label, value);
        co_await engine::NextFrame();
    }
    // The steps are cut to whole numbers and may stop short, so the exact value is written last.
    ShowNumber(label, to);
}

engine::Routine BattlesEndScreen::AnimatePlayerEntries() {
    // A copy of the list, so that a change to `results` during the pauses does not disturb the
    // loop. The shorter of the two lists sets the end: extra results get no row, and extra rows
    // stay hidden.
    const std::vector<GameModeResult*> shown = results;
    for (std::size_t i = 0; i < shown.size() && i < rows.size(); ++i) {
        if (const engine::Ref<PlayerResultEntry> row = rows[i]; row && shown[i]) {
            row->AssignResult(*shown[i], shown[i]->DisplayResult(), *this);
            row->SetRowActive(true);
            row->AssignRewards(shown[i]->FinalPlace);
        }
        // The pause follows each position, even one without a row or result, so the rhythm of the
        // list stays even.
        co_await engine::RealSeconds(0.1f);
    }
}

// Restart and routines.

void BattlesEndScreen::Reset() {
    EndScreen::Reset();
    // The base class is reset in any case; the prize display and the rows are cleared only for a
    // screen that may be shown.
    if (!canShow)
        return;
    if (trophy) {
        // Index 2 needs at least three sprites; with fewer, the present picture stays.
        if (trophies.size() > 2)
            trophy->sprite = trophies[2];
        trophy->Object().SetActive(false);
    }
    for (const auto& label : {crateLabel, keysRewardLabel, coinsRewardLabel})
        if (label)
            label->SetTextDirectly("0");
    SetActive(crateReward, false);
    SetActive(coinsReward, false);
    SetActive(keysReward, false);
    // Rows are cleared and hidden, not destroyed, since `AnimatePlayerEntries` fills the same ones
    // again.
    for (const auto& row : rows)
        if (row) {
            row->Reset();
            row->SetRowActive(false);
        }
}

void BattlesEndScreen::OnGameRestarted() {
    EndScreen::OnGameRestarted();
    Reset();
}

void BattlesEndScreen::StopRoutines() {
    EndScreen::StopRoutines();
    if (!Core::EngineHost)
        return;
    // The handles are kept here, because `ContinueRoutines` uses them to go on with the unfinished
    // ones.
    StopOnHost(setPlace);
    StopOnHost(awardBattlePrizes);
}

void BattlesEndScreen::ContinueRoutines() {
    EndScreen::ContinueRoutines();
    if (!Core::EngineHost)
        return;
    // The handle is replaced by the one the host returns, so that a later stop reaches the routine
    // now running. Empty and finished routines are left alone, so prizes already paid are not paid
    // again.
    for (engine::Routine* routine : {&setPlace, &awardBattlePrizes})
        if (*routine && !routine->IsFinished())
            *routine = Core::EngineHost->StartRoutine(*routine);
}

void BattlesEndScreen::ResetRoutines() {
    EndScreen::ResetRoutines();
    // Dropping the handles means that `ContinueRoutines` finds nothing to go on with.
    setPlace = awardBattlePrizes = {};
}

// Commands.

void BattlesEndScreen::GrantPoints() {
    // Points go to the shared battle currency and to that of the mode played; a mode without its
    // own currency leaves before either is paid.
    std::string* currency = nullptr;
    switch (GameMode()) {
    case GameModeType::LastManStanding: currency = &LMSCurrency; break;
    case GameModeType::DeathMatch: currency = &deathMatchCurrency; break;
    case GameModeType::Race: currency = &raceCurrency; break;
    case GameModeType::Score: currency = &scoreCurrency; break;
    default: return;
    }
    // Places 1, 2 and 3 give 3, 2 and 1 points, and place 4 or later gives 0. The place is the one
    // stored by the last `GameFinished`.
    const int amount = std::clamp(4 - localPlayerPosition, 0, 3);
    if (!Core::Store)
        return;
    Core::Store->AddCurrency(battleCurrency, amount);
    Core::Store->AddCurrency(*currency, amount);
}

void BattlesEndScreen::ShowPanel() {
    if (leftPanelSlideEffect) {
        if (slide)
            leftPanelSlideEffect->Play();
        else
            leftPanelSlideEffect->PlayReverse();
    }
    // Flipped even when there is no effect, so each call stands for one toggle.
    slide = !slide;
}

std::string BattlesEndScreen::ShownPlaces() const {
    std::string shown;
    ForEachShownRow(rows, [&](const PlayerResultEntry& row) {
        // A space goes before each text but the first, so three rows may read "1 2 3"; no visible
        // rows give an empty string.
        if (row.placement)
            shown += (shown.empty() ? "" : " ") + row.placement->Shown();
    });
    return shown;
}

int BattlesEndScreen::DistinctResultsShown() const {
    std::set<std::string> texts;
    ForEachShownRow(rows, [&](const PlayerResultEntry& row) {
        // The set keeps equal texts once: rows showing "12", "12" and "9" count as 2.
        if (row.score)
            texts.insert(row.score->Shown());
    });
    return static_cast<int>(texts.size());
}

void BattlesEndScreen::Describe(engine::TypeBuilder<BattlesEndScreen>& type) {
    // These strings are the registered names of the fields and commands; renaming a member does
    // not change them.
    type.Name("Holdvane.UI.BattlesEndScreen");
    type.Base<EndScreen>();
    type.Field("playerResultsCount", &BattlesEndScreen::playerResultsCount);
    type.Field("rowTemplate", &BattlesEndScreen::rowTemplate);
    type.Field("playersResultContainer", &BattlesEndScreen::playersResultContainer);
    type.Field("debugButton", &BattlesEndScreen::debugButton);
    type.Field("keysReward", &BattlesEndScreen::keysReward);
    type.Field("keysRewardLabel", &BattlesEndScreen::keysRewardLabel);
    type.Field("coinsReward", &BattlesEndScreen::coinsReward);
    type.Field("coinsRewardLabel", &BattlesEndScreen::coinsRewardLabel);
    type.Field("crateReward", &BattlesEndScreen::crateReward);
    type.Field("crateSprite", &BattlesEndScreen::crateSprite);
    type.Field("coinsRewardMultiplier", &BattlesEndScreen::coinsRewardMultiplier);
    type.Field("battleCurrency", &BattlesEndScreen::battleCurrency);
    type.Field("LMSCurrency", &BattlesEndScreen::LMSCurrency);
    type.Field("deathMatchCurrency", &BattlesEndScreen::deathMatchCurrency);
    type.Field("raceCurrency", &BattlesEndScreen::raceCurrency);
    type.Field("scoreCurrency", &BattlesEndScreen::scoreCurrency);
    type.Field("trophy", &BattlesEndScreen::trophy);
    type.Field("trophies", &BattlesEndScreen::trophies);
    type.Field("placementLabel", &BattlesEndScreen::placementLabel);
    type.Field("stakeLabel", &BattlesEndScreen::stakeLabel);
    type.Field("battlePlaces", &BattlesEndScreen::battlePlaces);
    type.Field("places", &BattlesEndScreen::places);
    type.Field("leftPanelSlideEffect", &BattlesEndScreen::leftPanelSlideEffect);
    type.Field("LayoutV2Container", &BattlesEndScreen::LayoutV2Container);
    type.Field("LayoutV2Rewards", &BattlesEndScreen::LayoutV2Rewards);
    type.Field("LayoutV2Results", &BattlesEndScreen::LayoutV2Results);
    type.Field("LayoutV2ResultsButton", &BattlesEndScreen::LayoutV2ResultsButton);
    type.Field("RewardMultiplier", &BattlesEndScreen::RewardMultiplier);
    type.Field("battleEventLayout", &BattlesEndScreen::battleEventLayout);
    type.Field("battlesCongratulationsContainer", &BattlesEndScreen::battlesCongratulationsContainer);
    type.Field("battlesStripe", &BattlesEndScreen::battlesStripe);
    type.Field("leagueBadge", &BattlesEndScreen::leagueBadge);
    type.Field("leaguePlacement", &BattlesEndScreen::leaguePlacement);
    type.Field("frame", &BattlesEndScreen::frame);
    type.Field("leagueColor", &BattlesEndScreen::leagueColor);
    type.Field("battleColor", &BattlesEndScreen::battleColor);
    type.Field("modeIcon", &BattlesEndScreen::modeIcon);
    type.Field("modeStripe", &BattlesEndScreen::modeStripe);
    type.Field("modeStripeUpper", &BattlesEndScreen::modeStripeUpper);
    type.Field("modeForegroundBck", &BattlesEndScreen::modeForegroundBck);
    type.Field("barModeLabel", &BattlesEndScreen::barModeLabel);
    type.Field("spriteIDs", &BattlesEndScreen::spriteIDs);
    type.Field("modeNames", &BattlesEndScreen::modeNames);
    type.Field("modeColors", &BattlesEndScreen::modeColors);
    type.Field("modeColorsForeground", &BattlesEndScreen::modeColorsForeground);
    type.Command("RewardMultiplierGranted", &BattlesEndScreen::RewardMultiplierGranted);
    type.Command("RewardMultiplierDeclined", &BattlesEndScreen::RewardMultiplierDeclined);
    type.Command("GrantPoints", &BattlesEndScreen::GrantPoints);
    type.Command("ShowPanel", &BattlesEndScreen::ShowPanel);
    type.Command("LastCoins", &BattlesEndScreen::LastCoins);
    type.Command("LocalPlayerPosition", &BattlesEndScreen::LocalPlayerPosition);
    type.Command("ShownPlaces", &BattlesEndScreen::ShownPlaces);
    type.Command("DistinctResultsShown", &BattlesEndScreen::DistinctResultsShown);
}

} // namespace holdvane
