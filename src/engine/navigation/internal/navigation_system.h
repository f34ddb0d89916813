#pragma once

#include "engine/engine.h"
#include "engine/navigation/nav_mesh.h"

#include <unordered_map>

namespace engine {

class NavMeshObstacle;
class OffMeshLink;

/// The added navigation data, and the carving and links that it follows from frame to frame.
class NavigationSystem : public EngineSystem {
public:
    /// With simulated time each frame waits for the builds that are running, so that a run repeats.
    NavigationSystem();

    struct Instance {
        int id = 0;
        std::shared_ptr<NavMeshData> data;
    };

    std::vector<Instance> instances;
    int nextInstanceId = 1;

    std::vector<Ref<NavMeshObstacle>> obstacles;
    std::vector<Ref<OffMeshLink>> links;
    bool linksChanged = false;

    /// Carving and links, then the tiles that they touch.
    void Interpolate() override;
    void Refresh();

    /// The data that a query for that agent type goes to, or null.
    NavMeshData* DataFor(int agentTypeId) const;
    /// Called when data gets a new build, so that carving and links are laid onto it again.
    void Adopted(NavMeshData& data);

private:
    void UpdateObstacles();
    void UpdateLinks();
    std::uint64_t LinkSignature() const;

    std::uint64_t linkSignature = 0;
};

} // namespace engine
