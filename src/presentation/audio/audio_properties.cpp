/*
 * Hands out the audio settings and fade state that are shared by key. Persistent properties come
 * from the data service, while temporary floats and routines live in two static maps for as long
 * as the program runs or until `ForgetTemporary` empties them.
 */
#include "presentation/audio/audio_properties.h"

#include "data/service/data_service_interface.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"

#include <unordered_map>

namespace Velmoran::Audio {

namespace {

// Together with `std::equal_to<>`, the `is_transparent` mark lets the maps be searched by a
// `std::string_view` without building a string. It relies on a string and a view of the same text
// having equal hashes, which the standard guarantees.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

template <class T>
using TemporaryMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

TemporaryMap<std::shared_ptr<SmartProperty<float>>>& TemporaryFloats() {
    static TemporaryMap<std::shared_ptr<SmartProperty<float>>> floats;
    return floats;
}

TemporaryMap<engine::Routine>& TemporaryRoutines() {
    static TemporaryMap<engine::Routine> routines;
    return routines;
}

template <class T>
std::shared_ptr<SmartProperty<T>> Persistent(std::string_view kind, std::string_view key, T defaultValue) {
    // The data service hands out one property per key, so every holder of a key sees its changes.
    std::shared_ptr<SmartProperty<T>> property;
    if (Core::Data)
        property = Core::Data->GetProperty<T>(std::string(key), defaultValue,
                                              IDataService::ContainerKey(Core::Data->DefaultLocalContainerKey()));
    // Without a data service, or when it gives no property, a new one is made with the default
    // value. It is not kept by key, so a second call then returns a separate property.
    if (!property)
        property = std::make_shared<SmartProperty<T>>(defaultValue);
    Log::InfoFormat("Audio Properties got persistent {0} property with a key: '{1}' and a value: '{2}'.", kind, key,
                    property->ToString());
    return property;
}

} // namespace

std::shared_ptr<SmartProperty<float>> AudioProperties::GetPersistentFloatProperty(std::string_view key,
                                                                                  float defaultValue) {
    return Persistent<float>("float", key, defaultValue);
}

std::shared_ptr<SmartProperty<std::int32_t>> AudioProperties::GetPersistentIntProperty(std::string_view key,
                                                                                       std::int32_t defaultValue) {
    return Persistent<std::int32_t>("int", key, defaultValue);
}

std::shared_ptr<SmartProperty<bool>> AudioProperties::GetPersistentBoolProperty(std::string_view key,
                                                                                bool defaultValue) {
    return Persistent<bool>("bool", key, defaultValue);
}

std::shared_ptr<SmartProperty<float>> AudioProperties::GetTemporaryFloatProperty(std::string_view key,
                                                                                 float defaultValue) {
    auto& floats = TemporaryFloats();
    auto found = floats.find(key);
    // The default counts only for the first request of a key: asking with 0.5 and later with 1
    // returns the same property, and the 1 is ignored.
    if (found == floats.end())
        found = floats.emplace(std::string(key), std::make_shared<SmartProperty<float>>(defaultValue)).first;
    Log::InfoFormat("Audio Properties got temporary float property with a key: '{0}' and a value: '{1}'.", key,
                    found->second->ToString());
    return found->second;
}

// Returns a reference into the map, so the caller can assign a routine to the slot. The reference
// stays valid while other keys are added, since an unordered map does not move its elements, but
// not after `ForgetTemporary`.
engine::Routine& AudioProperties::GetTemporaryIEnumeratorProperty(std::string_view key) {
    auto& routines = TemporaryRoutines();
    auto found = routines.find(key);
    if (found == routines.end())
        found = routines.emplace(std::string(key), engine::Routine()).first;
    Log::InfoFormat("Audio Properties got temporary iEnumerator property with a key: '{0}' and a value: '{1}'.", key,
                    found->second ? found->second.Name() : std::string_view("null"));
    return found->second;
}

void AudioProperties::ForgetTemporary() {
    // Running routines are stopped before their slots are destroyed. Float properties that are
    // still held elsewhere live on, but the next request for their key makes a new one.
    for (auto& [key, routine] : TemporaryRoutines())
        if (routine)
            routine.Stop();
    TemporaryRoutines().clear();
    TemporaryFloats().clear();
}

} // namespace Velmoran::Audio
