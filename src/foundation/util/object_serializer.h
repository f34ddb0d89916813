#pragma once

#include "engine/core/log.h"
#include "framework/serialization/binary_serializer.h"

#include <memory>
#include <optional>
#include <vector>

namespace Velmoran {

/// Copies of game records, and their stored forms: bytes, or Base64 texts of the bytes inside configuration nodes.
/// Both forms are the stored binary object format, so a text names only registered types, and reading builds only
/// those that fit the type asked for.
///
/// Two families: `Serialize`, `Deserialize` and `Clone` pass failures to the caller as `SerializationError`;
/// the `...Binary` operations log a failure as one information line and give nothing or `T()`, so that a caller
/// cannot tell a failure from a stored null but by the log.
class ObjectSerializer {
public:
    /// Base64 of the stored form. Throws `SerializationError`.
    template <class T>
    static std::string Serialize(const T& value) {
        return Encode(BinarySerializer::Serialize(value));
    }
    /// Of a registered type that fits `expected`, or of any registered type where `expected` is `Boxed`; empty for
    /// a stored null. Throws `SerializationError`, also for a text that is no Base64.
    static engine::Boxed Deserialize(std::string_view input, const engine::TypeInfo& expected);
    /// Throws `SerializationError` where the stored object is no `T`.
    template <class T>
    static T Deserialize(std::string_view input) {
        return BinarySerializer::Deserialize<T>(Decode(input));
    }
    /// A new graph that shares no object with `source`.
    template <class T>
    static T Clone(const T& source) {
        return Deserialize<T>(Serialize(source));
    }

    /// Nothing for a null pointer, or when it cannot be stored.
    template <class T>
    static std::optional<engine::Bytes> SerializeBinary(const T& value) {
        if constexpr (IsPointer<T>)
            if (!value)
                return std::nullopt;
        try {
            return BinarySerializer::Serialize(value);
        } catch (const std::exception& error) {
            engine::LogInfo("{}", error.what());
            return std::nullopt;
        }
    }
    template <class T>
    static std::optional<std::string> SerializeToString(const T& value) {
        const auto bytes = SerializeBinary(value);
        return bytes ? std::optional(Encode(*bytes)) : std::nullopt;
    }
    /// `T()` at once for no bytes; `T()` with a logged line where they hold no `T`.
    template <class T>
    static T DeserializeBinary(engine::ByteSpan input) {
        if (input.empty())
            return T();
        try {
            return BinarySerializer::Deserialize<T>(input);
        } catch (const std::exception& error) {
            engine::LogInfo("{}", error.what());
            return T();
        }
    }
    /// `T()` for an empty text. Throws `SerializationError` for a text that is no Base64.
    template <class T>
    static T DeserializeBinary(std::string_view input) {
        if (input.empty())
            return T();
        return DeserializeBinary<T>(Decode(input));
    }
    /// Base64 of the XML form of `value`'s data members; a null value is written as such. Every registered type is
    /// known to the XML form, so `knownTypes` adds nothing to what it can write. Throws `SerializationError`.
    template <class T>
    static std::string DataContractSerializer(const std::shared_ptr<T>& value,
                                              const std::vector<const engine::TypeInfo*>* knownTypes = nullptr) {
        (void)knownTypes;
        return Encode(WriteDataContract(engine::TypeOf<T>(), value.get()));
    }
    /// Reads what `DataContractSerializer<T>` wrote: null for a written null. Throws `SerializationError` for a text
    /// that is no Base64, no such XML, or an object of another type.
    template <class T>
    static std::shared_ptr<T>
    DataContractDeserializer(std::string_view input, const std::vector<const engine::TypeInfo*>* knownTypes = nullptr) {
        (void)knownTypes;
        return ReadDataContract(engine::TypeOf<T>(), Decode(input)).template ShareAs<T>();
    }
    template <class T>
    static T CloneBinary(const T& source) {
        const auto bytes = SerializeBinary(source);
        return bytes ? DeserializeBinary<T>(*bytes) : T();
    }

private:
    template <class T>
    static constexpr bool IsPointer = requires(const T& value) {
        static_cast<bool>(value);
        value.get();
    };

    static engine::Bytes WriteDataContract(const engine::TypeInfo& type, const void* value);
    static engine::Boxed ReadDataContract(const engine::TypeInfo& type, engine::ByteSpan input);
    static std::string Encode(const engine::Bytes& bytes);
    static engine::Bytes Decode(std::string_view base64);
};

/// The stored binary form of ghost recordings and binary data files. Failures are logged as one information line
/// and give nothing or `T()`.
class Serializer {
public:
    template <class T>
    static std::optional<engine::Bytes> Serialize(const T& value) {
        return ObjectSerializer::SerializeBinary(value);
    }
    /// Unlike `ObjectSerializer::DeserializeBinary`, no bytes is a failure too.
    template <class T>
    static T Deserialize(engine::ByteSpan input) {
        if (input.empty()) {
            engine::LogInfo("There are no bytes to read an object from.");
            return T();
        }
        return ObjectSerializer::DeserializeBinary<T>(input);
    }

    /// The XML form: one element a field, in an element a record or list, so that shipped data can be written by
    /// hand. Nothing, with the reason logged, for an object that cannot be stored.
    template <class T>
    static std::optional<engine::Bytes> SerializeXML(const std::shared_ptr<T>& value) {
        if (!value)
            return std::nullopt;
        return SerializeXML(engine::TypeOf<T>(), value.get());
    }
    static std::optional<engine::Bytes> SerializeXML(const engine::TypeInfo& type, const void* value);
    /// Null, with the reason logged, for no bytes or for bytes that hold no `T`.
    template <class T>
    static std::shared_ptr<T> DeserializeXML(engine::ByteSpan input) {
        return DeserializeXML(engine::TypeOf<T>(), input).template ShareAs<T>();
    }
    static engine::Boxed DeserializeXML(const engine::TypeInfo& type, engine::ByteSpan input);
};

/// The game's folder for what it keeps, and folders within it.
class IOUtils {
public:
    static constexpr std::string_view directorySeparator = "/";

    /// The persistent data folder with a "/" at its end, fixed at the first call.
    static const std::string& DataPath();
    static std::string FixPaths(std::string directory) { return directory; }
    /// With the missing parents; nothing when it exists.
    static void CreateDirectory(const std::string& directory);
    /// `directory` is appended to `DataPath()` as it is, so it starts without "/".
    static void CreateDirectoryInDataPath(const std::string& directory);
};

} // namespace Velmoran
