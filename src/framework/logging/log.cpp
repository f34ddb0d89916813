/*
 * Keeps one logger for the whole process and forwards the static calls to it. The first call that
 * needs the logger builds it under a lock, and later calls read an atomic pointer without locking.
 * The forwarding methods take a null logger as nothing to do, or as false.
 */
#include "framework/logging/log.h"

#include "framework/logging/outputs.h"

#include <atomic>

namespace Velmoran {

namespace {

std::mutex setupMutex;
std::unique_ptr<Logger> logger;
std::atomic<Logger*> current{nullptr};
std::atomic<bool> isConstructing{false};

} // namespace

Logger* Log::Instance() {
    if (Logger* ready = current.load(std::memory_order_acquire))
        return ready;
    // Tested before the lock: a line logged from inside the logger's constructor comes back here
    // on the thread that may already hold `setupMutex`, which is not recursive.
    if (isConstructing.load())
        return nullptr;
    std::lock_guard lock(setupMutex);
    // Asked again under the lock, since another thread may have made the logger while this one
    // waited.
    if (!current.load())
        Setup();
    return current.load();
}

void Log::Setup() {
    // A line logged while the logger is made finds none, and goes nowhere.
    if (isConstructing.exchange(true))
        return;
    current.store(nullptr);
    auto made = std::make_unique<Logger>();
    // `made` now owns the previous logger, which is destroyed when this function ends, after the
    // new one is published.
    std::swap(logger, made);
    current.store(logger.get(), std::memory_order_release);
    isConstructing.store(false);
}

bool Log::IsCreated() {
    return !isConstructing.load();
}

bool Log::AutogenerateCategories() {
    Logger* instance = Instance();
    return instance && instance->AutogenerateCategories();
}

void Log::SetAutogenerateCategories(bool value) {
    if (Logger* instance = Instance())
        instance->SetAutogenerateCategories(value);
}

void Log::AddConfig(std::shared_ptr<ILoggerOutputConfig> config) {
    if (Logger* instance = Instance())
        instance->AddConfig(std::move(config));
}

void Log::RemoveConfig(const std::shared_ptr<ILoggerOutputConfig>& config) {
    if (Logger* instance = Instance())
        instance->RemoveConfig(config);
}

bool Log::CanDisplayLog(Severity severity, std::uint32_t priority) {
    Logger* instance = Instance();
    return instance && instance->CanDisplayLog(priority, severity);
}

bool Log::CanDisplayLog(const ILoggerOutputConfig& config, Severity severity, std::uint32_t priority) {
    Logger* instance = Instance();
    return instance && instance->CanDisplayLog(config, priority, severity);
}

void Log::Write(const LogText& message, std::uint32_t priority, Severity severity, const SceneObject* context) {
    Write(message.Message(), priority, severity, context, message.Where());
}

void Log::Write(const LogMessage& message, std::uint32_t priority, Severity severity, const SceneObject* context,
                const std::source_location& where) {
    if (Logger* instance = Instance())
        instance->Write(message, priority, severity, context, where);
}

} // namespace Velmoran
