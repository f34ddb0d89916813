/*
 * Records game results through `BettingStatistics` and checks the counters, the stored form and
 * the way back from storage. The record is kept as JSON text, masked with one byte and stored
 * under the current key; two older forms, one masked and one plain, are read only while the
 * current one does not exist. Tests write those older forms straight into the data service and
 * then let the normal calls take over. The configuration may name a class derived from `Stats` as
 * the record, and two such classes are defined here, one allowed and one not.
 */
#include "async/async_types.h"
#include "async/client/qorvx_util.h"
#include "async/client/secure_player_prefs.h"
#include "async/modes/betting_statistics.h"
#include "async/modes/levelling_manager.h"
#include "async/modes/qorvx_config.h"
#include "data/service/data_service_interface.h"
#include "engine/reflect/type_builder.h"
#include "engine/reflect/type_registry.h"
#include "framework/core/core.h"
#include "store/store_test.h"

#include <gmock/gmock.h>

namespace QORVX {

/// A game's record with one more value, for the configured record class.
struct RaceStats : Stats {
    std::int32_t laps = 0;
    // Naming `Stats` as the base is what makes this class acceptable as a configured record, and
    // the described field is how `laps` gets into the stored text and back.
    static void Describe(engine::TypeBuilder<RaceStats>& type) {
        type.Base<Stats>();
        type.Field("laps", &RaceStats::laps);
    }
};
/// Derives from `Stats` only through another class, which a configured record class may not.
struct DeepStats : RaceStats {
    static void Describe(engine::TypeBuilder<DeepStats>& type) { type.Base<RaceStats>(); }
};

namespace {

using Bytes = std::shared_ptr<std::vector<std::uint8_t>>;

class StatisticsTest : public holdvane::StoreTest {
protected:
    StatisticsTest() { nodes = Tree(""); }
    void SetUp() override {
        RegisterAsyncTypes();
        // The configuration names its record class by text, so these have to be registered before
        // a test loads a tree that mentions them.
        engine::TypeRegistry::Add<RaceStats, DeepStats>();
        holdvane::StoreTest::SetUp();
        BettingStatistics::StatsSaved.Add(&listener, [this] { ++saves; });
    }
    void TearDown() override {
        holdvane::StoreTest::TearDown();
        Betting::Reset();
    }
    // The argument lands inside the `QORVX` section, which is closed here. It must start with a
    // comma and hold members only, unlike a whole section.
    static std::string Tree(std::string_view qorvx) {
        return holdvane::FeatureSet() + R"("store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local")" +
               std::string(qorvx) + "}";
    }
    // Changes the configuration but not the stored data: statistics saved before the call can be
    // read after it.
    void Load(std::string_view qorvx) {
        nodes = Tree(qorvx);
        Betting::Reset();
        Restart();
    }
    static Velmoran::IDataService& Data() { return *Velmoran::Core::Data; }
    /// The current form as stored, unmasked.
    static std::string StoredText() {
        // Needs a stored record, as the value is dereferenced unchecked. Applying the same byte a
        // second time undoes the masking.
        const auto bytes = Data().GetProperty<Bytes>(std::string(BettingStatistics::currentKey))->Value();
        std::string text;
        for (std::uint8_t byte : *bytes)
            text.push_back(static_cast<char>(byte ^ Xor::xorByte()));
        return text;
    }
    /// The older masked form as earlier versions of the game stored it.
    static void StoreLegacyMasked(std::string_view json) {
        // Widens one character at a time, which is right only for ASCII text such as these
        // records.
        const std::u16string wide(json.begin(), json.end());
        // The mask is 16 bits wide, so masked units can land anywhere in that range, including the
        // halves of surrogate pairs.
        const auto masked = ExtensionMethods::Xor(wide, LevellingManager::SmallXor());
        std::string text; // as UTF-8; the masked units stay single units
        // Encodes each unit by itself and never joins two into a pair, because the units must come
        // back exactly as they were to be unmasked.
        for (char16_t unit : *masked) {
            if (unit < 0x80) {
                text.push_back(static_cast<char>(unit));
            } else if (unit < 0x800) {
                // Two bytes for 0x80 to 0x7FF: 0xE9 becomes C3 A9.
                text.push_back(static_cast<char>(0xC0 | (unit >> 6)));
                text.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
            } else {
                // Three bytes from 0x800 upwards: 0x1234 becomes E1 88 B4.
                text.push_back(static_cast<char>(0xE0 | (unit >> 12)));
                text.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
                text.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
            }
        }
        Data()
            .GetProperty<std::string>(std::string(BettingStatistics::legacyMaskedKey), std::string(),
                                      Velmoran::Data::ContainerKey("Local"))
            ->SetValue(text);
        // Saved at once, so that the form is still found after a restart.
        Data().Save("Local");
    }
    static bool LegacyMasked() { return Data().ContainsPropertyKey(std::string(BettingStatistics::legacyMaskedKey)); }

    engine::Tracked listener;
    int saves = 0;
};

TEST_F(StatisticsTest, ResultsAddUpIntoStreaksAndSurviveARestart) {
    const auto fresh = BettingStatistics::GetStats();
    EXPECT_EQ(fresh->matches(), 0);
    // No games played: the share of wins is 0, not a division by zero.
    EXPECT_EQ(fresh->winsPercentageNormalized(), 0);
    // Asking for the statistics creates no record; the key appears with the first result.
    EXPECT_FALSE(Data().ContainsPropertyKey(std::string(BettingStatistics::currentKey)));

    BettingStatistics::Win();
    EXPECT_EQ(saves, 1);
    // The whole text is compared, so the short names and their order are pinned. Renaming one
    // would leave the values of existing players unread.
    EXPECT_EQ(StoredText(), R"({"W":1,"L":0,"D":0,"CW":1,"BCW":1,"CL":0,"TW":0})");
    // Masked: the stored bytes are not the text unless the install's byte is 0.
    if (Xor::xorByte() != 0) {
        EXPECT_NE(Data().GetProperty<Bytes>(std::string(BettingStatistics::currentKey))->Value()->front(), '{');
    }

    BettingStatistics::Win();
    BettingStatistics::Lose();
    BettingStatistics::Lose();
    BettingStatistics::Win();
    // No explicit save comes before this, so recording a result has to take care of storing it.
    // The order win, win, loss, loss, win gives a best streak of 2 and a running one of 1, and 3
    // of 5 is 0.6.
    Restart();
    auto stats = BettingStatistics::GetStats();
    EXPECT_EQ(stats->wins, 3);
    EXPECT_EQ(stats->loses, 2);
    EXPECT_EQ(stats->consecutiveWins, 1);
    EXPECT_EQ(stats->bestConsecutiveWins, 2);
    EXPECT_EQ(stats->consecutiveLoses, 0);
    EXPECT_FLOAT_EQ(stats->winsPercentageNormalized(), 0.6f);

    // A draw that breaks the streaks, and one that keeps them.
    BettingStatistics::Draw(false);
    // `false` leaves the running streak of 1 alone and `true`, below, sets it to 0. The best
    // streak survives both.
    EXPECT_EQ(BettingStatistics::GetStats()->consecutiveWins, 1);
    BettingStatistics::Draw(true);
    stats = BettingStatistics::GetStats();
    EXPECT_EQ(stats->draws, 2);
    EXPECT_EQ(stats->matches(), 7);
    EXPECT_EQ(stats->consecutiveWins, 0);
    EXPECT_EQ(stats->bestConsecutiveWins, 2);
    // One event for each recorded result, seven in all; reading and restarting raise none.
    EXPECT_EQ(saves, 7);
}

TEST_F(StatisticsTest, NegativeWinningsWrapAroundTheThirtyTwoBitRange) {
    Stats stats;
    // -5 reads back as 4294967295 - 5 = 4294967290. That is one less than a plain conversion to an
    // unsigned 32-bit number, which would give 4294967291, so the two cannot be swapped. Zero and
    // positive amounts come back unchanged.
    for (const auto& [set, read] : {std::pair<std::int64_t, std::int64_t>{-5, 4294967290LL}, {0, 0}, {7, 7}}) {
        stats.SetTotalWinnings(set);
        EXPECT_EQ(stats.totalWinnings(), read) << set;
    }
    stats.SetTotalWinnings(-5);
    // The value must also come through the stored text and a restart without being shifted a
    // second time.
    BettingStatistics::SetStats(stats);
    Restart();
    EXPECT_EQ(BettingStatistics::GetStats()->totalWinnings(), 4294967290LL);
}

TEST_F(StatisticsTest, TheOlderMaskedFormIsKeptUntilTheCurrentFormIsStored) {
    StoreLegacyMasked(R"({"W":4,"L":2,"D":1,"CW":0,"BCW":3,"CL":2,"TW":120})");
    Restart();
    // Reading alone leaves it in place, also on disk.
    EXPECT_EQ(BettingStatistics::GetStats()->wins, 4);
    EXPECT_EQ(BettingStatistics::GetStats()->totalWinnings(), 120);
    // If reading dropped the old form, a game closed before its next result would lose the
    // player's record.
    EXPECT_TRUE(LegacyMasked());
    Restart();
    ASSERT_TRUE(LegacyMasked());
    EXPECT_EQ(BettingStatistics::GetStats()->bestConsecutiveWins, 3);

    // The first store writes the current form and only then drops the older one.
    BettingStatistics::Win();
    EXPECT_FALSE(LegacyMasked());
    // A further restart shows that the removal was stored too and did not just happen in memory.
    Restart();
    EXPECT_FALSE(LegacyMasked());
    const auto stats = BettingStatistics::GetStats();
    // The old values are the starting point: 4 + 1 wins, the two losses in a row end, and the new
    // streak of 1 does not beat the old best of 3.
    EXPECT_EQ(stats->wins, 5);
    EXPECT_EQ(stats->consecutiveLoses, 0);
    EXPECT_EQ(stats->bestConsecutiveWins, 3);
}

TEST_F(StatisticsTest, ThePlainFormIsReadUntilTheCurrentOneExistsAndUnreadableTextCountsAsNone) {
    const auto plain = [](std::string text) {
        Data()
            .GetProperty<std::string>(std::string(BettingStatistics::legacyPlainKey), std::string(),
                                      Velmoran::Data::ContainerKey("Local"))
            ->SetValue(std::move(text));
    };
    // Counters missing from the text count as 0, so the matches are 2 + 1 + 0.
    plain(R"({"W":2,"L":1})");
    EXPECT_EQ(BettingStatistics::GetStats()->matches(), 3);
    // Reads the plain form, adds a loss and stores the sum under the current key, which from now
    // on is the only one read.
    BettingStatistics::Lose();
    plain(R"({"W":40})"); // ignored now
    EXPECT_EQ(BettingStatistics::GetStats()->wins, 2);
    EXPECT_EQ(BettingStatistics::GetStats()->loses, 2);
    // Unlike the masked form, the plain one stays in the data after the current form is stored.
    EXPECT_TRUE(Data().ContainsPropertyKey(std::string(BettingStatistics::legacyPlainKey)));

    // One text is no JSON at all; the other is valid JSON but a list instead of an object. Both
    // are masked properly, so it is the text that fails and not the unmasking.
    for (const std::string bad : {"{not json", "[1, 2]"}) {
        auto masked = std::make_shared<std::vector<std::uint8_t>>(bad.begin(), bad.end());
        for (std::uint8_t& byte : *masked)
            byte ^= Xor::xorByte();
        Data().GetProperty<Bytes>(std::string(BettingStatistics::currentKey))->SetValue(masked);
        // The plain form with 40 wins is still there, yet the answer is 0: an unreadable current
        // record does not lead back to an older one.
        EXPECT_EQ(BettingStatistics::GetStats()->matches(), 0) << bad;
    }
}

TEST_F(StatisticsTest, AConfiguredRecordClassMustDeriveFromStatsDirectly) {
    Load(R"(, "statsType": "RaceStats")");
    // Compares addresses, as a type has one description object that stands for it.
    EXPECT_EQ(&BettingStatistics::statsType(), &engine::TypeOf<RaceStats>());
    auto race = BettingStatistics::GetStats<RaceStats>();
    ASSERT_TRUE(race);
    race->laps = 12;
    BettingStatistics::SetStats(*race);
    // A win knows nothing of `laps`, but it has to load and store the record as the configured
    // class, or the 12 would be lost.
    BettingStatistics::Win();
    race = BettingStatistics::GetStats<RaceStats>();
    ASSERT_TRUE(race);
    EXPECT_EQ(race->laps, 12);
    EXPECT_EQ(race->wins, 1);

    // Three ways to be refused: derived only through another class, not known by that name, and
    // not a record at all. In each case plain `Stats` is used instead.
    for (const char* name : {"DeepStats", "Nowhere", "QORVXConfig"}) {
        Load(fmt::format(R"(, "statsType": "{}")", name));
        EXPECT_EQ(&BettingStatistics::statsType(), &engine::TypeOf<Stats>()) << name;
        // Asking for a class other than the one in use gives nothing, so callers must check the
        // result.
        EXPECT_FALSE(BettingStatistics::GetStats<RaceStats>()) << name;
        // The record was stored as `RaceStats`; read as plain `Stats` it still yields its win, and
        // the additional value does no harm.
        EXPECT_EQ(BettingStatistics::GetStats()->wins, 1) << name;
    }
}

} // namespace
} // namespace QORVX
