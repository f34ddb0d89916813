#pragma once

#include "framework/util/smart_property.h"

#include <cstdint>
#include <string>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

enum class GameplayType : std::int32_t { Singleplayer = 0, Multiplayer = 1 };

/// What the next match is: its level group and level, scenery, difficulty, vehicle and whether it is played through
/// the real-time layer. Menus write these and the level loader reads them; each value tells when it really changes.
class GameplaySettings {
public:
    static inline Velmoran::SmartProperty<std::string> LevelGroup;
    /// The group whose look the loading screen shows, which a free drive sets apart from its rules' group.
    static inline Velmoran::SmartProperty<std::string> VisualLevelGroup;
    static inline Velmoran::SmartProperty<std::string> LevelName;
    static inline Velmoran::SmartProperty<std::string> SceneryName;
    static inline Velmoran::SmartProperty<std::string> Difficulty;
    static inline Velmoran::SmartProperty<std::string> VehicleType;
    static inline Velmoran::SmartProperty<holdvane::GameplayType> GameplayType{holdvane::GameplayType::Singleplayer};
};

void Describe(engine::TypeBuilder<GameplayType>& type);

} // namespace holdvane
