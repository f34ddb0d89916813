/*
 * Holds three independent pieces of level behaviour. One builds a life automaton over the volume
 * on its own object, hands it to the voxel collector and slows the voxel workers until the last
 * such component is gone. Another moves a prop along a vertical line, keeping its progress between
 * 0 and 1 and turning round at the ends. The last resets one static iterator that its users share,
 * so a new walk replaces the one before.
 */
#include "level/props/game_of_life.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "voxel/objects/general/game_of_life_3d_operation.h"
#include "voxel/objects/general/general.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/volume.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace holdvane {

// The automaton.

void GameOfLife::OnStart() {
    // Without a volume the component switches itself off and `prepared` stays false, so OnDestroy
    // then undoes nothing.
    target = GetComponent<Volume>();
    if (!target) {
        SetEnabled(false);
        return;
    }
    keepGoing = true;
    auto operation = std::make_shared<GameOfLife3DOperation>();
    operation->SetVolume(*target);
    operation->keepGoing = true;
    operation->operationInterval = 1;
    operation->birth = {6, 7, 8, 20};
    operation->survival = {4, 5, 6, 7};
    // Four reds from dark to bright, stored as colour indices in that order.
    for (const float red : {0.5f, 0.65f, 0.85f, 1.f})
        operation->states.push_back(
            static_cast<std::uint8_t>(General::TranslateColorToIndex(engine::Color{red, 0, 0, 1})));
    VoxelCollector::gameOfLife = std::move(operation);
    // Only the first living automaton saves the pause, and does so before the new one is set: with
    // a pause of 1 it saves 1 and sets 120, while a second one saving here would keep 120 and lose
    // the 1.
    if (livingCount++ == 0)
        sleepBefore = VoxelCollector::MultithreadSleepTime();
    VoxelCollector::SetMultithreadSleepTime(automatonSleepTime);
    prepared = true;
}

void GameOfLife::OnDestroy() {
    if (!prepared)
        return;
    prepared = false;
    VoxelCollector::gameOfLife.reset();
    if (--livingCount == 0)
        VoxelCollector::SetMultithreadSleepTime(sleepBefore);
}

void GameOfLife::Describe(engine::TypeBuilder<GameOfLife>& type) {
    type.Base<engine::Component>();
    type.Field("target", &GameOfLife::target);
    type.Field("keepGoing", &GameOfLife::keepGoing);
}

// The bobbing cube.

void WaypointCubeAnimator::SetAnimStart() {
    startPosition = GetTransform().Position();
    endPosition = startPosition + engine::Vector3(0, verticalAnimRange, 0);
    rotationVector = {0, rotationSpeed, 0};
}

// With 0.02 s a frame and a speed of 5, a step is 0.101 at progress 0.5 but 0.001 at either end.
void WaypointCubeAnimator::Animate() {
    if (!animate)
        return;
    // Slowest near the ends, fastest halfway; the small constant lets it leave an end, where the sine is 0.
    animProgress += (engine::Time::Delta() * animSpeed * std::sin(animProgress * std::numbers::pi_v<float>) + 0.001f) *
                    static_cast<float>(animDir);
    // Snapping to the end matters: just past 0 or 1 the sine turns negative and would work against
    // the direction.
    if (animDir < 0 && animProgress <= 0) {
        animDir = 1;
        animProgress = 0;
    } else if (animDir > 0 && animProgress >= 1) {
        animDir = -1;
        animProgress = 1;
    }
    SetAnimation(animProgress);
}

void WaypointCubeAnimator::SetAnimation(float progress) {
    engine::Transform& transform = GetTransform();
    transform.SetPosition(engine::Lerp(startPosition, endPosition, std::clamp(progress, 0.f, 1.f)));
    // Each call adds the spin to the current angles, whatever the progress. Wrapping first keeps
    // them in 0 to 360: -30 becomes 330 and 370 becomes 10.
    engine::Vector3 angles = transform.EulerAngles();
    for (int axis = 0; axis < 3; ++axis)
        angles[axis] -= std::floor(angles[axis] / 360.f) * 360.f;
    transform.SetRotation(engine::FromEuler(angles + rotationVector));
}

void WaypointCubeAnimator::Describe(engine::TypeBuilder<WaypointCubeAnimator>& type) {
    type.Base<engine::Component>();
    type.Field("startPosition", &WaypointCubeAnimator::startPosition);
    type.Field("endPosition", &WaypointCubeAnimator::endPosition);
    type.Field("rotationVector", &WaypointCubeAnimator::rotationVector);
    type.Field("verticalAnimRange", &WaypointCubeAnimator::verticalAnimRange);
    type.Field("rotationSpeed", &WaypointCubeAnimator::rotationSpeed);
    type.Field("animSpeed", &WaypointCubeAnimator::animSpeed);
    type.Field("animDir", &WaypointCubeAnimator::animDir);
    type.Field("animProgress", &WaypointCubeAnimator::animProgress);
    type.Field("animate", &WaypointCubeAnimator::animate);
    type.Command("StartAnim", &WaypointCubeAnimator::StartAnim);
}

// The shared walk.

void VoxelFloatModificator::SetupIterator(int xSize, int ySize, int zSize) {
    iterator = Velmoran::Iterator(xSize, ySize, zSize);
    tempResult = {};
}

void VoxelFloatModificator::SetupSphereIterator(int xPos, int yPos, int zPos, int xSize, int ySize, int zSize) {
    // A fresh iterator drops the previous walk. It is given only the sizes; the position is kept
    // apart in `startX`, `startY` and `startZ`.
    iterator = Velmoran::Iterator();
    iterator.SetupSphere(xSize, ySize, zSize, false);
    tempResult = {};
    startX = xPos;
    startY = yPos;
    startZ = zPos;
    engine::LogInfo("Start set for {}/{}/{}", xPos, yPos, zPos);
}

} // namespace holdvane
