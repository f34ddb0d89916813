/*
 * Adds the localization types, together with the dialog content built on LocalizedText, to the
 * type registry in a single call; RegisterFrameworkTypes does not include it.
 */
#include "engine/reflect/type_builder.h"
#include "framework/framework_types.h"
#include "framework/localization/localization_service.h"
#include "framework/localization/localized_text.h"

namespace Velmoran {

void RegisterLocalizationTypes() {
    using namespace Localization;
    engine::TypeRegistry::Add<Language, FontConfiguration, Configuration::LocalizationConfigNode, LocalizationService,
                              LocalizedEntry, LocalizedText, UI::PredefinedWindows::MessageDialogContent>();
}

} // namespace Velmoran
