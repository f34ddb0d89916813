#pragma once

#include "engine/core/event.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace Velmoran {

class PropertyTree;
template <class T>
class SmartProperty;

/// A wrong argument given to the framework: a missing or duplicate key, an object of the wrong type.
class ArgumentError : public std::invalid_argument {
public:
    using invalid_argument::invalid_argument;
};

/// An operation that the framework declares but does not support.
class NotSupportedError : public std::logic_error {
public:
    using logic_error::logic_error;
};

/// The framework's switch between throwing its own errors and only logging them. A shipped configuration may turn
/// throwing off; so every caller of `Throw` must also cope with its returning.
class Exceptions {
public:
    /// Follows the leaf "throwExceptions" of the "diagnostics" tree, or "true" when there is none. A later change of
    /// the leaf applies at once.
    static void Initialize(const PropertyTree* diagnosticsConfig);
    static void Deinitialize();

    static bool ThrowsExceptions() { return throwExceptions; }

    /// Throws `error`, or else raises `WouldThrow` with it, logs it as an error and returns.
    template <class Error>
    static void Throw(const Error& error) {
        if (throwExceptions)
            throw error;
        Report(error);
    }

    static inline engine::Event<const std::exception&> WouldThrow;

private:
    static void Report(const std::exception& error);
    static void Apply(const std::string& value);

    static inline bool throwExceptions = true;
    static inline std::shared_ptr<SmartProperty<std::string>> leaf;
};

} // namespace Velmoran
