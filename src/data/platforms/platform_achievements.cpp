/*
 * Resolves a name or id to a configured achievement and hands that entry to the current back end.
 * `OnInitialize` must run first: it sets both the configuration and the back end, and until then
 * the calls find nothing to act on. The back end chosen there is `DummyAchievements`, so locking,
 * unlocking and progress end as log lines and no state is kept.
 */
#include "data/platforms/platform_achievements.h"

#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/core/exceptions.h"
#include "framework/logging/log.h"

namespace Velmoran::Data {

namespace {

// Marked `[[noreturn]]` so that `IsAchieved`, which has a result, may end with this call and no
// return statement.
[[noreturn]] void NotImplemented() {
    throw NotSupportedError("The store's achievements are not reached from this build.");
}

} // namespace

void DummyAchievements::Lock(const PlatformAchievement& achievement) {
    Log::Info("Locking Achievement: " + achievement.id);
}

void DummyAchievements::Unlock(const PlatformAchievement& achievement) {
    Log::Info("Unlocking Achievement: " + achievement.id);
}

void DummyAchievements::Progress(const PlatformAchievement& achievement, std::int32_t progress) {
    Log::InfoFormat("Progress Achievement: {0} - {1}", achievement.id, progress);
}

bool SteamAchievements::IsAchieved(const PlatformAchievement&) {
    NotImplemented();
}
void SteamAchievements::Lock(const PlatformAchievement&) {
    NotImplemented();
}
void SteamAchievements::Unlock(const PlatformAchievement&) {
    NotImplemented();
}
// Logs instead of throwing, unlike the three calls above, and `EpicGamesAchievements` inherits
// this.
void SteamAchievements::Progress(const PlatformAchievement& achievement, std::int32_t progress) {
    Log::InfoFormat("Progress Achievement: {0} - {1}", achievement.id, progress);
}

// Logs the numeric `xboxID` together with the name, where the other back ends log the text id.
void XboxAchievements::Progress(const PlatformAchievement& achievement, std::int32_t progress) {
    Log::InfoFormat("Progress Achievement: {0} - {1} - {2}", achievement.xboxID, achievement.name, progress);
}

void PlatformAchievementService::OnInitialize() {
    config =
        Core::Config
            ? Core::Config->GetConfigNode<PlatformAchievementsConfigNode>(PlatformAchievementsConfigNode::ConfigKey)
            : nullptr;
    // With no `Core::Config`, or no such node in it, an empty node stands in. Lookups then log an
    // error and find nothing, and `LockAll` loops over an empty list.
    if (!config)
        config = std::make_shared<PlatformAchievementsConfigNode>();
    platformAchievements = std::make_unique<DummyAchievements>();
    platformAchievements->Initialize();
}

// The back end object and the configuration are kept, so `PlatformAchievements()` still returns
// the same pointer afterwards.
void PlatformAchievementService::OnDeinitialize() {
    if (platformAchievements)
        platformAchievements->Deinitialize();
}

// The whole list is searched by name before any id is compared. With the entries (name "A", id
// "B") and (name "B", id "C"), asking for "B" returns the second one, although the first has that
// id. Among equal names or ids the earliest entry wins. The result is a copy, so changing it
// leaves the configuration as it was.
std::optional<PlatformAchievement> PlatformAchievementService::FindAchievement(const std::string& nameOrId) {
    if (config) {
        for (const auto& achievement : config->Achievements())
            if (achievement.name == nameOrId)
                return achievement;
        for (const auto& achievement : config->Achievements())
            if (achievement.id == nameOrId)
                return achievement;
    }
    Log::Error("Achievement with '" + nameOrId + "' does not exist in the Steam config node!");
    return std::nullopt;
}

// `achievement` is written only on success; after false it still holds what the caller put there.
bool PlatformAchievementService::TryFindAchievement(const std::string& nameOrId, PlatformAchievement& achievement) {
    auto found = FindAchievement(nameOrId);
    if (found)
        achievement = std::move(*found);
    return found.has_value();
}

bool PlatformAchievementService::IsAchieved(const std::string& nameOrId) {
    const auto found = FindAchievement(nameOrId);
    // False has several causes: an unlisted achievement, no back end yet, or the back end's own
    // answer, which is always false for `DummyAchievements`.
    return found && platformAchievements && platformAchievements->IsAchieved(*found);
}

void PlatformAchievementService::Lock(const std::string& nameOrId) {
    if (const auto found = FindAchievement(nameOrId); found && platformAchievements)
        platformAchievements->Lock(*found);
}

void PlatformAchievementService::Unlock(const std::string& nameOrId) {
    if (const auto found = FindAchievement(nameOrId); found && platformAchievements)
        platformAchievements->Unlock(*found);
}

void PlatformAchievementService::Set(const std::string& nameOrId, bool unlocked) {
    if (unlocked)
        Unlock(nameOrId);
    else
        Lock(nameOrId);
}

void PlatformAchievementService::Progress(const std::string& nameOrId, std::int32_t progress) {
    if (const auto found = FindAchievement(nameOrId); found && platformAchievements)
        platformAchievements->Progress(*found, progress);
}

// Passes the entries straight to the back end without `FindAchievement`, so entries that share a
// name or id are each locked.
void PlatformAchievementService::LockAll() {
    if (!config || !platformAchievements)
        return;
    for (const auto& achievement : config->Achievements())
        platformAchievements->Lock(achievement);
}

void PlatformAchievement::Describe(engine::TypeBuilder<PlatformAchievement>& type) {
    type.Field("name", &PlatformAchievement::name);
    type.Field("id", &PlatformAchievement::id);
    type.Field("xboxID", &PlatformAchievement::xboxID);
}

void PlatformAchievementsConfigNode::Describe(engine::TypeBuilder<PlatformAchievementsConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("achievements", &PlatformAchievementsConfigNode::achievements);
}

void PlatformAchievementService::Describe(engine::TypeBuilder<PlatformAchievementService>& type) {
    type.Base<CoreService>();
    type.Attribute(InitializeAfterServices{});
}

void PlatformService::Describe(engine::TypeBuilder<PlatformService>& type) {
    type.Base<CoreService>();
    type.Attribute(InitializeAfterServices{});
}

} // namespace Velmoran::Data
