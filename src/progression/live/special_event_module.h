#pragma once

#include "engine/core/event.h"
#include "engine/math/date_time.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/config/config_node.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace holdvane {

/// One seasonal theme and its window. Month and day are tested apart, not as one stretch of the calendar: 20
/// November to 10 December never matches, 1 to 31 December matches all of December.
struct SpecialEventData {
    std::string id;
    std::int32_t minMonth = 0, minDay = 0, maxMonth = 0, maxDay = 0;
    /// Read by nobody: the Christmas scenery is chosen by the id.
    std::string enviroment;
    /// The menu's music during the event; empty keeps the usual one.
    std::string menuMusic;
    /// What a deathmatch win gives during the event.
    std::string crateID;

    bool Matches(engine::DateTime date) const;
    static void Describe(engine::TypeBuilder<SpecialEventData>& type);
};

class SpecialEventConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_SpecialEventConfig";
    static constexpr std::string_view DefaultFileName = "SpecialEventConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    /// Absent until configured; a node without it has no events.
    std::optional<std::vector<SpecialEventData>> events;

    static void Describe(engine::TypeBuilder<SpecialEventConfigNode>& type);
};

/// Decides at start-up which seasonal event is on: the remote parameter (or Christmas through December when that
/// feature is on), else, when the remote switch says so, the configured window that holds the server's date. The
/// decision is stored, so the last event stays on until a new decision says otherwise.
class SpecialEventModule : public Velmoran::DelayedCoreModule {
public:
    ~SpecialEventModule() override {
        // A module dropped without being stopped must not be reached through a stale pointer.
        if (instance == this)
            instance = nullptr;
    }
    static constexpr std::string_view ActiveEventKey = "LastSpecialEvent";

    void Initialize() override;
    void Deinitialize() override;

    static SpecialEventModule* Instance() { return instance; }
    /// Raised with the new id, empty for none, after every change of the active event.
    static inline engine::Event<const std::string&> EventChanged;

    /// Empty when none is on.
    std::string GetEventID() const;
    bool IsOfferActive() const { return !GetEventID().empty(); }
    static bool Xmas() { return instance && instance->GetEventID() == "Xmas"; }
    /// The configured entry of the active event; null when there is none.
    const SpecialEventData* GetEventData() const;
    /// The first window holding the date becomes the active event, or none.
    void CheckDate(engine::DateTime date);

    std::shared_ptr<SpecialEventConfigNode> config;

    static void Describe(engine::TypeBuilder<SpecialEventModule>& type);

private:
    void CacheProperties();
    void SetActiveEvent(const std::string& id);

    static inline SpecialEventModule* instance = nullptr;
    std::shared_ptr<Velmoran::SmartProperty<std::string>> activeEvent;
};

} // namespace holdvane
