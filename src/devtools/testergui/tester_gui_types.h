#pragma once

namespace Velmoran::TesterGUI {

/// Registers the tester overlay's types: its services, configuration and tool panels.
void RegisterTesterGUITypes();

} // namespace Velmoran::TesterGUI
