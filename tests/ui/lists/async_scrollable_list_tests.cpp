#include "lists_test.h"

namespace Velmoran::UI {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

/// A server stand-in: notes each request and answers only when the test says so.
class FakeRanking : public AsyncScrollableList::IAsyncDataContainer {
public:
    struct Asked {
        int from, to;
        AsyncScrollableList::GetDataHandler done;
        std::function<void()> failed;
    };

    void GetData(int from, int to, AsyncScrollableList::GetDataHandler done, std::function<void()> failed) override {
        asked.push_back({from, to, std::move(done), std::move(failed)});
    }
    ListEntryPtr GetDummy() override { return dummy; }

    std::vector<std::pair<int, int>> Windows() const {
        std::vector<std::pair<int, int>> windows;
        for (const Asked& a : asked)
            windows.emplace_back(a.from, a.to);
        return windows;
    }
    /// Answers the oldest open request with places from `first` (its own `from` by default), both ends included.
    void Answer(int total, int offset = 0) {
        Asked a = std::move(asked.front());
        asked.erase(asked.begin());
        a.done(Places(a.from + offset, std::min(a.to, total - 1) - a.from + 1), total);
    }
    void Fail() {
        Asked a = std::move(asked.front());
        asked.erase(asked.begin());
        a.failed();
    }

    ListEntryPtr dummy = std::make_shared<const ListEntry>();
    std::vector<Asked> asked;
};

class AsyncListTest : public ListTest {
protected:
    AsyncScrollableList& MakeAsync(float length, std::string_view fields = "") {
        return Make<AsyncScrollableList>(length, fields, "AsyncScrollableList");
    }
};

TEST_F(AsyncListTest, PagesLoadAsTheyComeIntoView) {
    FakeRanking server;
    AsyncScrollableList& list = MakeAsync(1000, R"("chunkSize": 30)");
    list.SetValue(server, Places(0, 50), 0, 1000);
    ASSERT_EQ(list.Elements().size(), 12u);
    EXPECT_EQ(list.EntryCount(), 1000);
    RunSeconds(2);
    EXPECT_TRUE(server.asked.empty()) << "the first page covers every visible row";

    // A fling that comes to rest with entry 500 on the first slot.
    list.ScrollTo(500, 0, false);
    EXPECT_EQ(Row(list, 0).Shown(server.dummy), -2) << "rows in waiting show the placeholder";
    RunSeconds(0.6f);
    ASSERT_THAT(server.Windows(), ElementsAre(Pair(499, 529)));
    RunSeconds(1);
    EXPECT_EQ(server.asked.size(), 1u) << "one request at a time";
    server.Answer(1000);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Row(list, i).Shown(server.dummy), 499 + i);

    // Scrolled back until entry 490 stands on the first slot: the walk from the first row's 489 meets the loaded
    // 499, so the window ends just before it and reaches back a whole window.
    list.ScrollTo(490, 0, false);
    RunSeconds(0.6f);
    ASSERT_THAT(server.Windows(), ElementsAre(Pair(468, 498)));
    server.Answer(1000);
    EXPECT_THAT(Visible(list, server.dummy), ElementsAre(490, 491, 492, 493, 494, 495, 496, 497, 498, 499));
}

TEST_F(AsyncListTest, NoPageIsAskedForWhileTheListMoves) {
    FakeRanking server;
    AsyncScrollableList& list = MakeAsync(1000, R"("chunkSize": 30)");
    list.SetValue(server, Places(0, 50), 0, 1000);
    list.ScrollTo(500, 0, false);
    list.ScrollView()->SetVelocity({0, 1000});
    list.CheckForPlaceholders();
    EXPECT_TRUE(server.asked.empty());
    list.ScrollView()->StopMovement();
    list.CheckForPlaceholders();
    EXPECT_EQ(server.asked.size(), 1u);
}

TEST_F(AsyncListTest, TheFirstPageIsAskedForByTheListItself) {
    FakeRanking server;
    AsyncScrollableList& list = MakeAsync(350, R"("chunkSize": 20)");
    list.SetValue(server);
    ASSERT_THAT(server.Windows(), ElementsAre(Pair(0, 20)));
    server.Answer(100);
    EXPECT_EQ(list.EntryCount(), 100);
    EXPECT_THAT(Visible(list, server.dummy), ElementsAre(0, 1, 2));
}

TEST_F(AsyncListTest, AnAnswerChangesTheTotal) {
    FakeRanking server;
    AsyncScrollableList& list = MakeAsync(350);
    list.SetValue(server, Places(0, 3), 0, 10);
    list.OnDataDownloaded(Places(8, 5), 8, 14); // longer: placeholders appended
    EXPECT_EQ(list.EntryCount(), 14);
    EXPECT_EQ(std::dynamic_pointer_cast<const Place>(list.Entries()[12])->place, 12);
    EXPECT_EQ(list.Entries()[13], list.Dummy());
    list.OnDataDownloaded(Places(8, 5), 8, 11); // shorter: the page is cut at the total
    EXPECT_EQ(list.EntryCount(), 11);
    EXPECT_EQ(std::dynamic_pointer_cast<const Place>(list.Entries()[10])->place, 10);
    list.OnDataDownloaded({}, 0, 0);
    EXPECT_EQ(list.EntryCount(), 0);
    EXPECT_THAT(Visible(list), ElementsAre(-1, -1, -1)) << "an empty ranking shows no rows";
}

// A page asked for one ranking must not fill the list after it was cleared or given another ranking.
TEST_F(AsyncListTest, AnAnswerForAnEarlierFillIsDropped) {
    for (bool refill : {false, true}) {
        FakeRanking oldRanking, newRanking;
        AsyncScrollableList& list = MakeAsync(350, R"("chunkSize": 10)");
        list.SetValue(oldRanking, Places(0, 5), 0, 100);
        list.ScrollTo(50, 0, false);
        RunSeconds(1.1f);
        ASSERT_EQ(oldRanking.asked.size(), 1u);
        ASSERT_TRUE(list.Downloading());

        if (refill)
            list.SetValue(newRanking, Places(1000, 5), 0, 40);
        else
            list.Clear();
        oldRanking.Answer(100);
        EXPECT_EQ(list.EntryCount(), refill ? 40 : 0) << "refill " << refill;
        for (const ListEntryPtr& entry : list.Entries()) {
            if (auto place = std::dynamic_pointer_cast<const Place>(entry)) {
                EXPECT_GE(place->place, 1000) << "a place of the old ranking";
            }
        }
        EXPECT_FALSE(list.Downloading()) << "the new ranking may ask at once";

        if (refill) {
            list.ScrollTo(30, 0, false);
            RunSeconds(1.1f);
            EXPECT_EQ(newRanking.asked.size(), 1u);
        }
    }
}

// A failure raises the error the screen shows, keeps the placeholders, and the next check asks again.
TEST_F(AsyncListTest, AFailedPageIsAskedForAgainAndTheListRecovers) {
    FakeRanking server;
    AsyncScrollableList& list = MakeAsync(350, R"("chunkSize": 10, "refreshPeriod": 0.5)");
    int failures = 0;
    list.DataDownloadFailed.Add(&list, [&] { ++failures; });
    list.SetValue(server, Places(0, 5), 0, 100);
    list.ScrollTo(50, 0, false);
    RunSeconds(1.1f);
    ASSERT_THAT(server.Windows(), ElementsAre(Pair(49, 59)));
    server.Fail();
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(list.Downloading());
    EXPECT_THAT(Visible(list, server.dummy), ElementsAre(-2, -2, -2));

    RunSeconds(0.6f);
    ASSERT_THAT(server.Windows(), ElementsAre(Pair(49, 59)));
    server.Answer(100);
    EXPECT_THAT(Visible(list, server.dummy), ElementsAre(50, 51, 52));
    EXPECT_EQ(failures, 1);
}

} // namespace
} // namespace Velmoran::UI
