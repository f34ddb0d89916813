/*
 * Takes a prize from its appearance through the spending of a key to the granted reward. Enable
 * locks the prize while it scales in; OpenPadlock then takes a key and starts the dissolves, and
 * the end of the first one grants the reward and raises `Opened`, whose arguments fit
 * ChanceForObject's check. Two flags keep the order: `opened` blocks the button, and
 * `rewardPending` lets each opening pay out once. The key count belongs to the screen, and prizes
 * follow it through its event.
 */
#include "worldmap/endscreens/end_prize.h"

#include "engine/canvas/image.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/logging/log.h"
#include "menus/widgets/auto.h"
#include "progression/loot/loot_crate_item.h"
#include "progression/records/achievements_buttom_animation.h"
#include "services/analytics/exponea_wrapper.h"
#include "ui/controls/label.h"
#include "worldmap/endscreens/end_screen.h"

namespace holdvane {

using namespace ExponeaImplementation;

namespace {

void PlaySound(const std::string& key) {
    if (!key.empty() && Velmoran::Core::Audio)
        Velmoran::Core::Audio->Play(key);
}

} // namespace

void EndPrize::AssignScreen(EndScreen& owner) {
    // Leaves the previous screen first, so a second call, even with the same screen, does not
    // leave two handlers behind.
    if (screen)
        screen->KeysValueChanged.RemoveAll(this);
    screen = owner;
    owner.KeysValueChanged.Add(this, &EndPrize::OnKeysChanged);
}

void EndPrize::OnDestroy() {
    if (screen)
        screen->KeysValueChanged.RemoveAll(this);
}

void EndPrize::OnKeysChanged(int value) {
    if (background)
        background->SetColor(value < 1 ? disabledColor : activeColor);
}

void EndPrize::Enable() {
    // Two running copies would both drive the scale and clear `opened` at different times.
    StopRoutine("AppearAnimation");
    StartRoutine(AppearAnimation());
}

engine::Routine EndPrize::AppearAnimation() {
    opened = true;
    // A dissolve left over from an earlier opening can no longer pay out after this.
    rewardPending = false;
    PlaySound(snd_Appear);
    if (closed)
        closed->SetActive(true);
    for (const auto& dissolve : dissolvingEffects)
        if (dissolve) {
            dissolve->Stop();
            dissolve->SetProgress(0);
        }
    // AssignScreen only subscribes, so the tint is brought up to date here without waiting for the
    // next key change.
    OnKeysChanged(screen ? screen->Keys() : 0);
    engine::Transform& transform = Object().GetTransform();
    transform.SetLocalScale(engine::Vector3(1));
    if (outline)
        outline->SetColor(activeColor);
    // Advances per frame, not by time: 33 steps reach 0.99, and the 34th gives 1.02, which is
    // clamped to 1 for the easing.
    for (float position = 0; position < 1;) {
        position += 0.03f;
        const float eased = AutoEase::ElasticOut(std::min(position, 1.f));
        transform.SetLocalScale({eased, eased, 0});
        co_await engine::NextFrame();
    }
    // Only now does the button work; until here OpenPadlock returns at once.
    opened = false;
}

void EndPrize::ShakePadlock() {
    if (padlockEffect)
        padlockEffect->Play();
}

void EndPrize::OpenPadlock() {
    if (opened)
        return;
    if (!closed || !closed->ActiveInHierarchy()) {
        Velmoran::Log::Info("Not active");
        return;
    }
    // Without a key nothing changes but the shake, so the player can try again once a key arrives.
    if (!screen || screen->Keys() < 1) {
        Velmoran::Log::Info("Not enough keys");
        if (screen)
            screen->ShakeKey();
        return;
    }
    // Set before the key is taken, so another tap cannot spend a second one. It stays set until
    // the next Enable has finished.
    opened = true;
    screen->SetKeys(screen->Keys() - 1);
    PlaySound(snd_Open);
    rewardPending = true;
    bool first = true;
    for (const auto& dissolve : dissolvingEffects) {
        if (!dissolve)
            continue;
        // Only the first effect that exists reports its end. Removing the handler before adding it
        // keeps a prize that is opened again after another Enable from being called twice.
        if (first) {
            dissolve->PlayFinished.RemoveAll(this);
            dissolve->PlayFinished.Add(this, &EndPrize::OnFirstDissolveFinished);
            first = false;
        }
        dissolve->Play();
        PreparePrize();
    }
    // Without a cover to dissolve the reward is there at once.
    if (first)
        OnFirstDissolveFinished();
}

void EndPrize::OnFirstDissolveFinished() {
    if (!rewardPending)
        return;
    rewardPending = false;
    // With an empty list the loop in OpenPadlock prepared nothing, so the reward is worked out
    // here before it is granted.
    if (dissolvingEffects.empty() || !dissolvingEffects.front())
        PreparePrize();
    GrantReward();
    if (closed)
        closed->SetActive(false);
    // This copy keeps the item alive and the argument unchanged, even if a handler of `Opened`
    // gives the prize another item.
    const auto item = prizeItem;
    Opened.Raise(item, *this);
}

void EndPrize::PreparePrize() {
    if (!prizeItem) {
        Velmoran::Log::Error("No prize assigned");
        return;
    }
    prizeItem->CalculateReward(0, 1);
    // An item without a picture of its own keeps the prize's default one.
    if (auto sprite = prizeItem->GetVisual2DInstance(); prizeImage && sprite)
        prizeImage->SetSprite(std::move(sprite));
    if (prizeAmmount)
        prizeAmmount->SetTextDirectly(std::to_string(prizeItem->DisplayAmount()));
}

// The analytics details are filled in before ReportSpending, and the price of 1 matches the one
// key taken in OpenPadlock.
void EndPrize::GrantReward() {
    ExponeaWrapper::SetRewardSource(RewardSources::EndScreenGotcha);
    ExponeaWrapper::SetSpendingItem("GotchaPrize");
    ExponeaWrapper::SetSpendingSource(SpendingSources::EndScreenGotcha);
    ExponeaWrapper::SetSpendingLocation(SpendingLocations::EndScreen);
    ExponeaWrapper::SetSpendingPrice(1);
    ExponeaWrapper::SetSpendingType("GotchaKey");
    ExponeaWrapper::ReportSpending();
    if (prizeItem)
        prizeItem->GrantReward();
}

void EndPrize::SetGlow(bool on) {
    if (animation)
        animation->SetEnabled(on);
}

void EndPrize::Describe(engine::TypeBuilder<EndPrize>& type) {
    type.Name("Holdvane.UI.EndPrize");
    type.Base<engine::Component>();
    type.Field("closed", &EndPrize::closed);
    type.Field("dissolvingEffects", &EndPrize::dissolvingEffects);
    type.Field("padlockEffect", &EndPrize::padlockEffect);
    type.Field("prizeImage", &EndPrize::prizeImage);
    type.Field("prizeAmmount", &EndPrize::prizeAmmount);
    type.Field("background", &EndPrize::background);
    type.Field("outline", &EndPrize::outline);
    type.Field("activeColor", &EndPrize::activeColor);
    type.Field("disabledColor", &EndPrize::disabledColor);
    type.Field("bigPrizeColor", &EndPrize::bigPrizeColor);
    type.Field("animation", &EndPrize::animation);
    type.Field("snd_Appear", &EndPrize::snd_Appear);
    type.Field("snd_Open", &EndPrize::snd_Open);
    type.Command("OpenPadlock", &EndPrize::OpenPadlock);
    // Returns `opened`, so it is true during the appearance and after opening, and false while the
    // padlock waits for a key.
    type.Command("IsLocked", &EndPrize::IsLocked);
}

// Compares pointers, not contents: a different item object with the same reward does not tick. An
// empty `crateItem` never matches, not even a prize without an item.
void ChanceForObject::CheckIfPrizeCollected(const std::shared_ptr<LootCrateItem>& item, EndPrize& prize) {
    if (!crateItem || item != crateItem)
        return;
    if (ok)
        ok->SetActive(true);
    if (effect)
        effect->Play();
    // AppearAnimation puts the outline back to `activeColor` when the prize is shown again.
    if (prize.outline)
        prize.outline->SetColor(prize.bigPrizeColor);
    prize.SetGlow(true);
    PlaySound("chance_check");
    if (animation)
        animation->SetEnabled(true);
}

// The advertised item itself is kept; SetCrateItem replaces it.
void ChanceForObject::Reset() {
    if (widget)
        widget->SetActive(false);
    if (ok)
        ok->SetActive(false);
    if (animation)
        animation->SetEnabled(false);
}

void ChanceForObject::Describe(engine::TypeBuilder<ChanceForObject>& type) {
    type.Name("Holdvane.UI.ChanceForObject");
    type.Field("widget", &ChanceForObject::widget);
    type.Field("label", &ChanceForObject::label);
    type.Field("image", &ChanceForObject::image);
    type.Field("ok", &ChanceForObject::ok);
    type.Field("effect", &ChanceForObject::effect);
    type.Field("animation", &ChanceForObject::animation);
}

} // namespace holdvane
