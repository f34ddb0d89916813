/*
 * Polls the local car's networked lap numbers each frame and turns them into the counter's text
 * and visibility. Nothing about the car is kept between frames, so a car that appears or goes is
 * noticed on the next one. The numbers and visibility last shown are remembered, so the label and
 * the content are touched only on a change.
 */
#include "hud/placement/lap_counter.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_player.h"
#include "multiplayer/player_entity.h"
#include "ui/controls/label.h"

#include <fmt/format.h>

#include <algorithm>

namespace holdvane {

// The lap being driven is one more than those completed: 0 of 3 gives 1/3, while 3 of 3 is held at
// 3/3. `total` must be at least 1, since std::clamp needs a low bound no greater than the high
// one; `OnFrame` checks that first.
std::string LapCounter::Format(const std::string& lapWord, int completed, int total) {
    return fmt::format("{} {}/{}", lapWord, std::clamp(completed + 1, 1, total), total);
}

void LapCounter::OnStart() {
    // `shown` starts true, so this call gets past the comparison in `Show` and really hides the
    // content.
    Show(false);
}

void LapCounter::OnFrame() {
    NetworkPlayer* player = nullptr;
    if (GameRules::GetGameModeType() == GameModeType::Race)
        if (const auto local = MultiplayerInitVoxel::GetLocalEntity())
            if (const auto car = local->GetCurrentCar())
                player = car->Player().Get();
    if (!player || player->totalLaps <= 0) {
        Show(false);
        return;
    }
    Show(true);
    const int completed = player->currentLap, total = player->totalLaps;
    if (!label || (completed == shownCompleted && total == shownTotal))
        return;
    shownCompleted = completed;
    shownTotal = total;
    label->SetTextDirectly(
        Format(Velmoran::Core::Localization ? Velmoran::Core::Localization->GetString(lapTranslation) : lapTranslation,
               completed, total));
}

void LapCounter::Show(bool value) {
    if (value == shown)
        return;
    shown = value;
    if (content)
        content->SetActive(value);
}

void LapCounter::Describe(engine::TypeBuilder<LapCounter>& type) {
    type.Name("LapCounter");
    type.Base<engine::Component>();
    type.Field("content", &LapCounter::content)
        .Field("label", &LapCounter::label)
        .Field("lapTranslation", &LapCounter::lapTranslation);
}

} // namespace holdvane
