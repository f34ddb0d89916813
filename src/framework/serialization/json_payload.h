#pragma once

#include "framework/serialization/json.h"
#include "framework/services/web_request.h"

namespace Velmoran {

/// A web request body of JSON, posted as it stands.
class JsonPayload : public Web::IWebRequestPayload {
public:
    explicit JsonPayload(std::string json) : json(std::move(json)) {}

    /// The compact JSON of `value`.
    template <class T>
    static std::shared_ptr<JsonPayload> CreatePostFromObject(const T& value) {
        return std::make_shared<JsonPayload>(Json::SerializeToString(value));
    }

    std::string Payload() const override { return json; }
    std::string ContentType() const override { return "application/json"; }
    std::string DefaultMethod() const override { return "POST"; }
    bool AttachToUri() const override { return false; }
    /// The text itself: it is UTF-8 already.
    std::optional<std::string> BinaryData() const override { return json; }

private:
    std::string json;
};

} // namespace Velmoran
