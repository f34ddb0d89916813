#pragma once

#include "ui/lists/scrollable_list.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Velmoran::UI {

/// A scrollable list whose entries live on a server and arrive in pages. It is first filled with the server's total
/// of placeholder entries; a periodic check, made only while the list has nearly come to rest, asks the data container
/// for the window around the first visible placeholder, one request at a time, and the entries that arrive replace
/// the placeholders in place.
///
/// Every fill of the list (`SetValue`, `Clear`) starts a new generation: an answer to a request of an earlier one is
/// dropped, so a late page of an old ranking never lands in the new one.
class AsyncScrollableList : public ScrollableList {
public:
    /// `data[0]` is the entry at the requested `from`; `total` is the server's current entry count.
    using GetDataHandler = std::function<void(std::vector<ListEntryPtr> data, int total)>;

    /// The screen that owns the list and turns windows of entries into server requests.
    class IAsyncDataContainer {
    public:
        virtual ~IAsyncDataContainer() = default;
        /// Entries `from` to `to`, both included. Either callback may come later, on the main thread.
        virtual void GetData(int from, int to, GetDataHandler done, std::function<void()> failed) = 0;
        /// The placeholder: compared by identity, so no real entry may be it.
        virtual ListEntryPtr GetDummy() = 0;
    };

    /// Asks for the first page and fills the list when it arrives.
    void SetValue(IAsyncDataContainer& container);
    /// `total` placeholders, with `initialEntries` stored from `initialIndex` on.
    void SetValue(IAsyncDataContainer& container, std::vector<ListEntryPtr> initialEntries, int initialIndex,
                  int total);
    /// Empties the list, stops the checks and forgets the container; an answer still on its way is dropped.
    void Clear() override;

    bool NeedsToRefresh(int entryIndex) const;
    void Prepopulate(int total);
    /// One request; nothing while another is outstanding.
    void DowloadData(int from, int to);
    /// Merges a page: the list takes the answer's total, and entries past it are dropped.
    void OnDataDownloaded(const std::vector<ListEntryPtr>& data, int index, int total);
    void OnDataDownloadFailed();
    /// One periodic check, as the timer makes it.
    void CheckForPlaceholders();

    bool Downloading() const { return downloading; }
    const ListEntryPtr& Dummy() const { return dummy; }
    std::uint32_t Generation() const { return generation; }

    int chunkSize = 0;          ///< least entries asked for at a time
    float refreshPeriod = 0.5f; ///< s of real time between checks

    engine::Event<> DataDownloadFailed;
    /// The same for templates: a window's error view.
    std::vector<engine::CommandBinding> onDataDownloadFailed;

    static void Describe(engine::TypeBuilder<AsyncScrollableList>& type);

protected:
    void OnFrame() override;

private:
    /// Requests carry the generation they were made in; answers from another one are stale.
    void Request(int from, int to, std::function<void(std::vector<ListEntryPtr>, int)> done);

    IAsyncDataContainer* dataContainer = nullptr;
    ListEntryPtr dummy = std::make_shared<const ListEntry>();
    bool downloading = false;
    bool refreshing = false;
    float refreshTimer = 0;
    std::uint32_t generation = 0;
};

} // namespace Velmoran::UI
