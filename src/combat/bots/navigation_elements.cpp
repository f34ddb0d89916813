/*
 * Carries settings between a level's saved parameters and the engine's navigation components, for
 * links that bots can jump across and for obstacles in the mesh. Loading changes only values whose
 * keys are present, so a level without them keeps the defaults, and saving writes the current
 * values back. The jump element hands its ends and settings to the link when it starts, while the
 * obstacle element works directly on the component's own fields.
 */
#include "combat/bots/navigation_elements.h"

#include "engine/navigation/nav_mesh_obstacle.h"
#include "engine/navigation/off_mesh_link.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/vector_records.h"
#include "level/hazards/hazard_parameters.h"

namespace holdvane {

namespace {

// Callers test the result for presence before reading, which is how an absent key leaves a field
// untouched.
engine::Boxed Find(const LevelElement& element, std::string_view key) {
    return element.Parameter(HazardParameters::Key(key));
}

} // namespace

// JumpAI ---------------------------------------------------------------------------------------------------------

void JumpAI::OnStart() {
    // The ends' markers are for the level's authors.
    for (const auto& renderer : GetComponentsInChildren<engine::MeshRenderer>(engine::Inactive::Include))
        renderer->SetEnabled(false);
    // Loading parameters may already have taken the ends through MoveEnds, so the children are
    // used only if there are none yet.
    if (!HasPoints())
        TakeChildren();
    if (!offMeshLink)
        offMeshLink = GetComponent<engine::OffMeshLink>();
    if (!offMeshLink)
        return;
    // The link receives these two values here, so parameters have to be loaded before the start to
    // reach it.
    offMeshLink->biDirectional = biDirectional;
    offMeshLink->costOverride = cost;
    if (HasPoints()) {
        // The link is given the transforms themselves, not copied positions.
        offMeshLink->startTransform = points[0];
        offMeshLink->endTransform = points[1];
    }
}

bool JumpAI::TakeChildren() {
    const engine::Transform& transform = GetTransform();
    if (transform.ChildCount() < 2)
        return false;
    // Child order matters: the first child is the start of the link and the second its end.
    points = {engine::Ref<engine::Transform>(transform.Child(0)), engine::Ref<engine::Transform>(transform.Child(1))};
    positions = {points[0]->Position(), points[1]->Position()};
    return true;
}

void JumpAI::MoveEnds(const std::vector<engine::Vector3>& to) {
    // A list with fewer than two positions changes nothing, and entries after the second are
    // ignored.
    if (to.size() < 2)
        return;
    if (!HasPoints() && !TakeChildren())
        return;
    points[0]->SetPosition(to[0]);
    points[1]->SetPosition(to[1]);
    positions = {to[0], to[1]};
}

void JumpAI::ElementParametersLoaded() {
    LevelElement::ElementParametersLoaded();
    if (const engine::Boxed found = Find(*this, "positions")) {
        // Older levels hold plain vectors.
        if (const auto* vectors = found.As<std::vector<engine::Vector3>>())
            MoveEnds(*vectors);
        else if (const auto* records = found.As<std::vector<Velmoran::Float3>>()) {
            // Newer levels store plain records, which are converted so that both forms go through
            // MoveEnds. A value of any other type is ignored.
            std::vector<engine::Vector3> to;
            for (const Velmoran::Float3& record : *records)
                to.emplace_back(record.x, record.y, record.z);
            MoveEnds(to);
        }
    }
    HazardParameters read(*this);
    if (Find(*this, "biDirectional"))
        read.Flag("biDirectional", biDirectional);
    if (Find(*this, "cost"))
        read.Number("cost", cost);
}

void JumpAI::ElementParametersSaving() {
    LevelElement::ElementParametersSaving();
    HazardParameters write(*this);
    // Saves where the ends stand now, not the cached positions, so an end moved since loading is
    // kept. Without ends no positions are put.
    if (HasPoints())
        write.Put("positions", std::vector<Velmoran::Float3>{Velmoran::Float3(points[0]->Position()),
                                                             Velmoran::Float3(points[1]->Position())});
    write.Put("biDirectional", biDirectional);
    write.Put("cost", cost);
}

void JumpAI::Describe(engine::TypeBuilder<JumpAI>& type) {
    type.Base<LevelElement>();
    type.Field("offMeshLink", &JumpAI::offMeshLink);
    type.Field("biDirectional", &JumpAI::biDirectional);
    type.Field("cost", &JumpAI::cost);
    type.Field("positions", &JumpAI::positions);
}

// AreaObstacle ---------------------------------------------------------------------------------------------------

void AreaObstacle::OnCreate() {
    if (!obstacle)
        obstacle = GetComponent<engine::NavMeshObstacle>();
}

void AreaObstacle::ElementParametersLoaded() {
    LevelElement::ElementParametersLoaded();
    if (!Parameters())
        return;
    // Loading may run before OnCreate has found the component, so it is looked up here too.
    if (!obstacle)
        obstacle = GetComponent<engine::NavMeshObstacle>();
    if (!obstacle)
        return;
    HazardParameters read(*this);
    // Read straight into the obstacle, so a missing key keeps the size set on the component.
    if (Find(*this, "Size"))
        read.Vector("Size", obstacle->size);
    if (Find(*this, "Center"))
        read.Vector("Center", obstacle->center);
}

void AreaObstacle::ElementParametersSaving() {
    LevelElement::ElementParametersSaving();
    // Without a parameter set or an obstacle there is nothing to store.
    if (!Parameters() || !obstacle)
        return;
    HazardParameters write(*this);
    write.Put("Size", Velmoran::Float3(obstacle->size));
    write.Put("Center", Velmoran::Float3(obstacle->center));
}

void AreaObstacle::Describe(engine::TypeBuilder<AreaObstacle>& type) {
    type.Base<LevelElement>();
    type.Field("obstacle", &AreaObstacle::obstacle);
}

} // namespace holdvane
