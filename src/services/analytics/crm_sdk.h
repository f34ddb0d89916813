#pragma once

#include "engine/core/event.h"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ExponeaImplementation {

/// One property value of a CRM event.
using CrmValue = std::variant<std::string, std::int32_t, std::int64_t, bool>;
/// A CRM event's properties, in the order they were added.
using CrmProperties = std::vector<std::pair<std::string, CrmValue>>;

/// The platform layer of the CRM analytics service. The game ships without a CRM connection: events handed here are
/// dropped at once and nothing leaves the device. `Handed` shows what would have gone out, for diagnostics.
class CrmSdk {
public:
    static void Track(const std::string& eventName, const CrmProperties& properties) {
        if (Handed.HasHandlers())
            Handed.Raise(eventName, properties);
    }

    static inline engine::Event<const std::string&, const CrmProperties&> Handed;
};

} // namespace ExponeaImplementation
