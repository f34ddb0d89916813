/*
 * Turns a placement in the daily ranking into a popup and pays its prize when the popup is closed.
 * The three-argument Show picks medal, tint and text, then has SetPrizes look the tier up in the
 * configured reward table and keep the crate, coins and gems in the popup's own fields. Those
 * fields wait behind prizePending until HidePopup hands them to the loot module and the store.
 * Closing runs through showEffect played backwards, whose end calls Hide. A HidePopup with no Show
 * before it closes the window and gives nothing.
 */
#include "progression/daily/daily_challenge_popup.h"

#include "app/persistence/sprite_handler.h"
#include "app/widgets/color_palettes.h"
#include "engine/canvas/image.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_object_utility.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/logging/log.h"
#include "progression/daily/daily_challenge_config.h"
#include "progression/daily/daily_challenge_loop_handler.h"
#include "progression/loot/custom_random.h"
#include "progression/loot/loot_handler.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"
#include "worldmap/endscreens/end_screen.h"

namespace holdvane {

using Velmoran::Core;
using Velmoran::Log;

namespace {

constexpr std::string_view BackgroundWindow = "Background";
constexpr std::string_view SoftCurrency = "Coins";
constexpr std::string_view HardCurrency = "Stars";

} // namespace

void DailyChallengePopup::Show(bool isWorld, int prizeTier, int placement) {
    SetActive(worldIcon, isWorld);
    SetActive(countryIcon, !isWorld);
    // This copy serves the pictures alone. For prizeTier 5 the test 5 >= TierCount makes
    // pictureTier 0, while SetPrizes below still looks for entry 5 of the table.
    int pictureTier = prizeTier;
    if (pictureTier < 0 || pictureTier >= TierCount) {
        Log::Error("LeagueID out of range set to 0 was: " + std::to_string(prizeTier));
        pictureTier = 0;
    }
    // The colour and medal lists can be shorter than TierCount, so their lengths are tested apart
    // from the range check above. With three colours, tier 3 logs an error and the plate keeps the
    // tint it had.
    if (pictureTier >= static_cast<int>(lightColors.size()))
        Log::Error("League higher than Colors Length. League: " + std::to_string(prizeTier));
    else if (tier)
        tier->SetColor(lightColors[static_cast<std::size_t>(pictureTier)]);
    if (rewardTextLabel) {
        rewardTextLabel->SetParameter(0, std::to_string(placement));
        rewardTextLabel->SetLocalizedStringKey(rewardTextLocale);
    }
    if (pistone && pictureTier < static_cast<int>(pistones.size()))
        pistone->SetSprite(SpriteHandler::GetSpriteFromDefaultAtlas(pistones[static_cast<std::size_t>(pictureTier)]));

    const auto config = DailyChallengeLoopHandler::Config();
    const ChallengeEventRewards* table =
        config ? config->FindRewards(isWorld ? DailyChallengeLoopConfigNode::WorldRewardsID
                                             : DailyChallengeLoopConfigNode::CountryRewardsID)
               : nullptr;
    // Without a configuration or a matching table an empty one goes in. SetPrizes then logs an
    // error for whatever tier it gets and leaves nothing to give, but the placement is still
    // shown.
    SetPrizes(table ? *table : ChallengeEventRewards{}, prizeTier);
    prizePending = true;
    // Without arguments this is the window's own Show, not a recursion.
    Show();
    if (showEffect) {
        // Closed by playing the effect backwards: its end hides the popup.
        showEffect->PlayReverseFinished.RemoveAll(this);
        // The popup can be shown many times, and each showing adds this handler; without the
        // removal just before, Hide would run once for every past showing.
        showEffect->PlayReverseFinished.Add(this, [this] { Hide(); });
        showEffect->Play();
    }
}

void DailyChallengePopup::Initialize() {
    if (const auto palettes = UIColorPaletteConfig::Config(); palettes && !popUpPalette.empty()) {
        if (const auto palette = palettes->GetPalette(popUpPalette)) {
            promotionColor = palette->GetColor(promotionColorID);
            demotionColor = palette->GetColor(demotionColorID);
        }
        // The tier colours are replaced even when the named palette is not found, while the
        // promotion and demotion colours then stay as authored.
        lightColors = UIColorPaletteConfig::LightTierColors();
        darkColors = UIColorPaletteConfig::DarkTierColors();
    }
}

// Clears the previous showing's prizes before the lookup, so that a failed one pays nothing
// instead of the last popup's prize. A table of three entries accepts tiers 0 to 2; tier 3 is
// logged and all three prize objects stay hidden.
void DailyChallengePopup::SetPrizes(const ChallengeEventRewards& table, int prizeTier) {
    crateID.clear();
    coins = 0;
    gems = 0;
    SetActive(cratePrize, false);
    SetActive(coinPrize, false);
    SetActive(gemPrize, false);
    if (prizeTier < 0 || prizeTier >= static_cast<int>(table.challengeRewards.size())) {
        Log::Error("tier was higher than rewards count, index: " + std::to_string(prizeTier));
        return;
    }
    const ChallengeEventReward& prize = table.challengeRewards[static_cast<std::size_t>(prizeTier)];
    if (!prize.LootBoxID.empty()) {
        crateID = prize.LootBoxID;
        SetActive(cratePrize, true);
        // A crate without a picture of its own keeps the popup's plain one.
        if (const auto closed = chestIcon ? EndScreen::GetCrateClosedVisuals(crateID) : nullptr)
            chestIcon->SetSprite(closed);
        if (crateLabel)
            crateLabel->SetTextDirectly("1");
    }
    // Currencies other than these two are passed over. Amounts are assigned, not summed, so of two
    // entries for one currency the later counts.
    for (const CurrencyReward& reward : prize.CurrencyRewards) {
        if (reward.Currency == SoftCurrency) {
            coins = reward.Amount;
            if (coinLabel)
                coinLabel->SetTextDirectly(std::to_string(coins));
        } else if (reward.Currency == HardCurrency) {
            gems = reward.Amount;
            if (gemLabel)
                gemLabel->SetTextDirectly(std::to_string(gems));
        }
    }
    // An amount of 0 or less hides its object, and HidePopup applies the same test before it pays.
    SetActive(coinPrize, coins > 0);
    SetActive(gemPrize, gems > 0);
}

// The prize is handed over at once, while the effect may still be playing backwards; Hide follows
// when it ends, or directly when there is no effect.
void DailyChallengePopup::HidePopup() {
    if (showEffect)
        showEffect->PlayReverse();
    else
        Hide();
    if (!prizePending)
        return;
    // Cleared before anything is given, so that a call arriving in the middle of the giving finds
    // nothing left to pay.
    prizePending = false;
    // The crate depends on its object being active, which SetPrizes arranges; coins and gems
    // depend on their amounts alone.
    if (cratePrize && cratePrize->ActiveSelf() && !crateID.empty()) {
        if (LootHandler::Instance)
            LootHandler::Instance->AwardCrate(crateID);
        else
            Log::ErrorFormat("The daily challenge's crate '{0}' cannot be given: the loot module is not running",
                             crateID);
    }
    if (Core::Store) {
        if (coins > 0)
            Core::Store->AddCurrency(std::string(SoftCurrency), coins);
        if (gems > 0)
            Core::Store->AddCurrency(std::string(HardCurrency), gems);
    }
}

// Goes through the real Show, so closing this popup pays what the configuration holds for the
// drawn tier.
void DailyChallengePopup::DebugShow() {
    const bool world = CustomRandom::Float() < 0.5f;
    // Gives from up to, but not including, to. Uniform(0, 3) with a draw of 0.5 is 0 + int(1.5) =
    // 1; a draw of 1 would reach 3, which the clamp brings back to 2.
    const auto Uniform = [](int from, int to) {
        return std::clamp(from + static_cast<int>(CustomRandom::Float() * static_cast<float>(to - from)), from, to - 1);
    };
    int placement = 0;
    if (CustomRandom::Float() < 0.3f)
        placement = Uniform(0, 3);
    else if (CustomRandom::Float() < 0.3f)
        placement = Uniform(3, world ? 25 : 10);
    else
        placement = Uniform(25, 400);
    Show(world, Uniform(0, 3), placement);
}

// The background is a window of its own that has to come and go with the popup. It is looked up
// first, so the popup also works where no such window exists.
void DailyChallengePopup::OnWillShow() {
    if (Core::UI && Core::UI->GetWindow(BackgroundWindow))
        Core::UI->ShowWindow(BackgroundWindow);
    ModalWindow::OnWillShow();
}

void DailyChallengePopup::OnWillHide() {
    if (Core::UI && Core::UI->GetWindow(BackgroundWindow))
        Core::UI->HideWindow(BackgroundWindow);
    ModalWindow::OnWillHide();
}

// The registered names are separate strings: renaming a member leaves its field name as it is.
void DailyChallengePopup::Describe(engine::TypeBuilder<DailyChallengePopup>& type) {
    type.Name("Holdvane.DailyChallengePopup");
    type.Base<Velmoran::UI::ModalWindow>();
    type.Field("tier", &DailyChallengePopup::tier);
    type.Field("pistone", &DailyChallengePopup::pistone);
    type.Field("coinPrize", &DailyChallengePopup::coinPrize);
    type.Field("gemPrize", &DailyChallengePopup::gemPrize);
    type.Field("cratePrize", &DailyChallengePopup::cratePrize);
    type.Field("coinLabel", &DailyChallengePopup::coinLabel);
    type.Field("gemLabel", &DailyChallengePopup::gemLabel);
    type.Field("crateLabel", &DailyChallengePopup::crateLabel);
    type.Field("rewardTextLabel", &DailyChallengePopup::rewardTextLabel);
    type.Field("worldIcon", &DailyChallengePopup::worldIcon);
    type.Field("countryIcon", &DailyChallengePopup::countryIcon);
    type.Field("chestIcon", &DailyChallengePopup::chestIcon);
    type.Field("pistones", &DailyChallengePopup::pistones);
    type.Field("lightColors", &DailyChallengePopup::lightColors);
    type.Field("darkColors", &DailyChallengePopup::darkColors);
    type.Field("showEffect", &DailyChallengePopup::showEffect);
    type.Field("popUpPalette", &DailyChallengePopup::popUpPalette);
    type.Field("promotionColorID", &DailyChallengePopup::promotionColorID);
    type.Field("demotionColorID", &DailyChallengePopup::demotionColorID);
    type.Field("promotionColor", &DailyChallengePopup::promotionColor);
    type.Field("demotionColor", &DailyChallengePopup::demotionColor);
    type.Field("rewardTextLocale", &DailyChallengePopup::rewardTextLocale);
    type.Command("HidePopup", &DailyChallengePopup::HidePopup);
    type.Command("DebugShow", &DailyChallengePopup::DebugShow);
}

} // namespace holdvane
