/*
 * Turns the collections a car earns for kill streaks into score, banners and sounds. A collection
 * id becomes a tier from 0 to 4, and the tier picks reward, text, skull and colour from lists of
 * their own. The local player's banner takes its kills from the collections manager, which it
 * joins or leaves at the first start light depending on the game mode; a row's banner is fed
 * through `Show`. Both keep one banner up at a time: `isVisible` marks it, later ones wait in
 * `showQueue`, and the effect's PlayFinished event brings up the next. The mega slam banner has no
 * queue.
 */
#include "hud/panels/kill_multiplier.h"

#include "app/persistence/sprite_handler.h"
#include "app/widgets/color_palettes.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/image.h"
#include "engine/core/log.h"
#include "engine/math/vector.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/util/smart_property.h"
#include "hud/start_lights.h"
#include "match/collections_manager.h"
#include "match/game_mode_type.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/audio/core_audio_source.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "ui/controls/label.h"

#include <algorithm>
#include <charconv>

namespace holdvane {

namespace {

constexpr std::string_view AnnouncementsKey = "KILL_ANNOUCEMENTS_ENABLED";
constexpr std::string_view CollectionPrefix = "KillMultiplier";

// An index outside the list, negative ones included, gives the last element: with five rewards,
// index 7 reads the fifth. An empty list gives a default value, static so that the returned
// reference stays valid.
template <class T>
const T& Entry(const std::vector<T>& list, int index) {
    static const T none{};
    if (list.empty())
        return none;
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)] : list.back();
}

// An empty id, or an empty list, gives a null sprite without a look-up.
std::shared_ptr<engine::Sprite> SkullOf(const std::vector<std::string>& skulls, int tier) {
    const std::string& id = Entry(skulls, tier);
    return id.empty() ? nullptr : SpriteHandler::GetSprite(id);
}

} // namespace

// Configuration ----------------------------------------------------------------------------------------------------

std::shared_ptr<KillMultiplierConfig> KillMultiplierConfig::Config() {
    // Only a node that was found is kept. Until then each call hands out a fresh default one, so a
    // configuration that loads later is still picked up.
    static std::shared_ptr<KillMultiplierConfig> node;
    if (!node && Velmoran::Core::Config)
        node = Velmoran::Core::Config->GetConfigNode<KillMultiplierConfig>(ConfigKey);
    if (!node)
        return std::make_shared<KillMultiplierConfig>();
    return node;
}

// Returns a copy on purpose: `Config()` may hand out a temporary node that dies at the end of the
// statement, and a reference into its list would die with it. The same holds for the two getters
// below.
int KillMultiplierConfig::GetScoreReward(int tier) {
    return Entry(Config()->multiplierRewards, tier);
}

float KillMultiplierConfig::GetCoolDownTimer(int level) {
    return Entry(Config()->multiplierCoolDownTime, level);
}

std::string KillMultiplierConfig::GetText(int tier) {
    return Entry(Config()->killMultiplierText, tier);
}

void KillMultiplierConfig::Describe(engine::TypeBuilder<KillMultiplierConfig>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("multiplierCoolDownTime", &KillMultiplierConfig::multiplierCoolDownTime);
    type.Field("multiplierRewards", &KillMultiplierConfig::multiplierRewards);
    type.Field("killMultiplierText", &KillMultiplierConfig::killMultiplierText);
}

// Reads the one character after the prefix and ignores what follows: "KillMultiplier3" gives 3 and
// so tier 2. The clamp turns a 0 into tier 0 and anything above 5 into tier 4. The prefix is
// checked for length here, not for its text.
int KillMultiplierTier(const std::string& collectionID) {
    if (collectionID.size() <= CollectionPrefix.size()) {
        engine::LogError("Collection name changed.");
        return 0;
    }
    int value = 0;
    const char* digit = collectionID.data() + CollectionPrefix.size();
    if (std::from_chars(digit, digit + 1, value).ec != std::errc()) {
        engine::LogError("Parse Error.");
        return 0;
    }
    return std::clamp(value - 1, 0, 4);
}

// The local player's banner ----------------------------------------------------------------------------------------

std::shared_ptr<Velmoran::SmartProperty<bool>> KillMultiplierUI::Announcements() {
    // Null without a data service; both readers of the switch then count the announcements as
    // enabled.
    if (!Velmoran::Core::Data)
        return nullptr;
    return Velmoran::Core::Data->GetProperty<bool>(
        std::string(AnnouncementsKey), true,
        Velmoran::Data::ContainerKey(Velmoran::Core::Data->DefaultCloudContainerKey()));
}

bool KillMultiplierUI::KillAnnoucementsEnabled() {
    const auto property = Announcements();
    return !property || property->Value();
}

bool KillMultiplierUI::GetKillAnnoucement() {
    // Kept for the data service it came from: a service started anew holds its own.
    static std::shared_ptr<Velmoran::SmartProperty<bool>> cached;
    // Weak, so that the cache doesn't keep an old service alive. Once that service is gone the
    // lock gives null, which differs from a new service and forces a new look-up.
    static std::weak_ptr<Velmoran::IDataService> cachedFrom;
    if (!cached || cachedFrom.lock() != Velmoran::Core::Data) {
        cached = Announcements();
        cachedFrom = Velmoran::Core::Data;
    }
    return !cached || cached->Value();
}

void KillMultiplierUI::SetKillAnnouncements(bool value) {
    const auto property = Announcements();
    if (!property)
        return;
    // The value must be set before the save, or the old one would be written. Without a data
    // service the change is dropped.
    property->SetValue(value);
    Velmoran::Core::Data->SavePropertyImmediately(std::string(AnnouncementsKey));
}

void KillMultiplierUI::OnStart() {
    // The game mode is read at the first light, not here, so `CarCollected` isn't subscribed yet
    // after this method.
    StartLights::OnFirstLight.Add(this, &KillMultiplierUI::Init);
    colors = UIColorPaletteConfig::DarkTierColors();
    if (effect)
        effect->PlayFinished.Add(this, &KillMultiplierUI::OnPlayFinished);
}

// The events hold handlers bound to this object, so each has to be released before it goes.
// `CarCollected` is released whatever `active` says.
void KillMultiplierUI::OnDestroy() {
    StartLights::OnFirstLight.RemoveAll(this);
    if (const auto collections = CollectionsManager::Instance())
        collections->CarCollected.RemoveAll(this);
    if (effect)
        effect->PlayFinished.RemoveAll(this);
}

// Can run for several matches in the life of the component. `active` remembers the subscription,
// so two deathmatches in a row don't add the handler twice and count each kill double. Banners
// still queued from before are dropped.
void KillMultiplierUI::Init() {
    showQueue = {};
    const auto monitor = GameplayMonitor::Instance();
    const bool deathmatch = monitor && monitor->CurrentGameMode() == GameModeType::DeathMatch;
    const auto collections = CollectionsManager::Instance();
    if (deathmatch && !active) {
        if (collections)
            collections->CarCollected.Add(this, &KillMultiplierUI::OnCarCollected);
        active = true;
    } else if (!deathmatch && active) {
        active = false;
        if (collections)
            collections->CarCollected.RemoveAll(this);
    }
}

// Score and banner have different conditions: any local car gets the score, but only the local
// player's own car gets the banner and its sounds.
void KillMultiplierUI::OnCarCollected(const std::string& id, CarCollection& collection, int) {
    if (id.find(CollectionPrefix) == std::string::npos)
        return;
    const auto car = MultiplayerInitVoxel::GetCar(collection.carID);
    if (!car || !car->IsLocalCar())
        return;
    const int tier = KillMultiplierTier(id);
    const int score = KillMultiplierConfig::GetScoreReward(tier);
    // A reward of 0, the built-in default, collects nothing, though the banner still shows "+0".
    // The "DMScore" id lacks the kill prefix, so this handler would ignore it if it came back as a
    // collection.
    if (score > 0)
        if (const auto collections = CollectionsManager::Instance())
            collections->NewCollect(collection.carID, engine::Vector3(0), "DMScore", static_cast<float>(score), true,
                                    false);
    if (!car->IsLocalPlayersCar)
        return;
    // The score is queued with its tier, so the banner later shows the amount that was really
    // added.
    if (isVisible)
        showQueue.emplace(tier, score);
    else
        ShowBig(tier, score);
}

void KillMultiplierUI::ShowBig(int tier, int score) {
    if (tier < 0)
        return;
    // Set before the effect plays, so that a PlayFinished raised during `Play` isn't overwritten.
    isVisible = true;
    if (skullImage)
        skullImage->SetSprite(SkullOf(skulls, tier));
    if (frame && !colors.empty())
        frame->SetColor(Entry(colors, tier));
    if (scoreLabel)
        scoreLabel->SetTextDirectly("+" + std::to_string(score));
    if (killText)
        killText->SetText(KillMultiplierConfig::GetText(tier));
    // Without an effect no PlayFinished will come, so the flag is cleared at once; left set, it
    // would send every later kill to a queue that nobody empties.
    if (effect)
        effect->Play();
    else
        isVisible = false;
    StartRoutine(KillSounds(tier + 1));
}

// Plays one sound per level, `soundSpacing` apart. Level 3 (tier 2) plays "kill1", "kill2" and
// "kill3" at about 0, 0.15 and 0.3 s, then the call "killv2" at about 0.45 s. It runs beside the
// banner and doesn't wait for its effect.
engine::Routine KillMultiplierUI::KillSounds(int level) {
    for (int i = 1; i <= level; ++i) {
        GameplayVisualSettings::PlayAudio("kill" + std::to_string(i));
        co_await engine::Seconds(soundSpacing);
    }
    // Level 1 has no spoken call, so the call's number is one below the level. The switch is read
    // after the sounds, so a change made while they play still counts.
    if (level >= 2 && GetKillAnnoucement() && Velmoran::Core::Audio)
        Velmoran::Core::Audio->Play("killv" + std::to_string(level - 1));
}

// The flag is cleared even when nothing waits, so the next kill shows directly; otherwise
// `ShowBig` sets it again for the banner taken from the queue.
void KillMultiplierUI::OnPlayFinished() {
    isVisible = false;
    if (showQueue.empty())
        return;
    // Copied out before the pop, which destroys the front element.
    const auto [tier, score] = showQueue.front();
    showQueue.pop();
    ShowBig(tier, score);
}

void KillMultiplierUI::Describe(engine::TypeBuilder<KillMultiplierUI>& type) {
    type.Base<engine::Component>();
    type.Field("skulls", &KillMultiplierUI::skulls);
    type.Field("skullImage", &KillMultiplierUI::skullImage);
    type.Field("frame", &KillMultiplierUI::frame);
    type.Field("effect", &KillMultiplierUI::effect);
    type.Field("scoreLabel", &KillMultiplierUI::scoreLabel);
    type.Field("killText", &KillMultiplierUI::killText);
    type.Command("SetKillAnnouncements", &KillMultiplierUI::SetKillAnnouncements);
    type.Command("IsVisible", &KillMultiplierUI::IsVisible);
}

// Other players' rows ----------------------------------------------------------------------------------------------

void PlayerEntryKillMultiplier::OnStart() {
    colors = UIColorPaletteConfig::DarkTierColors();
    if (effect)
        effect->PlayFinished.Add(this, &PlayerEntryKillMultiplier::OnPlayFinished);
    showQueue = {};
}

void PlayerEntryKillMultiplier::OnDestroy() {
    if (effect)
        effect->PlayFinished.RemoveAll(this);
}

// Checks neither game mode nor car; the caller decides which row gets which tier.
void PlayerEntryKillMultiplier::Show(int tier) {
    if (isVisible)
        showQueue.push(tier);
    else
        ShowBig(tier);
}

void PlayerEntryKillMultiplier::ShowBig(int tier) {
    if (tier < 0)
        return;
    isVisible = true;
    if (skullImage)
        skullImage->SetSprite(SkullOf(skulls, tier));
    if (frame && !colors.empty())
        frame->SetColor(Entry(colors, tier));
    if (killText)
        killText->SetText(KillMultiplierConfig::GetText(tier));
    // As in the big banner, a row without an effect must not stay marked as visible, or its queue
    // would never move.
    if (effect)
        effect->Play();
    else
        isVisible = false;
}

void PlayerEntryKillMultiplier::OnPlayFinished() {
    isVisible = false;
    if (showQueue.empty())
        return;
    // The tier is copied before the pop, and the queue is shortened before `ShowBig` can start the
    // next effect.
    const int tier = showQueue.front();
    showQueue.pop();
    ShowBig(tier);
}

void PlayerEntryKillMultiplier::Describe(engine::TypeBuilder<PlayerEntryKillMultiplier>& type) {
    type.Base<engine::Component>();
    type.Field("skulls", &PlayerEntryKillMultiplier::skulls);
    type.Field("skullImage", &PlayerEntryKillMultiplier::skullImage);
    type.Field("frame", &PlayerEntryKillMultiplier::frame);
    type.Field("effect", &PlayerEntryKillMultiplier::effect);
    type.Field("killText", &PlayerEntryKillMultiplier::killText);
}

// Mega slam --------------------------------------------------------------------------------------------------------

void MegaSlamInfo::OnStart() {
    // The slot holds the component that started last.
    instance = *this;
    // The lambda is registered under `this` so that `RemoveAll(this)` finds it later.
    if (effect)
        effect->PlayFinished.Add(this, [this] { isVisible = false; });
    isVisible = false;
}

void MegaSlamInfo::OnDestroy() {
    if (effect)
        effect->PlayFinished.RemoveAll(this);
    // Clears the slot only while it still points here, so a newer banner that has taken it over
    // stays reachable.
    if (instance.Get() == this)
        instance = {};
}

// A call while the banner is up is dropped, not queued. `effect` alone decides when the banner is
// over; `effect2` just runs along.
void MegaSlamInfo::Show() {
    if (isVisible)
        return;
    isVisible = true;
    if (effect)
        effect->Play();
    if (effect2)
        effect2->Play();
}

void MegaSlamInfo::Describe(engine::TypeBuilder<MegaSlamInfo>& type) {
    type.Base<engine::Component>();
    type.Field("effect", &MegaSlamInfo::effect);
    type.Field("effect2", &MegaSlamInfo::effect2);
    type.Command("Show", &MegaSlamInfo::Show);
}

} // namespace holdvane
