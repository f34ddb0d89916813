#pragma once

#include "engine/core/ref.h"
#include "engine/math/random.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Curve;
}

namespace holdvane {

class VoxelModelDividerData;

/// One chunk that crates may still award: the car and the chunk's number within it.
struct ObtainableChunkInfo {
    std::string carID;
    int index = 0;

    bool operator==(const ObtainableChunkInfo&) const = default;
};

/// The chunks of cars not owned yet that crates may still award. It attaches every such car's chunk flags (stored
/// under "chunks_" and the car id), lists the chunks of the lootable ones in unlock order, draws them for crate
/// rewards and forgets a car once it is bought. The lists are built once per start, so a chunk drawn but never
/// granted is back after the next start.
class CarChunkHandler : public engine::Tracked {
public:
    /// Made and started on first use; the same one for the run.
    static CarChunkHandler& Instance();
    /// Forgets the handler and its lists, for a restart of the framework.
    static void Reset();

    static bool AreChunksAvailable() { return !obtainableChunks.empty(); }
    /// Draws one obtainable chunk and takes it off the list. `curve` maps a uniform draw in [0, 1) to a place in
    /// the list (cars by unlock order, chunks by number); without one every chunk is as likely. None when the list
    /// is empty.
    std::optional<ObtainableChunkInfo> GetRandomChunk(const engine::Curve* curve);
    /// The first obtainable chunk of that car, taken off the list; none for a car without a divided entry, without
    /// a configuration, complete, not lootable, or without chunks left.
    std::optional<ObtainableChunkInfo> GetChunk(const std::string& carId);
    /// Takes every chunk of the car off the list.
    static void RemoveCarFromObtainable(const std::string& carId);

    static const std::vector<ObtainableChunkInfo>& ObtainableChunks() { return obtainableChunks; }
    /// The cars scanned as not owned, by id; a store purchase of one of them forgets its chunks.
    static const std::vector<std::string>& ObtainableCars() { return obtainableCars; }

    std::shared_ptr<VoxelModelDividerData> data;

private:
    CarChunkHandler() = default;
    void Init();
    std::optional<ObtainableChunkInfo> Take(std::size_t index);
    void Store_ItemPurchaseSuccess(const std::string& itemID);

    static inline std::unique_ptr<CarChunkHandler> instance;
    static inline engine::Tracked lifetime;
    static inline std::vector<ObtainableChunkInfo> obtainableChunks;
    static inline std::vector<std::string> obtainableCars;
    engine::Random random;
    bool subscribed = false;
};

} // namespace holdvane
