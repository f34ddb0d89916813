/*
 * Shows a hint suited to the current game mode and swaps it at a fixed interval while the
 * component is enabled. `OnEnable` empties the display, loads a first hint and starts the routine
 * that loads the following ones. Each load first brings the list of matching hints up to date and
 * then draws one by weight. The list is kept between loads and rebuilt only when the category
 * changes.
 */
#include "match/hints/hints.h"

#include "app/states/gameplay_state.h"
#include "engine/canvas/image.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_of.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/states/state_service.h"
#include "match/game_config.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "match/level_loader.h"
#include "progression/loot/custom_random.h"
#include "ui/controls/label.h"

namespace holdvane {

namespace {

constexpr float RefreshPeriod = 5.5f; // s of real time

bool IsUniversal(const std::string& name) {
    return name.empty() || name == "None";
}

} // namespace

bool HintCategory::IsMatching(const HintCategory& other) const {
    // A universal name on either side is enough: a "Race" hint fits the category "None" and a hint
    // without a mode fits "Race", but a "Race" hint does not fit "Score".
    return gameMode == other.gameMode || IsUniversal(gameMode) || IsUniversal(other.gameMode);
}

std::string HintsLoader::GetCurrentCategory() {
    if (!LevelLoader::IsLevelLoading() && !GameplayState::IsInGame())
        return "None";
    // The mode is kept by the rules outside the match scene, so it is known as soon as the loading screen comes up,
    // while the match's rules manager is still to be loaded with that scene; asking for the manager first gave every
    // load from the menu the hints of all modes, a race's among a battle's.
    std::string category = engine::EnumName(GameRules::GetGameModeType());
    // A level's own category replaces the mode's name entirely, so hints of that mode appear there
    // only if they are universal or the level's category is.
    if (std::string own; GameConfigDataManager::TryGetCustomParameterForCurrentLevel("HintCategory", own))
        category = own;
    return category;
}

void HintsLoader::OnEnable() {
    if (!announced) {
        announced = true;
        engine::LogError("{}", InitNotice);
    }
    // Emptied first, as the load below can return without showing anything and would leave the
    // previous text and icon in view.
    Clear();
    LoadHint();
    refreshing = StartRoutine(Refresh());
}

void HintsLoader::OnDisable() {
    refreshing.Stop();
}

engine::Routine HintsLoader::Refresh() {
    for (;;) {
        // Waits before loading, since `OnEnable` has already shown the first hint.
        co_await engine::RealSeconds(RefreshPeriod);
        LoadHint();
    }
}

void HintsLoader::Clear() {
    if (label)
        label->SetTextDirectly("");
    if (icon)
        icon->Object().SetActive(false);
}

void HintsLoader::LoadHint() {
    const auto states = Velmoran::Core::GetService<Velmoran::States::StateService>();
    // During the initial state, or with no state active, the display is left alone; the routine
    // tries again at its next turn.
    if (!states || !states->Active() || states->Active()->Identifier == initStateName)
        return;
    UpdateCurrentHints();
    UseRandomHint();
}

void HintsLoader::UpdateCurrentHints() {
    // Fetched once and then kept. While the configuration is not available, each load asks again.
    if (!hintsConfig && Velmoran::Core::Config)
        hintsConfig = Velmoran::Core::Config->GetConfigNode<HintsConfigNode>(HintsConfigNode::ConfigKey);
    if (!hintsConfig)
        return;
    const HintCategory category{GetCurrentCategory()};
    if (category == currentHintsCategory)
        return;
    // Remembered together with the rebuilt list, because the comparison above relies on the two
    // belonging together.
    currentHintsCategory = category;
    currentHintLocales.clear();
    for (const Hint& hint : hintsConfig->hints)
        if (hint.hintCategory.IsMatching(category))
            currentHintLocales.push_back(hint);
}

void HintsLoader::UseRandomHint() {
    if (currentHintLocales.empty())
        return;
    // Filled in the order of the hints, so that the drawn index fits both lists. The last hint is
    // not excluded, so the same one can come up twice running.
    std::vector<float> weights;
    weights.reserve(currentHintLocales.size());
    for (const Hint& hint : currentHintLocales)
        weights.push_back(hint.chance);
    const int picked = CustomRandom::IndexWithWeights(weights);
    // Keeps the index within the list: with three hints, -1 becomes 0 and 5 becomes 2. The check
    // for an empty list above is needed for this too, as the upper bound would be -1.
    Hint& hint = currentHintLocales[static_cast<std::size_t>(std::clamp<int>(picked, 0, int(weights.size()) - 1))];
    if (label)
        label->SetText(hint.hintLocaleKey);
    if (icon) {
        const std::shared_ptr<engine::Sprite> sprite = hint.sprite.GetSprite();
        // A hint without a picture hides the icon, so the previous hint's sprite does not show
        // beside the new text.
        if (sprite)
            icon->SetSprite(sprite);
        icon->Object().SetActive(sprite != nullptr);
    }
}

void HintCategory::Describe(engine::TypeBuilder<HintCategory>& type) {
    type.Field("gameMode", &HintCategory::gameMode);
}

void Hint::Describe(engine::TypeBuilder<Hint>& type) {
    type.Field("hintLocaleKey", &Hint::hintLocaleKey)
        .Field("sprite", &Hint::sprite)
        .Field("chance", &Hint::chance)
        .Field("hintCategory", &Hint::hintCategory);
}

void HintsConfigNode::Describe(engine::TypeBuilder<HintsConfigNode>& type) {
    type.Base<Velmoran::Config::ConfigNode>()
        .Field("hints", &HintsConfigNode::hints)
        .Field("categories", &HintsConfigNode::categories);
}

void HintsLoader::Describe(engine::TypeBuilder<HintsLoader>& type) {
    type.Base<engine::Component>()
        .Field("label", &HintsLoader::label)
        .Field("icon", &HintsLoader::icon)
        .Field("initStateName", &HintsLoader::initStateName);
}

} // namespace holdvane
