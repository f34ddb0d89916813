#pragma once

#include "engine/reflect/type_builder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace holdvane {

enum class AIType : std::int32_t;

/// One car of a scripted bot.
struct AICarSetup {
    std::string carID;
    std::string wheelID;

    static void Describe(engine::TypeBuilder<AICarSetup>& type);
};

/// One bot that a script brings into the match: its cars in order, the spawn point it starts on, and whether it
/// always respawns there.
struct AIEntitySetup {
    std::vector<AICarSetup> cars;
    std::int32_t spawnIndex = 0;
    bool bindToPoint = false;
    AIType type{};
    bool playSpawnParticle = true;

    static void Describe(engine::TypeBuilder<AIEntitySetup>& type);
};

} // namespace holdvane
