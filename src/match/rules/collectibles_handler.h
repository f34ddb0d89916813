#pragma once

#include "foundation/modules/delayed_core_module.h"

#include <memory>
#include <string>
#include <vector>

namespace holdvane {

class GameplayCollectiblesConfig;
class PowerUpDataConfig;

/// The game module that reads the collectible kinds and the power-ups once the game's modules start, and lists
/// every id a collection can be kept under.
class CollectiblesHandler : public Velmoran::DelayedCoreModule {
public:
    void Initialize() override;
    void Deinitialize() override;

    static inline std::shared_ptr<GameplayCollectiblesConfig> collectiblesConfig;
    static inline std::shared_ptr<PowerUpDataConfig> powerUpConfig;
    /// The collectible kinds' ids, then the power-ups'.
    static inline std::vector<std::string> collectiblesIDs;

    static void Describe(engine::TypeBuilder<CollectiblesHandler>& type);
};

} // namespace holdvane
