/*
 * Decides whether a game mode is open by comparing the number of owned cars with the count that
 * the mode requires. The required count comes from the remote parameters or the table below, and
 * the owned count from the vehicle config, both read afresh on each question. Initialize loads two
 * stored flags and settles once whether this player is exempt; IsModeLocked looks at that
 * exemption before it counts cars.
 */
#include "garage/cars/game_mode_progression.h"

#include "data/service/data_service_interface.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "garage/cars/vehicle_info.h"
#include "services/remoteconfig/remote_parameters.h"
#include "tutorial/tutorial_handler.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace holdvane {

using namespace Velmoran;

namespace {

struct Requirement {
    GameModeType mode;
    int cars;
};
constexpr Requirement Requirements[] = {
    {GameModeType::FreeDrive, 5},
    {GameModeType::Race, 10},
    {GameModeType::LastManStanding, 15},
    {GameModeType::Score, 20},
};

} // namespace

void GameModeProgression::Describe(engine::TypeBuilder<GameModeProgression>& type) {
    type.Name("Holdvane.GameModeProgression");
    type.Base<DelayedCoreModule>();
    // The module starts after the store service.
    type.Attribute(InitializeAfterServices{{"OstivStore.StoreService"}});
}

void GameModeProgression::Initialize() {
    // When the start is put off, nothing below runs yet, so Instance() does not give out a module
    // without its flags.
    if (DelayInit())
        return;
    instance = this;
    legacyChecked =
        Core::Data->GetProperty<bool>(std::string(LegacyCheckedKey), false, Core::Data->CloudOrDefaultContainer());
    legacyUnlocked =
        Core::Data->GetProperty<bool>(std::string(LegacyUnlockKey), false, Core::Data->CloudOrDefaultContainer());
    // This runs once per stored profile: the checked flag is set with the verdict, so later starts
    // skip it. A player who finishes the tutorial afterwards therefore gains no exemption. Both
    // values are saved at once, so that the verdict and the mark that it was made are stored
    // together.
    if (legacyChecked && legacyUnlocked && !legacyChecked->Value()) {
        legacyChecked->SetValue(true);
        legacyUnlocked->SetValue(TutorialHandler::TutorialCompleted());
        Core::Data->SavePropertyImmediately(std::string(LegacyCheckedKey));
        Core::Data->SavePropertyImmediately(std::string(LegacyUnlockKey));
    }
    SetIsInitialized(true);
}

void GameModeProgression::Deinitialize() {
    // Only the module that is registered clears the pointer; another one that has taken its place
    // stays reachable.
    if (instance == this)
        instance = nullptr;
    SetIsInitialized(false);
}

int GameModeProgression::RequiredCount(GameModeType mode) {
    // A remote count also locks a mode that has none of its own.
    if (std::int32_t remote = 0; RemoteParametersUtility::TryGameModeCarCount(mode, remote))
        return remote;
    const auto entry = std::ranges::find(Requirements, mode, &Requirement::mode);
    return entry == std::end(Requirements) ? 0 : entry->cars;
}

int GameModeProgression::OwnedCarCount() {
    auto cars =
        Core::Config ? Core::Config->GetConfigNode<VehiclesInfoConfigNode>(VehiclesInfoConfigNode::ConfigKey) : nullptr;
    // Without the vehicle config no car counts as owned, so a mode with a positive requirement
    // stays locked unless the player is exempt.
    if (!cars)
        return 0;
    return static_cast<int>(std::ranges::count_if(cars->items, [](const VehicleInfo& car) { return car.IsOwned(); }));
}

bool GameModeProgression::IsModeLocked(GameModeType mode) const {
    if (legacyUnlocked && legacyUnlocked->Value())
        return false;
    // With 7 cars owned, a mode that asks for 10 has 3 remaining and is locked; at 10 or more the
    // result is 0 or negative and it opens.
    return GetRemainingCount(mode) > 0;
}

int GameModeProgression::GetRemainingCount(GameModeType mode) const {
    return RequiredCount(mode) - OwnedCarCount();
}

std::string GameModeProgression::GetRequiredText(GameModeType mode) const {
    // Without the text the bare number still tells the player how many cars are missing.
    std::string format;
    if (!Core::Localization || !Core::Localization->TryGetString("battles_morecars", format))
        format = "{0}";
    try {
        // The text is known only at run time, hence fmt::runtime, and a malformed one throws and
        // is shown as it stands. Owning 12 cars of 10 gives -2, which is shown as 0.
        return fmt::format(fmt::runtime(format), std::max(GetRemainingCount(mode), 0));
    } catch (const fmt::format_error&) {
        return format;
    }
}

} // namespace holdvane
