/*
 * Counts the player's achievements, stores how far each has come and pays the prizes of reached
 * tiers. AchievementsHandler copies the configured achievements, drops those whose features are
 * off and gives each remaining one an AchievementProgress. Match and menu counts go through the
 * handler to AchievementProgress::Update, which raises the stored value and then the tier. The
 * stored properties' change events pass the news to the platform's achievements. Reached and
 * claimed tiers are kept apart, and their difference is the number of prizes waiting until
 * CollectPrize pays them one by one.
 */
#include "progression/records/achievements.h"

#include "app/persistence/sprite_handler.h"
#include "combat/collectibles/gameplay_collectibles_config.h"
#include "data/platforms/platform_achievements.h"
#include "data/service/data_service_interface.h"
#include "data/service/stored_property.h"
#include "engine/core/log.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/util/smart_property.h"
#include "match/collections_manager.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "progression/live/features.h"
#include "progression/records/achievement_ui.h"
#include "services/analytics/exponea_wrapper.h"
#include "store/store_service_interface.h"

#include <algorithm>
#include <limits>

namespace holdvane::VoxelAchievements {

namespace {

/// The platform's achievements, where this build has them.
std::shared_ptr<Velmoran::Data::PlatformAchievementService> Platform() {
    // May be null, so the callers check it before each report.
    return Velmoran::Core::GetService<Velmoran::Data::PlatformAchievementService>();
}

/// The tier whose threshold decides how far a platform achievement has come: its progress is reported up to the
/// fourth tier, where it unlocks.
constexpr int PlatformTier = 3;

/// A count that has run up to the largest value stays there rather than turning negative.
int SaturatingAdd(int value, int add) {
    // Compared before adding, because signed overflow is undefined. `add` must not be negative, or
    // the subtraction itself would overflow; the callers add only above zero.
    return value > std::numeric_limits<int>::max() - add ? std::numeric_limits<int>::max() : value + add;
}

} // namespace

// The storage keys end in the achievement's ID, so an achievement given a new ID starts from zero.
AchievementProgress::AchievementProgress(Achievement& owner) : achievement(owner) {
    // A stored value of another type stays as it is; the progress then counts from nothing and is not kept.
    val = Velmoran::StoredProgressProperty<std::int32_t>("Achievements_Progress_" + owner.ID, 0);
    tier = Velmoran::StoredProgressProperty<std::int32_t>("Achievements_Tier_" + owner.ID, 0);
    collectedTier = Velmoran::StoredProgressProperty<std::int32_t>("Achievements_CollectedTier_" + owner.ID, 0);
    tier->ValueChanged.Add(this, &AchievementProgress::TierChanged);
    // The events tell only of later changes, so the stored value is reported once by hand to bring
    // the platform up to date.
    TierChanged(tier->Value());
    // Chosen by name, not by ID. This achievement reports its value as an unlocked-or-not flag
    // under another platform name instead of a percentage; its tiers are still reported by
    // TierChanged.
    if (owner.name == Achievement::DeathmatchChampName) {
        val->ValueChanged.Add(this, &AchievementProgress::ValChanged);
        ValChanged(val->Value());
    } else {
        // Subscribed before the first report, because ReportProgress unsubscribes itself at 100
        // percent and would otherwise be added after that removal.
        val->ValueChanged.Add(this, &AchievementProgress::ReportProgress);
        ReportProgress(val->Value());
    }
}

int AchievementProgress::CurrentValue() const {
    return val->Value();
}

int AchievementProgress::CurrentTier() const {
    // A list shortened since the tiers were stored reaches no further than its end.
    return std::clamp(tier->Value(), 0, achievement.TierCount());
}

// Held at or below the current tier, so the count of waiting prizes cannot turn negative.
int AchievementProgress::CollectedTier() const {
    return std::clamp(collectedTier->Value(), 0, CurrentTier());
}

void AchievementProgress::SetCollectedTier(int value) {
    collectedTier->SetValue(value);
}

// The threshold of the next tier to reach. With thresholds 10, 50 and 100, one reached tier gives
// 50; with all three reached the index stays at 2 and gives 100.
int AchievementProgress::AimValue() const {
    const int count = achievement.TierCount();
    if (count == 0)
        return 0;
    return achievement.tiers[static_cast<std::size_t>(std::min(CurrentTier(), count - 1))].accomplishValue;
}

// Adds to the count and moves through every tier it now reaches. `add` is an increment, not a
// total; zero or less adds nothing, but the thresholds are still compared.
void AchievementProgress::Update(int add) {
    const int count = achievement.TierCount();
    if (count == 0)
        return;
    if (CurrentTier() < count) {
        if (add > 0)
            val->SetValue(SaturatingAdd(val->Value(), add));
        // One addition can reach several tiers. With thresholds 10, 50 and 100, a value of 8 plus
        // 45 is 53: the tier goes from 0 to 1 to 2, with TierReached run for each, and stops
        // before 100.
        while (CurrentTier() < count &&
               val->Value() >= achievement.tiers[static_cast<std::size_t>(CurrentTier())].accomplishValue) {
            tier->SetValue(CurrentTier() + 1);
            TierReached();
        }
        return;
    }
    // With every tier reached, the value is brought back to the last threshold: 113 left by the
    // final addition becomes 100 at the next update.
    const int last = achievement.tiers.back().accomplishValue;
    if (val->Value() >= last) {
        val->SetValue(last);
        return;
    }
    // Below the last threshold with every tier reached: the thresholds were raised since.
    if (add > 0)
        val->SetValue(SaturatingAdd(val->Value(), add));
    if (val->Value() >= last) {
        // Raised directly instead of through TierReached: no tier is gained here, so no new prize
        // waits and the badge need not change.
        if (AchievementCompleted.HasHandlers())
            AchievementCompleted.Raise(achievement);
        val->SetValue(last);
    }
}

// The claimed tier stays stored. After three claims and a reset, reaching the first tier again
// gives 1 reached and, by the clamp, 1 claimed, so its prize is not paid twice.
void AchievementProgress::ResetProgress() {
    tier->SetValue(0);
    val->SetValue(0);
}

void AchievementProgress::TierReached() {
    if (AchievementCompleted.HasHandlers())
        AchievementCompleted.Raise(achievement);
    // The badge counts the prizes waiting, which just grew.
    AchievementsButton::UpdateNotification();
}

// Tiers are counted from one here and PlatformTier is an index, so `reached > 3` means the fourth
// tier is done. A reset reports false.
void AchievementProgress::TierChanged(int reached) {
    if (const auto platform = Platform())
        platform->Set(achievement.name, reached > PlatformTier);
}

void AchievementProgress::ValChanged(int value) {
    if (const auto platform = Platform())
        platform->Set("achiev_FirstBlood", value > 0);
}

void AchievementProgress::ReportProgress(int value) {
    // Without a fourth tier there is no point at which the platform achievement unlocks, so nothing to report.
    if (achievement.TierCount() <= PlatformTier)
        return;
    const auto platform = Platform();
    if (!platform)
        return;
    const float aim = static_cast<float>(achievement.tiers[PlatformTier].accomplishValue);
    // A value of 30 towards a fourth threshold of 200 gives 15 percent.
    const float ratio = static_cast<float>(value) * 100.f / aim;
    // Written as a negation so that the NaN of 0 / 0 also stops here.
    if (!(ratio > 0))
        return;
    const int percent = engine::RoundToInt(ratio);
    if (percent >= 100) {
        // The unlocking itself is reported by TierChanged, so from 100 percent on this handler has
        // nothing more to send.
        val->ValueChanged.Remove(this, &AchievementProgress::ReportProgress);
        return;
    }
    if (percent >= 1)
        platform->Progress(achievement.name, percent);
}

std::vector<std::string> AchievementSelectorAttribute::Elements() const {
    return {std::string(Achievement::GameplayType), std::string(Achievement::MenuType)};
}

std::vector<std::string> CollectibleSelectorAttribute::Elements() const {
    return GameplayCollectiblesConfig::GetAllCollectiblesTypes();
}

std::shared_ptr<engine::Sprite> Achievement::Icon() {
    if (!iconLooked) {
        // Marked even when no sprite is found, so a missing icon is looked up once and not at
        // every redraw.
        iconLooked = true;
        iconSprite = SpriteHandler::GetSpriteFromDefaultAtlas(icon);
    }
    return iconSprite;
}

// An achievement that lists no features is valid, as all_of is true for an empty list.
bool Achievement::IsValid() const {
    return std::ranges::all_of(features, [](const std::string& id) { return Features::State(id); });
}

// Index i is the prize for reaching tier i + 1. An index out of range takes the nearest tier; null
// means there are no tiers.
const AchievementPrize* Achievement::GetPrize(int i) const {
    if (tiers.empty())
        return nullptr;
    return &tiers[static_cast<std::size_t>(std::clamp(i, 0, TierCount() - 1))].prize;
}

bool Achievement::IsPrizeToCollect() const {
    return PrizesToCollectCount() > 0;
}

int Achievement::PrizesToCollectCount() const {
    return progress ? progress->CurrentTier() - progress->CollectedTier() : 0;
}

// Pays one tier per call, oldest first. With 3 tiers reached and 1 claimed it pays the prize at
// index 1, stores 2 as claimed and leaves one waiting.
void Achievement::CollectPrize() {
    if (!IsPrizeToCollect())
        return;
    // Read before the claim is stored, since CollectedTier would then already name the next prize.
    const int claimed = progress->CollectedTier();
    // The claim and the prize reach the disk in one write: a run that came down between the two would keep the
    // prize and leave the tier to be claimed and paid again.
    const auto pay = [&] {
        progress->SetCollectedTier(claimed + 1);
        AddPrize(claimed);
    };
    // `pay` borrows this call's locals by reference, so it has to run before CollectPrize returns.
    if (Velmoran::Core::Data)
        Velmoran::Core::Data->SaveTogether(pay);
    else
        pay();
}

// The tier of an empty prize still counts as claimed, because CollectPrize has moved the claimed
// tier on before coming here.
void Achievement::AddPrize(int i) {
    const AchievementPrize* prize = GetPrize(i);
    // A tier configured without a prize pays nothing.
    if (!prize || prize->prizeID.empty())
        return;
    ExponeaImplementation::ExponeaWrapper::SetRewardSource(ExponeaImplementation::RewardSources::Achievement);
    if (Velmoran::Core::Store)
        Velmoran::Core::Store->AddCurrency(prize->prizeID, prize->ammount);
}

void Achievement::CreateProgress() {
    progress = std::make_shared<AchievementProgress>(*this);
}

void AchievementPrize::Describe(engine::TypeBuilder<AchievementPrize>& type) {
    type.Name("VoxelAchievements.AchievementPrize");
    type.Field("prizeID", &AchievementPrize::prizeID);
    type.Field("ammount", &AchievementPrize::ammount);
}

void Tier::Describe(engine::TypeBuilder<Tier>& type) {
    type.Name("VoxelAchievements.Tier");
    type.Field("accomplishValue", &Tier::accomplishValue);
    type.Field("prize", &Tier::prize);
}

// The progress and the looked-up sprite are left out, as both are made at run time.
void Achievement::Describe(engine::TypeBuilder<Achievement>& type) {
    type.Name("VoxelAchievements.Achievement");
    type.Field("ID", &Achievement::ID);
    type.Field("icon", &Achievement::icon);
    type.Field("achievementType", &Achievement::achievementType).With(AchievementSelectorAttribute{});
    type.Field("collection", &Achievement::collection).With(CollectibleSelectorAttribute{});
    type.Field("description", &Achievement::description);
    type.Field("name", &Achievement::name);
    type.Field("tiers", &Achievement::tiers);
    type.Field("features", &Achievement::features);
}

} // namespace holdvane::VoxelAchievements

namespace holdvane {

using VoxelAchievements::Achievement;

std::shared_ptr<AchievementsConfigNode> AchievementsConfigNode::Instance() {
    if (!instance) {
        const auto& config = Velmoran::Core::Config;
        if (config && config->ContainsPropertyTreeKey(ConfigKey))
            instance = config->GetConfigNode<AchievementsConfigNode>(ConfigKey);
        if (!instance)
            return std::make_shared<AchievementsConfigNode>();
    }
    return instance;
}

// A tier beyond either end takes the nearest ID; an empty list gives an empty string.
std::string AchievementsConfigNode::GetTierID(int tier) const {
    if (tiers.empty())
        return {};
    return tiers[static_cast<std::size_t>(std::clamp(tier, 0, static_cast<int>(tiers.size()) - 1))];
}

std::shared_ptr<engine::Sprite> AchievementsConfigNode::GetSprite(const std::string& spriteID) {
    return SpriteHandler::GetSpriteFromDefaultAtlas(spriteID);
}

void AchievementsConfigNode::Describe(engine::TypeBuilder<AchievementsConfigNode>& type) {
    using N = AchievementsConfigNode;
    type.Name("Holdvane.AchievementsConfigNode");
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("tiers", &N::tiers);
    type.Field("achievements", &N::achievements);
    type.Field("ID", &N::ID);
    type.Field("Icon", &N::Icon);
    type.Field("AchievementType", &N::AchievementType);
    type.Field("Collection", &N::Collection);
    type.Field("Description", &N::Description);
    type.Field("Name", &N::Name);
    type.Field("Tiers", &N::Tiers);
    type.Field("Features", &N::Features);
}

AchievementsHandler::~AchievementsHandler() {
    // The list is static, so only the handler that is still current clears it; one that has been
    // replaced leaves its successor's achievements alone.
    if (Instance == this) {
        Instance = nullptr;
        achievements.clear();
    }
}

void AchievementsHandler::Initialize() {
    if (DelayInit())
        return;
    Instance = this;
    achievements.clear();
    // Held here: without a configured node the one answered lives only as long as this.
    const auto node = AchievementsConfigNode::Instance();
    for (const Achievement& configured : node->achievements)
        achievements.push_back(std::make_shared<Achievement>(configured));
    // Runs from the back, so an erase shifts only entries already checked and the logged index
    // matches the position in the configuration.
    for (int i = static_cast<int>(achievements.size()) - 1; i >= 0; --i) {
        const auto& entry = achievements[static_cast<std::size_t>(i)];
        if (!entry || !entry->IsValid()) {
            engine::LogError("REMOVING ACHIEVEMENT {}", i);
            achievements.erase(achievements.begin() + i);
        }
    }
    // Progress is made after the filter, so a dropped achievement opens no stored values and
    // reports nothing to the platform.
    for (const auto& achievement : achievements)
        achievement->CreateProgress();
    SetIsInitialized(true);
}

// Takes only the collection of the local player's car. The counts are added to the progress, so
// passing the same collection twice counts it twice. One key may feed several achievements.
void AchievementsHandler::UpdateGameplayAchievements(
    std::span<const std::unique_ptr<CarCollection>> playersCollections) {
    const int localCar = MultiplayerInitVoxel::GetLocalCarViewID();
    for (const auto& cars : playersCollections) {
        if (!cars || cars->carID != localCar)
            continue;
        for (const auto& [key, count] : cars->collection)
            for (const auto& achievement : achievements)
                if (achievement->achievementType == Achievement::GameplayType && achievement->collection == key)
                    achievement->Progress()->Update(count);
    }
}

// `value` is the amount to add, not the new total.
void AchievementsHandler::UpdateMenuAchievements(std::string_view collectionType, int value) {
    for (const auto& achievement : achievements)
        if (achievement->achievementType == Achievement::MenuType && achievement->collection == collectionType)
            achievement->Progress()->Update(value);
}

// The handler's list keeps ownership; the pointer holds until the list is cleared by a new
// Initialize or the handler's end.
Achievement* AchievementsHandler::GetAchievement(std::string_view ID) {
    for (const auto& achievement : achievements)
        if (achievement->ID == ID)
            return achievement.get();
    return nullptr;
}

// Static, so the badge can ask without a handler at hand; before Initialize the list is empty and
// the answer is 0.
int AchievementsHandler::PrizesToCollect() {
    int waiting = 0;
    for (const auto& achievement : achievements)
        waiting += achievement->PrizesToCollectCount();
    return waiting;
}

void AchievementsHandler::Describe(engine::TypeBuilder<AchievementsHandler>& type) {
    type.Name("Holdvane.AchievementsHandler");
    type.Base<Velmoran::DelayedCoreModule>();
    type.Command("PrizesToCollect", &AchievementsHandler::PrizesToCollect);
}

} // namespace holdvane
