/*
 * Handles enabling, routines, delayed calls and the default per-frame callbacks of a component,
 * with the world and the routine scheduler doing the work. Routines given to StartRoutine are
 * hosted by the component itself, while delayed calls are hosted by the engine and are found again
 * through lifecycle.calls. The enabled flag is only a wish: the world is asked to act on it when
 * the component's state allows.
 */
#include "engine/scene/component.h"

#include "engine/core/main_thread.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

/// Owned by the component, so that it ends with it, but run by the engine, so that it goes on while the object is
/// inactive.
Routine CallLater(const Component& owner, float delay, float period, std::function<void()> action, bool repeats) {
    (void)owner;
    // With a delay of 2 and a period of 0.5 the action runs at about 2, 2.5 and 3 seconds. Each
    // wait begins after the action has returned.
    co_await Seconds(delay);
    action();
    if (!repeats)
        co_return;
    // Until the routine is stopped with its owner.
    for (;;) {
        co_await Seconds(period);
        action();
    }
}

} // namespace

Transform& Component::GetTransform() const {
    return Object().GetTransform();
}

const TypeInfo& Component::GetType() const {
    return *lifecycle.traits->type;
}

void Component::SetEnabled(bool enabled) {
    MainThread::Assert();
    // The transform cannot be switched off, and an unchanged value must not enable or disable a
    // second time.
    if (lifecycle.enabled == enabled || this == &Object().GetTransform())
        return;
    lifecycle.enabled = enabled;
    World& world = World::Get();
    // Before creation only the flag changes. Disabling reaches the world only for a live
    // component, so one that is not running is not disabled again.
    if (enabled && lifecycle.created && World::ShouldRun(*this))
        world.Enable(*this);
    else if (!enabled && lifecycle.live)
        world.Disable(*this);
}

Routine Component::StartRoutine(Routine routine) {
    if (!Object().ActiveInHierarchy() || lifecycle.destroying) {
        LogError("{} on the inactive object {} cannot start the routine {}", GetType().name, Object().Path(),
                 routine.Name());
        return routine;
    }
    // Set before the start, because the first step runs at once and may itself stop routines,
    // which does nothing while this is false.
    lifecycle.hostsRoutines = true;
    Engine::Routines().Start(*this, routine);
    return routine;
}

void Component::StopRoutine(std::string_view name) {
    // An empty name matches nothing here, unlike in CancelCalls, where it matches every call.
    if (lifecycle.hostsRoutines && !name.empty())
        Engine::Routines().Stop(*this, name);
}

void Component::StopAllRoutines() {
    if (lifecycle.hostsRoutines)
        Engine::Routines().Stop(*this);
}

void Component::CallAfter(float delay, std::function<void()> action, std::string_view name) {
    // Calls that have ended are swept out here and in CancelCalls, so the list does not grow with
    // each use.
    std::erase_if(lifecycle.calls, [](const PendingCall& call) { return call.routine.IsFinished(); });
    const Routine call = CallLater(*this, delay, 0, std::move(action), false);
    // Listed before it starts, so that anything run during the start can already find or cancel it
    // by name.
    lifecycle.calls.push_back({std::string(name), call});
    Engine::Routines().Start(Engine::Instance(), call);
}

void Component::CallRepeating(float delay, float period, std::function<void()> action, std::string_view name) {
    std::erase_if(lifecycle.calls, [](const PendingCall& call) { return call.routine.IsFinished(); });
    const Routine call = CallLater(*this, delay, period, std::move(action), true);
    lifecycle.calls.push_back({std::string(name), call});
    Engine::Routines().Start(Engine::Instance(), call);
}

void Component::CancelCalls(std::string_view name) {
    // One pass stops the matching calls and also drops finished ones of other names.
    std::erase_if(lifecycle.calls, [&](const PendingCall& call) {
        const bool matches = name.empty() || call.name == name;
        if (matches)
            call.routine.Stop();
        return matches || call.routine.IsFinished();
    });
}

bool Component::HasPendingCall(std::string_view name) const {
    return std::any_of(lifecycle.calls.begin(), lifecycle.calls.end(), [&](const PendingCall& call) {
        return (name.empty() || call.name == name) && call.routine.IsRunning();
    });
}

// Arriving here shows that the class has no override, so the component leaves the step list and
// costs no further calls.
void Component::OnStep() {
    World::Get().Drop(*this, World::Callback::Step);
}

void Component::OnFrame() {
    World::Get().Drop(*this, World::Callback::Frame);
}

void Component::OnLateFrame() {
    World::Get().Drop(*this, World::Callback::LateFrame);
}

} // namespace engine
