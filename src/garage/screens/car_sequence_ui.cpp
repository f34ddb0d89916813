#include "garage/screens/car_sequence_ui.h"

#include "garage/cars/car_sequence.h"
#include "garage/cars/car_settings_handler.h"

namespace holdvane {

const std::shared_ptr<CarSequence>& CarSequenceUI::CurrentSequence() {
    if (currentSequence)
        return currentSequence;
    static const std::shared_ptr<CarSequence> none;
    const auto& sequences = CarSettingsHandler::CarSequences();
    return sequences.empty() ? none : sequences.front();
}

} // namespace holdvane
