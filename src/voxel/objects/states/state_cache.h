#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace holdvane {

class Volume;
class VoxelManagerConfig;

/// A block of voxels held apart from any volume: the brick and colour byte of every voxel, by the flat index
/// x * ySize * zSize + y * zSize + z, with the turns of the zone it was copied with. What zone copies make, pastes
/// write back and levels replay into their volumes.
struct VoxelState {
    std::vector<std::uint8_t> copiedStates;
    std::vector<std::uint8_t> copiedColors;
    bool containsStates = false; ///< `copiedStates` is to be pasted
    bool containsColors = false;
    bool isCompressed = false; ///< both arrays hold GZip data
    int xSize = 0, ySize = 0, zSize = 0;
    int xRotation = 0, yRotation = 0, zRotation = 0; ///< quarter turns of the zone when copied
    std::string name;
    std::string listingCategory;
    /// One array per additional layer of `voxelConfig`, one byte per voxel.
    std::vector<std::vector<std::uint8_t>> additionalData;
    /// Per voxel: its layer bytes came from a chunk whose manager had those layers.
    std::vector<bool> voxelConfigApplication;
    /// The one voxel manager configuration of the copied block; none when it had none or several.
    std::shared_ptr<VoxelManagerConfig> voxelConfig;
    bool queuedForCompression = false;

    /// The flat index of an offset, each term taken as its absolute value so that walks backwards land inside.
    static int Index(int x, int y, int z, int sy, int sz) {
        return std::abs(x * sy * sz) + std::abs(y * sz) + std::abs(z);
    }
    int Index(int x, int y, int z) const { return Index(x, y, z, ySize, zSize); }
    /// Counted in 64 bits, and past them the largest count there is: a damaged scene may give sizes whose product
    /// no int holds, or no 64 bits, which must not wrap round to a count that passes for small.
    std::int64_t VoxelCount() const {
        const auto magnitude = [](int size) {
            return static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(size)));
        };
        std::uint64_t count = magnitude(xSize) * magnitude(ySize); // two sizes of 31 bits each fit
        if (__builtin_mul_overflow(count, magnitude(zSize), &count) ||
            count > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::numeric_limits<std::int64_t>::max();
        return static_cast<std::int64_t>(count);
    }

    /// A copy of the arrays, flags, sizes, turns and names; without layers or configuration.
    VoxelState Clone() const;
    /// Replaces both arrays by their GZip form, once.
    void Compress();
    /// Both arrays inflated again, when compressed; false for data that does not inflate to the block's size.
    bool Decompress();
    /// A new volume holding the state, pasted through the modification zone; null, with an error, for an empty size.
    Volume* Instantiate(int chunkSize);

    static void Describe(engine::TypeBuilder<VoxelState>& type);
};

/// A named collection of voxel states for a scene or template. The object named "StateCache" of a scene holds the
/// states that its animated pieces replay. Every change builds a new list, in listing order.
class StateCache : public engine::Component {
public:
    using State = VoxelState;

    /// A copy of `state`, or the default state, appended.
    void AddState(const State* state = nullptr);
    /// A default state taking the arrays as they are. A missing name is stored as "NoName", a missing category as
    /// "Default", each with a message.
    void AddToStateCache(std::vector<std::uint8_t> bricks, std::vector<std::uint8_t> colors, bool containsStates,
                         bool containsColors, const engine::Vector3& size, const std::array<int, 3>& rot,
                         std::string name, std::string category);
    /// Replaces the arrays, flags, sizes and turns of state `index`; its name and category stay.
    void OverwriteState(int index, std::vector<std::uint8_t> bricks, std::vector<std::uint8_t> colors,
                        bool containsStates, bool containsColors, const engine::Vector3& size,
                        const std::array<int, 3>& rot);
    void OverwriteState(State state, int index);
    /// Null for an index outside the list.
    State* GetState(int index);
    void UpdateNames(int index, std::string name, std::string category);
    /// With one state or none the list goes missing.
    void RemoveState(int index);
    void ClearCache() { states = std::vector<State>{}; }
    /// The voxel editor's helper stamps a copy of state `index` from now on; nothing for an index outside the list.
    void SetStateToEditorHelper(int index);
    static State DefaultState();

    /// `binaryStates` := the states in text form (binary, then Base64).
    void SerializeStates();
    /// The states back from `binaryStates`: an empty list for none; a text that holds no states logs an error and
    /// leaves the list missing.
    void DeserializeStates();

    /// Missing (`nullopt`) differs from empty: a cache whose last state was removed has none.
    std::optional<std::vector<State>> states;
    std::string binaryStates;

    static void Describe(engine::TypeBuilder<StateCache>& type);
};

} // namespace holdvane
