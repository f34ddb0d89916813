#pragma once

#include "combat/bots/ai_config.h"
#include "engine/core/event.h"
#include "foundation/modules/delayed_core_module.h"

#include <memory>
#include <string>

namespace holdvane {

class PathAI;

/// The game-wide bot settings: whether bots play, the participant count and vehicle set that replace each level's
/// own, the bots' difficulty, and whether they may use nitro. Read from "holdvane_aiConfig" when the game's modules
/// start; the level's bot spawner and every bot driver read it.
class AIManagerHandler : public Velmoran::DelayedCoreModule {
public:
    ~AIManagerHandler() override;

    void Initialize() override;

    /// Null while the configuration has not been read; every user then acts as if bots were off.
    static AIManagerHandler* Instance() { return instance; }
    static const std::shared_ptr<AIConfig>& Config() { return config; }

    static AIDifficulty Difficulty() { return difficulty; }
    /// Stores the difficulty and raises `DifficultyChanged`, also when it is unchanged.
    static void SetDifficulty(AIDifficulty value);
    static inline engine::Event<AIDifficulty> DifficultyChanged;

    /// The participant count of overridden levels: the configuration's `maxPlayers` where it gives one; else at least
    /// 6 on strong devices and 4 elsewhere, at most 8 (6 with little memory) and the device class's player limit.
    int MaxPlayers() const;
    static bool UseNitro() { return config && config->useNitro; }

    /// True when a draw from 0 to 1 (both included) is below `probability`, which is not clamped.
    static bool Probability(float probability);

    /// Every bot driver reports here as it comes and goes.
    static void AddBot(PathAI& bot);
    static void RemoveBot(PathAI& bot);

    bool UseAI = false;
    std::string CarSetName;
    bool OverrideAllLevels = false;
    bool UseDifficulties = false;

    static void Describe(engine::TypeBuilder<AIManagerHandler>& type);

private:
    void HandlePerformanceInitialized();

    static inline std::shared_ptr<AIConfig> config;
    static inline AIManagerHandler* instance = nullptr;
    static inline AIDifficulty difficulty = AIDifficulty::Easy;
};

} // namespace holdvane
