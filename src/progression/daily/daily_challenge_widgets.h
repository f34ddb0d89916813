#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include <string>

namespace engine {
class SceneObject;
}

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

/// The menu's button of the daily challenge: today's level, the time left of it and the player's world and country
/// rank, with the level launched on a press. Its content shows only while a daily challenge exists; it looks again
/// every second.
class DailyChallengeButton : public engine::Component {
public:
    /// Bound to the button.
    void Launch();
    /// "dailyLevel_" followed by the level's name, or the level's name when there is no such text.
    static std::string LevelDisplayName(const std::string& levelName);

    engine::Ref<engine::SceneObject> content;
    engine::Ref<Velmoran::UI::Label> levelLabel;
    engine::Ref<Velmoran::UI::Label> timeLabel;
    engine::Ref<Velmoran::UI::Label> worldRankLabel;
    engine::Ref<Velmoran::UI::Label> countryRankLabel;
    float rankRefreshInterval = 60; ///< s

    static void Describe(engine::TypeBuilder<DailyChallengeButton>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Tick();
    void Refresh();
    void AskRanks();

    engine::Routine ticking;
    /// The challenge whose ranks the labels show, and the seconds until they are asked again.
    std::string rankedChallenge;
    float untilRanks = 0;
};

} // namespace holdvane
