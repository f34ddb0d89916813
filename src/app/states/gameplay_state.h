#pragma once

#include "framework/states/state.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

/// The app state "gameplay": a running match. The state service loads the match scene of its configuration record.
class GameplayState : public Velmoran::States::State {
public:
    // TODO(app): the match music, the banner lock, pausing and the ordered teardown, when the match exists.
    static void Describe(engine::TypeBuilder<GameplayState>& type);
};

/// A state with no behaviour of its own, for moments that need none of the others.
class EmptyState : public Velmoran::States::State {
public:
    static void Describe(engine::TypeBuilder<EmptyState>& type);
};

} // namespace holdvane
