#pragma once

#include <functional>
#include <optional>
#include <string>

namespace Velmoran::Data {

/// The codes that data operations report. A failure carries one of these; a success none.
struct DataErrorCodes {
    static constexpr const char* PropertyNotFound = "property_not_found";
    static constexpr const char* ContainerNotFound = "container_not_found";
    static constexpr const char* ProfileNotFound = "profile_not_found";
    static constexpr const char* CannotSaveData = "cannot_save_data";
    static constexpr const char* CombinedOperationFailed = "combined_operation_failed";
    static constexpr const char* InvalidOperation = "invalid_operation";
    static constexpr const char* OperationNotSupported = "operation_not_supported";
    static constexpr const char* InitializationFailed = "initialization_failed";
};

/// The outcome of one data operation, handed to its callback. Operations never throw to report these.
struct DataOperationResult {
    DataOperationResult() = default;
    explicit DataOperationResult(bool success) : IsSuccess(success) {}
    DataOperationResult(bool success, std::optional<std::string> code, std::optional<std::string> details = {})
        : IsSuccess(success), ErrorCode(std::move(code)), ErrorDetails(std::move(details)) {}

    static DataOperationResult Success() { return DataOperationResult(true); }
    static DataOperationResult Failure(std::string code, std::optional<std::string> details = {}) {
        return {false, std::move(code), std::move(details)};
    }

    bool IsSuccess = true;
    std::optional<std::string> ErrorCode;    ///< empty on success
    std::optional<std::string> ErrorDetails; ///< often empty even on failure
};

// The callback shapes of data operations. An empty one is simply not called.
using FlagCallback = std::function<void(bool)>;
using KeyFlagCallback = std::function<void(const std::string& key, bool)>;
using ResultCallback = std::function<void(const DataOperationResult&)>;
using KeyResultCallback = std::function<void(const std::string& key, const DataOperationResult&)>;

/// Calls `callback` when it is set.
template <class Callback, class... Args>
void Report(const Callback& callback, Args&&... arguments) {
    if (callback)
        callback(std::forward<Args>(arguments)...);
}

} // namespace Velmoran::Data
