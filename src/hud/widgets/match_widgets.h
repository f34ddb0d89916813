#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <vector>

namespace engine {
class SceneObject;
}

namespace holdvane {

/// Shows its objects on the master of the online match only, or on every other device only.
class EnableIfMasterClient : public engine::Component {
public:
    /// Each object is active exactly when `state` matches whether this device is the master.
    void Apply();

    bool state = true;
    std::vector<engine::Ref<engine::SceneObject>> objects;

    static void Describe(engine::TypeBuilder<EnableIfMasterClient>& type);

private:
    void OnEnable() override;
    void OnDisable() override;
};

/// A button's action that leaves the match for the menu.
class LeaveGameScene : public engine::Component {
public:
    void Leave();

    static void Describe(engine::TypeBuilder<LeaveGameScene>& type);
};

} // namespace holdvane
