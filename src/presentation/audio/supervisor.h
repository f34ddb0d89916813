#pragma once

#include "engine/scene/component.h"

#include <functional>
#include <vector>

namespace Velmoran::Audio {

/// Watches conditions once a frame and runs each one's action once when it holds: how
/// the audio sources notice that a sound has ended. It lives on a persistent object "Supervisor" made on first use.
class Supervisor : public engine::Component {
public:
    static Supervisor& Instance();
    static bool Exists() { return static_cast<bool>(instance); }

    /// `fulfilled` runs once, in the first frame in which `ended` answers true; an empty test counts as true.
    void Observe(std::function<bool()> ended, std::function<void()> fulfilled);
    void StopWatchingAll() { observedObjects.clear(); }
    std::size_t ObservedCount() const { return observedObjects.size(); }
    /// Drops every watch without running it and destroys the supervisor.
    static void Deinitialize();

    static void Describe(engine::TypeBuilder<Supervisor>& type);

private:
    struct ObservationRequest {
        std::function<bool()> validate;
        std::function<void()> fulfilled;
    };

    void OnFrame() override;
    void OnDestroy() override;

    static inline engine::Ref<Supervisor> instance;
    std::vector<ObservationRequest> observedObjects;
};

} // namespace Velmoran::Audio
