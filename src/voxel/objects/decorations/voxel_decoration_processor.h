#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "voxel/objects/palette/open_simplex_noise.h"

#include <map>
#include <memory>
#include <vector>

namespace holdvane {

class DecorationChunk;
class VoxelManager;
struct VoxelDecorationConfig;

/// The decoration chunks of one configuration, and the voxel managers they belong to.
class VoxelDecorationController {
public:
    static constexpr std::int64_t noiseSeed = 123;

    /// Adds the chunk (it learns its controller) and its manager, each once.
    void RegisterChunk(const std::shared_ptr<DecorationChunk>& chunk, engine::Ref<VoxelManager> manager);
    void UnregisterChunk(const std::shared_ptr<DecorationChunk>& chunk, engine::Ref<VoxelManager> manager);
    bool HasChunks() const { return !chunks.empty(); }

    std::shared_ptr<VoxelDecorationConfig> config;
    const OpenSimplexNoise noise{noiseSeed};

private:
    std::vector<std::shared_ptr<DecorationChunk>> chunks;
    std::vector<engine::Ref<VoxelManager>> managers;
};

/// The scene's keeper of the decoration controllers, one per configuration. Main thread.
class VoxelDecorationProcessor : public engine::Component {
public:
    static engine::Ref<VoxelDecorationProcessor> Instance() { return instance; }
    static bool Exists() { return static_cast<bool>(instance); }

    /// The configuration's controller, made on first request.
    static VoxelDecorationController& GetConfigController(const std::shared_ptr<VoxelDecorationConfig>& config);
    /// Whether any controller has a chunk.
    static bool IsDecorated();

    static void Describe(engine::TypeBuilder<VoxelDecorationProcessor>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<VoxelDecorationProcessor> instance;
    static inline std::map<const VoxelDecorationConfig*, std::unique_ptr<VoxelDecorationController>>
        configControllerMap;
};

} // namespace holdvane
