#pragma once

namespace Velmoran::Advertisements {

/// The selector classes of every kind of ad, under the names that configuration stores, and their settings.
void RegisterSelectorTypes();

} // namespace Velmoran::Advertisements
