#pragma once

#include "framework/config/config_node.h"

#include <cstdint>

namespace Velmoran::Advertisements {

/// The settings of the advertisements service that its providers read.
class AdvertisementsConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "AdvertisementsConfigNode";
    std::string Key() const override { return std::string(ConfigKey); }

    /// Log every state a provider reports, also a repeated one.
    bool debugProviderStateChanges = false;
    /// ms that one provider may take to prepare.
    std::int32_t timeoutPrepareAfterMs = 10000;

    static void Describe(engine::TypeBuilder<AdvertisementsConfigNode>& type);
};

} // namespace Velmoran::Advertisements
