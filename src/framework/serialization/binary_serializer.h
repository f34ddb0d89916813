#pragma once

#include "engine/io/bytes.h"
#include "engine/reflect/type_builder.h"

#include <functional>
#include <stdexcept>

namespace Velmoran {

/// Bytes that are no stored object graph, or a graph that cannot be written. The message says what went wrong
/// underneath: a type that does not resolve or does not fit, a count or index out of bounds, a value cut short.
class SerializationError : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

/// The stored binary form of object graphs: saved games, cloud payloads, level blobs and ghost files.
///
/// A stream is a table of the member names used, a table of type names used, and the body: the root element "Root"
/// with everything else nested in it. Type names are the type registry's ("int", "List<int>", "Velmoran.Foo"), written
/// only where a value's type differs from the one its field declares. An object that two pointers share is written
/// once in full with an id and then referred to by that id, so that reading gives one shared object again.
///
/// Reading builds only registered types that fit the type that the field or caller expects, and refuses counts that
/// the remaining bytes cannot hold and nesting deeper than `MaxDepth`, so hostile bytes give a `SerializationError`
/// and never a crash or a huge allocation.
class BinarySerializer {
public:
    static constexpr int MaxDepth = 200;
    /// Per object; the stored count is a signed 16-bit value.
    static constexpr int MaxMembers = 32767;

    /// A null `value` goes to the exceptions switch as an `ArgumentError` and gives no bytes. Throws
    /// `SerializationError` for a value that cannot be stored, such as a derived class that was never described.
    static engine::Bytes Serialize(const engine::TypeInfo& type, const void* value);
    template <class T>
    static engine::Bytes Serialize(const T& value) {
        return Serialize(engine::TypeOf<T>(), &value);
    }
    template <class T>
    static engine::Bytes Serialize(const std::shared_ptr<T>& value) {
        return Serialize(engine::TypeOf<std::shared_ptr<T>>(), value ? &value : nullptr);
    }
    /// Base64 of the bytes.
    template <class T>
    static std::string SerializeToString(const T& value) {
        return ToBase64(Serialize(value));
    }

    /// Takes a snapshot of the graph at once, writes it on a thread of its own and hands the bytes to `callback` on
    /// the main thread. The graph may change meanwhile.
    static void SerializeAsync(const engine::TypeInfo& type, const void* value,
                               std::function<void(engine::Bytes)> callback);
    template <class T>
    static void SerializeAsync(const T& value, std::function<void(engine::Bytes)> callback) {
        SerializeAsync(engine::TypeOf<T>(), &value, std::move(callback));
    }
    template <class T>
    static void SerializeToStringAsync(const T& value, std::function<void(std::string)> callback) {
        if (!callback)
            return NullArgument("callback");
        SerializeAsync(value, [callback = std::move(callback)](engine::Bytes bytes) { callback(ToBase64(bytes)); });
    }

    /// The stored object, of `expected` or a registered type that derives from it (any registered type where
    /// `expected` is `Boxed`); empty for a stored null. Throws `SerializationError`.
    static engine::Boxed Deserialize(const engine::TypeInfo& expected, engine::ByteSpan bytes);
    /// From Base64; an empty text goes to the exceptions switch as an `ArgumentError` and gives nothing.
    static engine::Boxed Deserialize(const engine::TypeInfo& expected, std::string_view base64);

    /// `T` is a value, or a `shared_ptr` to keep the stored object's own class. A stored null gives `T()`.
    template <class T>
    static T Deserialize(engine::ByteSpan bytes) {
        return Unbox<T>(Deserialize(ExpectedOf<T>(), bytes));
    }
    template <class T>
    static T Deserialize(std::string_view base64) {
        return Unbox<T>(Deserialize(ExpectedOf<T>(), base64));
    }

private:
    template <class T>
    struct IsShared : std::false_type {};
    template <class T>
    struct IsShared<std::shared_ptr<T>> : std::true_type {
        using Element = T;
    };

    template <class T>
    static const engine::TypeInfo& ExpectedOf() {
        if constexpr (IsShared<T>::value)
            return engine::TypeOf<typename IsShared<T>::Element>();
        else
            return engine::TypeOf<T>();
    }
    template <class T>
    static T Unbox(const engine::Boxed& boxed) {
        if constexpr (IsShared<T>::value) {
            return boxed.ShareAs<typename IsShared<T>::Element>();
        } else {
            const T* value = boxed.As<T>();
            return value ? *value : T();
        }
    }

    static std::string ToBase64(const engine::Bytes& bytes);
    static void NullArgument(const char* name);
};

} // namespace Velmoran
