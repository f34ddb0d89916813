/*
 * Holds blocks of voxels that can be copied, compressed and restored, and the component that keeps
 * a list of them. AddState appends single states; the overwriting methods, UpdateNames and
 * SetStateToEditorHelper reach an existing one through GetState and do nothing for an index
 * outside the list. The live list and its text form `binaryStates` are separate: SerializeStates
 * refreshes the text, DeserializeStates replaces the list, and no edit made here carries over by
 * itself.
 */
#include "voxel/objects/states/state_cache.h"

#include "engine/core/log.h"
#include "engine/io/base64.h"
#include "engine/io/compression.h"
#include "engine/reflect/type_builder.h"
#include "foundation/util/object_serializer.h"
#include "framework/serialization/binary_serializer.h"
#include "voxel/editing/voxel_editor_helper_manager.h"
#include "voxel/objects/manager/voxel_manager_config.h"

#include <cmath>

namespace holdvane {

// A compressed state gives a compressed copy, since the bytes and `isCompressed` travel together.
// `queuedForCompression` is not copied and starts as false.
VoxelState VoxelState::Clone() const {
    VoxelState clone;
    clone.copiedStates = copiedStates;
    clone.copiedColors = copiedColors;
    clone.containsStates = containsStates;
    clone.containsColors = containsColors;
    clone.isCompressed = isCompressed;
    clone.xSize = xSize, clone.ySize = ySize, clone.zSize = zSize;
    clone.xRotation = xRotation, clone.yRotation = yRotation, clone.zRotation = zRotation;
    clone.name = name;
    clone.listingCategory = listingCategory;
    return clone;
}

void VoxelState::Compress() {
    // Without this check a second call would wrap GZip data in GZip again, and the single inflate
    // in Decompress would yield the inner GZip bytes.
    if (isCompressed)
        return;
    copiedStates = engine::GZip(copiedStates);
    copiedColors = engine::GZip(copiedColors);
    isCompressed = true;
    queuedForCompression = false;
}

bool VoxelState::Decompress() {
    if (!isCompressed)
        return true;
    // One byte per voxel: a block of 4 x 3 x 2 expects 24 bytes from each array.
    const auto size = static_cast<std::size_t>(VoxelCount());
    std::string whyNot;
    auto bricks = engine::GUnzip(copiedStates, size, &whyNot);
    auto colors = engine::GUnzip(copiedColors, size, &whyNot);
    // Both results wait in locals until both are known to be good, so a failure in either leaves
    // the arrays and `isCompressed` as they were.
    if (!bricks || !colors) {
        engine::LogError("State {} does not inflate: {}", name, whyNot);
        return false;
    }
    copiedStates = std::move(*bricks);
    copiedColors = std::move(*colors);
    isCompressed = false;
    return true;
}

void VoxelState::Describe(engine::TypeBuilder<VoxelState>& type) {
    type.Field("copiedStates", &VoxelState::copiedStates);
    type.Field("copiedColors", &VoxelState::copiedColors);
    type.Field("containsStates", &VoxelState::containsStates);
    type.Field("containsColors", &VoxelState::containsColors);
    // Belongs with the arrays and sizes: Decompress relies on it to tell GZip bytes from plain
    // ones.
    type.Field("isCompressed", &VoxelState::isCompressed);
    type.Field("xSize", &VoxelState::xSize);
    type.Field("ySize", &VoxelState::ySize);
    type.Field("zSize", &VoxelState::zSize);
    type.Field("xRotation", &VoxelState::xRotation);
    type.Field("yRotation", &VoxelState::yRotation);
    type.Field("zRotation", &VoxelState::zRotation);
    type.Field("name", &VoxelState::name);
    type.Field("listingCategory", &VoxelState::listingCategory);
    type.Field("additionalData", &VoxelState::additionalData);
    type.Field("voxelConfig", &VoxelState::voxelConfig);
}

void StateCache::AddState(const State* state) {
    if (!states)
        states.emplace();
    // Clone yields a separate object before the list grows, so `state` may point at an element of
    // this same list. Growing can move the elements, which ends pointers got earlier from
    // GetState.
    states->push_back(state ? state->Clone() : DefaultState());
    engine::LogInfo("added one");
}

namespace {

void FillState(VoxelState& state, std::vector<std::uint8_t> bricks, std::vector<std::uint8_t> colors,
               bool containsStates, bool containsColors, const engine::Vector3& size, const std::array<int, 3>& rot) {
    state.copiedStates = std::move(bricks);
    state.copiedColors = std::move(colors);
    state.containsStates = containsStates;
    state.containsColors = containsColors;
    // Converting a float outside the int range is undefined in C++, so NaN and infinities become 0
    // and the rest is clamped first. The fraction is cut towards zero: 3.9 gives 3, -3.9 gives -3,
    // and 5e9 gives 2100000000.
    const auto truncate = [](float value) {
        return std::isfinite(value) ? static_cast<int>(std::clamp(value, -2.1e9f, 2.1e9f)) : 0;
    };
    state.xSize = truncate(size.x), state.ySize = truncate(size.y), state.zSize = truncate(size.z);
    state.xRotation = rot[0], state.yRotation = rot[1], state.zRotation = rot[2];
}

} // namespace

void StateCache::AddToStateCache(std::vector<std::uint8_t> bricks, std::vector<std::uint8_t> colors,
                                 bool containsStates, bool containsColors, const engine::Vector3& size,
                                 const std::array<int, 3>& rot, std::string name, std::string category) {
    AddState();
    // AddState has created the list if it was missing and put the new state last. The reference
    // holds only until the next append.
    State& state = states->back();
    FillState(state, std::move(bricks), std::move(colors), containsStates, containsColors, size, rot);
    if (name.empty()) {
        engine::LogInfo("State Name missing, saving as NoName");
        name = "NoName";
    }
    if (category.empty()) {
        engine::LogInfo("State Category missing, saving as Default");
        category = "Default";
    }
    state.name = std::move(name);
    state.listingCategory = std::move(category);
}

void StateCache::OverwriteState(int index, std::vector<std::uint8_t> bricks, std::vector<std::uint8_t> colors,
                                bool containsStates, bool containsColors, const engine::Vector3& size,
                                const std::array<int, 3>& rot) {
    if (State* state = GetState(index))
        FillState(*state, std::move(bricks), std::move(colors), containsStates, containsColors, size, rot);
}

void StateCache::OverwriteState(State state, int index) {
    if (State* target = GetState(index))
        *target = std::move(state);
}

void StateCache::SetStateToEditorHelper(int index) {
    if (const State* state = GetState(index))
        VoxelEditorHelperManager::Instance().attachedState = std::make_shared<State>(*state);
}

// The pointer leads into the vector's storage: use it before the list next grows, shrinks or is
// replaced.
StateCache::State* StateCache::GetState(int index) {
    if (!states || index < 0 || index >= static_cast<int>(states->size()))
        return nullptr;
    return &(*states)[static_cast<std::size_t>(index)];
}

void StateCache::UpdateNames(int index, std::string name, std::string category) {
    if (State* state = GetState(index)) {
        state->name = std::move(name);
        state->listingCategory = std::move(category);
    }
}

void StateCache::RemoveState(int index) {
    if (!states || states->size() <= 1) {
        states.reset();
        return;
    }
    // At least two states exist here, so erasing never leaves an empty list. Later states move
    // down by one: after removing index 1 of three, the former index 2 is found at 1.
    if (index >= 0 && index < static_cast<int>(states->size()))
        states->erase(states->begin() + index);
}

StateCache::State StateCache::DefaultState() {
    State state;
    state.name = "New State";
    state.listingCategory = "Default";
    return state;
}

void StateCache::SerializeStates() {
    // A copy of the list, so dropping configurations below leaves the live states theirs. A
    // missing list is written as an empty one, so the text does not keep that difference.
    std::vector<State> plain = states.value_or(std::vector<State>{});
    // A configuration is a shared asset, not part of a state's stored form.
    for (State& state : plain)
        state.voxelConfig.reset();
    binaryStates = Velmoran::ObjectSerializer::SerializeToString(plain).value_or("");
}

void StateCache::DeserializeStates() {
    if (binaryStates.empty()) {
        states = std::vector<State>{};
        return;
    }
    try {
        const auto bytes = engine::DecodeBase64(binaryStates);
        // Thrown to reach the handler below, so bad Base64 and a std::exception from Deserialize
        // end alike, with one logged error and no list.
        if (!bytes)
            throw std::runtime_error("the text is no Base64");
        states = Velmoran::BinarySerializer::Deserialize<std::vector<State>>(*bytes);
    } catch (const std::exception& error) {
        engine::LogError("The stored states cannot be read: {}", error.what());
        states.reset();
    }
}

void StateCache::Describe(engine::TypeBuilder<StateCache>& type) {
    type.Base<engine::Component>();
    type.Field("states", &StateCache::states);
    type.Field("binaryStates", &StateCache::binaryStates);
}

} // namespace holdvane
