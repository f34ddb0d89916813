/*
 * Enters the ghost classes, from the recorded samples and their tables to the recorder, player,
 * manager and uploader, in the engine's type registry with one call, the nested State types being
 * listed as types of their own.
 */
#include "async/async_types.h"
#include "async/ghosts/ghost_level_element.h"
#include "async/ghosts/ghost_manager.h"
#include "async/ghosts/ghost_player.h"
#include "async/ghosts/ghost_recorder.h"
#include "async/ghosts/ghost_records.h"
#include "async/ghosts/server_connect.h"
#include "engine/reflect/type_builder.h"

namespace QORVX {

void RegisterAsyncGhostsTypes() {
    using namespace holdvane;
    engine::TypeRegistry::Add<GhostRecord, GhostRecordsTable, GhostDataHelper, GhostRecorder::State, GhostRecorder,
                              GhostPlayer::State, GhostPlayer, GhostManager, GhostLevelElement, GhostTrigger,
                              ServerConnect>();
}

} // namespace QORVX
