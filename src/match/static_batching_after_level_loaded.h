#pragma once

#include "engine/core/routine.h"
#include "engine/scene/component.h"

namespace holdvane {

/// Combines the still meshes under its object into static batches each time a level has loaded.
class StaticBatchingAfterLevelLoaded : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<StaticBatchingAfterLevelLoaded>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    void Combine();
};

/// Combines the still meshes under its object once, as soon as the first level has loaded.
class StaticBatchingAfterLevelLoadedObstacles : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<StaticBatchingAfterLevelLoadedObstacles>& type);

private:
    void OnCreate() override;
    engine::Routine WaitForLevel();
};

} // namespace holdvane
