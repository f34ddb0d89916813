#pragma once

#include "engine/math/curve.h"
#include "engine/scene/component.h"
#include "match/game_mode_type.h"

#include <memory>

namespace holdvane {

/// The rules of the current match: how many lives a driver has, whether falling off the arena kills, and the share
/// of its health at which a car is destroyed.
class GameRules {
public:
    /// The defaults every mode starts from; the car damage registry takes the death threshold from them.
    void SetRelatedSettings();
    /// New rules with the defaults set.
    static std::shared_ptr<GameRules> GetDefault();

    /// The running game mode.
    static GameModeType GetGameModeType() { return gameModeType; }
    static void SetGameModeType(GameModeType type) { gameModeType = type; }

    int LivesLimit = 5;
    /// A car counts as destroyed once it has lost this share of its health.
    float DeathThreshold = 0.4f;
    bool FallingKills = true;

    static void Describe(engine::TypeBuilder<GameRules>& type);

private:
    // TODO(multiplayer): the networked session object holds the mode, so that every peer plays by the master's.
    static inline GameModeType gameModeType = GameModeType::Race;
};

/// The match's rules and the curves that shape how the cars push, hit and steady themselves. One lives in a match
/// scene; outside a match there is none.
class GameRulesManager : public engine::Component {
public:
    /// The registered manager, else the first in the loaded scenes; null outside a match.
    static engine::Ref<GameRulesManager> Instance();
    static bool Exists() { return static_cast<bool>(instance); }

    /// Made with the defaults when the scene gives none.
    std::shared_ptr<GameRules> CurrentRules;
    /// Of a collision's head-on share, for the damage of a ram.
    engine::Curve damageDistributionCurve;
    /// Of the speed over the arcade top speed, for the extra push of every car.
    engine::Curve accelerationDistributionCurve;
    /// Of the time aloft, for a car's stabiliser after a stunt.
    engine::Curve stabilizerDistributionCurve;

    static void Describe(engine::TypeBuilder<GameRulesManager>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<GameRulesManager> instance;
};

} // namespace holdvane
