#pragma once

#include "data/configuration/data_config_node.h"
#include "data/properties/properties.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmoran::Data {

/// Turns property records into text and back. A record is stored as its value (with the name of its value type)
/// and its version; key, containers and tags come from where it is stored. Reading fails with an exception on
/// text that is not such records, or that names a value type outside `ValueCodecs`.
class IDataSerializer {
public:
    virtual ~IDataSerializer() = default;
    virtual SerializationFormat Format() const = 0;
    /// A record whose value cannot be stored: its key, why, and whether its earlier stored form was written in its
    /// place.
    struct UnstorableRecord {
        std::string key;
        std::string reason;
        bool keptEarlier = false;
    };
    /// How a group write treats values that cannot be stored. When a write is given none, one such value fails it
    /// whole.
    struct Unstorable {
        /// Group texts that this serializer wrote before: a record that cannot be stored now is written as one of
        /// them holds it, and left out when none does. Shared by the groups of one write, which read them only once
        /// a value fails.
        std::shared_ptr<const std::vector<std::string>> earlier;
        /// Filled by the write.
        std::vector<UnstorableRecord> records;
    };
    /// `unstorable` is filled before this returns.
    virtual std::string Serialize(const PropertyMap& group, Unstorable* unstorable) const = 0;
    /// Throws when any record of the group cannot be read.
    PropertyMap DeserializeGroup(const std::string& text) const;
    /// A record that cannot be read in a group text that can: its key, and why.
    struct UnreadableRecord {
        std::string key;
        std::string reason;
    };
    /// The records that can be read, the others listed in `unreadable`; throws only when the text as a whole is no
    /// group of records.
    virtual PropertyMap DeserializeReadable(const std::string& text,
                                            std::vector<UnreadableRecord>& unreadable) const = 0;
    virtual std::string Serialize(const PropertyData& record) const = 0;
    virtual PropertyDataPtr DeserializeRecord(const std::string& text) const = 0;

    static void Describe(engine::TypeBuilder<IDataSerializer>& type);
};

/// A serializer that can write on a worker thread: the values are copied on the calling (main) thread, and the
/// text reaches `callback` on the main thread.
class IDataThreadedSerializer {
public:
    virtual ~IDataThreadedSerializer() = default;
    /// The values are copied, and `unstorable` filled, before this returns.
    virtual void SerializeOnThread(const PropertyMap& group, IDataSerializer::Unstorable* unstorable,
                                   std::function<void(std::string)> callback) const = 0;
};

} // namespace Velmoran::Data

namespace Velmoran::Data::Serialization {

/// Base64 of the binary object format.
class BinaryDataSerializer : public IDataSerializer, public IDataThreadedSerializer {
public:
    SerializationFormat Format() const override { return SerializationFormat::Binary; }
    std::string Serialize(const PropertyMap& group, Unstorable* unstorable) const override;
    PropertyMap DeserializeReadable(const std::string& text, std::vector<UnreadableRecord>& unreadable) const override;
    std::string Serialize(const PropertyData& record) const override;
    PropertyDataPtr DeserializeRecord(const std::string& text) const override;
    void SerializeOnThread(const PropertyMap& group, Unstorable* unstorable,
                           std::function<void(std::string)> callback) const override;

    static void Describe(engine::TypeBuilder<BinaryDataSerializer>& type);
};

/// The framework's JSON; no worker-thread writing.
class JsonDataSerializer : public IDataSerializer {
public:
    SerializationFormat Format() const override { return SerializationFormat::Json; }
    std::string Serialize(const PropertyMap& group, Unstorable* unstorable) const override;
    PropertyMap DeserializeReadable(const std::string& text, std::vector<UnreadableRecord>& unreadable) const override;
    std::string Serialize(const PropertyData& record) const override;
    PropertyDataPtr DeserializeRecord(const std::string& text) const override;

    static void Describe(engine::TypeBuilder<JsonDataSerializer>& type);
};

} // namespace Velmoran::Data::Serialization
