#pragma once

namespace Velmoran::Advertisements {

/// The mediation providers, their settings and the stand-in's.
void RegisterMediationTypes();

} // namespace Velmoran::Advertisements
