#pragma once

#include "engine/io/bytes.h"

#include <optional>

namespace engine {

/// The standard alphabet, with "=" padding.
std::string EncodeBase64(ByteSpan bytes);
inline std::string EncodeBase64(std::string_view text) {
    return EncodeBase64(AsBytes(text));
}

/// White space between the characters is skipped. Nothing for any other character outside the alphabet, missing
/// or misplaced padding, or padding bits that are not zero.
std::optional<Bytes> DecodeBase64(std::string_view text);

} // namespace engine
