#pragma once

namespace holdvane {

/// Registers the scripted objects' types and fills the tables of trigger, condition and action numbers.
void RegisterScriptingTypes();

} // namespace holdvane
