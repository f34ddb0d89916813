#pragma once

#include "engine/io/bytes.h"

#include <array>
#include <optional>

namespace engine {

// Check sums, signatures and ciphers. Keys and texts are bytes; a text's bytes are its UTF-8 (see `AsBytes`).

using Md5Digest = std::array<std::uint8_t, 16>;
using Sha1Digest = std::array<std::uint8_t, 20>;
using Sha256Digest = std::array<std::uint8_t, 32>;

Md5Digest Md5(ByteSpan data);
Sha1Digest Sha1(ByteSpan data);
Sha256Digest Sha256(ByteSpan data);
Sha1Digest HmacSha1(ByteSpan key, ByteSpan data);
Sha256Digest HmacSha256(ByteSpan key, ByteSpan data);

/// Two digits a byte.
std::string ToHex(ByteSpan bytes, bool upperCase = false);
/// Nothing for an odd length or a character that is no hexadecimal digit.
std::optional<Bytes> FromHex(std::string_view text);
/// The MD5 of a text in 32 hexadecimal digits, as server signatures use it.
inline std::string Md5Hex(std::string_view text, bool upperCase = false) {
    return ToHex(Md5(AsBytes(text)), upperCase);
}

/// Derives `length` bytes of key from a password by PBKDF2 with HMAC-SHA-1.
Bytes Pbkdf2Sha1(ByteSpan password, ByteSpan salt, int iterations, std::size_t length);

/// From the system's secure source, for keys and initialisation vectors.
Bytes RandomBytes(std::size_t count);

enum class SignatureDigest { Sha1, Sha256 };

/// Whether `signature` is an RSA signature (PKCS #1 v1.5) of `data` by the holder of `publicKey`. The key may be PEM
/// text, or DER bytes, or Base64 of DER; either a SubjectPublicKeyInfo or a bare RSA public key. A key that cannot be
/// read makes it false too, and `whyNot` says which it was.
bool VerifyRsaSignature(ByteSpan publicKey, ByteSpan data, ByteSpan signature, SignatureDigest digest,
                        std::string* whyNot = nullptr);

/// AES in CBC mode with PKCS #7 padding. The key has 16, 24 or 32 bytes and the initialisation vector 16; other
/// lengths throw `std::invalid_argument`.
Bytes AesEncrypt(ByteSpan key, ByteSpan iv, ByteSpan plain);
/// Nothing when the padding is wrong, as it is for a wrong key or damaged data nearly always.
std::optional<Bytes> AesDecrypt(ByteSpan key, ByteSpan iv, ByteSpan cipher);

} // namespace engine
