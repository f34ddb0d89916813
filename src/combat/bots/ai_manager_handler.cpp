/*
 * Loads the bot configuration at module start and keeps the game-wide answers the bots need:
 * difficulty, participant count and level overrides. The configuration and the difficulty are
 * static, while the override values sit on the registered instance. Registration comes after a
 * successful read, so `Instance` stays null when the node is absent.
 */
#include "combat/bots/ai_manager_handler.h"

#include "engine/math/random.h"
#include "engine/reflect/type_builder.h"
#include "foundation/util/text_utils.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "presentation/performance/device_info.h"
#include "presentation/performance/device_performance.h"
#include "presentation/performance/device_performance_settings.h"
#include "progression/live/features.h"

#include <algorithm>

namespace holdvane {

// The performance event forgets this handler by itself once it is gone; removing it here could touch the event
// after the program's statics are destroyed.
AIManagerHandler::~AIManagerHandler() {
    // A handler that is no longer the registered one must not clear the pointer of its successor.
    if (instance == this)
        instance = nullptr;
}

void AIManagerHandler::Initialize() {
    if (DelayInit())
        return;
    config = Velmoran::Core::Config ? Velmoran::Core::Config->GetConfigNode<AIConfig>(AIConfig::ConfigKey) : nullptr;
    if (!config) {
        Velmoran::Log::Info("Deserialization error");
        return;
    }
    instance = this;
    DevicePerformance::PerformanceInitialized.Add(this, &AIManagerHandler::HandlePerformanceInitialized);
    UseAI = config->useAI;
    OverrideAllLevels = config->overrideOnAllLevels;
    CarSetName = config->setName;
    UseDifficulties = config->useDifficulties;
    // Listeners of `DifficultyChanged` run inside this call, before the module is marked as
    // initialized.
    SetDifficulty(config->difficulty);
    SetIsInitialized(true);
}

void AIManagerHandler::SetDifficulty(AIDifficulty value) {
    difficulty = value;
    DifficultyChanged.Raise(value);
    const char* name = value == AIDifficulty::Hard ? "Hard" : value == AIDifficulty::Medium ? "Medium" : "Easy";
    Velmoran::Pop::Print(std::string("AI Difficulty set to: ") + name, Velmoran::Pop::LogColor::White);
}

int AIManagerHandler::MaxPlayers() const {
    // A count in the configuration stands in for the device's; the shipped configuration gives none.
    if (config && config->maxPlayers > 0)
        return config->maxPlayers;
    const int base = DeviceInfo::IsStrong ? 6 : 4;
    const auto lowMemory = Velmoran::Core::IsInitialized() ? Features::LowMemory() : nullptr;
    int cap = lowMemory && lowMemory->Enabled() ? 6 : 8;
    cap = std::min(cap, DevicePerformanceSettings::activeQualitySettings.PlayersMaxCount);
    // The base wins over the cap. A strong device with little memory and a class limit of 4 gets a
    // cap of min(6, 4) = 4, yet the result is max(6, 4) = 6.
    return std::max(base, cap);
}

bool AIManagerHandler::Probability(float probability) {
    return engine::Random::Shared().Value() < probability;
}

void AIManagerHandler::AddBot(PathAI& /*bot*/) {}

void AIManagerHandler::RemoveBot(PathAI& /*bot*/) {}

void AIManagerHandler::HandlePerformanceInitialized() {
    // The handler listens for one event and then takes itself off the list.
    DevicePerformance::PerformanceInitialized.Remove(this, &AIManagerHandler::HandlePerformanceInitialized);
}

void AIManagerHandler::Describe(engine::TypeBuilder<AIManagerHandler>& type) {
    type.Base<Velmoran::DelayedCoreModule>();
}

} // namespace holdvane
