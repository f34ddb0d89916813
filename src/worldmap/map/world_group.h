#pragma once

#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "worldmap/progress/level_config.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Material;
class MeshRenderer;
class ParticleSystem;
class SceneObject;
} // namespace engine

namespace holdvane::VoxelLevel {

class World;
class WorldFrame;

/// The piece of the world map that stands for one level group: dark with its lock while the group is locked, and
/// dissolving into colour over `unlockDurationTime` when it unlocks. Each registers with the level manager.
class WorldGroup : public engine::Component {
public:
    /// The map material's parameter that blends a piece from dark (0) to coloured (1).
    static constexpr const char* dissolvePropertyID = "_Dissolve";

    /// Raised when the unlock of the group now shown has played out.
    static inline engine::Event<const LevelGroup&> LevelGroupUnlocked;

    /// Once, on the frame's first `Initialized`: registers and shows the piece locked or open.
    void Init();
    /// The frame's unlock: only that group's piece stores it and plays it.
    void UnlockWorld(const LevelGroup& unlocked);
    void ParticlesEnable(bool value);
    void StopUnlocking();
    void FinishAnimationImmediate();
    bool IsUnlocking() const { return isUnlocking; }
    /// The dissolve value now in the piece's material.
    float Dissolve() const;

    /// Resolved from `groupName` when the piece is initialised; none before.
    std::optional<LevelGroup> group;
    /// The group's position in the configuration and its page in the frame's carousel.
    int groupIndex = 0;
    std::string groupName;
    /// Shown on an open piece: the group's banner; dropped in after the unlock.
    engine::Ref<engine::SceneObject> mapLabel;
    /// Shown on a locked piece: its lock, which slides off when the group unlocks.
    engine::Ref<engine::SceneObject> priceLabel;
    float textAppearSpeed = 0.6f; ///< progress of the banner's drop per second
    engine::Ref<World> world;
    /// The piece's renderers; every mesh renderer below the piece when left empty.
    std::vector<engine::Ref<engine::MeshRenderer>> mesh;
    std::shared_ptr<engine::Material> blackMaterial;
    std::vector<engine::Ref<engine::ParticleSystem>> particles;
    float unlockDurationTime = 2; ///< s
    engine::Ref<WorldFrame> worldFrame;

    static void Describe(engine::TypeBuilder<WorldGroup>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnLateFrame() override;

private:
    engine::Routine DissolveRoutine();
    engine::Routine LabelRoutine();
    engine::Routine PriceRoutine();
    void SetDissolve(float value);
    /// The renderers draw with the piece's own material; voxel chunks that came since get it too.
    void ApplyMaterial();

    bool isUnlocking = false;
    bool initialized = false;
    float recheck = 0;
    engine::Routine dissolve, label, price;
};

} // namespace holdvane::VoxelLevel
