#pragma once

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/net/http.h"
#include "engine/scene/component.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace QORVX {

/// A small in-memory cache of values fetched by URL: a lookup answers at once from memory, or downloads the URL,
/// turns the download into a value with `ParseData` and keeps it. The most recently used `bufferSize` values stay;
/// nothing goes to disk, and a failed URL is not remembered. Fetches run on this component's object.
template <class T>
class Cache : public engine::Component {
public:
    struct Result {
        std::string link;
        T result{};
    };
    struct Error {
        std::string link;
        /// The body of a failed download, when one came.
        std::string result;
        /// The download's error, or "Timeout".
        std::string message;
    };
    using SuccessHandler = std::function<void(const Result&)>;
    using ErrorHandler = std::function<void(const Error&)>;

    /// Least recently used first.
    std::vector<Result> values;
    /// The most values kept.
    int bufferSize = 20;
    /// s of game time to wait for a download; 0 or less waits as long as it takes.
    float maxTime = 10;

    /// Delivers the value of the URL to `success`, at once when it is kept, else once downloaded. Failures go to
    /// `error` when one is given.
    void Get(const std::string& link, SuccessHandler success, ErrorHandler error = {}) {
        const auto found = std::ranges::find(values, link, &Result::link);
        if (found != values.end()) {
            std::rotate(found, found + 1, values.end());
            // A copy: the callback may look further links up.
            const Result kept = values.back();
            if (success)
                success(kept);
            return;
        }
        StartRoutine(Fetch(link, std::move(success), std::move(error)));
    }

protected:
    /// The value of a finished download of `link` without an error.
    virtual T ParseData(const std::string& link, const engine::HttpResponse& download) = 0;

private:
    engine::Routine Fetch(std::string link, SuccessHandler success, ErrorHandler error) {
        auto arrived = std::make_shared<std::optional<engine::HttpResponse>>();
        engine::HttpRequest request = engine::HttpRequest::Get(link);
        // A download given up on still ends some time, so that it does not run for ever unobserved.
        request.timeout = maxTime <= 0 ? 0 : std::max(request.timeout, 2 * maxTime);
        engine::Http::Shared().Send(std::move(request),
                                    [arrived](engine::HttpResponse response) { *arrived = std::move(response); });
        if (maxTime > 0) {
            // Game time, so that a paused game does not time its downloads out; checked often in real time.
            const float giveUpAt = engine::Time::Now() + maxTime;
            while (!*arrived) {
                if (engine::Time::Now() > giveUpAt) {
                    if (error)
                        error(Error{link, {}, "Timeout"});
                    co_return;
                }
                const engine::Wait wait = engine::RealSeconds(0.05f);
                co_await wait;
            }
        } else {
            while (!*arrived) {
                const engine::Wait wait = engine::NextFrame();
                co_await wait;
            }
        }
        const engine::HttpResponse& download = **arrived;
        if (const std::optional<std::string> failure = FailureOf(download)) {
            engine::LogError("{}\n{}", link, *failure);
            if (error)
                error(Error{link, download.body, *failure});
            co_return;
        }
        std::optional<T> value;
        try {
            value.emplace(ParseData(link, download));
        } catch (const std::exception& failure) {
            // The request still ends with one of its callbacks; nothing is kept.
            engine::LogError("{}\n{}", link, failure.what());
            if (error)
                error(Error{link, download.body, failure.what()});
            co_return;
        }
        values.push_back(Result{link, std::move(*value)});
        const Result delivered = values.back();
        if (success)
            success(delivered);
        // Only the cache's own reference goes: whoever still shows the value keeps it alive.
        while (static_cast<int>(values.size()) > std::max(bufferSize, 0))
            values.erase(values.begin());
    }

    /// The error text of a download, none for a success.
    static std::optional<std::string> FailureOf(const engine::HttpResponse& download) {
        if (download.error != engine::HttpResponse::Error::None)
            return download.errorMessage.empty() ? std::string("the download failed") : download.errorMessage;
        if (!download.Succeeded())
            return "HTTP " + std::to_string(download.status);
        return std::nullopt;
    }
};

} // namespace QORVX
