/*
 * Takes a finished match from its closing animation to the result screen, and from there to a
 * restart or the menu. InitializeIfMyGameMode binds the screen to the match; the end of the
 * animation then leads through OnGameFinishedWithAd and OnGameFinished to OnWillShow, which starts
 * the derived screen's GameFinished routine on the engine host. Key changes go through SetKeys,
 * whose event updates the label and, at zero after the reveal, turns on the menu buttons. canShow
 * lets the sequence start once until OnGameRestarted sets it again, while paused marks routines
 * that hiding has stopped and the next show resumes.
 */
#include "worldmap/endscreens/end_screen.h"

#include "ads/policy/interstitial_behaviour.h"
#include "ads/policy/video_behaviour.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/image.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_object_utility.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "framework/effects/effect.h"
#include "framework/logging/log.h"
#include "framework/states/state_commands.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/game_rules_commands.h"
#include "match/game_rules_manager.h"
#include "match/rules/gameplay_monitor.h"
#include "menus/main/menu_window.h"
#include "menus/widgets/auto.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/networking.h"
#include "progression/live/battle_loop_handler.h"
#include "progression/live/features.h"
#include "progression/live/level_sequences_handler.h"
#include "progression/loot/custom_random.h"
#include "progression/loot/loot_crate.h"
#include "progression/loot/loot_crate_item.h"
#include "progression/loot/loot_handler.h"
#include "services/analytics/exponea_wrapper.h"
#include "store/store_service_interface.h"
#include "tutorial/tutorial_handler.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"
#include "worldmap/endscreens/add_currency_reward_at_end_of_game.h"
#include "worldmap/endscreens/end_game_animation.h"
#include "worldmap/endscreens/end_prize.h"
#include "worldmap/levels/level_list_flow.h"

#include <algorithm>

namespace holdvane {

using namespace ExponeaImplementation;

using Velmoran::Core;

namespace {

constexpr std::string_view MiscHudWindow = "MiscHUD";
constexpr std::string_view BackgroundWindow = "Background";
/// Keys held and prizes opened together stop here.
constexpr int MostKeysAndPrizes = 9;

// Gives null both without a UI service and for whatever GetWindow answers with null, so callers
// test the result before use.
Velmoran::UI::Window* FindWindow(std::string_view key) {
    return Core::UI ? Core::UI->GetWindow(key) : nullptr;
}

// Numbers are written with SetTextDirectly, while names such as the one from ModeName go through
// SetText. A label that is not assigned is skipped, so a layout may leave any of them out.
void SetLabel(const engine::Ref<Velmoran::UI::Label>& label, int value) {
    if (label)
        label->SetTextDirectly(std::to_string(value));
}

void PlaySound(std::string_view key) {
    if (!key.empty() && Core::Audio)
        Core::Audio->Play(key);
}

// The reward is put together through static setters, so all four must come before ReportReward.
void ReportGotchaKeys(int amount, RewardSources source) {
    ExponeaWrapper::SetRewardName("GotchaKey");
    ExponeaWrapper::SetRewardType(RewardTypes::Currency);
    ExponeaWrapper::SetRewardAmount(amount);
    ExponeaWrapper::SetRewardSource(source);
    ExponeaWrapper::ReportReward();
}

} // namespace

// Defined here rather than in the header, which only forward-declares ChanceForObject: std::vector
// needs the complete type to destroy its elements.
EndScreen::~EndScreen() = default;

// Set-up.

void EndScreen::Initialize() {
    StandardWindow::Initialize();
    // Subscribed before the Reset below, whose SetKeys already raises this event.
    KeysValueChanged.Add(this, &EndScreen::OnKeysZero);
    GameplayMonitor::MonitoringStarted.Add(this, &EndScreen::InitializeIfMyGameMode);
    SetActive(prizePanelV1, !PrizesV2());
    SetActive(prizePanelV2, PrizesV2());
    if (prizeTemplate)
        for (int i = 0; i < prizesCount; ++i) {
            EndPrize& prize = engine::Instantiate(*prizeTemplate, {.parent = prizesAnchor});
            prize.Object().SetName("Prize" + std::to_string(i + 1));
            prize.AssignScreen(*this);
            // Each prize reports to each chance-for widget: 6 prizes and 4 widgets make 24
            // subscriptions. The lambda keeps the widget's index rather than a reference, and
            // tests it again, because chanceFor may have changed size by the time a prize is
            // opened.
            for (std::size_t widget = 0; widget < chanceFor.size(); ++widget)
                prize.Opened.Add(this, [this, widget](const std::shared_ptr<LootCrateItem>& item, EndPrize& opened) {
                    if (widget < chanceFor.size())
                        chanceFor[widget].CheckIfPrizeCollected(item, opened);
                });
            prizes.push_back(prize);
        }
    // Comes last so that the prizes just created are hidden too, along with setting the first keys
    // and the price.
    Reset();
}

// Runs on every key assignment but acts only after the reveal has ended and while the menu buttons
// are still off. A zero during the reveal therefore changes nothing here.
void EndScreen::OnKeysZero(int value) {
    if (value == 0 && animationFinished && !activatedMenuButtons) {
        ActivateMenuButtons(true);
        // The last key's padlock keeps the focus no more: the presses that opened it go on to the way back.
        FocusMenuWithoutKeys();
    }
}

// Compares the kind of match with the kind this screen ends: for the default EndsObjectiveGames of
// false, a match without objectives gives false == false and is taken. Without a monitor the match
// is not taken either, and the subscription is still dropped at the end.
void EndScreen::InitializeIfMyGameMode() {
    const engine::Ref<GameplayMonitor> monitor = GameplayMonitor::Instance();
    if (monitor && EndsObjectiveGames() == monitor->ObjectivesBasedGame()) {
        try {
            const engine::Ref<GameManager> manager = GameManager::Instance();
            if (!manager)
                throw std::runtime_error("no match manager");
            if (const auto animation = manager->EndGameAnimation())
                animation->AnimationFinished.Add(this, &EndScreen::OnGameFinishedWithAd);
            manager->GameRestart.Add(this, &EndScreen::OnGameRestarted);
            manager->LevelLoaded.Add(this, &EndScreen::OnGameRestarted);
            KeysValueChanged.Add(this, &EndScreen::OnKeysValueChanged);
            SetLabel(coinKeysLabel, gemKeysReward);
            SetLabel(videoKeysLabel, videoKeysReward);
            SetLabel(gemLable, gemCost);
            // Set last, so ScreenActive answers true only once every subscription and label is in
            // place.
            screenActive = true;
        } catch (const std::exception& error) {
            // A set-up that broke off halfway must not leave the screen listening to part of the
            // match's events.
            UnsubscribeMatch();
            Velmoran::Log::Error(std::string("Error Handled: ") + error.what());
        }
    }
    // Each screen decides once, at the first match it sees.
    GameplayMonitor::MonitoringStarted.RemoveAll(this);
}

// Removes by owner, so it may run when nothing, or only some of the events, had been subscribed;
// both the failed set-up and OnDestroy rely on that. KeysValueChanged is left alone because it
// belongs to the screen itself.
void EndScreen::UnsubscribeMatch() {
    if (const engine::Ref<GameManager> manager = GameManager::Instance()) {
        if (const auto animation = manager->EndGameAnimation())
            animation->AnimationFinished.RemoveAll(this);
        manager->GameRestart.RemoveAll(this);
        manager->LevelLoaded.RemoveAll(this);
    }
    GameplayMonitor::MonitoringStarted.RemoveAll(this);
}

void EndScreen::OnDestroy() {
    // The routines run on the engine host, not on this window, so they would go on using the
    // screen's members after it is gone if they were not stopped first.
    StopRoutines();
    UnsubscribeMatch();
    StandardWindow::OnDestroy();
}

// From the end of the match to the screen.

void EndScreen::OnGameFinishedWithAd() {
    // A level picked from the level lists ends on the older result window instead.
    if (LevelListFlow::Active())
        return;
    // Prize version 2 goes straight to the result without asking for the interstitial.
    if (PrizesV2()) {
        OnGameFinished();
        return;
    }
    // The answer may arrive after this call has returned, so the callback holds a Ref and tests it
    // instead of using a bare this. The flag it receives is ignored: the result comes up whether
    // or not an interstitial was shown.
    const engine::Ref<EndScreen> self(this);
    InterstitialBehaviour::ShowPlayInterstitial([self](bool) {
        if (self)
            self->OnGameFinished();
    });
}

void EndScreen::OnGameFinished() {
    // A level sequence that goes on with its next level, or back to the menu, shows no end screen.
    if (const auto& sequence = LevelSequencesHandler::ActiveSequence(); sequence && sequence->LoadNext(false))
        return;
    EndScreenShow.Raise();
    if (modeLabel)
        modeLabel->SetText(ModeName());
    // A time scale that the match had changed would otherwise stay in force under the result
    // screen.
    engine::Time::SetScale(1);
    Show();
    DeathmatchTest::GameOverReached();
}

void EndScreen::OnWillShow() {
    // The cast also gives null when the window found under this key is not a HudWindow, and the
    // background is then left as it is.
    if (auto* background = dynamic_cast<Velmoran::UI::HudWindow*>(FindWindow(BackgroundWindow))) {
        background->useQueue = false;
        background->Show();
    }
    StandardWindow::OnWillShow();
    // The master hides the cars it simulates; one that is handing the role on leaves that to its successor.
    if (Networking::IsMaster() && !Networking::GivingUpMaster())
        MultiplayerInitVoxel::DisableAllCarsOnGameHidden();
    if (AddCurrencyRewardAtEndOfGame::Exists()) {
        const auto reward = AddCurrencyRewardAtEndOfGame::Instance();
        // Removing first keeps a second show without a hide in between from subscribing twice,
        // which would pay the keys of one video two times.
        reward->WideoWatched.RemoveAll(this);
        reward->WideoWatched.Add(this,
                                 [this](float multiplier, AddCurrencyRewardAtEndOfGame&) { VideoWatched(multiplier); });
    }
    if (canShow) {
        // Drops the handles of the previous match and clears paused. Hiding that match's screen
        // had set paused, and without this step the block below would restart its old routines
        // beside the new sequence.
        ResetRoutines();
        canShow = false;
        if (const LevelSequencesHandler* sequences = LevelSequencesHandler::Instance();
            sequences && LevelSequencesHandler::PlayTutorial() && !sequences->MenuTutorialCompleted()) {
            Velmoran::Log::Info("Enter tutorial EndScreen");
            // Has to be set before GameFinished is started below, so that the sequence finds the
            // tutorial crate and isTutorial from its first step.
            CrateType = "TutorialCrate2";
            isTutorial = true;
            if (!Features::State(Features::EndPrizesV2ID))
                if (TutorialHandler* tutorials = TutorialHandler::Instance())
                    tutorials->StartTutorial("TutorialEndScreen", 0);
        }
        gameFinished = RunOnHost(GameFinished());
    }
    // Reached with paused still true only when the window was hidden and is shown again for the
    // same match; the sequence then goes on instead of starting over.
    if (paused) {
        paused = false;
        ContinueRoutines();
    }
    if (VideoBehaviour::IsAvailable())
        PlayVideoEffects(true);
}

void EndScreen::PlayVideoEffects(bool play) {
    if (!videoVariant)
        return;
    // Starting and stopping are not symmetrical: only effects marked playAutomatically are started
    // on the button itself, but all of its effects are cancelled, including any started in another
    // way. The effect of a "Decor" child follows play in both directions, whatever its mark.
    const auto each = [play](const engine::Ref<Velmoran::Effects::Effect>& effect) {
        if (!effect)
            return;
        if (play)
            effect->Play();
        else
            effect->CancelLoop();
    };
    for (const auto& effect : videoVariant->Object().GetComponents<Velmoran::Effects::Effect>())
        if (!play || effect->playAutomatically)
            each(effect);
    for (const auto& child : videoVariant->Object().GetTransform().Children())
        if (child->Object().Name() == "Decor")
            each(child->Object().GetComponent<Velmoran::Effects::Effect>());
}

void EndScreen::OnWillHide() {
    StandardWindow::OnWillHide();
    // Stops the routines but keeps their handles, which ContinueRoutines needs if the window comes
    // back.
    StopRoutines();
}

void EndScreen::OnHidden() {
    StandardWindow::OnHidden();
    if (AddCurrencyRewardAtEndOfGame::Exists())
        AddCurrencyRewardAtEndOfGame::Instance()->WideoWatched.RemoveAll(this);
}

// Restart.

void EndScreen::OnGameRestarted() {
    // Must be true before Reset can do anything and before the next show can start a new sequence.
    canShow = true;
    HideWithOthers();
}

void EndScreen::HideWithOthers() {
    auto* background = dynamic_cast<Velmoran::UI::HudWindow*>(FindWindow(BackgroundWindow));
    // The background's useQueue is true only while the windows are being hidden; it is put back to
    // false at the end, the value OnWillShow also gives it.
    if (background)
        background->useQueue = true;
    Hide();
    if (Velmoran::UI::Window* misc = FindWindow(MiscHudWindow))
        misc->Hide();
    if (background) {
        background->Hide();
        background->useQueue = false;
    }
}

// Does nothing while canShow is false, that is from the first show of a result until the match
// restarts, so keys and prizes in use cannot be wiped under the player.
void EndScreen::Reset() {
    if (!canShow)
        return;
    // Cleared before SetKeys below: with keysAtStart at 0, OnKeysZero would otherwise take the
    // reveal for finished, activate the menu and move the focus.
    animationFinished = false;
    // The button is enabled before SetKeys, which may switch it off again when the limit is
    // reached.
    if (videoVariant)
        videoVariant->SetInteractable(true);
    if (gemButton)
        gemButton->SetInteractable(true);
    SetKeys(keysAtStart);
    spendAllkeysWasPlayed = false;
    gemCost = 2;
    SetLabel(gemLable, gemCost);
    // Overrides what SetKeys has just chosen: the panel starts with its empty look even when
    // keysAtStart is 3, until the next SetKeys shows the key.
    SetActive(keyVisible, false);
    SetActive(keyEmpty, true);
    ActivateMenuButtons(false);
    if (Velmoran::UI::Window* misc = FindWindow(MiscHudWindow); misc && misc->IsVisible())
        misc->HideWithoutTransition();
    for (const auto& prize : prizes)
        if (prize) {
            prize->SetGlow(false);
            prize->Object().SetActive(false);
        }
    // Only widgets that have both their object and ok set are reset.
    for (ChanceForObject& widget : chanceFor)
        if (widget.widget && widget.ok)
            widget.Reset();
}

// Keys.

void EndScreen::SetKeys(int value) {
    // The count is stored before the event is raised, because a listener such as
    // FocusMenuWithoutKeys reads the member and not the event's value.
    keys = value;
    SetActive(keyVisible, value != 0);
    SetActive(keyEmpty, value == 0);
    KeysValueChanged.Raise(value);
    // Opened prizes count towards the limit as well: 3 keys with 6 granted prizes make 9 and
    // switch the video button off, while 2 keys with 6 leave it on. Nothing here switches it on
    // again; Reset does that.
    if (value + PrizesGrantedCount() >= MostKeysAndPrizes && videoVariant) {
        videoVariant->SetInteractable(false);
        PlayVideoEffects(false);
    }
}

void EndScreen::OnKeysValueChanged(int value) {
    SetLabel(keysLabel, value);
}

void EndScreen::VideoWatched(float) {
    Velmoran::Log::Error("VideoWatched ");
    ReportGotchaKeys(videoKeysReward, RewardSources::EndScreenGotcha);
    SetKeys(keys + videoKeysReward);
}

void EndScreen::BuyKeys() {
    // The same limit as in SetKeys: more than 8 means 9 or above, and the purchase ends before any
    // currency is touched.
    if (PrizesGrantedCount() + keys > MostKeysAndPrizes - 1)
        return;
    ExponeaWrapper::SetSpendingItem("GotchaKey");
    ExponeaWrapper::SetSpendingSource(SpendingSources::EndScreenGotcha);
    ExponeaWrapper::SetSpendingLocation(SpendingLocations::EndScreen);
    // Keys are added and the price is doubled only after the store has taken the currency.
    // Starting from 2, three purchases cost 2, 4 and 8, so 14 in all. A failed purchase leaves
    // both as they were and opens the coin store if that feature is on.
    if (Core::Store && Core::Store->TryReduceCurrency(currencyID, gemCost)) {
        ReportGotchaKeys(gemKeysReward, RewardSources::EndScreenGotcha);
        SetKeys(keys + gemKeysReward);
        gemCost *= 2;
        SetLabel(gemLable, gemCost);
    } else if (Features::State(Features::StoreID)) {
        Velmoran::UI::UICommands::ShowWindow("CoinsStore");
    }
}

void EndScreen::ShakeKey() {
    if (keysUI)
        keysUI->Play();
    PlaySound(snd_NoKey);
}

// Prizes.

void EndScreen::PreparePrizes(int) {
    // The league counts from 0 and the crates are asked for with one more, so league 0, also used
    // when there is no battle loop handler, asks for 1.
    const int league = BattleLoopHandler::Instance() ? BattleLoopHandler::Instance()->GetCurrentLeague() : 0;
    baseCrate = LootHandler::GetLootCrate("BattleConsolation", 1.f, league + 1);
    premiumCrate = LootHandler::GetLootCrate("BattleConsolationPremium", 1.f, league + 1);
    // With either crate absent no prize is dealt, and the prizes keep whatever items they had.
    if (!baseCrate || !premiumCrate)
        return;
    std::vector<std::shared_ptr<LootCrateItem>> joined = baseCrate->items;
    joined.insert(joined.end(), premiumCrate->items.begin(), premiumCrate->items.end());
    // Shuffles by giving each item a random key and sorting by it; the projection compares the
    // keys alone, so items need no order of their own. With 8 items and 6 prizes the last two
    // after sorting are not dealt; with 4 items the last two prizes get nothing new.
    std::vector<std::pair<float, std::shared_ptr<LootCrateItem>>> keyed;
    keyed.reserve(joined.size());
    for (auto& item : joined)
        keyed.emplace_back(CustomRandom::Float(), std::move(item));
    std::ranges::stable_sort(keyed, {}, &std::pair<float, std::shared_ptr<LootCrateItem>>::first);
    for (std::size_t i = 0; i < prizes.size() && i < keyed.size(); ++i)
        if (prizes[i])
            prizes[i]->SetPrizeItem(keyed[i].second);
}

// A prize without an item counts as not granted. SetKeys and BuyKeys add this count to the keys,
// so an opened prize keeps its share of the limit after its key is spent.
int EndScreen::PrizesGrantedCount() const {
    return static_cast<int>(std::ranges::count_if(prizes, [](const engine::Ref<EndPrize>& prize) {
        return prize && prize->PrizeItem() && prize->PrizeItem()->WasRewardGranted();
    }));
}

engine::Routine EndScreen::AnimatePrizes() {
    animatePrizesRunning = true;
    for (std::size_t i = 0; i < prizes.size(); ++i) {
        if (const engine::Ref<EndPrize> prize = prizes[i]) {
            prize->Object().SetActive(true);
            prize->Enable();
        }
        // The pause also follows an empty slot, so the rhythm stays even: six slots take 1.2 s of
        // real time before the padlocks shake together.
        co_await engine::RealSeconds(0.2f);
    }
    for (const auto& prize : prizes)
        if (prize)
            prize->ShakePadlock();
    if (!Mute())
        PlaySound(snd_Shake);
    // Flag and handle are cleared together at the end, so ContinueRoutines finds nothing left to
    // restart.
    animatePrizesRunning = false;
    animatePrizes = {};
}

engine::Routine EndScreen::AnimateChanceFor() {
    for (std::size_t i = 0; i < chanceFor.size(); ++i) {
        // This reference is held across the waits below, so chanceFor must not be resized while
        // the reveal runs.
        ChanceForObject& widget = chanceFor[i];
        float position = 0;
        engine::Vector3 scale(1);
        // The widget's own scale is read before the easing overwrites it and serves as the end
        // size, so images of different sizes each return to their own.
        if (widget.image)
            scale = widget.image->Object().GetTransform().LocalScale();
        SetActive(widget.widget, true);
        // Widgets and premium items are matched by index. A widget beyond the last item still
        // appears, with the picture and label it already had.
        if (premiumCrate && i < premiumCrate->items.size()) {
            const auto& item = premiumCrate->items[i];
            widget.SetCrateItem(item);
            if (auto sprite = item->GetVisual2DInstance(); widget.image && sprite)
                widget.image->sprite = std::move(sprite);
            SetLabel(widget.label, item->DisplayAmount());
        }
        while (position < 1) {
            // Progress is counted in frames, not seconds: at 0.008 a step a widget needs about 125
            // frames, so a higher frame rate shortens its reveal. The last step may pass 1, which
            // is why the easing gets the capped value.
            position += chanceForDurationScale;
            const float eased = AutoEase::ElasticOut(std::min(position, 1.f));
            if (widget.image)
                widget.image->Object().GetTransform().SetLocalScale({eased * scale.x, eased * scale.y, 0});
            co_await engine::NextFrame();
        }
        lastReveal = {};
    }
    co_await engine::Seconds(2);
    AnimationCompleted.Raise();
    animateChanceFor = {};
}

// End of the sequence.

std::string EndScreen::SetCongratsText(float progress) {
    if (progress >= 1)
        return perfectScore;
    // A progress of 0.5 still draws from the high texts and 0.49 from the low ones. An empty list
    // falls back to the perfect text.
    const std::vector<std::string>& texts = progress >= 0.5f ? highScoreTexts : lowScoreTexts;
    if (texts.empty())
        return perfectScore;
    // The last text of a longer list is never drawn, and the index stays within the high texts.
    int index = texts.size() == 1 ? 0 : CustomRandom::Int(0, static_cast<int>(texts.size()) - 1);
    // With 5 low texts and 3 high ones, a drawn 3 becomes 2. If there are no high texts the limit
    // is -1, and the clamp in the next line brings the index back to 0.
    index = std::min(index, static_cast<int>(highScoreTexts.size()) - 1);
    return texts[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(texts.size()) - 1))];
}

// From here on OnKeysZero reacts to the last key and ProcessBackRequest lets the player out.
void EndScreen::AnimationEnded() {
    animationFinished = true;
    if (Velmoran::UI::Window* misc = FindWindow(MiscHudWindow))
        misc->Show();
    else
        Velmoran::Log::Error("miscHud null");
}

void EndScreen::ActivateMenuButtons(bool active) {
    for (const auto& button : menuButtons)
        if (button) {
            button->SetActive(active);
            if (const auto effect = button->GetComponent<Velmoran::Effects::Effect>())
                effect->Play();
        }
    if (active && spendAllkeysWasPlayed && SpendAllKeysEffect)
        SpendAllKeysEffect->PlayReverse();
    // OnKeysZero reads this to avoid activating the buttons a second time on a further zero.
    activatedMenuButtons = active;
}

void EndScreen::FocusMenuWithoutKeys() {
    if (keys > 0)
        return;
    const auto system = Core::Input ? Core::Input->EventSystem() : engine::Ref<engine::EventSystem>{};
    if (!system)
        return;
    // The menu's buttons take the focus from a padlock that nothing opens, and from the purchase of keys beside them,
    // where the press that gets past the screen would buy.
    if (const engine::Ref<engine::SceneObject> selected = system->CurrentSelected();
        selected && selected->ActiveInHierarchy() && !selected->GetComponentInParent<EndPrize>()) {
        const auto control = selected->GetComponent<engine::Selectable>();
        if (!control || !control->spends)
            return;
    }
    // The first button in list order that is active and can be selected gets the focus, so the
    // order of menuButtons matters. If none qualifies, the selection is left unchanged.
    for (const auto& button : menuButtons)
        if (button && button->ActiveInHierarchy() && button->GetComponent<engine::Selectable>()) {
            system->SetSelected(button);
            return;
        }
}

void EndScreen::ProcessBackRequest() {
    // Before the tutorial is completed the request leaves the game at once, without waiting for
    // the reveal. Afterwards it is ignored until animationFinished is set.
    if (!TutorialHandler::TutorialCompleted()) {
        MenuWindow::LeaveGame();
        return;
    }
    if (!animationFinished)
        return;
    Networking::Disconnect();
    Velmoran::States::StateCommands::SwitchState("menu");
}

// Routines.

engine::Routine EndScreen::RunOnHost(engine::Routine routine) {
    return Core::EngineHost ? Core::EngineHost->StartRoutine(std::move(routine)) : engine::Routine{};
}

void EndScreen::StopOnHost(const engine::Routine& routine) {
    if (routine && Core::EngineHost)
        Core::EngineHost->StopRoutine(routine);
}

void EndScreen::StopRoutines() {
    // Cleared even without a host: a prize animation stopped halfway never reaches its own last
    // lines, and a flag left true would keep ContinueRoutines from resuming it.
    animatePrizesRunning = false;
    if (!Core::EngineHost)
        return;
    paused = true;
    StopOnHost(gameFinished);
    StopOnHost(animatePrizes);
    StopOnHost(animateChanceFor);
}

void EndScreen::ContinueRoutines() {
    if (!Core::EngineHost)
        return;
    for (engine::Routine* routine : {&gameFinished, &animateChanceFor})
        if (*routine && !routine->IsFinished())
            *routine = Core::EngineHost->StartRoutine(*routine);
    // Kept out of the loop above because a prize animation that is already running must not be
    // started a second time.
    if (animatePrizes && !animatePrizes.IsFinished() && !animatePrizesRunning)
        animatePrizes = Core::EngineHost->StartRoutine(animatePrizes);
}

// Forgets the handles without stopping anything on the host, so routines still running have to be
// stopped before.
void EndScreen::ResetRoutines() {
    paused = false;
    gameFinished = animatePrizes = animateChanceFor = lastReveal = {};
}

// Small services.

bool EndScreen::PrizesV2() const {
    // ForcedV1 wins over the feature flag. The answer is worked out on each call, so it follows a
    // change of either.
    return Features::State(Features::EndPrizesV2ID) && !ForcedV1;
}

bool EndScreen::Mute() const {
    return Core::Audio && Core::Audio->IsMuted();
}

GameModeType EndScreen::GameMode() const {
    return GameRules::GetGameModeType();
}

std::string EndScreen::ModeName() const {
    return std::string(ModeName(GameMode()));
}

std::string EndScreen::SceneryName(const std::string& scenery) {
    std::string text;
    if (const auto& locale = Velmoran::Core::Locale(); locale && locale->TryGetString("scenery_" + scenery, text))
        return text;
    return scenery;
}

// Four modes share the battle name. The switch has no default, so a value outside the listed ones
// falls through to "Battle".
std::string_view EndScreen::ModeName(GameModeType mode) {
    switch (mode) {
    case GameModeType::LastManStanding:
    case GameModeType::Race:
    case GameModeType::Score:
    case GameModeType::FreeDrive: return "mWindows_Battle";
    case GameModeType::DeathMatch: return "mWindows_League";
    case GameModeType::Challenge: return "mode_Challenge";
    case GameModeType::DailyChallenge: return "mode_DailyChallenge";
    }
    return "Battle";
}

// A crate ID without a configuration gives a null sprite, as does the opened variant below.
std::shared_ptr<engine::Sprite> EndScreen::GetCrateClosedVisuals(const std::string& crateID) {
    const LootCrateConfig* config = LootHandler::GetLootCrateConfig(crateID);
    return config ? config->visualClosed : nullptr;
}

std::shared_ptr<engine::Sprite> EndScreen::GetCrateOpenVisuals(const std::string& crateID) {
    const LootCrateConfig* config = LootHandler::GetLootCrateConfig(crateID);
    return config ? config->visualOpened : nullptr;
}

// The strings are the names under which the members are registered, separate from the C++
// identifiers, so renaming a member does not by itself call for a new string.
void EndScreen::Describe(engine::TypeBuilder<EndScreen>& type) {
    type.Name("Holdvane.UI.EndScreen");
    type.Base<Velmoran::UI::StandardWindow>();
    type.Field("modeLabel", &EndScreen::modeLabel);
    type.Field("sceneName", &EndScreen::sceneName);
    type.Field("level", &EndScreen::level);
    type.Field("keysAtStart", &EndScreen::keysAtStart);
    type.Field("videoKeysReward", &EndScreen::videoKeysReward);
    type.Field("gemKeysReward", &EndScreen::gemKeysReward);
    type.Field("gemCost", &EndScreen::gemCost);
    type.Field("currencyID", &EndScreen::currencyID);
    type.Field("gemLable", &EndScreen::gemLable);
    type.Field("coinKeysLabel", &EndScreen::coinKeysLabel);
    type.Field("videoKeysLabel", &EndScreen::videoKeysLabel);
    type.Field("keysLabel", &EndScreen::keysLabel);
    type.Field("gemButton", &EndScreen::gemButton);
    type.Field("videoVariant", &EndScreen::videoVariant);
    type.Field("keysUI", &EndScreen::keysUI);
    type.Field("keyVisible", &EndScreen::keyVisible);
    type.Field("keyEmpty", &EndScreen::keyEmpty);
    type.Field("ForcedV1", &EndScreen::ForcedV1);
    type.Field("prizePanelV1", &EndScreen::prizePanelV1);
    type.Field("prizePanelV2", &EndScreen::prizePanelV2);
    type.Field("prizesAnchor", &EndScreen::prizesAnchor);
    type.Field("prizesCount", &EndScreen::prizesCount);
    type.Field("prizeTemplate", &EndScreen::prizeTemplate);
    type.Field("chanceFor", &EndScreen::chanceFor);
    type.Field("chanceForDurationScale", &EndScreen::chanceForDurationScale);
    type.Field("menuButtons", &EndScreen::menuButtons);
    type.Field("SpendAllKeysEffect", &EndScreen::SpendAllKeysEffect);
    type.Field("congratsLabel", &EndScreen::congratsLabel);
    type.Field("perfectScore", &EndScreen::perfectScore);
    type.Field("highScoreTexts", &EndScreen::highScoreTexts);
    type.Field("lowScoreTexts", &EndScreen::lowScoreTexts);
    type.Field("crateLabel", &EndScreen::crateLabel);
    type.Field("snd_Shake", &EndScreen::snd_Shake);
    type.Field("snd_NoKey", &EndScreen::snd_NoKey);
    type.Field("CrateType", &EndScreen::CrateType);
    type.Command("BuyKeys", &EndScreen::BuyKeys);
    type.Command("Keys", &EndScreen::Keys);
    type.Command("SetKeys", &EndScreen::SetKeys);
    type.Command("ScreenActive", &EndScreen::ScreenActive);
    type.Command("AnimationFinished", &EndScreen::AnimationFinished);
    type.Command("MenuButtonsActive", &EndScreen::MenuButtonsActive);
    type.Command("PrizesGrantedCount", &EndScreen::PrizesGrantedCount);
    type.Command("GemCost", &EndScreen::GemCost);
    type.Command("ProcessBackRequest", &EndScreen::ProcessBackRequest);
}

} // namespace holdvane
