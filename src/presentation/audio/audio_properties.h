#pragma once

#include "engine/core/routine.h"
#include "framework/util/smart_property.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Velmoran::Audio {

/// The observable values that volumes, mutes and fades are made of, by key. Persistent ones live in the player's
/// data, one shared property per key, so every holder sees every change; temporary ones (fade factors and running
/// fades) live as long as the services. Every lookup is logged with the key and the value.
class AudioProperties {
public:
    /// Without a data service each call gives a fresh property that holds the default and is kept nowhere.
    static std::shared_ptr<SmartProperty<float>> GetPersistentFloatProperty(std::string_view key, float defaultValue);
    static std::shared_ptr<SmartProperty<std::int32_t>> GetPersistentIntProperty(std::string_view key,
                                                                                 std::int32_t defaultValue);
    static std::shared_ptr<SmartProperty<bool>> GetPersistentBoolProperty(std::string_view key, bool defaultValue);

    /// Made with the default when the key is new; otherwise the stored one, and the default is ignored.
    static std::shared_ptr<SmartProperty<float>> GetTemporaryFloatProperty(std::string_view key, float defaultValue);
    /// The slot of a running fade; an empty routine when none runs.
    static engine::Routine& GetTemporaryIEnumeratorProperty(std::string_view key);
    /// Stops the running fades and forgets every temporary value, for services that stop: the next ones start from
    /// the defaults, as the mutes and volumes they read from the player's data do.
    static void ForgetTemporary();
};

} // namespace Velmoran::Audio
