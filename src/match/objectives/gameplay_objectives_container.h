#pragma once

#include "engine/io/bytes.h"
#include "engine/scene/component.h"
#include "level/scripting/custom_element.h"

#include <memory>
#include <optional>
#include <vector>

namespace holdvane {

/// Where an objective, or a collection goal, stands. Compared by number.
enum class GameplayObjectiveState : std::int32_t { Idle = 0, InProgress = 1, Completed = 2, Failed = 3 };

void Describe(engine::TypeBuilder<GameplayObjectiveState>& type);

/// One goal of a challenge level, stored with the level's element container.
class GameplayObjective : public CustomElement {
public:
    /// Before the objective is stored, and after it was read back.
    void Serialize() override {}
    void Deserialize() override {}

    /// The container that holds it; not stored.
    class GameplayObjectivesContainer* container = nullptr;

    static void Describe(engine::TypeBuilder<GameplayObjective>& type);
};

/// Holds the objectives of one part of a level, and their stored blob.
class GameplayObjectivesContainer : public engine::Component {
public:
    /// The stored form of the objectives, also kept in `objectivesSerialized`; nothing without any.
    std::optional<engine::Bytes> Serialize();
    /// Reads the objectives back from a blob; nothing happens for no bytes. Bytes that hold no objectives leave the
    /// container without any, with the reason logged.
    void Deserialize(engine::ByteSpan data);

    std::vector<std::shared_ptr<GameplayObjective>> objectives;
    engine::Bytes objectivesSerialized;

    static void Describe(engine::TypeBuilder<GameplayObjectivesContainer>& type);
};

} // namespace holdvane
