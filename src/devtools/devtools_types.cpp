/*
 * Registers the test plugins' types first and then the tester GUI's, each through its own
 * function.
 */
#include "devtools/devtools_types.h"

#include "devtools/testergui/tester_gui_types.h"
#include "devtools/testplugins/test_plugins_service.h"

namespace Velmoran {

void RegisterDevtoolsTypes() {
    TestPlugins::RegisterTestPluginsTypes();
    TesterGUI::RegisterTesterGUITypes();
}

} // namespace Velmoran
