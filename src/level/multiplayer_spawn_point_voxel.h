#pragma once

#include "engine/scene/component.h"

#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

/// Where a participant's cars appear in an arena: its pose is the spawn pose, and its number picks it. It is known to
/// the match's registry while it exists.
class MultiplayerSpawnPointVoxel : public engine::Component {
public:
    /// The point's number; points are handed out in its order.
    int index = 0;
    /// Names of camera intros to play when the local player starts here; may be empty.
    std::vector<std::string> intros;

    static void Describe(engine::TypeBuilder<MultiplayerSpawnPointVoxel>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace holdvane
