#include "match/gameplay_settings.h"

#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"

namespace holdvane {

std::string GameplaySettings::LevelNameWithout(std::string name, std::string_view prefix) {
    if (!prefix.empty())
        for (std::size_t at; (at = name.find(prefix)) != std::string::npos;)
            name.erase(at, prefix.size());
    return name;
}

int GameplaySettings::LevelNumber(std::string name, std::string_view prefix) {
    return engine::ParseInt(LevelNameWithout(std::move(name), prefix)).value_or(0);
}

void Describe(engine::TypeBuilder<GameplayType>& type) {
    type.Name("Holdvane.GameplayType");
    type.Value("Singleplayer", GameplayType::Singleplayer).Value("Multiplayer", GameplayType::Multiplayer);
}

} // namespace holdvane
