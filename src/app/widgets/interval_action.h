#pragma once

#include "services/remoteconfig/plugin_manager_util.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace holdvane {

/// Lets an action happen only every N-th time it is asked for; N is a remote value, the counter a preference.
class IntervalAction {
public:
    IntervalAction(std::string_view prefName, RemoteParamName remoteParam, std::int32_t defaultInterval)
        : IntervalPrefName(prefName), DefaultInterval(defaultInterval), RemoteParam(remoteParam) {}

    /// Counts the call; true on every N-th, which starts the count again. Never true for N below 1.
    bool CanDoAction();
    void Reset();
    void DecrementActionCount();

    std::string IntervalPrefName;
    std::int32_t DefaultInterval = 1;
    RemoteParamName RemoteParam;
};

} // namespace holdvane
