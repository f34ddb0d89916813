#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "match/level_element.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/states/state_cache.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Mesh;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class StateCache;
class VolumeBlueprint;

/// Where one stored state is pasted: voxel position in the target, quarter turns about x, y and z, and the box size.
struct PositionWithOrientation {
    Int3 position{0, 0, 0};
    Int3 rotations{0, 0, 0};
    Int3 pasteRange{0, 0, 0};

    static void Describe(engine::TypeBuilder<PositionWithOrientation>& type);
};

/// A stored state and the places it goes.
struct StatesToPaste {
    VoxelState state;
    std::shared_ptr<engine::Mesh> meshPrev;
    std::optional<std::vector<PositionWithOrientation>> pastePositions;
    /// The cache's state that `state` was copied from, while that cache lives; not stored.
    const VoxelState* source = nullptr;

    static void Describe(engine::TypeBuilder<StatesToPaste>& type);
};

/// Stamps stored voxel states into the volumes of volume blueprints when the level starts and again at every
/// restart, in array order so that where pastes overlap the later wins. Its template holds what goes where; the level
/// stores only which volume blueprints are its targets, by their voxel position and turns ("volumesPositions" and
/// "volumesRotations", three ints per target), and a target is the level's volume blueprint that stands there.
class StatesBlueprint : public LevelElement {
public:
    /// Binds the targets again and, during a match, pastes.
    void InitBlueprint();
    /// Every state at every position into every target.
    void PasteOnLoad();
    void OnStatesLoaded(StatesBlueprint& blueprint) { StatesLoaded.Raise(blueprint); }
    void EngageBlueprint() {}
    void ClearBlueprint() {}
    void RemoveBlueprint() {}
    void SaveBlueprint() {}

    // What the authoring tool changes.
    void AddCache(engine::Ref<StateCache> cache);
    void RemoveCache(int index);
    void ClearCaches() { attachedCaches.reset(); }
    /// Once per state: a state already there is logged and left.
    void AddStateToPaste(const VoxelState& state);
    /// Removing the last one leaves no list at all.
    void RemoveStateToPaste(int index);
    /// To the selected state; a position with the same place and turns is logged and left.
    void AddPositionToPaste(const PositionWithOrientation& position);
    void AddPositionToPaste(const Int3& position, const Int3& rotations, const Int3& pasteRange);
    void RemovePositionToPaste(int index);
    /// Takes the chosen state of the chosen cache as a state to paste and sizes the edit zone to it.
    void AddState();
    /// Hands this blueprint to the editing helper, whose edit zone then places the positions.
    void StartPasting();
    /// The preview mesh of the chosen state; a state of more than 4096 voxels gets none.
    void BakeMeshForSelection();

    std::vector<engine::Ref<VolumeBlueprint>> volumesToPasteTo;
    std::optional<std::vector<int>> volumesPositions;
    std::optional<std::vector<int>> volumesRotations;
    std::optional<std::vector<engine::Ref<StateCache>>> attachedCaches;
    /// Absent differs from empty: a blueprint whose last state was removed has none.
    std::optional<std::vector<StatesToPaste>> statesToPaste;
    int selectedCache = 0;
    int selectedState = 0;
    int selectedStateToPaste = 0;
    std::shared_ptr<engine::Mesh> selectedMesh;
    bool isPasting = false;
    bool manageCaches = false;

    engine::Event<StatesBlueprint&> StatesLoaded;

    static void Describe(engine::TypeBuilder<StatesBlueprint>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void ElementParametersLoaded() override;
    void ElementParametersSaving() override;

private:
    /// The chosen state of the chosen cache; none when either choice is out of range.
    VoxelState* SelectedState() const;
    static engine::Ref<VolumeBlueprint> FindTarget(const Int3& position, const Int3& rotation);
};

} // namespace holdvane
