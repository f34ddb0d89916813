/*
 * Checks how country codes become flag pictures, first by calling CountryFlagManager directly and
 * then through the flag chooser and the client's requests. The chooser tests run an HTTP server on
 * loopback whose handler, on the server's own threads, records the country and nickname of each
 * SetPlayerData form; the test thread reads copies of those records under the same mutex. Such a
 * test waits for the client to finish its start, notes how many forms have arrived, acts, and then
 * waits for a further form before it looks at the last one.
 */
#include "async/client/client.h"
#include "async/client/configuration.h"
#include "async/client/multiplayer_state.h"
#include "async/client/qorvx_handler.h"
#include "async/client/test_server.h"
#include "async/screens/profile/country_flag_manager.h"
#include "async/screens/profile/flag_panel.h"
#include "async/support/scripted_server.h"
#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/render/texture.h"
#include "profile_fixture.h"
#include "progression/records/experience_module.h"
#include "ui/lists/scrollable_list.h"

#define CPPHTTPLIB_OPENSSL_SUPPORT
#include <gmock/gmock.h>
#include <httplib.h>

#include <mutex>
#include <set>
#include <thread>

namespace QORVX {
namespace {

using CountryFlag::CountryFlagManager;

/// Every code of the standard list of countries and territories, as the server may send one.
const std::vector<std::string> IsoCodes{
    "AD", "AE", "AF", "AG", "AI", "AL", "AM", "AO", "AQ", "AR", "AS", "AT", "AU", "AW", "AX", "AZ", "BA", "BB",
    "BD", "BE", "BF", "BG", "BH", "BI", "BJ", "BL", "BM", "BN", "BO", "BQ", "BR", "BS", "BT", "BV", "BW", "BY",
    "BZ", "CA", "CC", "CD", "CF", "CG", "CH", "CI", "CK", "CL", "CM", "CN", "CO", "CR", "CU", "CV", "CW", "CX",
    "CY", "CZ", "DE", "DJ", "DK", "DM", "DO", "DZ", "EC", "EE", "EG", "EH", "ER", "ES", "ET", "FI", "FJ", "FK",
    "FM", "FO", "FR", "GA", "GB", "GD", "GE", "GF", "GG", "GH", "GI", "GL", "GM", "GN", "GP", "GQ", "GR", "GS",
    "GT", "GU", "GW", "GY", "HK", "HM", "HN", "HR", "HT", "HU", "ID", "IE", "IL", "IM", "IN", "IO", "IQ", "IR",
    "IS", "IT", "JE", "JM", "JO", "JP", "KE", "KG", "KH", "KI", "KM", "KN", "KP", "KR", "KW", "KY", "KZ", "LA",
    "LB", "LC", "LI", "LK", "LR", "LS", "LT", "LU", "LV", "LY", "MA", "MC", "MD", "ME", "MF", "MG", "MH", "MK",
    "ML", "MM", "MN", "MO", "MP", "MQ", "MR", "MS", "MT", "MU", "MV", "MW", "MX", "MY", "MZ", "NA", "NC", "NE",
    "NF", "NG", "NI", "NL", "NO", "NP", "NR", "NU", "NZ", "OM", "PA", "PE", "PF", "PG", "PH", "PK", "PL", "PM",
    "PN", "PR", "PS", "PT", "PW", "PY", "QA", "RE", "RO", "RS", "RU", "RW", "SA", "SB", "SC", "SD", "SE", "SG",
    "SH", "SI", "SJ", "SK", "SL", "SM", "SN", "SO", "SR", "SS", "ST", "SV", "SX", "SY", "SZ", "TC", "TD", "TF",
    "TG", "TH", "TJ", "TK", "TL", "TM", "TN", "TO", "TR", "TT", "TV", "TW", "TZ", "UA", "UG", "UM", "US", "UY",
    "UZ", "VA", "VC", "VE", "VG", "VI", "VN", "VU", "WF", "WS", "YE", "YT", "ZA", "ZM", "ZW"};

// Turns a missing texture into a word, so that one table of strings can state hits and misses
// alike and a failed comparison prints names instead of pointers.
std::string TextureOf(const std::optional<std::string>& code) {
    const auto texture = CountryFlagManager::GetCountryFlagTexture(code);
    return texture ? texture->Name() : "<none>";
}

class CountryFlagsTest : public ProfileTest {};

// Letter case matters for one code alone: "de" and "JP" both find flags, while "en" gives GB and
// "EN" gives nothing. A lookup that folded the case before comparing with "en" would give "EN" the
// British flag and fail the last row. The row with "../" keeps a code from being followed as a
// relative path to some other picture.
TEST_F(CountryFlagsTest, ACodeFindsItsFlagInEitherCaseEnStandsForBritainAndOthersHaveNone) {
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases{
        {"en", "GB"},
        {"GB", "GB"},
        {"de", "DE"},
        {"JP", "JP"},
        {"ZZ", "<none>"},
        {"", "<none>"},
        {std::nullopt, "<none>"},
        {"Neutral", "<none>"},
        {"../Hazards/Lava", "<none>"},
        {"EN", "<none>"}, // only the client's own "en" means Britain
    };
    for (const auto& [code, texture] : cases)
        EXPECT_EQ(TextureOf(code), texture) << code.value_or("<no code>");

    // Two calls give two sprites over one shared texture, so a caller may change its own sprite
    // without touching another's, as long as it leaves the texture alone.
    const auto first = CountryFlagManager::GetCountryFlag("FR");
    const auto second = CountryFlagManager::GetCountryFlag("FR");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second) << "each call makes its own picture";
    EXPECT_EQ(first->texture, second->texture);
    EXPECT_EQ(first->PixelRect().Size(), engine::Vector2(first->texture->Width(), first->texture->Height()));
    // The same unknown code gives null here and the "Neutral" picture from
    // GetCountryFlagOrNeutral, so a caller of the plain form has to test the result.
    EXPECT_FALSE(CountryFlagManager::GetCountryFlag("ZZ"));
    const auto neutral = CountryFlagManager::GetCountryFlagOrNeutral("ZZ");
    ASSERT_TRUE(neutral);
    EXPECT_EQ(neutral->texture->Name(), "Neutral");
}

TEST_F(CountryFlagsTest, EveryCodeTheServerMaySendHasAFlagAndTheChooserListsEachOnce) {
    // The made-up players of the test server come from these.
    const std::vector<std::string> serverFill{"de", "en", "es", "fr", "it", "pl", "pt", "br",
                                              "us", "gb", "nl", "se", "jp", "kr", "tr", "mx"};
    // Gathers the failing codes before the one check, so a single run names all the gaps instead
    // of stopping at the first.
    std::vector<std::string> missing;
    for (const auto& list : {IsoCodes, serverFill})
        for (const std::string& code : list)
            if (!CountryFlagManager::GetCountryFlag(code))
                missing.push_back(code);
    EXPECT_THAT(missing, ::testing::IsEmpty());
    // Comparing vectors compares order too: a duplicate, an extra entry such as "Neutral" or
    // another sorting would fail here.
    EXPECT_EQ(CountryFlagManager::CountryCodes(), IsoCodes);
    for (const char* code : {"GB", "BR", "ZA"}) {
        const auto texture = CountryFlagManager::GetCountryFlagTexture(code);
        // Multiplied crosswise to stay in whole numbers: 96 by 64 gives 192 on both sides, while
        // 97 by 64 gives 194 against 192 and fails, a difference that integer division would hide.
        EXPECT_EQ(texture->Width() * 2, texture->Height() * 3) << code << " is drawn at 3 by 2";
    }
}

/// A loopback game server that keeps the forms of the player's data.
class FlagChooserTest : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        // One route serves all calls of the interface: the captured last part of the path, such as
        // "SetPlayerData", picks the answer.
        server.Post(R"(/api/(\w+))", [this](const httplib::Request& request, httplib::Response& response) {
            // httplib runs handlers on its worker threads while the test thread reads the lists,
            // so both sides take this lock.
            std::lock_guard lock(mutex);
            const std::string name = request.matches[1].str();
            // Both lists grow together, so equal indexes belong to the same form. A form without
            // one of the fields still adds an entry, as get_param_value gives an empty string for
            // it.
            if (name == "SetPlayerData") {
                countries.push_back(request.get_param_value("Co"));
                names.push_back(request.get_param_value("Nnam"));
            }
            if (name == "StartSession")
                response.set_content(R"({"Ss":true,"Data":{"sessid":"session-1"}})", "application/json");
            else if (name == "GetGuestId")
                response.set_content(R"({"Ss":true,"Data":{"GId":"g_7","Pub":"pub-7"}})", "application/json");
            else
                response.set_content(R"({"Ss":true,"Data":{}})", "application/json");
        });
        // Registered for GET and POST alike, so the answer does not depend on the verb the client
        // picks.
        const auto bots = [](const httplib::Request&, httplib::Response& response) {
            response.set_content("Rhea;;;;F", "text/plain");
        };
        server.Get(R"(/.*multibotsnicks/nicks\.txt)", bots);
        server.Post(R"(/.*multibotsnicks/nicks\.txt)", bots);
        // The routes are in place before the server starts to listen, because httplib does not
        // guard its route tables against changes while requests run.
        port = ServeOnLoopback(server, serving);
        ASSERT_GT(port, 0);
    }
    // Undoes the set-up in reverse: the client's run goes before the server it calls, and both go
    // before the base fixture.
    void TearDown() override {
        ForgetClientRun();
        StopServing(server, serving);
        ProfileTest::TearDown();
    }
    // Returns a copy made under the lock; a reference would let the test read the vector while a
    // handler grows it.
    std::vector<std::string> Countries() {
        std::lock_guard lock(mutex);
        return countries;
    }

    std::vector<std::string> Names() {
        std::lock_guard lock(mutex);
        return names;
    }

    // Declared ahead of the server and its thread, so the mutex and the lists that the handler
    // uses are destroyed after them. The thread must have been joined by then, since destroying a
    // joinable std::thread ends the process.
    std::mutex mutex;
    std::vector<std::string> countries;
    std::vector<std::string> names;
    httplib::Server server;
    std::thread serving;
    int port = 0;
};

TEST_F(FlagChooserTest, TheChooserMarksThePlayersCountryAndATapMakesAnotherOneThePlayersOnTheServerToo) {
    UseTestServer(port, "7", "app-code", "a:session-salt:", "");
    QORVXHandler::StartQORVXManager();
    Client& client = *Client::Instance();
    // Waits for an empty queue as well as for the flag; otherwise a form from the start could
    // arrive after `sent` is read and pass for the one that the tap causes.
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && client.requestQueue.IsEmpty(); }, 20));

    auto& chooser = Open<ChooseFlagWindowControl>("UI/Rankings/ProfileChooseCountry");
    chooser.Show();
    RunFrames(2);
    ASSERT_EQ(chooser.flagsList->EntryCount(), static_cast<int>(CountryFlagManager::CountryCodes().size()));
    // The list opens on the player's own country, "en" until chosen, marked as the player's.
    const auto shown = [&] {
        // Built anew at each call from the elements the list holds at that moment. Elements of
        // another type and rows that are switched off are left out, so the map has just the rows
        // on show.
        std::map<std::string, FlagPanel*> rows;
        for (const auto& element : chooser.flagsList->Elements())
            if (auto* row = dynamic_cast<FlagPanel*>(element.Get()); row && row->Object().ActiveSelf())
                rows[row->flagCode] = row;
        return rows;
    };
    ASSERT_TRUE(shown().contains("GB"));
    EXPECT_TRUE(shown()["GB"]->selectedFlag->ActiveSelf());
    EXPECT_EQ(shown()["GB"]->flagImage->Sprite()->texture->Name(), "GB");
    // The loop has no break, so the last code in key order other than GB is taken. The pointer
    // refers to the panel, not to the temporary map, and so outlives the loop.
    FlagPanel* other = nullptr;
    for (const auto& [code, row] : shown())
        if (code != "GB")
            other = row;
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->selectedFlag->ActiveSelf());
    // Copied out of the row before the tap, so the checks below do not depend on the row still
    // existing or keeping its code.
    const std::string chosen = other->flagCode;

    const std::size_t sent = Countries().size();
    other->ChooseFlagButton();
    EXPECT_EQ(PlayerProfile::country(), chosen);
    // Compares with the count from before the tap, not with zero, since the start may have sent
    // forms already: with one there, it waits for a second, and back() is then the tap's.
    ASSERT_TRUE(RunUntilReally([&] { return Countries().size() > sent && client.requestQueue.IsEmpty(); }, 20));
    EXPECT_EQ(Countries().back(), chosen);
}

TEST_F(FlagChooserTest, ANameThePlayerTypesReachesTheServer) {
    UseTestServer(port, "7", "app-code", "a:session-salt:", "");
    QORVXHandler::StartQORVXManager();
    Client& client = *Client::Instance();
    ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && client.requestQueue.IsEmpty(); }, 20));
    // The start may have sent a nickname too, so as with the countries it is the growth of the
    // list that marks the new form.
    const std::size_t sent = Names().size();
    holdvane::PlayerNameGeneratorConfigNode::SetNameToQORVX("Axel Bolt");
    ASSERT_TRUE(RunUntilReally([&] { return Names().size() > sent && client.requestQueue.IsEmpty(); }, 20));
    EXPECT_EQ(Names().back(), "Axel Bolt");
}

} // namespace
} // namespace QORVX
