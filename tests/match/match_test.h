#pragma once

#include "engine/scene/scene_object.h"
#include "framework/serialization/binary_serializer.h"
#include "game_types.h"
#include "match/game_config.h"
#include "match/game_rules_manager.h"
#include "match/level_data.h"
#include "match/level_data_manager.h"
#include "match/level_element.h"
#include "support/engine_test.h"

#include <string>

namespace holdvane {

/// An engine with level content written by the test: binary level, scenery and configuration files, and element
/// templates under "Prefabs/PerLevel/".
class MatchTest : public engine::EngineTest {
protected:
    MatchTest() { RegisterGameTypes(); }

    void TearDown() override {
        // The mode is the player's choice, which the menu keeps from one match to the next: a test that picks one
        // gives back the one it found.
        GameRules::SetGameModeType(modeBefore);
        LevelDataManager::Reset();
        GameConfigDataManager::Reset();
        engine::EngineTest::TearDown();
    }

    template <class T>
    void WriteData(const std::string& path, const T& record) const {
        const engine::Bytes bytes = Velmoran::BinarySerializer::Serialize(record);
        WriteContent(path + ".data", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    /// A template "Prefabs/PerLevel/<path>" whose root carries a level element.
    void WriteElementTemplate(const std::string& path) const {
        const std::string name = path.substr(path.find_last_of('/') + 1);
        WriteContent("Prefabs/PerLevel/" + path + ".template",
                     R"({"name": ")" + name + R"(", "components": {"LevelElement": {}}})");
    }
    static std::shared_ptr<LevelElementSerializable> At(engine::Vector3 position) {
        auto record = std::make_shared<LevelElementSerializable>();
        record->TransformValue.position = position;
        return record;
    }
    static std::size_t Count(std::string_view name) {
        std::size_t found = 0;
        for (const auto& element : LevelDataManager::Instance().CurrentLevelElements())
            found += element && element->Object().Name() == name;
        return found;
    }

    engine::Tracked owner;
    const GameModeType modeBefore = GameRules::GetGameModeType();
};

} // namespace holdvane
