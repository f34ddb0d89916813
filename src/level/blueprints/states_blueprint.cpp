/*
 * Pastes stored voxel states into the volumes that volume blueprints have made, and offers the
 * authoring operations that fill the list of states and positions. Loading reads the target
 * positions and turns from the level's parameters. InitBlueprint then turns them into references,
 * and PasteOnLoad walks targets, states and positions in that order. Start and each match restart
 * both go through InitBlueprint, so targets are looked up afresh before every paste. A target's
 * volume must already exist at that moment, or the target is passed over. The authoring methods
 * work through the selected indexes and change only the lists, not the voxels of a target.
 */
#include "level/blueprints/states_blueprint.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/mesh.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "level/blueprints/volume_blueprint.h"
#include "match/game_manager.h"
#include "voxel/editing/voxel_editor_helper_manager.h"
#include "voxel/objects/zone/modification_zone_manager.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/scheduling/voxel_debug.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

namespace holdvane {

namespace {

// Built on the first call and shared from then on, so loading and saving use the very same key.
const engine::Boxed& PositionsKey() {
    static const engine::Boxed key = engine::Boxed::Of(std::string("volumesPositions"));
    return key;
}
const engine::Boxed& RotationsKey() {
    static const engine::Boxed key = engine::Boxed::Of(std::string("volumesRotations"));
    return key;
}

// Reads three ints starting at slot * 3: slot 1 takes indexes 3, 4 and 5 and so needs at least six
// values. A missing or shorter list gives zeros, so a level that stored positions without
// rotations still finds its unturned targets.
Int3 Triple(const std::optional<std::vector<int>>& values, std::size_t slot) {
    if (!values || values->size() < slot * 3 + 3)
        return {0, 0, 0};
    return {(*values)[slot * 3], (*values)[slot * 3 + 1], (*values)[slot * 3 + 2]};
}

std::string Layout(const Int3& position, const Int3& rotation) {
    return fmt::format("{}/{}/{}\n rots: {}/{}/{}", position[0], position[1], position[2], rotation[0], rotation[1],
                       rotation[2]);
}

} // namespace

void StatesBlueprint::OnCreate() {
    if (const auto match = GameManager::Instance()) {
        // Removing first keeps a single subscription however often this runs; with two, one
        // restart would paste everything twice.
        match->GameRestart.RemoveAll(this);
        match->GameRestart.Add(this, &StatesBlueprint::InitBlueprint);
    }
}

void StatesBlueprint::OnStart() {
    InitBlueprint();
}

// Both triples must match exactly, and the first match in scene order wins. The comparison uses
// the fields of the volume blueprint, not its transform, so a blueprint that was moved is found by
// its new place only after its own InitBlueprint has run.
engine::Ref<VolumeBlueprint> StatesBlueprint::FindTarget(const Int3& position, const Int3& rotation) {
    for (const engine::Ref<VolumeBlueprint>& blueprint : engine::Scenes::FindComponents<VolumeBlueprint>())
        if (blueprint->volumeStart == position && blueprint->volumeRotation == rotation)
            return blueprint;
    return nullptr;
}

void StatesBlueprint::InitBlueprint() {
    // Without stored positions the present target list stays as it is, so targets set directly are
    // kept.
    if (volumesPositions) {
        // Whole triples only: seven ints make two slots and the last int is ignored.
        const std::size_t slots = volumesPositions->size() / 3;
        // Sized in advance so that a slot without a matching blueprint stays null and the later
        // slots keep their numbers.
        volumesToPasteTo.assign(slots, nullptr);
        for (std::size_t slot = 0; slot < slots; ++slot)
            volumesToPasteTo[slot] = FindTarget(Triple(volumesPositions, slot), Triple(volumesRotations, slot));
    }
    engine::LogInfo("paste INIT");
    // Outside play the targets are bound but no voxel changes and StatesLoaded is not raised.
    if (!VoxelCollector::IsPlaying())
        return;
    PasteOnLoad();
    // Raised after the paste, so listeners see volumes that already hold the pasted voxels.
    OnStatesLoaded(*this);
}

void StatesBlueprint::PasteOnLoad() {
    const double started = engine::Time::Realtime();
    for (const engine::Ref<VolumeBlueprint>& target : volumesToPasteTo) {
        // One message covers three cases: no blueprint found, a blueprint whose volume is not made
        // yet, and no states at all. The loop goes on, so one missing target does not stop the
        // others.
        if (!target || !target->volume || !statesToPaste) {
            engine::LogInfo("states bluepring NULLED OUT");
            continue;
        }
        // Taken by reference because PasteZone gets the address of the stored state; a copy here
        // would duplicate its voxel data for every target.
        for (StatesToPaste& entry : *statesToPaste) {
            // A state that was added but never given a position has no list and is skipped.
            if (!entry.pastePositions)
                continue;
            for (const PositionWithOrientation& at : *entry.pastePositions)
                General::PasteZone(*target->volume, &entry.state, at.position, at.rotations, at.pasteRange, false,
                                   false, false, false);
        }
    }
    // Covers this run alone and replaces the time of the run before.
    VoxelDebug::fillTime = static_cast<float>(engine::Time::Realtime() - started);
}

// Only the raw numbers are read here; the blueprints they stand for are looked up later, in
// InitBlueprint. Without any parameters both lists keep what they had.
void StatesBlueprint::ElementParametersLoaded() {
    LevelElement::ElementParametersLoaded();
    if (!Parameters())
        return;
    const auto read = [this](const engine::Boxed& key, std::optional<std::vector<int>>& into) {
        const engine::Boxed stored = Parameter(key);
        const auto* values = stored.As<std::vector<int>>();
        // A missing key or a value of another type clears the list, so numbers from an earlier
        // load do not linger.
        into = values ? std::optional(*values) : std::nullopt;
    };
    read(PositionsKey(), volumesPositions);
    read(RotationsKey(), volumesRotations);
    if (!volumesPositions)
        return;
    for (std::size_t slot = 0; slot < volumesPositions->size() / 3; ++slot)
        engine::LogInfo("Loaded values: {}", Layout(Triple(volumesPositions, slot), Triple(volumesRotations, slot)));
}

void StatesBlueprint::ElementParametersSaving() {
    LevelElement::ElementParametersSaving();
    std::vector<int> positions, rotations;
    for (const engine::Ref<VolumeBlueprint>& target : volumesToPasteTo) {
        // A null target is written as zeros instead of being left out, so slots keep their order:
        // three targets with the second missing give nine ints, with indexes 3 to 5 at zero.
        const Int3 start = target ? target->volumeStart : Int3{0, 0, 0};
        const Int3 turns = target ? target->volumeRotation : Int3{0, 0, 0};
        positions.insert(positions.end(), start.begin(), start.end());
        rotations.insert(rotations.end(), turns.begin(), turns.end());
        engine::LogInfo("Saving values: {}", Layout(start, turns));
    }
    // The members take copies before the moves below, which give up the contents of the local
    // lists.
    volumesPositions = positions;
    volumesRotations = rotations;
    Parameters()->insert_or_assign(PositionsKey(), engine::Boxed::Of(std::move(positions)));
    Parameters()->insert_or_assign(RotationsKey(), engine::Boxed::Of(std::move(rotations)));
}

void StatesBlueprint::OnDestroy() {
    // The match can outlive this blueprint, so its restart event must not keep a handler that
    // points here.
    if (const auto match = GameManager::Instance())
        match->GameRestart.RemoveAll(this);
    statesToPaste.reset();
}

// Authoring.

void StatesBlueprint::AddCache(engine::Ref<StateCache> cache) {
    if (!attachedCaches)
        attachedCaches.emplace();
    attachedCaches->push_back(std::move(cache));
    engine::LogInfo("added cache");
}

// An index out of range is ignored. Removing the last cache leaves an empty list, unlike the
// states to paste, where the list itself goes.
void StatesBlueprint::RemoveCache(int index) {
    if (attachedCaches && index >= 0 && index < static_cast<int>(attachedCaches->size()))
        attachedCaches->erase(attachedCaches->begin() + index);
}

// Sameness goes by address, not by content. An entry's own state and the cache state it was copied
// from both count as already there, while two caches holding equal voxels can each add theirs.
void StatesBlueprint::AddStateToPaste(const VoxelState& state) {
    if (statesToPaste)
        for (std::size_t index = 0; index < statesToPaste->size(); ++index)
            if (&(*statesToPaste)[index].state == &state || (*statesToPaste)[index].source == &state) {
                engine::LogInfo("State was already attached, index: {}", index);
                return;
            }
    if (!statesToPaste)
        statesToPaste.emplace();
    // The entry holds its own copy of the state and shares the current preview mesh, so the
    // preview has to be baked before the state is added.
    statesToPaste->push_back({state, selectedMesh, std::nullopt, &state});
    engine::LogInfo("added state to paste");
}

void StatesBlueprint::RemoveStateToPaste(int index) {
    if (!statesToPaste || index < 0 || index >= static_cast<int>(statesToPaste->size()))
        return;
    if (statesToPaste->size() <= 1) {
        statesToPaste.reset();
        return;
    }
    statesToPaste->erase(statesToPaste->begin() + index);
}

// The paste range takes no part in the duplicate check: adding the same place and turns with a
// larger range leaves the old entry and its old range.
void StatesBlueprint::AddPositionToPaste(const PositionWithOrientation& position) {
    if (!statesToPaste || selectedStateToPaste < 0 || selectedStateToPaste >= static_cast<int>(statesToPaste->size()))
        return;
    auto& positions = (*statesToPaste)[selectedStateToPaste].pastePositions;
    if (positions)
        for (std::size_t index = 0; index < positions->size(); ++index)
            if ((*positions)[index].position == position.position &&
                (*positions)[index].rotations == position.rotations) {
                engine::LogInfo("Position was already added, index: {}", index);
                return;
            }
    if (!positions)
        positions.emplace();
    positions->push_back(position);
    engine::LogInfo("added position to paste");
}

void StatesBlueprint::AddPositionToPaste(const Int3& position, const Int3& rotations, const Int3& pasteRange) {
    AddPositionToPaste(PositionWithOrientation{position, rotations, pasteRange});
}

// The cache choice is checked here, while the state choice is handed on to GetState. A null slot
// in the cache list also gives null.
VoxelState* StatesBlueprint::SelectedState() const {
    if (!attachedCaches || selectedCache < 0 || selectedCache >= static_cast<int>(attachedCaches->size()))
        return nullptr;
    const engine::Ref<StateCache>& cache = (*attachedCaches)[selectedCache];
    return cache ? cache->GetState(selectedState) : nullptr;
}

void StatesBlueprint::AddState() {
    VoxelState* state = SelectedState();
    if (!state)
        return;
    AddStateToPaste(*state);
    ModificationZoneManager::Instance().SetSize(state->xSize, state->ySize, state->zSize);
    // Comes after AddStateToPaste, which has put the mesh into the new entry; clearing it earlier
    // would leave that entry without a preview. The entry's shared pointer keeps the mesh alive.
    selectedMesh.reset();
    manageCaches = false;
}

void StatesBlueprint::StartPasting() {
    isPasting = true;
    VoxelEditorHelperManager& helper = VoxelEditorHelperManager::Instance();
    helper.currStatesBlueprint = engine::Ref<engine::Component>(this);
    helper.SelectModZone();
}

void StatesBlueprint::BakeMeshForSelection() {
    const VoxelState* state = SelectedState();
    if (!state)
        return;
    // The limit itself is allowed: 4096 voxels are meshed, 4097 are not. A refusal leaves the
    // earlier selectedMesh in place.
    if (state->VoxelCount() > 4096) {
        engine::LogInfo("State too big for preview");
        return;
    }
    // One chunk the size of the state, filled voxel by voxel, meshed, and gone again.
    Volume& volume = General::InstantiateState(*state);
    volume.GetTransform().SetParent(&GetTransform());
    volume.GetTransform().SetLocalPosition(engine::Vector3(0));
    // A new mesh each time, since the old one may be shared with an entry in statesToPaste and
    // filling it again would change that entry's preview. With no first chunk it stays empty but
    // not null.
    selectedMesh = std::make_shared<engine::Mesh>();
    if (!volume.Chunks().empty() && volume.Chunks().front())
        volume.Chunks().front()->GetMesh(selectedMesh);
    engine::LogInfo("verts: {}", selectedMesh->VertexCount());
    // Only after GetMesh has filled the mesh, because the chunk goes with the volume's object.
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(volume.Object()));
}

void StatesBlueprint::RemovePositionToPaste(int index) {
    if (!statesToPaste || selectedStateToPaste < 0 || selectedStateToPaste >= static_cast<int>(statesToPaste->size()))
        return;
    auto& positions = (*statesToPaste)[selectedStateToPaste].pastePositions;
    if (!positions || index < 0 || index >= static_cast<int>(positions->size()))
        return;
    // The last position takes the list with it, which PasteOnLoad then treats like a state that
    // never had one.
    if (positions->size() <= 1)
        positions.reset();
    else
        positions->erase(positions->begin() + index);
}

void PositionWithOrientation::Describe(engine::TypeBuilder<PositionWithOrientation>& type) {
    type.Name("Holdvane.PositionWithOrientation");
    type.Field("position", &PositionWithOrientation::position);
    type.Field("rotations", &PositionWithOrientation::rotations);
    type.Field("pasteRange", &PositionWithOrientation::pasteRange);
}

// The preview mesh is left out as well as the source pointer, so a stored entry comes back with
// its voxels and positions only.
void StatesToPaste::Describe(engine::TypeBuilder<StatesToPaste>& type) {
    type.Name("Holdvane.StatesToPaste");
    type.Field("state", &StatesToPaste::state);
    type.Field("pastePositions", &StatesToPaste::pastePositions);
}

// The target lists are not fields here; they travel through the level element's parameters
// instead.
void StatesBlueprint::Describe(engine::TypeBuilder<StatesBlueprint>& type) {
    type.Base<LevelElement>();
    type.Field("attachedCaches", &StatesBlueprint::attachedCaches);
    type.Field("statesToPaste", &StatesBlueprint::statesToPaste);
}

} // namespace holdvane
