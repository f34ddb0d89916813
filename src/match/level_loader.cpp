#include "match/level_loader.h"

#include "app/states/gameplay_state.h"
#include "framework/core/core.h"
#include "framework/states/state_service.h"

namespace holdvane {

bool LevelLoader::IsGameplayState() {
    const auto* states = dynamic_cast<const Velmoran::States::StateService*>(Velmoran::Core::States.get());
    return states && dynamic_cast<const GameplayState*>(states->CurrentState());
}

} // namespace holdvane
