#pragma once

#include "engine/io/bytes.h"
#include "level/scripting/custom_element.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace holdvane {

/// One trigger definition fired from outside the scripted objects, aimed at one of them by id.
class CustomRemoteTriggerData : public engine::Tracked {
public:
    /// Binds the trigger to its object when that registers later, and follows the object's id when it changes.
    void InitData();
    /// Runs the fire path on the bound object; nothing while unbound. The conditions are never resolved here, so
    /// they always pass.
    void Trigger(bool apply, TargetObject caller);
    /// Ends both registry subscriptions.
    void Remove();

    std::string customObjectID;
    float delay = 0; ///< s
    std::shared_ptr<CustomTrigger> trigger = std::make_shared<CustomTrigger>();

    static void Describe(engine::TypeBuilder<CustomRemoteTriggerData>& type);

private:
    void Registered(CustomObject& object);
    void IdChanged(const std::string& oldId, const std::string& newId);
};

class CustomRemoteTriggerSerializable;

/// Fires the actions of scripted objects for an element that is no scripted object itself: an objective fires one
/// when it reaches a state. It travels inside its owner's stored data.
class CustomRemoteTrigger {
public:
    /// None when there are no entries.
    std::optional<CustomRemoteTriggerSerializable> GetSerialized() const;
    /// Every entry, in order.
    void Trigger(bool apply);
    void Remove();

    std::vector<std::shared_ptr<CustomRemoteTriggerData>> data;

    static void Describe(engine::TypeBuilder<CustomRemoteTrigger>& type);
};

/// The stored form of a remote trigger: its entries as one blob.
class CustomRemoteTriggerSerializable {
public:
    /// A remote trigger with its entries bound where their objects are registered; none for an absent or empty
    /// blob.
    std::shared_ptr<CustomRemoteTrigger> GetDeserialized() const;

    std::optional<engine::Bytes> dataSerialized;

    static void Describe(engine::TypeBuilder<CustomRemoteTriggerSerializable>& type);
};

} // namespace holdvane
