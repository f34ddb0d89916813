/*
 * Keeps the player's experience and rank, the progress through the vehicles and the generated
 * player names. The real rank is a store currency, and the stored experience is what remains
 * towards the next rank. The shown rank and bar fill are separate stored values that lag behind
 * until ExperienceAnimation or UpdateExpDisplayValues catches them up. GameProgress derives its
 * number from the purchased vehicles and scans again after a purchase. Player names come from two
 * configured word lists, drawn at random or computed from a seed.
 */
#include "progression/records/experience_module.h"

#include "async/client/client.h"
#include "async/client/player_profile.h"
#include "data/service/stored_property.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "framework/util/smart_property.h"
#include "presentation/audio/core_audio_source.h"
#include "store/store_service_interface.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>

namespace holdvane {

namespace {

/// Plays on while the game is paused, as the bar does.
void PlayOnce(std::string_view key) {
    if (!Velmoran::Core::Audio)
        return;
    if (const auto source = Velmoran::Core::Audio->Play(key))
        source->SetIgnoreListenerPause(true);
}

} // namespace

ExperienceModule::~ExperienceModule() {
    // Only the current holder clears the pointer, so destroying an older module cannot wipe out an
    // Instance set by a newer one.
    if (Instance == this)
        Instance = nullptr;
}

void ExperienceModule::Initialize() {
    // As long as DelayInit holds the module back, it is not published as Instance and none of its
    // properties are set.
    if (DelayInit())
        return;
    Instance = this;
    _data = Velmoran::Core::Config->GetConfigNode<ExperienceConfigNode>(ExperienceConfigNode::ConfigKey);
    // A stored value of another type stays as it is; the experience then counts from nothing and is not kept.
    experienceProperty = Velmoran::StoredProgressProperty<float>("experience", 0.f);
    experienceNormalizedProperty = Velmoran::StoredProgressProperty<float>("experienceNormalized", 0.f);
    rankDisplayProperty = Velmoran::StoredProgressProperty<std::int32_t>("rankDisplay", 0);
    // The shown values are stored as well, so an animation cut short in an earlier session would
    // leave them behind; this brings them level at start.
    UpdateExpDisplayValues();
    SetIsInitialized(true);
}

int ExperienceModule::GetCurrentLevel() {
    // The rank has no property of its own: it is the count of the rank currency, read as 0 when
    // there is no store or the count is negative.
    const auto& store = Velmoran::Core::Store;
    return store ? static_cast<int>(std::max<std::int64_t>(store->GetCurrencyCount(std::string(RankCurrencyName)), 0))
                 : 0;
}

float ExperienceModule::GetExperienceForNextLevel() const {
    const ExperienceConfigNode defaults;
    const ExperienceConfigNode& data = _data ? *_data : defaults;
    const int rank = GetCurrentLevel();
    // The need grows by a fixed step per rank and does not compound. With a start rank of 1, a
    // base of 100 and an increase of 0.2, rank 1 needs 100, rank 2 needs 120 and rank 3 needs 140.
    // Ranks below the start rank all need experienceToFirstLevel.
    const float need =
        rank < data.startRank
            ? static_cast<float>(data.experienceToFirstLevel)
            : static_cast<float>(data.baseExperienceToNextRank) +
                  data.percentExpIncreaseToNextRank *
                      (static_cast<float>(rank - data.startRank) * static_cast<float>(data.baseExperienceToNextRank));
    // A configuration that asks for nothing would rank the player up for ever.
    return need > 0 ? need : 1.f;
}

float ExperienceModule::GetCurrentNormalizedExperience() const {
    return Experience() / GetExperienceForNextLevel();
}

float ExperienceModule::GetExperienceForLevelCompleated(float stars, int completedLevelNumber) const {
    const ExperienceConfigNode defaults;
    const ExperienceConfigNode& data = _data ? *_data : defaults;
    // Part stars round down to a configured base: 2.5 stars use the two-star one. Anything under
    // two stars starts from the one-star base.
    const int base = stars >= 3   ? data.baseThreeStarExperience
                     : stars >= 2 ? data.baseTwoStarExperience
                                  : data.baseOneStarExperience;
    const float result =
        static_cast<float>(base) + data.percentExperienceIncreasePerLevel *
                                       static_cast<float>(engine::WrappingMultiply(base, completedLevelNumber));
    // Below one star the one-star result is paid in proportion. With a base of 50, an increase of
    // 0.1 and level 4, one star gives 50 + 0.1 * 200 = 70, and half a star gives 35.
    return stars >= 1 ? result : result * stars;
}

int ExperienceModule::AddExperience(float value) {
    if (!experienceProperty)
        return 0;
    float experience = experienceProperty->Value() + value;
    int ranks = 0;
    // The need is computed again on each pass because the rank just added raises it. At rank 1
    // with needs of 100 and 120, 90 stored plus 150 gained makes 240: less 100 leaves 140, less
    // 120 leaves 20, so two ranks are gained. A negative value lowers the experience but takes no
    // rank back.
    for (float need = GetExperienceForNextLevel(); experience >= need; need = GetExperienceForNextLevel()) {
        experience -= need;
        Velmoran::Core::Store->AddCurrency(std::string(RankCurrencyName), 1);
        ++ranks;
    }
    experienceProperty->SetValue(experience);
    return ranks;
}

int ExperienceModule::GiveExperienceForEndGame(float stars, int completedLevelNumber, float modifier) {
    // The shown rank and fill do not move here; the return value is the number of ranks an
    // animation would have to play.
    return AddExperience(GetExperienceForLevelCompleated(stars, completedLevelNumber) * modifier);
}

void ExperienceModule::AddExperienceAnimated(float value) {
    // The gain is booked in full before the animation starts, so an interrupted animation costs
    // the player nothing. Without an engine host the shown values simply stay behind.
    const int ranks = AddExperience(value);
    if (Velmoran::Core::EngineHost)
        Velmoran::Core::EngineHost->StartRoutine(ExperienceAnimation(ranks, 0.5f));
}

void ExperienceModule::UpdateExpDisplayValues() {
    if (!rankDisplayProperty || !experienceNormalizedProperty)
        return;
    rankDisplayProperty->SetValue(GetCurrentLevel());
    experienceNormalizedProperty->SetValue(GetCurrentNormalizedExperience());
}

float ExperienceModule::Experience() const {
    return experienceProperty ? experienceProperty->Value() : 0.f;
}
float ExperienceModule::ShownFill() const {
    return experienceNormalizedProperty ? experienceNormalizedProperty->Value() : 0.f;
}
int ExperienceModule::ShownRank() const {
    return rankDisplayProperty ? rankDisplayProperty->Value() : 0;
}

engine::Routine ExperienceModule::ExperienceAnimation(int newLevels, float animationLevelTime) {
    const float current = ShownFill();
    // Has to be read after the experience was added, as AddExperienceAnimated does; the value is
    // then fixed for the whole animation.
    const float target = GetCurrentNormalizedExperience();
    PlayOnce("gainExp");
    // One segment per new rank plus a last one up to the target. From a fill of 0.6 with two new
    // ranks and a target of 0.3, the bar runs 0.6 to 1, 0 to 1 and 0 to 0.3.
    for (int segment = 0; segment <= newLevels; ++segment) {
        const float start = segment == 0 ? current : 0.f;
        const float end = segment == newLevels ? target : 1.f;
        if (experienceNormalizedProperty)
            experienceNormalizedProperty->SetValue(start);
        if (segment == 0) {
            StartExperienceBarAnimation.Raise();
        } else {
            // The emptied bar stays for half a second with the old rank, then for another half
            // with the new one, before it fills again.
            co_await engine::RealSeconds(0.5f);
            // Counts up by one instead of taking GetCurrentLevel, which already includes all the
            // new ranks and would show the last one too early.
            if (rankDisplayProperty)
                rankDisplayProperty->SetValue(rankDisplayProperty->Value() + 1);
            PlayOnce("rankup");
            OnNewLevelVisible();
            co_await engine::RealSeconds(0.5f);
            StartExperienceBarAnimation.Raise();
        }
        // A segment that would fill backwards, or not at all, jumps to its end.
        const float span = end - start;
        if (span > 0 && animationLevelTime > 0) {
            for (float t = 0; t < 1;) {
                co_await engine::NextFrame();
                // Dividing by the span keeps the bar's speed constant: at 0.5 s for a full bar, a
                // segment of 0.4 takes 0.2 s. Unscaled time keeps it moving while the game is
                // paused, and the clamp below catches the last step, which can pass 1.
                t += engine::Time::UnscaledDelta() / (animationLevelTime * span);
                if (experienceNormalizedProperty)
                    experienceNormalizedProperty->SetValue(start + span * std::clamp(t, 0.f, 1.f));
            }
        } else if (experienceNormalizedProperty) {
            experienceNormalizedProperty->SetValue(end);
        }
        // Raised for jumped segments too, so each start event has its matching end.
        EndExperienceBarAnimation.Raise();
    }
}

GameProgress::~GameProgress() {
    if (Instance == this)
        Instance = nullptr;
}

void GameProgress::Initialize() {
    if (DelayInit())
        return;
    Instance = this;
    // Runs before the subscription so that purchases from earlier sessions are taken in; later
    // ones arrive through the event.
    CalculateProgress();
    if (Velmoran::Core::Store)
        Velmoran::Core::Store->ItemPurchaseSuccess.Add(this, &GameProgress::OnItemPurchased);
    SetIsInitialized(true);
}

void GameProgress::CalculateProgress() {
    const auto& store = Velmoran::Core::Store;
    if (!store)
        return;
    // Searches from the highest number down, so the first hit is the furthest vehicle and gaps do
    // not matter: owning 1, 2 and 5 gives 5. Numbers are padded to two digits, as in 07. With none
    // owned, gameProgress keeps its value.
    for (int n = vehiclesCount; n >= 1; --n)
        if (store->IsItemPurchased(fmt::format("{}{:02}", carNameElement, n))) {
            gameProgress = n;
            return;
        }
}

void GameProgress::OnItemPurchased(const std::string& itemID) {
    // The id only triggers a new scan and its number is not read, so buying vehicle 3 while owning
    // 5 leaves the progress at 5.
    if (itemID.find("vehicle") != std::string::npos)
        CalculateProgress();
}

std::string PlayerNameGeneratorConfigNode::GetRandomPlayerName() {
    ReadNode();
    if (!node)
        return "John Doe";
    auto& random = engine::Random::Shared();
    // Needs a list with at least one word, so both uses test for an empty list first.
    const auto pick = [&](const std::vector<std::string>& words) {
        return words[static_cast<std::size_t>(random.Range(0, static_cast<int>(words.size())))];
    };
    std::string name = node->FirstName.empty() ? std::string() : pick(node->FirstName);
    if (node->SecondName.empty())
        return name;
    return name + " " + pick(node->SecondName);
}

void PlayerNameGeneratorConfigNode::ReadNode() {
    if (read)
        return;
    // Set before the lookup and whatever its outcome: a node that is missing now is not searched
    // for again.
    read = true;
    const auto& config = Velmoran::Core::Config;
    if (config && config->ContainsPropertyTreeKey(ConfigKey))
        node = config->GetConfigNode<PlayerNameGeneratorConfigNode>(ConfigKey);
}

std::string PlayerNameGeneratorConfigNode::SharedPlayerName(std::uint32_t seed, int index) {
    ReadNode();
    // This fallback is random and ignores the seed, so names agree between callers only when they
    // have the same lists with at least one first name.
    if (!node || node->FirstName.empty())
        return GetRandomPlayerName();
    const std::uint64_t firsts = node->FirstName.size();
    // An empty second list counts as one entry, so the number of pairs is then the number of first
    // names and never 0.
    const std::uint64_t seconds = std::max<std::size_t>(node->SecondName.size(), 1);
    const std::uint64_t pairs = firsts * seconds;
    // Stepping through the pairs by a stride that shares no factor with their count visits each pair once before
    // any comes again, so participants of one match differ in name.
    std::uint64_t stride = 1;
    // Takes the first prime that shares no factor with the count. If none fitted, the stride of 1
    // would still visit each pair once.
    for (const std::uint64_t prime : {7919ull, 104729ull, 1299709ull, 15485863ull})
        if (std::gcd(prime, pairs) == 1) {
            stride = prime;
            break;
        }
    // With 3 first and 2 second names there are 6 pairs. Seed 10 gives pair 4 for index 0, 3 for
    // index 1 and 2 for index 2. The sum is made in 64 bits, so it does not wrap, and a negative
    // index counts as 0.
    const std::uint64_t pair = (seed + static_cast<std::uint64_t>(std::max(index, 0)) * stride) % pairs;
    std::string name = node->FirstName[pair % firsts];
    if (node->SecondName.empty())
        return name;
    // Remainder and quotient split a pair without overlap: of 3 first names, pair 4 takes first
    // name 1 and second name 1, counted from 0.
    return name + " " + node->SecondName[pair / firsts];
}

std::string PlayerNameGeneratorConfigNode::GetRandomPlayerName(std::span<const std::string> taken) {
    constexpr int MostDraws = 16;
    std::string name = GetRandomPlayerName();
    // After 16 draws the last name is returned even if it is taken, so short lists cannot keep the
    // loop running and callers may still get a duplicate.
    for (int draw = 1; draw < MostDraws && std::ranges::find(taken, name) != taken.end(); ++draw)
        name = GetRandomPlayerName();
    return name;
}

void PlayerNameGeneratorConfigNode::SetNameToQORVX(const std::string& name) {
    // An empty or unchanged name ends here, with nothing saved, raised or sent.
    if (name.empty() || name == QORVX::PlayerProfile::myNickname())
        return;
    QORVX::PlayerProfile::SetMyNickname(name);
    QORVX::PlayerProfile::SetIsNameManualySet(true);
    // Raised after the profile is written, so listeners that read the nickname get the new one.
    // Without a client the name is still kept in the profile.
    QORVXNameChanged.Raise();
    if (QORVX::Client* client = QORVX::Client::Instance())
        client->SetPlayerDataRequest(name, std::nullopt, std::nullopt);
}

void ExperienceConfigNode::Describe(engine::TypeBuilder<ExperienceConfigNode>& type) {
    using N = ExperienceConfigNode;
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("startRank", &N::startRank);
    type.Field("experienceToFirstLevel", &N::experienceToFirstLevel);
    type.Field("baseExperienceToNextRank", &N::baseExperienceToNextRank);
    type.Field("percentExpIncreaseToNextRank", &N::percentExpIncreaseToNextRank);
    type.Field("baseOneStarExperience", &N::baseOneStarExperience);
    type.Field("baseTwoStarExperience", &N::baseTwoStarExperience);
    type.Field("baseThreeStarExperience", &N::baseThreeStarExperience);
    type.Field("percentExperienceIncreasePerLevel", &N::percentExperienceIncreasePerLevel);
}

void ExperienceModule::Describe(engine::TypeBuilder<ExperienceModule>& type) {
    type.Base<Velmoran::DelayedCoreModule>();
    // Initialize reads the rank from the store and the experience from stored data, so both
    // services are listed to come first.
    type.Attribute(Velmoran::InitializeAfterServices{{"OstivStore.StoreService", "Velmoran.Data.DataService"}});
    type.Command("AddExperience", &ExperienceModule::AddExperience);
    type.Command("AddExperienceAnimated", &ExperienceModule::AddExperienceAnimated);
    type.Command("GetCurrentLevel", &ExperienceModule::GetCurrentLevel);
}

void GameProgress::Describe(engine::TypeBuilder<GameProgress>& type) {
    type.Base<Velmoran::DelayedCoreModule>();
    // Without a store, Initialize would find no purchases and skip its subscription, leaving the
    // progress unset.
    type.Attribute(Velmoran::InitializeAfterServices{{"OstivStore.StoreService"}});
}

void PlayerNameGeneratorConfigNode::Describe(engine::TypeBuilder<PlayerNameGeneratorConfigNode>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("FirstName", &PlayerNameGeneratorConfigNode::FirstName);
    type.Field("SecondName", &PlayerNameGeneratorConfigNode::SecondName);
}

} // namespace holdvane
