#pragma once

#include "framework/config/config_node.h"

namespace Velmoran {

/// "diagnostics" in the configuration: how the framework reports its own misuse.
class DiagnosticsConfig : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "diagnostics";
    std::string Key() const override { return std::string(ConfigKey); }

    /// Throw the framework's errors, or only log them.
    bool throwExceptions = true;

    static void Describe(engine::TypeBuilder<DiagnosticsConfig>& type);
};

} // namespace Velmoran
