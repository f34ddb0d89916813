#pragma once

#include "data/properties/properties.h"

#include <string>

namespace holdvane {

/// The container that a widget's stored value lives in: an empty key in content names no container, which means
/// the data service's default one.
inline Velmoran::Data::ContainerKey ContainerOf(const std::string& key) {
    return key.empty() ? Velmoran::Data::ContainerKey() : Velmoran::Data::ContainerKey(key);
}

} // namespace holdvane
