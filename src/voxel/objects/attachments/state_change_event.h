#pragma once

#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "voxel/objects/attachments/attachment_data.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

/// Passes on what an attachment record tells about its voxels: whether they stand (`State`) and how much of them
/// (`Progress`, 0 to 1), each optionally turned round. Others listen to its events, a car's lamps among them.
class StateChangeEvent : public engine::Component, public IStateAndProgress {
public:
    void StateChanged(bool value) override;
    void OnProgress(float value) override;

    bool State() const { return state; }
    float Progress() const { return progress; }

    bool inverseState = false;
    bool inverseProgress = false;
    engine::Event<bool> OnStateChanged;
    engine::Event<float> OnProgressChanged;

    static void Describe(engine::TypeBuilder<StateChangeEvent>& type);

protected:
    void OnDestroy() override;

private:
    bool state = false;
    float progress = 0;
};

} // namespace holdvane
