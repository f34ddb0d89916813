#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace QORVX {

/// The text of a localization key with `values` in its numbered placeholders; the key itself where no service runs
/// or the text does not fit its values.
std::string LocalizedText(std::string_view key, const std::vector<std::string>& values = {});

/// Tells the player something in the message dialog, with one OK button: the title and the message are localization
/// keys, the message's placeholders filled from `values`. Without a dialog the message goes to the log.
void ShowNotice(std::string_view titleKey, std::string_view messageKey, const std::vector<std::string>& values = {});

} // namespace QORVX
