/*
 * Fills the haptics panel with three answers about the vibrator, read once during the fill, and
 * with buttons that look the vibrator up again on each press. The button callbacks capture this
 * foldout by pointer, so it has to outlive the buttons it adds.
 */
#include "devtools/testergui/haptics_foldout.h"

#include "devtools/testergui/element_factory.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/services/haptics_service.h"

#include <utility>
#include <vector>

namespace Velmoran::Haptics {

void HapticsFoldout::FillContent(TesterGUI::IElementFactory& factory) {
    // The service is looked up only while the member is still null, so a fill that finds none
    // leaves the next fill to try again.
    if (!service)
        service = Core::GetService<IHapticsService>();
    const std::shared_ptr<IVibrator> vibrator = service ? service->Vibrator() : nullptr;
    // Without a service or a vibrator each answer is "False", so that text can mean a missing
    // vibrator as well as a missing ability.
    const auto answer = [&](bool (IVibrator::*ask)() const) {
        return std::string(vibrator && ((*vibrator).*ask)() ? "True" : "False");
    };
    factory.AddLabel("Haptics");
    factory.AddValueLabel("Has vibrator", answer(&IVibrator::HasVibrator));
    factory.AddValueLabel("Supports intensity control", answer(&IVibrator::HasIntensityControl));
    factory.AddValueLabel("Supports custom vibrations", answer(&IVibrator::CustomVibrationsSupport));

    // The buttons ask the service each time, so that they play on the vibrator the service has when pressed.
    const auto current = [this]() -> std::shared_ptr<IVibrator> { return service ? service->Vibrator() : nullptr; };
    factory.AddButton("Reset", [current] {
        if (const auto playing = current())
            playing->Cancel();
    });
    const std::pair<const char*, std::string_view> styles[] = {{"Tick", Vibration::Predefined::Tick},
                                                               {"Click", Vibration::Predefined::Click},
                                                               {"Heavy click", Vibration::Predefined::HeavyClick},
                                                               {"Double click", Vibration::Predefined::DoubleClick}};
    // The array ends with this call, so each callback takes its own copy of the view; the
    // characters behind it must live as long as the button.
    for (const auto& [label, style] : styles)
        factory.AddButton(label, [current, style] {
            if (const auto on = current())
                Vibration::MakePredefined(on, std::string(style)).Play();
        });
    // Both lists hold eight entries; keep their lengths equal when changing either one.
    factory.AddButton("Continuous waveform", [current] {
        if (const auto on = current())
            Vibration::MakeWaveform(on, {50, 50, 50, 300, 300, 50, 50, 100}, {100, 200, 230, 255, 0, 100, 200, 255})
                .Play();
    });
}

void HapticsFoldout::Describe(engine::TypeBuilder<HapticsFoldout>& type) {
    type.Base<TesterGUI::ITesterGUIFoldout>();
}

} // namespace Velmoran::Haptics
