#pragma once

#include "engine/io/crypto.h"

namespace Velmoran {

/// Digests of texts for checksums: 32 lower-case hexadecimal digits.
class CryptographyUtility {
public:
    static std::string MD5(std::string_view text) { return engine::Md5Hex(text); }
    static std::string MD5(engine::ByteSpan bytes) { return engine::ToHex(engine::Md5(bytes)); }
};

} // namespace Velmoran
