#pragma once

#include "combat/bots/path_ai.h"

#include <vector>

namespace holdvane {

/// The bot kind that a script drives: every remote bot takes the one shared throttle, pulses nitro above 0.2, and
/// never steers.
class RemoteCarAI : public PathAI {
public:
    /// The throttle of all remote bots; a tutorial step writes it.
    static inline float Throttle = 0;
    /// The enabled remote bots, in order of enabling.
    static inline std::vector<engine::Ref<RemoteCarAI>> Remotes;

    static void Describe(engine::TypeBuilder<RemoteCarAI>& type);

protected:
    engine::Routine RefreshPath() override;
    bool CalculateObstalce(float& distanceToObstacle) override;
    void Step() override;
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace holdvane
