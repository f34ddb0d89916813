#include "match/objectives/gameplay_objectives_container.h"

#include "engine/reflect/type_builder.h"
#include "foundation/util/object_serializer.h"

namespace holdvane {

std::optional<engine::Bytes> GameplayObjectivesContainer::Serialize() {
    if (objectives.empty())
        return std::nullopt;
    for (const auto& objective : objectives)
        if (objective)
            objective->Serialize();
    auto bytes = Velmoran::ObjectSerializer::SerializeBinary(objectives);
    if (bytes)
        objectivesSerialized = *bytes;
    return bytes;
}

void GameplayObjectivesContainer::Deserialize(engine::ByteSpan data) {
    if (data.empty())
        return;
    objectives = Velmoran::ObjectSerializer::DeserializeBinary<std::vector<std::shared_ptr<GameplayObjective>>>(data);
    for (const auto& objective : objectives) {
        if (!objective)
            continue;
        objective->container = this;
        objective->Deserialize();
    }
    // TODO(match): during play, register each objective with the referee (GameplayMonitor::RegisterNewObjective), in
    // list order, once the referee takes objectives.
}

void Describe(engine::TypeBuilder<GameplayObjectiveState>& type) {
    type.Name("Holdvane.GameplayObjectiveState");
    type.Value("Idle", GameplayObjectiveState::Idle)
        .Value("InProgress", GameplayObjectiveState::InProgress)
        .Value("Completed", GameplayObjectiveState::Completed)
        .Value("Failed", GameplayObjectiveState::Failed);
}

void GameplayObjective::Describe(engine::TypeBuilder<GameplayObjective>& type) {
    type.Name("Holdvane.GameplayObjective");
    type.Base<CustomElement>();
}

void GameplayObjectivesContainer::Describe(engine::TypeBuilder<GameplayObjectivesContainer>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
