/*
 * Counts requests in a stored preference and grants one each time the count reaches the remote
 * interval.
 */
#include "app/widgets/interval_action.h"

#include "app/agents/remote_prefs_agent.h"

namespace holdvane {

bool IntervalAction::CanDoAction() {
    const std::int32_t count = RemotePrefsAgent::GetInt(IntervalPrefName, 0) + 1;
    // Stored before the check, so refused calls count too. With an interval of 3, calls one and
    // two return false; the third returns true and stores 0.
    RemotePrefsAgent::SetInt(IntervalPrefName, count);
    const std::int32_t interval = PluginManagerUtil::GetRemoteParameterInt(RemoteParam, DefaultInterval);
    if (interval < 1 || count < interval)
        return false;
    RemotePrefsAgent::SetInt(IntervalPrefName, 0);
    return true;
}

void IntervalAction::Reset() {
    RemotePrefsAgent::SetInt(IntervalPrefName, 0);
}

void IntervalAction::DecrementActionCount() {
    // Not clamped at zero: straight after a reset it stores -1, and an interval of 3 then takes
    // four calls.
    RemotePrefsAgent::SetInt(IntervalPrefName, RemotePrefsAgent::GetInt(IntervalPrefName, 0) - 1);
}

} // namespace holdvane
