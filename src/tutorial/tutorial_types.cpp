/*
 * Registers the tutorial components with the engine's type registry in one call; a new component
 * that the engine must know by type belongs in this list.
 */
#include "tutorial/tutorial_types.h"

#include "engine/reflect/type_builder.h"
#include "tutorial/tutorial_handler.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_v2.h"
#include "tutorial/tutorial_v2_steps.h"

namespace holdvane {

void RegisterTutorialTypes() {
    engine::TypeRegistry::Add<TutorialHandler, TutorialManager, TutorialV2, TutorialV2Step, TutorialV2StepStart,
                              TutorialV2StepSpin, TutorialV2StepHealing, TutorialHUDElement>();
}

} // namespace holdvane
