/*
 * Decides which seasonal event is on and keeps its id in a stored string property. Initialize
 * loads the configured windows and calls CacheProperties, which takes the id from the remote
 * parameters or leaves the choice to CheckDate once the server's time arrives. Both ways end in
 * SetActiveEvent, and a change of the stored id is passed on through the static EventChanged.
 * GetEventID and GetEventData read the stored id back, so until a new decision is made they answer
 * with the one from the last run.
 */
#include "progression/live/special_event_module.h"

#include "data/service/data_service_interface.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/util/smart_property.h"
#include "progression/live/server_time_handler.h"
#include "services/remoteconfig/remote_parameters.h"

namespace holdvane {

using namespace Velmoran;

// Both ends count. A window from 10 November to 20 December holds 15 November and 15 December, but
// not 25 November (25 > 20) or 5 December (5 < 10). An entry whose fields were left at 0 matches
// no date.
bool SpecialEventData::Matches(engine::DateTime date) const {
    const int month = date.Month(), day = date.Day();
    return month >= minMonth && month <= maxMonth && day >= minDay && day <= maxDay;
}

void SpecialEventData::Describe(engine::TypeBuilder<SpecialEventData>& type) {
    type.Field("id", &SpecialEventData::id);
    type.Field("minMonth", &SpecialEventData::minMonth);
    type.Field("minDay", &SpecialEventData::minDay);
    type.Field("maxMonth", &SpecialEventData::maxMonth);
    type.Field("maxDay", &SpecialEventData::maxDay);
    type.Field("enviroment", &SpecialEventData::enviroment);
    type.Field("menuMusic", &SpecialEventData::menuMusic);
    type.Field("crateID", &SpecialEventData::crateID);
}

void SpecialEventConfigNode::Describe(engine::TypeBuilder<SpecialEventConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("events", &SpecialEventConfigNode::events);
}

void SpecialEventModule::Describe(engine::TypeBuilder<SpecialEventModule>& type) {
    type.Base<DelayedCoreModule>();
}

void SpecialEventModule::Initialize() {
    if (DelayInit())
        return;
    instance = this;
    // Must be set before CacheProperties: a server time already held is answered within that call,
    // and CheckDate without its windows would end the event.
    config =
        Core::Config ? Core::Config->GetConfigNode<SpecialEventConfigNode>(SpecialEventConfigNode::ConfigKey) : nullptr;
    CacheProperties();
    SetIsInitialized(true);
}

void SpecialEventModule::Deinitialize() {
    // The listener is removed before the pointer is dropped, since the shared property may live on
    // elsewhere. Its value is left alone, so the stored event is still there at the next start.
    if (activeEvent)
        activeEvent->ValueChanged.RemoveAll(this);
    activeEvent.reset();
    if (instance == this)
        instance = nullptr;
    SetIsInitialized(false);
}

void SpecialEventModule::CacheProperties() {
    if (Core::Data) {
        activeEvent = Core::Data->GetProperty<std::string>(std::string(ActiveEventKey), std::string(),
                                                           Core::Data->CloudOrDefaultContainer());
        // Subscribed before the choice below, so that replacing the last run's id raises
        // EventChanged.
        if (activeEvent)
            activeEvent->ValueChanged.Add(this, [](const std::string& id) {
                Log::Error("##### event changed " + id);
                EventChanged.Raise(id);
            });
    }
    const std::string id = RemoteParametersUtility::GetSpecialEventID();
    const bool pluginsReady = Core::Plugins && Core::Plugins->IsInitialized();
    Log::Info("### RemoteParametersUtility.GetSpecialEventID: " + id +
              " / configs init: " + (pluginsReady ? "True" : "False"));
    if (id.empty() && RemoteParametersUtility::SpecialEventUseConfig()) {
        // Every later refresh of the server's time checks the date again.
        ServerTimeHandler::RequestServerTime(*this, [this](engine::DateTime date) { CheckDate(date); });
    } else {
        // An empty id also comes here when the remote switch is off, and then ends the stored
        // event.
        SetActiveEvent(id);
    }
    Log::Info("### SPECIAL EVENT: " + GetEventID());
}

void SpecialEventModule::CheckDate(engine::DateTime date) {
    std::string id;
    // Without configured events the loop is skipped, and the empty id ends the active event just
    // as when no window matches.
    if (config && config->events)
        for (const SpecialEventData& event : *config->events)
            if (event.Matches(date)) {
                id = event.id;
                break;
            }
    SetActiveEvent(id);
    Log::Info("### SPECIAL EVENT from config : " + id + " / date: " + date.ToSortable());
}

void SpecialEventModule::SetActiveEvent(const std::string& id) {
    // Setting the value it has changes nothing and raises nothing.
    if (activeEvent && activeEvent->Value() != id)
        activeEvent->SetValue(id);
}

std::string SpecialEventModule::GetEventID() const {
    return activeEvent ? activeEvent->Value() : std::string();
}

// The pointer leads into the vector held by `config`, so it must not be kept past a change of that
// list. A stored id that the configuration no longer lists gives null although the event still
// counts as on.
const SpecialEventData* SpecialEventModule::GetEventData() const {
    const std::string id = GetEventID();
    if (id.empty() || !config || !config->events)
        return nullptr;
    for (const SpecialEventData& event : *config->events)
        if (event.id == id)
            return &event;
    return nullptr;
}

} // namespace holdvane
