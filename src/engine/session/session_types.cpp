/*
 * Adds the session component types, with the behaviour base and PoseSync, to the type registry in
 * one call.
 */
#include "engine/engine_types.h"
#include "engine/reflect/type_builder.h"
#include "engine/session/pose_sync.h"
#include "engine/session/session.h"
#include "engine/session/session_object.h"

namespace engine {

void RegisterSessionTypes() {
    TypeRegistry::Add<Session, SessionObject, SessionBehaviour, PoseSync>();
}

} // namespace engine
