/*
 * Shows the loot module's crate queue as a row of slots, and offers commands that award crates,
 * items and currency. The row copies its slots from a template and passes the module's queue
 * events on to them; a slot also refreshes itself when it is enabled and when the instant crate
 * booster starts or ends. On each refresh a slot compares its index with the queue and shows
 * itself as empty, as the crate being opened or as a waiting one. The timer subscription and the
 * shine routine outlive a refresh, so they have to be dropped before they are set up again or the
 * slot goes away. A click only passes the slot's index back to the loot module.
 */
#include "progression/loot/loot_crate_slots_ui.h"

#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_object_utility.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/live/features.h"
#include "progression/live/server_time_handler.h"
#include "progression/live/special_event_module.h"
#include "progression/loot/crate_opening_sequence.h"
#include "progression/loot/crate_windows.h"
#include "progression/loot/custom_random.h"
#include "progression/loot/loot_handler.h"
#include "progression/loot/loot_system_config_node.h"
#include "progression/loot/timed_booster.h"
#include "services/analytics/exponea_wrapper.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"

#include <algorithm>

namespace holdvane {

namespace {

constexpr float EmptyAlpha = 0.3f;
constexpr float ShineDelay = 1.5f;   ///< s before the first shine
constexpr float ShineInterval = 3.f; ///< s between shines

void SetAlpha(const engine::Ref<engine::Image>& image, float alpha) {
    if (!image)
        return;
    engine::Color color = image->GetColor();
    color.a = alpha;
    image->SetColor(color);
}

/// Without a loot module, or before it has a queue, nothing is there to show.
const CrateOpeningSequence* Queue() {
    return LootHandler::Instance ? LootHandler::Instance->OpeningSequence().get() : nullptr;
}

} // namespace

// A negative index means that no crate is being opened; 0 is the first crate of the queue and
// counts as active.
bool LootCrateSlot::CheckIfAnyActive(const CrateOpeningSequence& sequence) {
    return sequence.currentOpeningIndex >= 0;
}

void LootCrateSlot::OnCreate() {
    // The picture set up on the image becomes the fallback for crates without a sprite of their
    // own. It has to be taken before a refresh puts another sprite there.
    if (CrateImage)
        closedPicture = CrateImage->Sprite();
    FollowBooster();
}

// Brings back the timer subscription and the shine that OnDisable dropped, and catches up with the
// queue.
void LootCrateSlot::OnEnable() {
    RefreshFromHandler();
}

void LootCrateSlot::OnDisable() {
    DropTimer();
    KillShine();
}

void LootCrateSlot::OnDestroy() {
    DropTimer();
    if (booster) {
        // The callbacks hold a plain pointer to this slot, so they must be gone before it is. They
        // are removed from the stored booster, which is the one they were added to, whatever the
        // loot module offers by now.
        booster->BoosterStarted.RemoveAll(this);
        booster->BoosterEnded.RemoveAll(this);
    }
}

// The waiting view hides its opening time while this booster runs, so both its start and its end
// need a refresh. Called once, on creation: a slot created without a loot module does not follow
// the booster.
void LootCrateSlot::FollowBooster() {
    booster = LootHandler::Instance ? LootHandler::Instance->InstantCrateBooster() : nullptr;
    if (!booster)
        return;
    booster->BoosterStarted.Add(this, [this](TimedBooster&) { RefreshFromHandler(); });
    booster->BoosterEnded.Add(this, [this](TimedBooster&) { RefreshFromHandler(); });
}

// Without a queue the slot keeps the look it has.
void LootCrateSlot::RefreshFromHandler() {
    if (const CrateOpeningSequence* queue = Queue())
        Refresh(*queue);
}

// Switches off the unlock button and the shine first, so that just the view that wants them turns
// them on again. With two crates queued and index 1 being opened, slot 0 waits, slot 1 is active
// and slot 2 is empty. An opening index of -1 matches no slot, since a negative SlotIndex has
// already been taken as empty.
void LootCrateSlot::Refresh(const CrateOpeningSequence& sequence) {
    SetActive(unlockButton, false);
    KillShine();
    const int queued = static_cast<int>(sequence.CratesInQueue.size());
    if (SlotIndex < 0 || SlotIndex >= queued)
        ShowEmpty();
    else if (SlotIndex == sequence.currentOpeningIndex)
        ShowActive(sequence);
    else
        ShowWaiting(sequence);
}

// The crate's image is hidden by deactivating its whole object, which ShowWaiting activates again
// when a crate comes into the slot.
void LootCrateSlot::ShowEmpty() {
    view = View::Empty;
    DropTimer();
    if (CrateImage)
        CrateImage->Object().SetActive(false);
    for (const auto& object : {TimerObject, OpenObject, outlineBlack, openTimeObject})
        SetActive(object, false);
    if (outline)
        outline->Object().SetActive(false);
    if (button)
        button->SetInteractable(false);
    SetAlpha(Background, EmptyAlpha);
}

void LootCrateSlot::ShowActive(const CrateOpeningSequence& sequence) {
    // Each queue event leads here again, so the old subscription goes first; otherwise one timer
    // tick would reach this slot several times.
    DropTimer();
    // Refresh has already checked that SlotIndex lies within the queue.
    const std::string& crateID = sequence.CratesInQueue[static_cast<std::size_t>(SlotIndex)];
    SetActive(openTimeObject, false);
    if (button)
        button->SetInteractable(true);
    SetAlpha(Background, 1);
    switch (sequence.State()) {
    case CrateOpeningStage::ClaimReward: {
        view = View::Ready;
        SetCratePicture(crateID, true);
        SetActive(TimerObject, false);
        SetActive(OpenObject, true);
        SetActive(outlineBlack, false);
        if (outline) {
            outline->Object().SetActive(true);
            const LootCrateConfig* crate = LootHandler::config ? LootHandler::config->GetCrateData(crateID) : nullptr;
            // A crate that the configuration does not know leaves the outline in the colour it
            // had.
            if (crate) {
                const auto& c = crate->spriteBackground;
                outline->SetColor(engine::Color{c.x, c.y, c.z, c.a});
            }
        }
        // Refresh stopped the earlier loop, so a refresh in this state starts the delay before the
        // first shine anew.
        Shine();
        break;
    }
    case CrateOpeningStage::Timer:
        view = View::Timer;
        SetCratePicture(crateID, false);
        SetActive(TimerObject, true);
        SetActive(OpenObject, false);
        SetActive(outlineBlack, true);
        if (outline)
            outline->Object().SetActive(false);
        // Kept in the field so that DropTimer can later unsubscribe from this same object.
        timer = sequence.Timer();
        if (timer)
            timer->TimerUpdated.Add(this, [this](engine::TimeSpan remaining) {
                if (TimerLabel)
                    TimerLabel->SetTextDirectly(SkipCrateTimerWindow::FormatRemaining(remaining));
            });
        // Filled in at once, because the subscription above changes the label only when the timer
        // next reports.
        if (TimerLabel)
            TimerLabel->SetTextDirectly(SkipCrateTimerWindow::FormatRemaining(sequence.GetTimeLeft()));
        break;
    case CrateOpeningStage::Idle: view = View::ActiveIdle; break;
    }
}

void LootCrateSlot::ShowWaiting(const CrateOpeningSequence& sequence) {
    view = View::Waiting;
    DropTimer();
    SetCratePicture(sequence.CratesInQueue[static_cast<std::size_t>(SlotIndex)], false);
    if (CrateImage)
        CrateImage->Object().SetActive(true);
    SetActive(TimerObject, false);
    SetActive(OpenObject, false);
    if (outline)
        outline->Object().SetActive(false);
    SetActive(outlineBlack, true);
    // While another crate runs its timer or waits to be claimed, the waiting ones do not take
    // clicks.
    if (button)
        button->SetInteractable(sequence.State() == CrateOpeningStage::Idle);
    SetAlpha(Background, 1);
    SetActive(unlockButton, !CheckIfAnyActive(sequence));

    const auto instant = LootHandler::Instance ? LootHandler::Instance->InstantCrateBooster() : nullptr;
    // With the booster active or the instant crate feature on, the opening time is not shown.
    if ((instant && instant->IsActive()) || Features::State(Features::InstantCrateID)) {
        SetActive(openTimeObject, false);
    } else {
        // Must come before TimeParser, which hides the object again for a crate whose opening time
        // is 0.
        SetActive(openTimeObject, true);
        const std::string text = TimeParser();
        if (openTime)
            openTime->SetTextDirectly(text);
    }
}

// Uses the crate's own sprite in plain white, so that its colours stay as drawn. Without one, the
// fallback is tinted with the crate's background colour at full alpha. For a null crate, or when
// there is no fallback either, the sprite is cleared and the image disabled.
void ShowCratePicture(engine::Image& image, const LootCrateConfig* crate, bool opened,
                      const std::shared_ptr<engine::Sprite>& fallback) {
    std::shared_ptr<engine::Sprite> picture;
    if (crate) {
        picture = opened ? crate->visualOpened : crate->visualClosed;
        const auto& c = crate->spriteBackground;
        image.SetColor(picture ? engine::Color::white : engine::Color{c.x, c.y, c.z, 1});
        if (!picture)
            picture = fallback;
    }
    image.SetSprite(picture);
    image.SetEnabled(picture != nullptr);
}

void LootCrateSlot::SetCratePicture(const std::string& crateID, bool opened) {
    if (!CrateImage)
        return;
    // A crate that a configuration patch has taken away keeps its slot, shown without a picture; a tap on it still
    // reaches the loot module, which opens it at once as a crate with no opening time.
    const LootCrateConfig* crate = LootHandler::config ? LootHandler::config->GetCrateData(crateID) : nullptr;
    // An opened crate falls back to openedPicture when that is set; in the other cases the
    // fallback is the picture remembered in OnCreate.
    ShowCratePicture(*CrateImage, crate, opened, opened && openedPicture ? openedPicture : closedPicture);
}

void LootCrateSlot::DropTimer() {
    if (timer)
        timer->TimerUpdated.RemoveAll(this);
    timer.reset();
}

// Gives just the largest whole unit and drops the rest: 5400 becomes "1h", 150 becomes "2m" and 59
// stays "59s".
std::string LootCrateSlot::OpeningTimeText(int seconds) {
    if (seconds >= 3600)
        return std::to_string(seconds / 3600) + "h";
    if (seconds >= 60)
        return std::to_string(seconds / 60) + "m";
    return std::to_string(seconds) + "s";
}

// Returns the opening time of this slot's crate as text, and as a side effect shows or hides
// openTimeObject by whether that time is above 0. Without a queue, a crate at this index or a
// configuration for it, the text is empty and the object is left alone.
std::string LootCrateSlot::TimeParser() {
    const CrateOpeningSequence* queue = Queue();
    if (!queue || SlotIndex < 0 || SlotIndex >= static_cast<int>(queue->CratesInQueue.size()))
        return {};
    const LootCrateConfig* crate =
        LootHandler::config
            ? LootHandler::config->GetCrateData(queue->CratesInQueue[static_cast<std::size_t>(SlotIndex)])
            : nullptr;
    if (!crate)
        return {};
    SetActive(openTimeObject, crate->OpeningTime > 0);
    return OpeningTimeText(crate->OpeningTime);
}

// The index goes out unchecked, even from an empty slot when this runs as a command; the views
// limit clicks only through the button.
void LootCrateSlot::SlotClicked() {
    if (LootHandler::Instance)
        LootHandler::Instance->CrateSlotClicked(SlotIndex);
}

void LootCrateSlot::Shine() {
    // Stops a loop that still runs, so that there is one at most and KillShine can reach it
    // through the handle.
    KillShine();
    ShineEffectInstance = StartRoutine(ShineLoop());
}

void LootCrateSlot::KillShine() {
    if (ShineEffectInstance)
        ShineEffectInstance.Stop();
    ShineEffectInstance = {};
}

// Plays at 1.5 s, 4.5 s, 7.5 s and so on. The loop has no end of its own and relies on KillShine.
engine::Routine LootCrateSlot::ShineLoop() {
    co_await engine::Seconds(ShineDelay);
    for (;;) {
        if (shineEffect)
            shineEffect->Play();
        co_await engine::Seconds(ShineInterval);
    }
}

void Describe(engine::TypeBuilder<LootCrateSlot::View>& type) {
    // The names are plain strings, so renaming an enumerator does not change them.
    type.Name("Holdvane.LootCrateSlot.View");
    using View = LootCrateSlot::View;
    type.Value("Empty", View::Empty)
        .Value("Waiting", View::Waiting)
        .Value("Timer", View::Timer)
        .Value("Ready", View::Ready)
        .Value("ActiveIdle", View::ActiveIdle);
}

// Registers the parts that are set up from outside. The fields filled at run time, such as
// closedPicture, timer and booster, are left out.
void LootCrateSlot::Describe(engine::TypeBuilder<LootCrateSlot>& type) {
    type.Name("Holdvane.LootCrateSlot");
    type.Base<engine::Component>();
    type.Field("SlotIndex", &LootCrateSlot::SlotIndex);
    type.Field("button", &LootCrateSlot::button);
    type.Field("CrateImage", &LootCrateSlot::CrateImage);
    type.Field("Background", &LootCrateSlot::Background);
    type.Field("TimerLabel", &LootCrateSlot::TimerLabel);
    type.Field("openTimeObject", &LootCrateSlot::openTimeObject);
    type.Field("openTime", &LootCrateSlot::openTime);
    type.Field("outline", &LootCrateSlot::outline);
    type.Field("outlineBlack", &LootCrateSlot::outlineBlack);
    type.Field("TimerObject", &LootCrateSlot::TimerObject);
    type.Field("OpenObject", &LootCrateSlot::OpenObject);
    type.Field("unlockButton", &LootCrateSlot::unlockButton);
    type.Field("shineEffect", &LootCrateSlot::shineEffect);
    type.Field("openedPicture", &LootCrateSlot::openedPicture);
    type.Command("CurrentView", &LootCrateSlot::CurrentView);
    type.Command("SlotClicked", &LootCrateSlot::SlotClicked);
}

// The row.

void LootCrateSlotsUI::OnStart() {
    Initialize();
}

// Builds the row, subscribes to the loot module and shows the current queue. It is meant to run
// once, from OnStart: clearing the list forgets earlier slots without destroying their objects.
void LootCrateSlotsUI::Initialize() {
    handler = LootHandler::Instance;
    slots.clear();
    const int count = LootHandler::config ? LootHandler::config->CrateSlotsCount : 4;
    if (slotTemplate)
        for (int index = 0; index < count; ++index) {
            // The copy starts inactive so that its SlotIndex is set before OnEnable refreshes it;
            // it is activated at the end of the pass.
            engine::SceneObject& copy = engine::Instantiate(
                *slotTemplate, engine::Placement{.parent = engine::Ref(GetTransform()), .active = false});
            copy.SetName("Slot" + std::to_string(index + 1));
            auto slot = copy.GetComponent<LootCrateSlot>();
            // A copy without the slot component stays inactive, and its index is not given to
            // another.
            if (!slot)
                continue;
            slot->SlotIndex = index;
            slots.push_back(slot);
            copy.SetActive(true);
        }
    if (!handler)
        return;
    // One handler serves all four events, because a slot works out its look from the queue and not
    // from what happened.
    for (auto* event : {&handler->CrateSlotsModified, &handler->CrateTimerStarted, &handler->CrateOpened,
                        &handler->CrateTimerFinished})
        event->Add(this, &LootCrateSlotsUI::Handler_CrateSlotsModified);
    // Changes made before the subscription sent no event to this row, so it refreshes once by
    // itself.
    if (handler->OpeningSequence())
        Handler_CrateSlotsModified(*handler->OpeningSequence());
}

void LootCrateSlotsUI::OnDestroy() {
    // Compares the stored pointer with the current module before using it: if that module has been
    // replaced or is gone, its events are not touched.
    if (!handler || LootHandler::Instance != handler)
        return;
    for (auto* event : {&handler->CrateSlotsModified, &handler->CrateTimerStarted, &handler->CrateOpened,
                        &handler->CrateTimerFinished})
        event->RemoveAll(this);
}

void LootCrateSlotsUI::Handler_CrateSlotsModified(CrateOpeningSequence& sequence) {
    for (const auto& slot : slots)
        if (slot)
            slot->Refresh(sequence);
}

// Awards just into an empty queue, so a second call while the first crate is still there adds
// nothing. A module without a queue counts as empty.
void LootCrateSlotsUI::AwardTutorialCrate(std::string crateID) {
    const CrateOpeningSequence* queue = Queue();
    if (LootHandler::Instance && (!queue || queue->CratesInQueue.empty()))
        LootHandler::Instance->AwardCrate(crateID);
}

void LootCrateSlotsUI::AwardDebugCrate() {
    using Analytics = ExponeaImplementation::ExponeaWrapper;
    // Set ahead of the award, so that the source is in place when AwardCrate runs.
    Analytics::SetCrateSource(ExponeaImplementation::CrateSources::DebugButton);
    if (!LootHandler::Instance)
        return;
    // During the event its own crate is awarded; without event data the random choice below
    // applies.
    if (SpecialEventModule::Xmas())
        if (const SpecialEventData* event = SpecialEventModule::Instance()->GetEventData()) {
            LootHandler::Instance->AwardCrate(event->crateID);
            return;
        }
    // A draw of 0.7 gives 3.5 and so index 3. The clamp keeps a draw of exactly 1, which would
    // give 5, on the last index.
    const int index = std::clamp(static_cast<int>(5 * CustomRandom::Float()), 0, 4);
    LootHandler::Instance->AwardCrate(std::string(cratesIDs[static_cast<std::size_t>(index)]));
}

namespace {

constexpr int DebugAwardCount = 5;

/// A tier of 2 to 4 from the default stream.
int DebugItemTier() {
    // The cast cuts off the fraction: a draw of 0.5 gives 1.5, then 1, and so tier 3.
    return static_cast<int>(3 * CustomRandom::Float()) + 2;
}

} // namespace

void LootCrateSlotsUI::AwardDebugWheels() {
    ExponeaImplementation::ExponeaWrapper::SetRewardSource(ExponeaImplementation::RewardSources::DebugButton);
    for (int i = 0; i < DebugAwardCount; ++i)
        RandomizedItemDataBase::GenerateRandomItem(RandomizedItemTypes::Wheel, DebugItemTier(), 3, 1, "",
                                                   std::string(RandomizedItemDataBase::PlayerContainer));
}

void LootCrateSlotsUI::AwardDebugHubs() {
    ExponeaImplementation::ExponeaWrapper::SetRewardSource(ExponeaImplementation::RewardSources::DebugButton);
    for (int i = 0; i < DebugAwardCount; ++i) {
        const int tier = DebugItemTier();
        // Between 2 and the tier: for tier 4 a draw of 0.7 gives 0.7 * 2 + 2 = 3.4, rounded to 3.
        // Tier 2 gives 2 whatever the draw.
        const int total = engine::RoundToInt(engine::Clamp01(CustomRandom::Float()) * static_cast<float>(tier - 2) + 2);
        // The empty slots are a share of the hub's entries, never more than all of them.
        const int emptySlots =
            std::min(total, engine::RoundToInt(engine::Clamp01(CustomRandom::Float()) * static_cast<float>(tier)));
        // The two counts add up to the total, and the minimum above keeps the first from going
        // negative. With a total of 3 at tier 4, a draw of 0.9 gives 3.6, rounded to 4 and cut to
        // 3, which leaves 0 and 3.
        RandomizedItemDataBase::GenerateRandomItem(RandomizedItemTypes::WheelHub, tier, total - emptySlots, emptySlots,
                                                   "", std::string(RandomizedItemDataBase::PlayerContainer));
    }
}

// The argument is a draw cut to a whole number, so 0.6 gives 2.4 and passes 2.
void LootCrateSlotsUI::AwardDebugMods() {
    ExponeaImplementation::ExponeaWrapper::SetRewardSource(ExponeaImplementation::RewardSources::DebugButton);
    for (int i = 0; i < DebugAwardCount; ++i)
        RandomizedItemDataBaseUtility::GetRandomModifierItem(static_cast<int>(4 * CustomRandom::Float()));
}

void LootCrateSlotsUI::AwardDebugCurrency() {
    ExponeaImplementation::ExponeaWrapper::SetRewardSource(ExponeaImplementation::RewardSources::DebugButton);
    // Without a store only the reward source changes and no currency is added.
    if (Velmoran::Core::Store) {
        Velmoran::Core::Store->AddCurrency("Coins", 500000);
        Velmoran::Core::Store->AddCurrency("Stars", 50000);
    }
}

// Makes the template assignable and the award methods callable by name; the handler and the list
// of slots are filled by Initialize and not registered.
void LootCrateSlotsUI::Describe(engine::TypeBuilder<LootCrateSlotsUI>& type) {
    type.Name("Holdvane.LootCrateSlotsUI");
    type.Base<engine::Component>();
    type.Field("slotTemplate", &LootCrateSlotsUI::slotTemplate);
    type.Command("AwardTutorialCrate", &LootCrateSlotsUI::AwardTutorialCrate);
    type.Command("AwardDebugCrate", &LootCrateSlotsUI::AwardDebugCrate);
    type.Command("AwardDebugWheels", &LootCrateSlotsUI::AwardDebugWheels);
    type.Command("AwardDebugHubs", &LootCrateSlotsUI::AwardDebugHubs);
    type.Command("AwardDebugMods", &LootCrateSlotsUI::AwardDebugMods);
    type.Command("AwardDebugCurrency", &LootCrateSlotsUI::AwardDebugCurrency);
}

} // namespace holdvane
