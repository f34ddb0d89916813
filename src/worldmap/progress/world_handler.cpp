/*
 * Holds the player's progress through the level groups: which are open, the result of each level
 * and the index of the last group. `Initialize` counts each group's levels, binds the stored
 * properties and builds one `ChallengesSettings` per group in configuration order, so an index
 * means the same group in both lists. Unlocks are stored first and then, by some of the methods,
 * announced through the world frame to the map's widgets. `Deinitialize` drops it all, which ends
 * the life of the settings pointers handed out.
 */
#include "worldmap/progress/world_handler.h"

#include "data/service/data_service_interface.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "match/level_data_manager.h"
#include "progression/live/daily_reward_module.h"
#include "progression/live/features.h"
#include "progression/live/level_sequences_handler.h"
#include "services/analytics/exponea_wrapper.h"
#include "store/store_service_interface.h"
#include "worldmap/map/world_frame.h"

#include <algorithm>

namespace holdvane::VoxelLevel {

using namespace Velmoran;

namespace {

/// The first-run tutorial walks the map from its start, so the map is reset for it; a build that names no tutorial
/// keeps what the player won.
bool TutorialAhead() {
    // With nothing stored the flag reads false, so a new player goes on to the checks below.
    const auto menuTutorial =
        Core::Data->GetProperty<bool>("Tutorial_Menu_Completed", false, Core::Data->CloudOrDefaultContainer());
    if (menuTutorial && menuTutorial->Value())
        return false;
    const auto node = Core::Config
                          ? Core::Config->GetConfigNode<LevelSequencesConfigNode>(LevelSequencesConfigNode::ConfigKey)
                          : nullptr;
    if (!node)
        return false;
    // A feature switch picks which of the two sequences counts; an empty one means no tutorial, so
    // nothing is reset.
    return !(Features::State(Features::TutorialV2ID) ? node->TutorialV2Sequence : node->TutorialSequence).empty();
}

std::shared_ptr<std::vector<float>> Zeros(int count) {
    // A negative count is raised to 0 first, as the cast would turn -1 into a huge size. Each call
    // makes its own array, so no two groups share results.
    return std::make_shared<std::vector<float>>(static_cast<std::size_t>(std::max(count, 0)), 0.f);
}

} // namespace

ChallengesSettings::ChallengesSettings(const LevelGroup& group)
    : name(group.name), levelGroup(group), displayName(group.displayName) {
    // The name is part of the storage keys: a group "Ice" uses "Challenges_Groups_Ice" and
    // "Challenges_Groups_Ice_Percentage". Renaming a group therefore leaves its stored progress
    // behind. The configured `unlocked` is just the default.
    unlocked = Core::Data->GetProperty<bool>("Challenges_Groups_" + name, group.unlocked,
                                             Core::Data->CloudOrDefaultContainer());
    percentage = Core::Data->GetProperty<std::shared_ptr<std::vector<float>>>(
        "Challenges_Groups_" + name + "_Percentage", Zeros(group.levelsCount), Core::Data->CloudOrDefaultContainer());
    CheckArray(group);
}

void ChallengesSettings::CheckArray(const LevelGroup& group) {
    if (!percentage)
        return;
    const auto& stored = percentage->Value();
    const auto count = static_cast<std::size_t>(std::max(group.levelsCount, 0));
    if (stored && stored->size() == count)
        return;
    // Results are kept by position. With three stored and five levels, the three are copied and
    // two zeros follow; with two levels the third result is dropped.
    auto resized = Zeros(group.levelsCount);
    if (stored)
        std::copy_n(stored->begin(), std::min(count, stored->size()), resized->begin());
    percentage->SetValue(resized);
    Log::Info("Succeeded");
}

void ChallengesSettings::SetPercentage(int levelIndex, float accomplished) {
    const auto& results = percentage ? percentage->Value() : nullptr;
    // A result for an index outside the array is logged and dropped; the array is not grown here.
    if (!results || levelIndex < 0 || static_cast<std::size_t>(levelIndex) >= results->size()) {
        Log::ErrorFormat("No level {0} in group {1}", levelIndex, name);
        return;
    }
    (*results)[static_cast<std::size_t>(levelIndex)] = accomplished;
}

float ChallengesSettings::Percentage(int levelIndex) const {
    const auto& results = percentage ? percentage->Value() : nullptr;
    // 0 is given both for a level with no progress and for an index out of range; `HasResult`
    // tells the second case apart.
    if (!results || levelIndex < 0 || static_cast<std::size_t>(levelIndex) >= results->size())
        return 0;
    return (*results)[static_cast<std::size_t>(levelIndex)];
}

bool ChallengesSettings::HasResult(int levelIndex) const {
    const auto& results = percentage ? percentage->Value() : nullptr;
    // True for each index the array has, also where the value is still the initial 0.
    return results && levelIndex >= 0 && static_cast<std::size_t>(levelIndex) < results->size();
}

bool ChallengesSettings::Unlocked() const {
    return unlocked && unlocked->Value();
}

void ChallengesSettings::SetUnlocked(bool value) {
    if (unlocked)
        unlocked->SetValue(value);
}

void ChallengesSettings::ClearResults() {
    // The new array keeps the old length, so it still matches the level count.
    if (percentage)
        percentage->SetValue(Zeros(percentage->Value() ? static_cast<int>(percentage->Value()->size()) : 0));
}

void WorldHandler::Describe(engine::TypeBuilder<WorldHandler>& type) {
    type.Name("VoxelLevel.WorldHandler");
    type.Base<DelayedCoreModule>();
    type.Attribute(InitializeAfterServices{{"OstivStore.StoreService"}});
    // For tools and scenarios.
    type.Command("AddChallengesCurrency", &WorldHandler::AddChallengesCurrency)
        .Command("GetLastGroup", &WorldHandler::GetLastGroup)
        .Command("LastGroup", &WorldHandler::LastGroup)
        .Command("UnlockCurrentGroup", &WorldHandler::UnlockCurrentGroup)
        .Command("UnlockAllGroups", &WorldHandler::UnlockAllGroups);
}

void WorldHandler::Initialize() {
    if (DelayInit())
        return;
    challengesSettings.clear();
    lastChallengeSelected = nullptr;
    // Done before the settings are built, because their constructor sizes the result arrays by
    // `levelsCount`; a stale count would cut or pad the stored results.
    for (LevelGroup& group : LevelConfig::Instance().groups)
        group.levelsCount = static_cast<std::int32_t>(LevelDataManager::Instance().GetLevelList(group.name).size());
    lastGroup = Core::Data->GetProperty<std::int32_t>("lastGroupIndex", 0, Core::Data->CloudOrDefaultContainer());
    lastUnlockedGroup =
        Core::Data->GetProperty<std::int32_t>("lastUnlockedGroupIndex", 0, Core::Data->CloudOrDefaultContainer());
    challengesCompleted =
        Core::Data->GetProperty<std::int32_t>("challengesCompleted", 0, Core::Data->CloudOrDefaultContainer());
    for (const LevelGroup& group : LevelConfig::Instance().groups)
        challengesSettings.push_back(std::make_unique<ChallengesSettings>(group));
    // Has to follow the loop above, as the reset walks the settings it builds.
    if (TutorialAhead())
        ResetWorld();
    SetIsInitialized(true);
}

void WorldHandler::Deinitialize() {
    challengesSettings.clear();
    lastChallengeSelected = nullptr;
    lastGroup.reset();
    lastUnlockedGroup.reset();
    challengesCompleted.reset();
    LevelConfig::Reset();
    SetIsInitialized(false);
}

int WorldHandler::GetLastGroup() {
    // Before `Initialize` and after `Deinitialize` there is no property: this getter and the two
    // below then give 0, and the setters do nothing.
    return lastGroup ? lastGroup->Value() : 0;
}
void WorldHandler::LastGroup(int index) {
    if (lastGroup)
        lastGroup->SetValue(index);
}
int WorldHandler::LastUnlockedGroupIndex() {
    return lastUnlockedGroup ? lastUnlockedGroup->Value() : 0;
}
void WorldHandler::SetLastUnlockedGroupIndex(int index) {
    if (lastUnlockedGroup)
        lastUnlockedGroup->SetValue(index);
}
int WorldHandler::ChallengesCompleted() {
    return challengesCompleted ? challengesCompleted->Value() : 0;
}
void WorldHandler::SetChallengesCompleted(int count) {
    if (challengesCompleted)
        challengesCompleted->SetValue(count);
}

ChallengesSettings* WorldHandler::GetGroupSettings(const std::string& groupName) {
    // The list keeps ownership, so a returned pointer is valid only until the next `Initialize` or
    // `Deinitialize`. Should two groups share a name, the first one is found.
    for (const auto& settings : challengesSettings)
        if (settings->name == groupName)
            return settings.get();
    return nullptr;
}

bool WorldHandler::isGroupUnlocked(const LevelGroup& group) {
    const ChallengesSettings* settings = GetGroupSettings(group.name);
    return settings && settings->Unlocked();
}

bool WorldHandler::GroupUnlocked() {
    Log::Info("LastLevelValue: " + std::to_string(GetLastGroup()));
    const ChallengesSettings* settings = AtLastGroup();
    return settings && settings->Unlocked();
}

void WorldHandler::UnlockGroupImmediately(const LevelGroup& group) {
    // Makes no announcement, unlike `UnlockCurrentGroup`, so widgets on screen keep their look
    // until they read the state again.
    if (ChallengesSettings* settings = GetGroupSettings(group.name))
        settings->SetUnlocked(true);
}

void WorldHandler::SetLastChallenge(const std::string& levelGroup, const std::string& levelName) {
    // A group that is not configured leaves the earlier selection in place.
    if (!LevelConfig::Instance().IsChallengeGroup(levelGroup))
        return;
    lastChallengeSelected = GetGroupSettings(levelGroup);
    if (!lastChallengeSelected)
        return;
    const auto& levels = LevelDataManager::Instance().GetLevelList(levelGroup);
    const auto found = std::find(levels.begin(), levels.end(), levelName);
    // Counted from 0, so the third level gives 2; a name not in the list gives -1.
    lastChallengeSelected->lastLevelIndex = found == levels.end() ? -1 : static_cast<int>(found - levels.begin());
}

void WorldHandler::ResetWorld() {
    LastGroup(0);
    SetChallengesCompleted(0);
    for (const auto& settings : challengesSettings) {
        // Goes back to the configured state and does not simply close: a group configured as
        // `unlocked` is open afterwards.
        settings->SetUnlocked(settings->levelGroup.unlocked);
        settings->ClearResults();
    }
}

void WorldHandler::AddChallengesCurrency(int amount) {
    ExponeaImplementation::ExponeaWrapper::SetRewardSource(ExponeaImplementation::RewardSources::DebugButton);
    if (Core::Store)
        Core::Store->AddCurrency(std::string(ChallengesSettings::CHALLENGES_CURRENCY), amount);
    if (DailyRewardModule* daily = DailyRewardModule::Instance())
        daily->ForceCheck();
}

ChallengesSettings* WorldHandler::AtLastGroup() {
    const int index = GetLastGroup();
    // The stored index may come from a longer configuration: 4 with three groups gives null.
    if (index < 0 || static_cast<std::size_t>(index) >= challengesSettings.size())
        return nullptr;
    return challengesSettings[static_cast<std::size_t>(index)].get();
}

void WorldHandler::UnlockCurrentGroup() {
    if (ChallengesSettings* settings = AtLastGroup()) {
        // Stored before it is announced, so a listener that asks `Unlocked` gets the new answer.
        settings->SetUnlocked(true);
        Log::Info("Unlocked");
        AnnounceUnlock(settings->levelGroup);
    }
}

void WorldHandler::UnlockAllGroups() {
    for (const auto& settings : challengesSettings) {
        // Open groups are skipped, so only new unlocks are announced.
        if (settings->Unlocked())
            continue;
        settings->SetUnlocked(true);
        AnnounceUnlock(settings->levelGroup);
    }
}

const std::string& WorldHandler::LevelGroupName() {
    // Static because the method returns a reference, which must outlive the call when there is no
    // last group.
    static const std::string none;
    const ChallengesSettings* settings = AtLastGroup();
    return settings ? settings->displayName : none;
}

void WorldHandler::AnnounceUnlock(const LevelGroup& group) {
    const engine::Ref<WorldFrame> frame = WorldFrame::Instance;
    // An inactive frame gets no announcement; its pages read the state again when they are next
    // snapped to.
    if (frame && frame->Object().ActiveInHierarchy())
        frame->LevelGroupUnlocked.Raise(group);
}

} // namespace holdvane::VoxelLevel
