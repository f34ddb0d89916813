#pragma once

#include "engine/core/routine.h"

#include <cstdint>
#include <vector>

namespace engine {

/// Resumes the routines whose wait is over, in the order in which they were started. A routine runs for a host and
/// ends with it. Components reach the engine's scheduler through their own methods, others by `Engine::Routines()`.
class RoutineScheduler {
public:
    enum class Pass { Frame, PhysicsStep, EndOfFrame };

    ~RoutineScheduler() { Clear(); }

    /// Runs the first step at once. A routine that was stopped goes on from where it was.
    void Start(const Tracked& host, const Routine& routine);

    /// An empty name stands for all of the host's routines.
    void Stop(const Tracked& host, std::string_view name = {});

    void Run(Pass pass);
    /// Lets go of the routines that were stopped or whose host died. Those whose owner died end here, so that their
    /// locals go while the objects that they point to still exist.
    void Prune();
    void Clear();

private:
    struct Entry {
        Routine routine;
        std::uint32_t run; ///< Tells this start of the routine from a later one.

        bool IsCurrent() const;
    };

    std::vector<Entry> entries;
};

} // namespace engine
