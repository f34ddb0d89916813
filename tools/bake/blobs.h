#pragma once

#include "engine/resources/json_value.h"

namespace engine {
class ContentReader;
}

namespace bake {

/// A copy of `json` in which each {"$blob": value} is replaced by the bytes of its value in the binary object
/// format, written as the array of numbers that a byte list reads from. A blob may hold blobs of its own, as the
/// objectives' list of containers does. A value names its type: {"$type": "List<...>", "$value": [...]}.
engine::JsonValue InlineBlobs(engine::ContentReader& reader, const engine::JsonValue& json);

} // namespace bake
