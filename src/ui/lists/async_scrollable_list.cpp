/*
 * Shows a long list whose rows arrive in pieces: every row starts as one shared placeholder entry,
 * and real entries replace it as downloads answer. A timed check in the frame update looks for
 * placeholders among the pooled row elements once scrolling has nearly stopped, and asks the
 * container for a window around the first one. One flag allows a single download at a time, and a
 * generation counter discards answers that belong to an earlier container or fill.
 */
#include "ui/lists/async_scrollable_list.h"

#include "engine/canvas/scroll_rect.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"

#include <algorithm>
#include <cmath>

namespace Velmoran::UI {

namespace {

/// s before the first check after a fill.
constexpr float firstCheckDelay = 1;
/// Share of a row per second below which the list counts as at rest.
constexpr float restingSpeed = 0.2f;

} // namespace

void AsyncScrollableList::Request(int from, int to, std::function<void(std::vector<ListEntryPtr>, int)> done) {
    if (!dataContainer)
        return;
    // Set before the call, because a container that answers within GetData clears the flag again
    // through the callbacks.
    downloading = true;
    const std::uint32_t asked = generation;
    engine::Ref<AsyncScrollableList> self(this);
    dataContainer->GetData(
        from, to,
        [self, asked, done = std::move(done)](std::vector<ListEntryPtr> data, int total) {
            // An answer counts only while the list still exists and has not been refilled or
            // cleared since the request. This check also guards the raw `this` that the `done`
            // callbacks capture.
            if (self && self->generation == asked)
                done(std::move(data), total);
        },
        [self, asked] {
            if (self && self->generation == asked)
                self->OnDataDownloadFailed();
        });
}

void AsyncScrollableList::SetValue(IAsyncDataContainer& container) {
    ++generation;
    downloading = false;
    // Kept as a plain pointer without ownership, so the container must stay alive until Clear or
    // another SetValue replaces it.
    dataContainer = &container;
    const int window = std::max(chunkSize, static_cast<int>(Elements().size()));
    Request(0, window, [this, &container](std::vector<ListEntryPtr> data, int total) {
        SetValue(container, std::move(data), 0, total);
    });
}

void AsyncScrollableList::SetValue(IAsyncDataContainer& container, std::vector<ListEntryPtr> initialEntries,
                                   int initialIndex, int total) {
    ++generation;
    downloading = false;
    dataContainer = &container;
    // The placeholder has to be set before Prepopulate, which fills the list with it. A container
    // without one gets a blank entry, since null could not mark a missing row.
    dummy = container.GetDummy();
    if (!dummy)
        dummy = std::make_shared<const ListEntry>();
    Prepopulate(total);
    OnDataDownloaded(initialEntries, initialIndex, total);
}

void AsyncScrollableList::Clear() {
    ++generation;
    downloading = false;
    ScrollableList::Clear();
    refreshing = false;
    dataContainer = nullptr;
}

bool AsyncScrollableList::NeedsToRefresh(int entryIndex) const {
    const ListEntryPtr entry = GetEntryAtIndex(entryIndex);
    // Compares identity, not content: a row counts as missing only if it holds this very
    // placeholder object.
    return entry && entry == dummy;
}

void AsyncScrollableList::Prepopulate(int total) {
    // Giving the base list its full length at once sizes the scroll range for all rows before they
    // are loaded. A total of 500 stores 500 pointers to one object.
    ScrollableList::SetValue(std::vector<ListEntryPtr>(static_cast<std::size_t>(std::max(total, 0)), dummy));
    refreshing = true;
    refreshTimer = firstCheckDelay;
}

void AsyncScrollableList::DowloadData(int from, int to) {
    // The request is dropped, not queued; a later check finds the placeholders again.
    if (downloading)
        return;
    Request(from, to, [this, from](std::vector<ListEntryPtr> data, int total) { OnDataDownloaded(data, from, total); });
}

void AsyncScrollableList::OnDataDownloaded(const std::vector<ListEntryPtr>& data, int index, int total) {
    downloading = false;
    total = std::max(total, 0);
    // The total may change between answers: the list is cut, or padded with placeholders. With
    // index 40, 20 rows and a total of 50, rows 40 to 49 are stored and the other ten ignored.
    entries.resize(static_cast<std::size_t>(total), dummy);
    SetContentSize();
    for (std::size_t i = 0; i < data.size(); ++i) {
        const long long at = static_cast<long long>(index) + static_cast<long long>(i);
        if (at >= 0 && at < total)
            entries[static_cast<std::size_t>(at)] = data[i];
    }
    RefreshElements();
}

void AsyncScrollableList::OnDataDownloadFailed() {
    // Cleared before listeners run, so a load that one of them starts keeps its own mark. The
    // periodic check may then ask for the same rows again.
    downloading = false;
    DataDownloadFailed.Raise();
    engine::InvokeAll(onDataDownloadFailed);
}

void AsyncScrollableList::OnFrame() {
    ScrollableList::OnFrame();
    if (!refreshing)
        return;
    refreshTimer -= engine::Time::UnscaledDelta();
    if (refreshTimer > 0)
        return;
    // Carries the overshoot into the next period: -0.1 with a period of 0.5 leaves 0.4. After a
    // long frame it stops at 0, so missed checks do not pile up.
    refreshTimer = std::max(refreshTimer + refreshPeriod, 0.0f);
    CheckForPlaceholders();
}

void AsyncScrollableList::CheckForPlaceholders() {
    if (downloading || entries.empty() || !dataContainer)
        return;
    if (ScrollView() && engine::Length(ScrollView()->Velocity()) >= restingSpeed * SingleElementSize())
        return;
    const int pool = static_cast<int>(Elements().size());
    int first = 0;
    bool found = false;
    for (int i = 0; i < pool && !found; ++i) {
        first = GetEntryIndexForElement(i);
        found = NeedsToRefresh(first);
    }
    if (!found)
        return;
    const int window = std::max(chunkSize, pool);
    // With a window of 20 and placeholders from 30 to 34, the loop stops at 35 and requests 14 to
    // 34. If all 20 are placeholders, it requests 30 to 50. An index without an entry also ends
    // the run.
    for (int k = first; k < first + window; ++k)
        if (!NeedsToRefresh(k)) {
            // The window ends at the last placeholder of this run and reaches back before it.
            DowloadData(std::max(0, k - 1 - window), k - 1);
            return;
        }
    DowloadData(std::max(0, first), first + window);
}

void AsyncScrollableList::Describe(engine::TypeBuilder<AsyncScrollableList>& type) {
    type.Name("Velmoran.UI.AsyncScrollableList");
    type.Base<ScrollableList>();
    type.Field("chunkSize", &AsyncScrollableList::chunkSize)
        .Field("refreshPeriod", &AsyncScrollableList::refreshPeriod)
        .Field("onDataDownloadFailed", &AsyncScrollableList::onDataDownloadFailed);
    type.Command("Clear", &AsyncScrollableList::Clear);
}

} // namespace Velmoran::UI
