#pragma once

namespace holdvane {

void RegisterAdsTypes();

} // namespace holdvane
