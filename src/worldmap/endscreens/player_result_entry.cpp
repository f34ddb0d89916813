/*
 * Fills the rows of two result lists. A PlayerResultEntry is filled in two steps: AssignResult
 * clears the row, remembers the result, the screen and the number of players, and writes place,
 * name, score and streak badge; AssignRewards then works from those remembered values, so it has
 * to come second. The row holds a plain pointer to the result and does not own it, so the result
 * must live as long as the row is used. EndScreenPlayerListEntry remembers nothing and gets its
 * whole content in one call.
 */
#include "worldmap/endscreens/player_result_entry.h"

#include "app/persistence/sprite_handler.h"
#include "async/client/player_profile.h"
#include "engine/canvas/image.h"
#include "engine/math/color.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_object_utility.h"
#include "foundation/util/text_utils.h"
#include "garage/cars/currency_helper.h"
#include "match/collections_manager.h"
#include "match/rules/game_mode_result.h"
#include "multiplayer/player_entity.h"
#include "progression/live/battle_loop_handler.h"
#include "ui/controls/label.h"
#include "ui/controls/label_utility.h"
#include "worldmap/endscreens/battles_end_screen.h"

namespace holdvane {

namespace {

// The highest streak level asked for; the collection names run from "KillMultiplier1" to
// "KillMultiplier5".
constexpr int KillMultiplierLevels = 5;

} // namespace

void PlayerResultEntry::AssignResult(GameModeResult& result, const std::string& displayResult,
                                     BattlesEndScreen& screen) {
    // Rewards and the badge are only ever switched on further down, so whatever an earlier result
    // left visible has to go first.
    Reset();
    players = screen.Players();
    endScreen = screen;
    playerResult = &result;
    const std::shared_ptr<PlayerEntity>& entity = result.Entity();
    // A disconnected player's row gets neither colour nor highlight, but its place, name and score
    // are still written.
    if (entity && !result.Disconnected) {
        if (avatarBck)
            avatarBck->SetColor(entity->EntityColor);
        if (entity->IsLocalPlayer())
            SetActive(highlightResult, true);
    }
    // The chest keeps the picture it has when no closed crate visual is found for the league.
    if (chestImage && BattleLoopHandler::Instance())
        if (auto sprite =
                EndScreen::GetCrateClosedVisuals(BattleLoopHandler::Instance()->GetDMLeagueAppropriateCrateForWin()))
            chestImage->sprite = std::move(sprite);
    SetText(placement, std::to_string(result.FinalPlace));
    if (entity) {
        const bool typed = QORVX::PlayerProfile::IsNameManualySet();
        SetText(playerName,
                entity->IsLocalPlayer() && !typed ? Velmoran::TextUtils::GetLocale("youText") : entity->QORVXName);
    }
    if (!displayResult.empty())
        SetText(score, displayResult);

    // The loop does not stop at the first level without an entry, so the last level found wins:
    // counts at levels 1 and 3 but not 2 give 3.
    int highest = 0;
    if (const auto collections = CollectionsManager::Instance(); collections && entity)
        for (int level = 1; level <= KillMultiplierLevels; ++level)
            if (collections->GetEntityCollectionCount(entity.get(), "KillMultiplier" + std::to_string(level)) >= 1)
                highest = level;
    if (highest > 0) {
        SetActive(killMultiplierObject, true);
        // Levels start at 1 and the sprite list at 0, so level 3 takes entry 2. With a shorter
        // list the badge still shows, with the icon it already has.
        if (killMultiplierIcon && highest - 1 < static_cast<int>(killMultiplierSprite.size()))
            killMultiplierIcon->sprite =
                SpriteHandler::GetSprite(killMultiplierSprite[static_cast<std::size_t>(highest - 1)]);
    }
}

// Only switches things on and relies on the Reset in AssignResult for the rest. Without a screen
// the key and coin counts are 0 and both stay hidden.
void PlayerResultEntry::AssignRewards(int place) {
    // Whoever left the match before its end is paid nothing for the place that he is listed in.
    if (playerResult && (playerResult->LeftEarly() || playerResult->Disconnected))
        return;
    // A place of 0 or less is treated as first here and gets the chest too.
    if (place <= 1) {
        SetActive(chest, true);
        SetText(chestLabel, "1");
    }
    const int keyCount = endScreen ? endScreen->KeysCount(place) : 0;
    if (keyCount > 0) {
        SetActive(keys, true);
        SetText(keysLabel, std::to_string(keyCount));
    }
    int coinCount = endScreen ? endScreen->CoinsForPlace(place, players) : 0;
    // The player's own row shows what arrives in its balance; the bots' get no booster.
    if (playerResult && playerResult->Entity() && playerResult->Entity()->IsLocalPlayer())
        coinCount =
            static_cast<int>(CurrencyHelper::AmountArriving(std::string(CurrencyHelper::SoftCurrency), coinCount));
    if (coinCount >= 1) {
        SetActive(coins, true);
        SetText(coinsLabel, std::to_string(coinCount));
    }
}

// Forgets the result and hides the optional parts, but leaves texts and sprites as they are;
// AssignResult writes those.
void PlayerResultEntry::Reset() {
    playerResult = nullptr;
    SetActive(highlightResult, false);
    for (const auto& label : {placement, score, playerName})
        if (label)
            label->SetColor(engine::Color::white);
    SetActive(chest, false);
    SetActive(keys, false);
    SetActive(coins, false);
    SetActive(killMultiplierObject, false);
}

void PlayerResultEntry::SetRowActive(bool active) {
    // The parent is switched, not the row itself; a row without a parent is left alone.
    if (const auto parent = Object().GetTransform().Parent())
        parent->Object().SetActive(active);
}

void PlayerResultEntry::Describe(engine::TypeBuilder<PlayerResultEntry>& type) {
    type.Name("Holdvane.UI.PlayerResultEntry");
    type.Base<engine::Component>();
    type.Field("avatarBck", &PlayerResultEntry::avatarBck);
    type.Field("placement", &PlayerResultEntry::placement);
    type.Field("score", &PlayerResultEntry::score);
    type.Field("playerName", &PlayerResultEntry::playerName);
    type.Field("highlightResult", &PlayerResultEntry::highlightResult);
    type.Field("chest", &PlayerResultEntry::chest);
    type.Field("chestLabel", &PlayerResultEntry::chestLabel);
    type.Field("chestImage", &PlayerResultEntry::chestImage);
    type.Field("keys", &PlayerResultEntry::keys);
    type.Field("keysLabel", &PlayerResultEntry::keysLabel);
    type.Field("coins", &PlayerResultEntry::coins);
    type.Field("coinsLabel", &PlayerResultEntry::coinsLabel);
    type.Field("killMultiplierObject", &PlayerResultEntry::killMultiplierObject);
    type.Field("killMultiplierIcon", &PlayerResultEntry::killMultiplierIcon);
    type.Field("killMultiplierSprite", &PlayerResultEntry::killMultiplierSprite);
}

// Rows are reused for other players, so all medals go off before one goes on. The medal counts
// from 0: VoxelEndScreenWindow passes the final place minus 1, so first place shows medals[0],
// while fourth place gives 3 and shows none.
void EndScreenPlayerListEntry::SetContent(const std::string& name, const std::string& result, int medal,
                                          const engine::Color& color) {
    for (const auto& object : medals)
        SetActive(object, false);
    for (const auto& [label, text] : {std::pair{playerName, name}, std::pair{playerResult, result}})
        if (label) {
            label->SetTextDirectly(text);
            label->SetColor(color);
        }
    if (medal >= 0 && medal <= 2 && medal < static_cast<int>(medals.size()))
        SetActive(medals[static_cast<std::size_t>(medal)], true);
}

void EndScreenPlayerListEntry::Describe(engine::TypeBuilder<EndScreenPlayerListEntry>& type) {
    type.Name("Holdvane.UI.EndScreenPlayerListEntry");
    type.Base<engine::Component>();
    type.Field("playerName", &EndScreenPlayerListEntry::playerName);
    type.Field("playerResult", &EndScreenPlayerListEntry::playerResult);
    type.Field("medals", &EndScreenPlayerListEntry::medals);
}

} // namespace holdvane
