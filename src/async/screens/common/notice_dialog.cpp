/*
 * Looks up localized texts, fills their placeholders and shows them to the player in a one-button
 * dialog. Both functions degrade to plainer text or a log line when a service is absent.
 */
#include "async/screens/common/notice_dialog.h"

#include "engine/core/log.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "framework/localization/localized_text.h"
#include "ui/pools/predefined_windows.h"

namespace QORVX {

std::string LocalizedText(std::string_view key, const std::vector<std::string>& values) {
    const std::string pattern =
        Velmoran::Core::Localization ? Velmoran::Core::Localization->GetString(key) : std::string(key);
    // Without values the text skips the formatter, so braces in it are left as they stand.
    if (values.empty())
        return pattern;
    try {
        return Velmoran::Localization::FormatPlaceholders(pattern, values);
    } catch (const Velmoran::Localization::FormatError& error) {
        // The fallback is the unfilled pattern, so the player sees raw placeholders instead of an
        // exception reaching the caller.
        engine::LogWarning("The text \"{}\" does not fit its values: {}", key, error.what());
        return pattern;
    }
}

void ShowNotice(std::string_view titleKey, std::string_view messageKey, const std::vector<std::string>& values) {
    const std::string message = LocalizedText(messageKey, values);
    auto* dialog = Velmoran::Core::UI ? Velmoran::Core::UI->PredefinedWindows().MessageDialogWindow() : nullptr;
    if (!dialog) {
        engine::LogWarning("No message dialog to tell the player {}: {}", messageKey, message);
        return;
    }
    engine::LogInfo("The player is told {}: {}", messageKey, message);
    dialog->Show(LocalizedText(titleKey), message, {LocalizedText("okText")});
}

} // namespace QORVX
