#pragma once

#include "framework/core/core_service.h"

#include <memory>

namespace holdvane {

class VehiclesInfoConfigNode;

/// Loads the configured cars when the framework starts; they then stay for the run.
class VehiclesInfo : public Velmoran::CoreService {
public:
    /// Null before the start, or when the configuration has no cars.
    static const VehiclesInfoConfigNode* Config() { return config.get(); }

    static void Describe(engine::TypeBuilder<VehiclesInfo>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override {}

private:
    static inline std::shared_ptr<VehiclesInfoConfigNode> config;
};

} // namespace holdvane
