/*
 * Lets buttons appear in one of several looks and keeps the chosen look in the device's
 * preferences. A manager walks its table of buttons and either has each reload its stored choice
 * or gives each a new one and saves it at once, depending on isFirstTime. The coin video button
 * builds on the same base: its label is recomputed on enabling, on store purchases and on booster
 * changes, and a click starts the video.
 */
#include "garage/widgets/variants.h"

#include "ads/policy/video_behaviour.h"
#include "engine/io/preferences.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "garage/cars/currency_helper.h"
#include "presentation/audio/core_audio_source.h"
#include "progression/loot/custom_random.h"
#include "progression/loot/timed_booster.h"
#include "progression/records/experience_module.h"
#include "services/remoteconfig/remote_parameters.h"
#include "store/store_service_interface.h"
#include "store/video_for_currency.h"
#include "ui/controls/label.h"
#include "ui/core/window.h"

#include <algorithm>
#include <charconv>

namespace holdvane {

using namespace Velmoran;

namespace {

constexpr std::string_view EnableVariants = "ENABLE_VARIANTS";

// The result is a view into the caller's text, so it must not outlive it. Text made up of blanks
// alone gives an empty view.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

void Describe(engine::TypeBuilder<SceneType>& type) {
    type.Value("menu", SceneType::menu).Value("game", SceneType::game).Value("common", SceneType::common);
}

// These names are part of the preferences keys, so changing one would cut buttons off from the
// choices already stored under it. Values other than game and common count as menu.
std::string_view SceneTypeName(SceneType type) {
    switch (type) {
    case SceneType::game: return "game";
    case SceneType::common: return "common";
    default: return "menu";
    }
}

// A variant button.

void Variants::Describe(engine::TypeBuilder<Variants>& type) {
    type.Base<UI::Button>();
    type.Field("ButtonVariants", &Variants::ButtonVariants);
    type.Field("VariantType", &Variants::VariantType);
    type.Field("sceneType", &Variants::sceneType);
    type.Field("windowName", &Variants::windowName);
    type.Field("index", &Variants::index);
    type.Command("SetVariantEnable", &Variants::SetVariantEnable);
    type.Command("SaveVariant", &Variants::SaveVariant);
    type.Command("LoadVariant", &Variants::LoadVariant);
}

void Variants::OnCreate() {
    UI::Button::OnCreate();
    // Inactive parents are searched as well, since the window may not be showing yet when its
    // buttons are created. Outside any window the name is empty.
    const auto window = GetComponentInParent<UI::Window>(engine::Inactive::Include);
    windowName = window ? window->Key() : std::string();
}

// The two parts are joined without a separator: an object named Shop gives Shopgame for the game
// type. Buttons whose objects share a name therefore share one stored choice per type.
std::string Variants::PreferencesKey(SceneType type) const {
    return Object().Name() + std::string(SceneTypeName(type));
}

// An index past the end becomes the last look: with three looks, 7 selects number 2. A negative
// index matches no look, so all are switched off and the stored index stays as it was. With no
// looks at all, only sceneType changes.
void Variants::SetVariantEnable(std::int32_t VariantIndex, SceneType type) {
    const auto count = static_cast<std::int32_t>(ButtonVariants.size());
    const std::int32_t chosen = std::min(VariantIndex, count - 1);
    for (std::int32_t i = 0; i < count; ++i) {
        const bool active = i == chosen;
        // An empty slot is skipped here but can still be the chosen index.
        if (ButtonVariants[static_cast<std::size_t>(i)])
            ButtonVariants[static_cast<std::size_t>(i)]->SetActive(active);
        if (active)
            index = chosen;
    }
    sceneType = type;
}

// Saves the index already limited by SetVariantEnable, so the manager calls this after it, with
// the same type.
void Variants::SaveVariant(SceneType type) {
    engine::Preferences::Shared().SetInt(PreferencesKey(type), index);
}

// A button with nothing stored gets its first look. Going through SetVariantEnable also limits an
// old choice that lies beyond a list shortened since.
void Variants::LoadVariant(SceneType type) {
    SetVariantEnable(engine::Preferences::Shared().GetInt(PreferencesKey(type), 0), type);
}

void Variants::SendVariantDataToServer(SceneType, const std::string&, std::int32_t) {
    Log::Error("Sended");
}

void Variants::OnClick() {
    SendVariantDataToServer(sceneType, Object().Name(), index);
    UI::Button::OnClick();
}

// The manager.

void VariantsManager::Describe(engine::TypeBuilder<VariantsManager>& type) {
    type.Base<engine::Component>();
    type.Field("ExperimentsTable", &VariantsManager::ExperimentsTable);
    type.Field("type", &VariantsManager::type);
    type.Field("variants", &VariantsManager::variants);
    type.Field("isFirstTime", &VariantsManager::isFirstTime);
    type.Command("HandlePluginManagerIsReady", &VariantsManager::HandlePluginManagerIsReady);
}

void VariantsManager::OnStart() {
    // The argument selects the overload with a fixed look; the remote-driven one is reached
    // through HandlePluginManagerIsReady.
    GetVariants(0);
}

// Falls back to the menu parameter for other values, in step with SceneTypeName.
std::string_view VariantsManager::ParameterName(SceneType type) {
    switch (type) {
    case SceneType::game: return "SET_GAME_VARIANT";
    case SceneType::common: return "SET_COMMON_VARIANT";
    default: return "SET_MENU_VARIANT";
    }
}

// Skipped entries leave no gap, so later numbers move forward: "2; x;1;" gives 2 and 1, and the
// second button in the table takes the 1.
std::vector<std::int32_t> VariantsManager::ParseVariants(std::string_view text) {
    std::vector<std::int32_t> values;
    while (true) {
        const auto end = text.find(';');
        const std::string_view piece = Trimmed(text.substr(0, end));
        std::int32_t value = 0;
        const auto [rest, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // The whole piece must be consumed, so "3a" is refused, as is a number too large for 32
        // bits. The test for an empty piece comes first because there is nothing to parse in it.
        if (!piece.empty() && error == std::errc{} && rest == piece.data() + piece.size())
            values.push_back(value);
        if (end == std::string_view::npos)
            break;
        // A separator was found, so end + 1 is at most the length. After a trailing separator the
        // text is empty and the next round ends the loop.
        text.remove_prefix(end + 1);
    }
    return values;
}

// Returns true when the stored looks were applied and the caller has nothing left to choose. While
// isFirstTime is set it touches no button and leaves the choice to the caller.
bool VariantsManager::LoadedAll() {
    if (isFirstTime)
        return false;
    for (const auto& entry : ExperimentsTable)
        if (entry)
            entry->LoadVariant(type);
    return true;
}

void VariantsManager::GetVariants(std::int32_t defaultVariant) {
    // Read for its log only: the fixed default is shown whether or not the experiment runs.
    (void)RemoteParametersUtility::DefaultOffFlag(EnableVariants);
    if (LoadedAll())
        return;
    for (const auto& entry : ExperimentsTable)
        if (entry) {
            // The same number goes to all buttons, but each limits it to its own list, so the
            // values saved can differ.
            entry->SetVariantEnable(defaultVariant, type);
            entry->SaveVariant(type);
        }
    isFirstTime = true;
}

// Unless stored looks are loaded, the flag picks the source: a separate draw for each button when
// on, the remote list when off.
void VariantsManager::GetVariants() {
    const bool enabled = RemoteParametersUtility::DefaultOffFlag(EnableVariants);
    if (LoadedAll())
        return;
    if (enabled) {
        for (const auto& entry : ExperimentsTable)
            if (entry) {
                const int count = static_cast<int>(entry->ButtonVariants.size());
                // The upper bound is at least 1, which keeps the range from being empty for a
                // button without looks. A draw equal to count would still end on the last look.
                entry->SetVariantEnable(CustomRandom::Int(0, std::max(count, 1)), type);
                entry->SaveVariant(type);
            }
    } else if (!ExperimentsTable.empty()) {
        // Without the parameter, variants keeps the values it already holds.
        if (const auto value = RemoteParametersUtility::GetParameter(ParameterName(type)))
            variants = ParseVariants(*value);
        // Values are matched by table position, and an empty slot still uses up its position. With
        // the list 2, 1 and four buttons, the looks are 2, 1, 0, 0.
        for (std::size_t i = 0; i < ExperimentsTable.size(); ++i)
            if (const auto& entry = ExperimentsTable[i]) {
                entry->SetVariantEnable(i < variants.size() ? variants[i] : 0, type);
                entry->SaveVariant(type);
            }
    }
    isFirstTime = true;
}

// The video-for-coins variant.

void VariantsVideoForCoins::Describe(engine::TypeBuilder<VariantsVideoForCoins>& type) {
    type.Base<Variants>();
    type.Field("wideoKey", &VariantsVideoForCoins::wideoKey);
    type.Field("itemValueCountLabel", &VariantsVideoForCoins::itemValueCountLabel);
    type.Field("audioKey", &VariantsVideoForCoins::audioKey);
    type.Command("UpdateValue", &VariantsVideoForCoins::UpdateValue);
}

void VariantsVideoForCoins::OnCreate() {
    Variants::OnCreate();
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.Add(this, &VariantsVideoForCoins::OnPurchased);
    // The amount shown is the one that arrives, doubled while the income booster runs.
    TimedBooster::AnyChanged.Add(this, [this](TimedBooster&) { UpdateValue(); });
}

void VariantsVideoForCoins::OnEnable() {
    Variants::OnEnable();
    // A raw pointer, so it is taken afresh on each enabling instead of being trusted from the last
    // time.
    gameProgress = GameProgress::Instance;
    UpdateValue();
}

// Both subscriptions are keyed by this object and must go before it does, or a later purchase or
// booster change would call into a destroyed button.
void VariantsVideoForCoins::OnDestroy() {
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
    TimedBooster::AnyChanged.RemoveAll(this);
    Variants::OnDestroy();
}

// The item does not matter here, since any purchase may have changed the progress that multiplies
// the reward.
void VariantsVideoForCoins::OnPurchased(const std::string&) {
    if (!gameProgress)
        gameProgress = GameProgress::Instance;
    UpdateValue();
}

void VariantsVideoForCoins::UpdateValue() {
    if (!itemValueCountLabel)
        return;
    // The module counts itself again on each car bought; a button may ask before it has heard of the purchase.
    if (gameProgress)
        gameProgress->CalculateProgress();
    // The multiplier is never below 1, so missing or zero progress still shows the plain reward. A
    // reward of 200 at progress 3 makes 600, which then goes through AmountArriving.
    const int progress = gameProgress ? std::max(1, gameProgress->gameProgress) : 1;
    const std::int64_t value = CurrencyHelper::AmountArriving(std::string(CurrencyHelper::SoftCurrency),
                                                              VideoForCurrency::GetVideoReward(wideoKey) * progress);
    const std::string text = TextUtils::NumberFormat(static_cast<double>(value));
    // A label with plain text takes the number itself; a localized one takes it as the parameter
    // of its phrase.
    if (itemValueCountLabel->UseNonLocalizedTextInput())
        itemValueCountLabel->SetTextDirectly(text);
    else
        itemValueCountLabel->SetParameter(0, text);
}

void VariantsVideoForCoins::OnClick() {
    Variants::OnClick();
    // The video can outlast this button, so the callback holds a ref and checks it before reading
    // audioKey. The player is told the result before that check, and so hears it even if the
    // button is gone. The cast through int needs both result enums to keep the same numbering.
    engine::Ref<VariantsVideoForCoins> self(this);
    VideoForCurrency::Show(wideoKey, [self](VideoPlaybackResult result) {
        // A press that brings no coins says why, rather than leaving the player to wonder.
        VideoBehaviour::TellPlayer(static_cast<VideoBehaviour::Result>(static_cast<int>(result)));
        if (!self || result != VideoPlaybackResult::Finished || self->audioKey.empty() || !Core::Audio)
            return;
        // Lets the reward sound play even while the audio listener is paused.
        if (const auto source = Core::Audio->Play(self->audioKey))
            source->SetIgnoreListenerPause(true);
    });
}

} // namespace holdvane
