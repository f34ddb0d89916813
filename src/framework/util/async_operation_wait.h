#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

#include <memory>
#include <string>

namespace engine {
struct AsyncOperation;
class Scene;
enum class LoadMode;
} // namespace engine

namespace Velmoran {

/// Lets a routine wait for an engine operation that takes several frames, and tells how far it has got:
///
///     const auto wait = AsyncOperationWait::WaitForSceneLoad("game", engine::LoadMode::Additive);
///     wait->ProgressChangedTo.Add(this, [this](float progress) { ... });
///     co_await wait->Run();
class AsyncOperationWait {
public:
    /// A null operation is logged as unsupported; such a wait ends at once.
    explicit AsyncOperationWait(std::shared_ptr<engine::AsyncOperation> operation);
    virtual ~AsyncOperationWait() = default;

    /// Asked once a frame: updates the progress and answers whether the operation is still running.
    bool KeepWaiting();
    /// Raises `ProgressChangedTo` when the operation's progress has moved since the last check.
    void UpdateProgress();
    float Progress() const;

    /// A routine that ends once the operation is done. It holds the wait, so the caller need not.
    static engine::Routine Run(std::shared_ptr<AsyncOperationWait> wait);

    /// Scene loads and unloads, started at once.
    static std::shared_ptr<AsyncOperationWait> WaitForSceneLoad(std::string sceneName, engine::LoadMode mode);
    static std::shared_ptr<AsyncOperationWait> WaitForSceneUnload(std::string_view sceneName);
    static std::shared_ptr<AsyncOperationWait> WaitForSceneUnload(engine::Ref<engine::Scene> scene);

    engine::Event<float> ProgressChangedTo;

protected:
    std::shared_ptr<engine::AsyncOperation> asyncOperation;
    float lastCheckedProgress = 0;
};

} // namespace Velmoran
