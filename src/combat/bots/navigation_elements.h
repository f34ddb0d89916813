#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "match/level_element.h"

#include <array>
#include <vector>

namespace engine {
class NavMeshObstacle;
class OffMeshLink;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

/// A level element that joins two points of the navigation mesh with a link, so that bots may plan across a gap or
/// up a ramp between them. Its ends are its first two children; in a match its markers are not drawn. Level
/// parameters: "positions" (the ends' world positions), "biDirectional" and "cost" (-1 keeps the area's cost).
class JumpAI : public LevelElement {
public:
    std::array<engine::Ref<engine::Transform>, 2> points;
    /// The ends' positions as last read or placed.
    std::vector<engine::Vector3> positions;
    engine::Ref<engine::OffMeshLink> offMeshLink;
    bool biDirectional = true;
    float cost = -1;

    static void Describe(engine::TypeBuilder<JumpAI>& type);

protected:
    void OnStart() override;
    void ElementParametersLoaded() override;
    void ElementParametersSaving() override;

private:
    bool HasPoints() const { return points[0] && points[1]; }
    /// The first two children become the ends; false when there are fewer.
    bool TakeChildren();
    void MoveEnds(const std::vector<engine::Vector3>& to);
};

/// A level element that carves an obstacle of the level's size and centre out of the navigation mesh. Level
/// parameters: "Size" and "Center"; an element without a parameter list keeps its template's obstacle.
class AreaObstacle : public LevelElement {
public:
    engine::Ref<engine::NavMeshObstacle> obstacle;

    static void Describe(engine::TypeBuilder<AreaObstacle>& type);

protected:
    void OnCreate() override;
    void ElementParametersLoaded() override;
    void ElementParametersSaving() override;
};

} // namespace holdvane
