// Reads arbitrary bytes as what the servers of the game answer: a time server's datagram, the body of the HTTPS
// time answer, and the metadata that a content server's answer leaves beside each downloaded file.
//
// A datagram or a body must be refused or give a time in the calendar, which a body in the round-trip form gives back
// to the tick; metadata must be refused when it is no JSON of metadata or names an extension that would lead out of the
// file's folder, or read into a record that is written and read back the same.

#include "engine/core/log.h"
#include "framework/core/exceptions.h"
#include "framework/framework_types.h"
#include "framework/serialization/json.h"
#include "framework/services/assets_service.h"
#include "framework/services/server_date_time_service.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

namespace {

bool InCalendar(const engine::DateTime& time) {
    return time.Ticks() >= 0 && time.Ticks() <= engine::DateTime::maxTicks;
}

void TimeDatagram(std::span<const std::uint8_t> datagram) {
    std::string whyNot;
    const auto time = Velmoran::ServerTime::NtpServerTimeRequest::Decode(datagram, &whyNot);
    if (!time) {
        if (whyNot.empty())
            std::abort();
        return;
    }
    if (!InCalendar(*time) || time->GetKind() != engine::DateTime::Kind::Utc)
        std::abort();
}

void TimeBody(std::string_view body) {
    const auto time = Velmoran::ServerTime::HttpClientTimeRequest::ParseBody(body);
    if (!time)
        return;
    if (!InCalendar(*time))
        std::abort();
    const auto again = Velmoran::ServerTime::HttpClientTimeRequest::ParseBody(time->ToRoundTrip());
    if (!again || again->Ticks() != time->Ticks())
        std::abort();
}

void AssetMeta(std::string_view text) {
    using Velmoran::Assets::AssetMetadata;
    const auto meta = AssetMetadata::Read(text);
    if (!meta)
        return;
    // The data file is the cache path and the extension, so the extension must keep it in its folder.
    if (meta->fileExtension.find_first_of("/\\") != std::string::npos || meta->fileExtension == "." ||
        meta->fileExtension.starts_with(".."))
        std::abort();
    const std::string written = Velmoran::Json::SerializeToString(*meta);
    const auto again = AssetMetadata::Read(written);
    if (!again || Velmoran::Json::SerializeToString(*again) != written)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        engine::SetTerminalLogLevel(engine::LogLevel::Fault);
        Velmoran::RegisterFrameworkTypes();
        Velmoran::Exceptions::Initialize(nullptr);
        return true;
    }();
    (void)registered;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TimeDatagram(std::span(data, size));
    TimeBody(text);
    AssetMeta(text);
    return 0;
}
