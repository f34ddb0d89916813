#include "presentation/audio/vibrations.h"

#include "data/service/data_service_interface.h"
#include "framework/core/core.h"
#include "framework/services/haptics_service.h"

namespace holdvane {

using Velmoran::Core;

std::shared_ptr<Velmoran::SmartProperty<bool>> Vibrations::EnabledSetting() {
    if (!Core::Data)
        return nullptr;
    return Core::Data->GetProperty<bool>("VibrationsEnabled", true,
                                         Velmoran::Data::ContainerKey(Core::Data->DefaultLocalContainerKey()));
}

bool Vibrations::Enabled() {
    const auto setting = EnabledSetting();
    return !setting || setting->Value();
}

void Vibrations::SetEnabled(bool enabled) {
    if (const auto setting = EnabledSetting())
        setting->SetValue(enabled);
}

void Vibrations::Soft() {
    if (!Enabled())
        return;
    if (auto haptics = Core::GetService<Velmoran::Haptics::IHapticsService>())
        if (auto vibrator = haptics->Vibrator())
            Velmoran::Haptics::Vibration::MakePredefined(vibrator,
                                                         std::string(Velmoran::Haptics::Vibration::Predefined::Tick))
                .Play();
}

} // namespace holdvane
