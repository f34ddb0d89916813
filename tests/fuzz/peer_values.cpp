// Reads arbitrary bytes as the values that a peer sends for replicated properties and call arguments, one kind
// after another as the leading bytes choose: each read must refuse a value that no peer of this game sends, with a
// wire error, or give one that is valid for its type and travels again unchanged.

#include "engine/math/quaternion.h"
#include "engine/session/session_behaviour.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

namespace {

template <class T>
void Again(const T& value) {
    engine::wire::Writer out;
    engine::WireCodec<T>::Write(out, value);
    engine::wire::Reader in(out.bytes);
    const T read = engine::WireCodec<T>::Read(in, 0);
    if (std::memcmp(static_cast<const void*>(&read), static_cast<const void*>(&value), sizeof(T)) != 0 ||
        in.Left() != 0)
        std::abort();
}

void AgainText(const std::string& value) {
    engine::wire::Writer out;
    engine::WireCodec<std::string>::Write(out, value);
    engine::wire::Reader in(out.bytes);
    if (engine::WireCodec<std::string>::Read(in, 0) != value)
        std::abort();
}

bool Finite(const engine::Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// Reads one value of the kind `kind` chooses; false once the bytes are refused.
bool ReadOne(engine::wire::Reader& in, std::uint8_t kind) {
    try {
        switch (kind % 7) {
        case 0: {
            const bool value = engine::WireCodec<bool>::Read(in, 0);
            std::uint8_t byte = 0;
            std::memcpy(&byte, &value, 1);
            if (byte > 1)
                std::abort();
            Again(value);
            break;
        }
        case 1: Again(engine::WireCodec<std::int32_t>::Read(in, 0)); break;
        case 2: {
            const float value = engine::WireCodec<float>::Read(in, 0);
            if (!std::isfinite(value))
                std::abort();
            Again(value);
            break;
        }
        case 3: {
            const double value = engine::WireCodec<double>::Read(in, 0);
            if (!std::isfinite(value))
                std::abort();
            Again(value);
            break;
        }
        case 4: {
            const engine::Vector3 value = engine::WireCodec<engine::Vector3>::Read(in, 0);
            if (!Finite(value))
                std::abort();
            Again(value);
            break;
        }
        case 5: {
            const engine::Quaternion value = engine::WireCodec<engine::Quaternion>::Read(in, 0);
            const float length =
                std::sqrt(value.x * value.x + value.y * value.y + value.z * value.z + value.w * value.w);
            if (!std::isfinite(length) || std::fabs(length - 1) > 0.01f)
                std::abort();
            Again(value);
            break;
        }
        default: {
            const std::string value = engine::WireCodec<std::string>::Read(in, 0);
            if (value.size() > engine::wire::maxText)
                std::abort();
            AgainText(value);
            break;
        }
        }
    } catch (const engine::wire::WireError&) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first up to eight bytes choose the kinds; the rest are the values.
    const std::size_t kinds = std::min<std::size_t>(size, 8);
    engine::wire::Reader in(std::span(data + kinds, size - kinds));
    for (std::size_t i = 0; i < kinds; ++i)
        if (!ReadOne(in, data[i]))
            break;
    return 0;
}
