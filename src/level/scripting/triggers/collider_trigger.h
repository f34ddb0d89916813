#pragma once

#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "foundation/util/vector_records.h"
#include "level/scripting/custom_element.h"
#include "level/scripting/triggers/player_health_trigger.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class Collider;
}

namespace holdvane {

class CustomTriggerCollider;

enum class CustomTriggerShape : std::int32_t { Box = 0, Sphere = 1, Capsule = 2, Mesh = 3 };

/// The stored record of one trigger volume. `size` is the box's size, a sphere's (radius, 0, 0) or a capsule's
/// (radius, height, 0); a mesh keeps no shape.
struct CustomTriggerColliderCache {
    CustomTriggerColliderCache() = default;
    /// The record of a volume as it stands; warns of what the record cannot hold.
    explicit CustomTriggerColliderCache(CustomTriggerCollider& volume);

    CustomTriggerShape shape = CustomTriggerShape::Box;
    /// Relative to the scripted object.
    Velmoran::Float3 position;
    /// World rotation when it was saved.
    Velmoran::Float4 rotation{0, 0, 0, 1};
    Velmoran::Float3 size;
    std::int32_t onEnter = 0;
    std::int32_t onExit = 0;
    std::string meshPath;
    float enterDelay = 0;
    float exitDelay = 0;

    static void Describe(engine::TypeBuilder<CustomTriggerColliderCache>& type);
};

/// Fires when a car drives into or out of one of its volumes. The volumes are child objects of the scripted object,
/// stored as shapes in the trigger's own data and built again when it is read.
class ColliderTrigger : public CustomTrigger {
public:
    void Serialize() override;
    void Deserialize() override;
    void InitTrigger() override;
    void ClearTrigger() override;

    /// A new volume of that shape at the scripted object, linked to this trigger but not yet listed.
    CustomTriggerCollider* CreateNewCollider(CustomTriggerShape shape);
    /// Lists the volumes below the scripted object that belong to this trigger.
    void RecollectChildren();
    bool CheckChildren() const;
    /// Shows the volume in translucent green.
    static void DrawCollider(CustomTriggerCollider& volume);
    /// Whether a capsule is shown as a single sphere.
    static bool CapsuleDrawnAsSphere(float radius, float height) { return height <= 2 * radius; }

    std::optional<std::vector<engine::Ref<CustomTriggerCollider>>> colliders;

    static void Describe(engine::TypeBuilder<ColliderTrigger>& type);
};

/// One trigger volume: what entering and leaving do, after which delay.
class CustomTriggerCollider : public engine::Component {
public:
    /// Subscribes the trigger's fire path to the volume's events and switches the collider on.
    void ApplyAction(ColliderTrigger& trigger);
    /// Switches the collider off and unsubscribes.
    void ClearAction();
    /// Builds the volume's collider, pose and reactions from a record.
    void RecoverData(const CustomTriggerColliderCache& record);
    /// Raise the events for an object, whatever its layer.
    void TriggerEnter(TargetObject object);
    void TriggerExit(TargetObject object);

    engine::Collider* MyCollider();

    float enterDelay = 0; ///< s
    float exitDelay = 0;  ///< s
    std::string ParentID;
    ColliderTrigger* parent = nullptr;
    TriggerActionType triggerOnEnter = TriggerActionType::None;
    TriggerActionType triggerOnExit = TriggerActionType::None;
    bool enterAction = true;
    bool exitAction = true;

    /// Trigger, apply, caller, delay.
    engine::Event<CustomTrigger&, bool, TargetObject, float> TriggerEnterEventIndividual;
    engine::Event<CustomTrigger&, bool, TargetObject, float> TriggerExitEventIndividual;

    static inline const std::string carLayerName = "FakeCarCollider";

    static void Describe(engine::TypeBuilder<CustomTriggerCollider>& type);

protected:
    void OnCreate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    TargetObject CarOf(engine::Collider& other) const;

    engine::Ref<engine::Collider> myCollider;
    engine::Ref<CustomObject> subscribed;

    static inline int carLayer = -1;
};

void Describe(engine::TypeBuilder<CustomTriggerShape>& type);

} // namespace holdvane
