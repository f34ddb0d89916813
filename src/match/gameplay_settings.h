#pragma once

#include "framework/util/smart_property.h"

#include <cstdint>
#include <string>
#include <string_view>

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

    /// A level's name with every `prefix` taken out: "level07" shows as "07".
    static std::string LevelNameWithout(std::string name, std::string_view prefix = "level");
    /// The number of a level named `prefix` and a number ("level12" is 12); 0 when what is left is no number.
    static int LevelNumber(std::string name, std::string_view prefix = "level");
};

void Describe(engine::TypeBuilder<GameplayType>& type);

} // namespace holdvane
