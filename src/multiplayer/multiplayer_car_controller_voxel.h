#pragma once

#include "engine/scene/component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

/// A car's side of the match: its view id, and its entry in the match's registry of cars while it exists.
class MultiplayerCarControllerVoxel : public engine::Component {
public:
    /// The car's view id; -2 while unset.
    int myID = -2;

    static void Describe(engine::TypeBuilder<MultiplayerCarControllerVoxel>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;
};

} // namespace holdvane
