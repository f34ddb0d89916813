/*
 * Turns the text of a queue answer into a typed response, or into null with a reason when the text
 * is not JSON of the expected shape.
 */
#include "ads/crosspromo/waterfall_protocol.h"

#include "framework/core/exceptions.h"
#include "framework/serialization/json.h"

namespace Velmoran::CrossPromo::WaterfallSource {

std::shared_ptr<CrossPromoWaterfallResponse> ParseWaterfallResponse(std::string_view text, std::string* why,
                                                                    std::string_view source) {
    // The reason is written only on failure and only if the caller passed a place for it, so
    // success leaves `why` untouched.
    const auto fail = [why](std::string reason) {
        if (why)
            *why = std::move(reason);
        return nullptr;
    };
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return fail("the answer is empty");
    // Looks at the first character that is not blank before any parsing: a page starting with "<"
    // is refused here.
    if (text[first] != '{')
        return fail("the answer is not a JSON object");
    try {
        const auto tree = Json::GetPropertyTreeFromJson(text, source, MaxQueueEntries);
        if (!tree || tree->HasSequentialLayout)
            return fail("the answer is not a JSON object");
        auto response = Json::DeserializeFromPropertyTree<CrossPromoWaterfallResponse>(tree);
        if (!response)
            return fail("the answer does not have the shape of a queue answer");
        return response;
    } catch (const InvalidJsonFormatException& error) {
        return fail(error.what());
    } catch (const ArgumentError& error) {
        return fail(error.what()); // a key given twice
    }
}

} // namespace Velmoran::CrossPromo::WaterfallSource
