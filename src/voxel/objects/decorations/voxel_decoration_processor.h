#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "voxel/objects/palette/open_simplex_noise.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace holdvane {

class DecorationChunk;
class VoxelManager;
class VoxelDecorationConfig;

/// The decoration chunks of one configuration, and the voxel managers they belong to.
class VoxelDecorationController {
public:
    static constexpr std::int64_t noiseSeed = 123;

    /// Adds the chunk (it learns its controller) and its manager, each once.
    void RegisterChunk(const std::shared_ptr<DecorationChunk>& chunk, engine::Ref<VoxelManager> manager);
    void UnregisterChunk(const std::shared_ptr<DecorationChunk>& chunk, engine::Ref<VoxelManager> manager);
    bool HasChunks() const { return !chunks.empty(); }

    // Passes over every manager.
    void UpdateTransforms();
    void UpdateVisibility(const engine::Vector3& cameraPosition);
    void UpdateVisibilityForce(const engine::Vector3& cameraPosition);
    /// The affector refresh of every seen manager; only while `Affectors` is set.
    void UpdateAffectors();
    void DrawChunks();
    void RebuildChunks();
    /// Writes each seen manager's visibility (two decimals) over it in the main camera's picture, red at 0 and white
    /// at 1. A debugging aid: call it from a handler of the tool overlay's `Drawing`.
    void PrintVisibility() const;

    std::shared_ptr<VoxelDecorationConfig> config;
    const OpenSimplexNoise noise{noiseSeed};
    /// Affector passes run; nothing sets it yet.
    bool Affectors = false;

private:
    std::vector<std::shared_ptr<DecorationChunk>> chunks;
    std::vector<engine::Ref<VoxelManager>> managers;
};

/// The scene's keeper of the decoration controllers, one per configuration: it draws every chunk once a frame and
/// has the managers' visibility (and, with affectors, their bending) recomputed at about the target frame rate. A
/// background thread "Decoration Processor" keeps that pace; the passes themselves run on the main thread, at the
/// first frame after the thread asked for one, since they read scene components. A quality class without a
/// decoration distance removes the processor's object.
class VoxelDecorationProcessor : public engine::Component {
public:
    static engine::Ref<VoxelDecorationProcessor> Instance() { return instance; }
    static bool Exists() { return static_cast<bool>(instance); }

    /// The configuration's controller, made on first request.
    static VoxelDecorationController& GetConfigController(const std::shared_ptr<VoxelDecorationConfig>& config);
    /// Whether any controller has a chunk.
    static bool IsDecorated();

    static void EnableAffectors() { affectorsExist = true; }
    static void DisableAffectors() { affectorsExist = false; }
    static bool AffectorsExist() { return affectorsExist; }
    /// Set by the level loading, for one forced visibility pass.
    static inline bool PostLoadingState = false;

    /// The forced visibility pass of every controller, now or after `delay` s.
    static void UpdateVisibilityOnAll(float delay);

    /// ms between two passes of the thread at that frame rate.
    static int PassSleep(int targetFPS) { return std::max(1000 / std::max(targetFPS, 1) - 1, 0); }

    float DecorMaxDistance() const { return decorMaxDistance; }

    static void Describe(engine::TypeBuilder<VoxelDecorationProcessor>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void UpdateDecorations(std::shared_ptr<std::atomic<bool>> kill, int targetFPS);
    void UpdateTransforms();
    engine::Routine DelayedVisibilityPass(float delay);
    static void ForcedVisibilityPass();
    void StopThread();

    static inline engine::Ref<VoxelDecorationProcessor> instance;
    static inline std::map<const VoxelDecorationConfig*, std::unique_ptr<VoxelDecorationController>>
        configControllerMap;
    static inline std::atomic<bool> affectorsExist{false};

    std::thread affectorThread;
    std::shared_ptr<std::atomic<bool>> killMultithread;
    std::atomic<bool> performUpdate{false}, performAffectorUpdate{false};
    /// Raised by the thread when a pass is due, taken by the next frame.
    std::atomic<bool> visibilityPassDue{false}, affectorPassDue{false};
    float decorMaxDistance = 0;
    engine::Vector3 camPosition{0};
};

} // namespace holdvane
