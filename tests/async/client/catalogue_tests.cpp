/*
 * Tests the builders of server calls and the records that the answers are mapped to. The fixture
 * runs the framework beside a loopback HTTP server with its own thread; a test scripts the answer
 * of a path, builds a request, sends it while frames run, and checks the address, the form, the
 * stored ids or the record. Builders read shared statics such as the session, the player id, the
 * regions and the error handlers, so these must be set before a request is built and are reset
 * afterwards. A second fixture sends the calls to the game's own server in this process.
 */
#include "async-server/async_server.h"
#include "async/async_types.h"
#include "async/client/client.h"
#include "async/client/compression_helper.h"
#include "async/client/configuration.h"
#include "async/client/data_records.h"
#include "async/client/json.h"
#include "async/client/player_profile.h"
#include "async/client/qorvx_requests.h"
#include "async/client/qorvx_util.h"
#include "async/modes/qorvx_config.h"
#include "engine/io/base64.h"
#include "store/store_test.h"

#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <gmock/gmock.h>
#include <httplib.h>

#include <mutex>

namespace QORVX {
namespace {

using Fields = std::vector<std::string>;

/// The framework with the player's profile, and a loopback server that answers each path with what the test
/// scripts for it and keeps the bodies it received.
class CatalogueTest : public holdvane::StoreTest {
protected:
    CatalogueTest() {
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local", "categories": ["open"]})";
    }
    void SetUp() override {
        RegisterAsyncTypes();
        // Stray keys are logged once and then remembered in static state. Without this a test
        // would miss the errors for keys that an earlier test had already met.
        JsonSerializer::RecordReader::ForgetToldKeys();
        holdvane::StoreTest::SetUp();
        // Runs on the server's threads, hence the lock that Answer and Received share. The request
        // is recorded before the answer is looked up, so calls to paths without a script are kept
        // too.
        const auto answer = [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex);
            received.emplace_back(request.path, request.body);
            const auto found = answers.find(request.path);
            // A path without a script gets a success with an empty record, so a test scripts just
            // the answers whose content matters to it.
            response.set_content(found == answers.end() ? R"({"Ss":true,"Data":{}})" : found->second, "text/plain");
        };
        // The pattern matches any path, so one handler and one table serve both methods.
        server.Post(".*", answer);
        server.Get(".*", answer);
        // With one request for each connection, no idle connection stays open for the server to
        // wait on when it is stopped.
        server.set_keep_alive_max_count(1);
        // Binds before the thread starts, so the system picks a free port and the address is known
        // before a request is built.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        serving = std::thread([this] { server.listen_after_bind(); });
        // Waits until the server is running. A request sent earlier could find nobody listening,
        // and a stop called too early would find nothing to stop.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        base = fmt::format("http://127.0.0.1:{}", port);
        Configuration::SetEnviroment(base + "/", "7", "code");
        // Signed forms carry the session and the player id. The id g_1 also decides which ranking
        // rows count as the player's own.
        Configuration::SetSessionId("s1");
        Configuration::SetPlayerId("g_1");
    }
    void TearDown() override {
        Client::Destroy();
        server.stop();
        // The handler uses this fixture's mutex and maps, so its thread must have ended before
        // they are destroyed. A std::thread that is still joinable in its destructor would end the
        // program.
        serving.join();
        // Static like the settings below: handlers left here would be taken into the requests of
        // the next test and could refer to a fixture that is gone.
        QORVXRequests::errorDelegate.clear();
        QORVXRequests::alphaAPI = false;
        Configuration::Reset();
        MultiplayerSettings::Reset();
        holdvane::StoreTest::TearDown();
        PlayerProfile::Reset();
        Betting::Reset();
    }

    void Answer(const std::string& path, std::string body) {
        std::lock_guard lock(mutex);
        answers[path] = std::move(body);
    }
    std::vector<std::pair<std::string, std::string>> Received() {
        // The result is a copy made under the lock, so the caller can read it while the server
        // goes on adding entries.
        std::lock_guard lock(mutex);
        return received;
    }
    /// Sends the request on its own and runs until it is done.
    void SendAndWait(const std::shared_ptr<Request>& request) {
        bool finished = false;
        // The result passed to the callback is ignored, so a failed call ends the wait too. Tests
        // learn the outcome from their own callbacks or from the error handlers.
        request->Send([&](bool) { finished = true; });
        // A failed assertion leaves this helper only, so the calling test goes on with its next
        // line.
        ASSERT_TRUE(RunUntilReally([&] { return finished; }, 20));
    }

    /// The form's fields after the framework's own, as "name=value".
    static Fields OwnFields(const WebFormRequest& request, std::size_t framework) {
        // `framework` is the number of leading fields to pass over, 6 for a signed form. A form
        // with fewer fields gives an empty list.
        Fields own;
        const auto& form = *request.form;
        for (std::size_t i = framework; i < form.size(); ++i)
            own.push_back(form[i].first + "=" + form[i].second);
        return own;
    }
    static Fields Names(const WebFormRequest::Form& form) {
        Fields names;
        for (const auto& [name, value] : form)
            names.push_back(name);
        return names;
    }

    // Guards `answers` and `received`, which the server's threads and the test's thread both use.
    std::mutex mutex;
    std::map<std::string, std::string> answers;
    std::vector<std::pair<std::string, std::string>> received;
    httplib::Server server;
    std::thread serving;
    int port = 0;
    std::string base;
};

/// Empty for a call of the catalogue whose language field is left out because the game has no language service.
Fields Language() {
    const auto language = FormLanguage();
    return language ? Fields{"L=" + *language} : Fields{};
}

// Keeps the order of the parts, so an expected list can have the optional language field in its
// middle.
Fields Join(std::initializer_list<Fields> parts) {
    Fields all;
    for (const Fields& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(CatalogueTest, EachBuilderSendsItsCallWithItsFieldsInOrder) {
    // The kind of form a call is built on. It decides how many framework fields come before the
    // call's own: two, four or six.
    enum Base { Session, Anonymous, Signed };
    struct Case {
        std::function<std::shared_ptr<QORVXRequest>()> build;
        std::string call;
        Base form;
        Fields fields;
    };
    using R = QORVXRequests;
    using Result = ReportRoomScoreParams::Result;
    // Optional arguments are covered both ways: with a value they add a field at a fixed place,
    // without one they leave no field. An empty text counts as no value for the opponent in
    // AddLeaguePoints and for the start in GetHighscores.
    const std::vector<Case> cases{
        {[] { return R::GetApplicationInfo(nullptr); }, "GetApplicationInfo", Anonymous, {}},
        {[] { return R::StartSession(nullptr); }, "StartSession", Session, {}},
        {[] { return R::GetGuestId(nullptr, "Nick", "-1|||{}", "dev-1"); }, "GetGuestId", Anonymous,
         Join({{"D=dev-1", "Nnam=Nick"}, Language(), {"Abar=1", "Pm=android", "AD=-1|||{}", "Co=en"}})},
        {[] { return R::MergePlayer(nullptr, "g_old", "g_new", "Nick"); },
         "MergePlayer",
         Anonymous,
         {"OP=g_old", "P=g_new", "Nnam=Nick", "Co=en"}},
        {[] {
             // The two friend ids are joined with a comma into the single field Fs=f1,f2. The
             // device, the nickname and the avatar come before the language, the rest after it.
             return R::SetPlayerData(nullptr, "Nick", "fb-1", Fields{"f1", "f2"}, "Real", "-1|||{}", "dev-1", "shop", 4,
                                     "av", "{}");
         },
         "SetPlayerData", Signed,
         Join({{"D=dev-1", "Nnam=Nick", "AD=-1|||{}"},
               Language(),
               {"Abar=1", "X=1", "Pm=android", "Fs=f1,f2", "RN=Real", "SHP=shop", "FId=fb-1", "Co=en", "Ulvl=4", "A=av",
                "SCD={}"}})},
        {[] {
             // The friend list is given but empty and is sent as an empty Fs, while the arguments
             // without a value leave no field at all.
             return R::SetPlayerData(nullptr, std::nullopt, std::nullopt, Fields{}, std::nullopt, std::nullopt,
                                     std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
         },
         "SetPlayerData", Signed, Join({Language(), {"Abar=1", "X=1", "Pm=android", "Fs=", "Co=en"}})},
        {[] { return R::RegisterDevice(nullptr, "dev-1"); }, "RegisterDevice", Signed, {"D=dev-1"}},
        {[] { return R::UnregisterDevice(nullptr, "dev-1"); }, "UnregisterDevice", Signed, {"D=dev-1"}},
        {[] { return R::GetBattlesInfo(nullptr, "dev-1", false); }, "GetBattlesInfo", Signed, {"D=dev-1", "WD=0"}},
        {[] { return R::SetStatus(nullptr, UserStatus::Playing, "open"); },
         "SetStatus",
         Signed,
         {"Us=playing", "C=open"}},
        {[] { return R::SetStatus(nullptr, UserStatus::Waiting, "open"); }, "SetStatus", Signed, {"Us=waiting"}},
        {[] { return R::ReportHighscore(nullptr, "open", 2.5f, "pd"); },
         "ReportHighscore",
         Signed,
         {"S=2.5", "ST=2.5", "C=open", "PD=pd"}},
        {[] { return R::AddScore(nullptr, "additive_open", 12); },
         "ReportAdditiveHighscore",
         Signed,
         {"S=12", "C=additive_open"}},
        {[] { return R::ReportDuelScore(nullptr, "g_2", 12, "12 pts", 3, "pd", true); },
         "ReportScore",
         Signed,
         {"RS=3", "O=g_2", "S=12", "ST=12 pts", "AD=1", "PD=pd"}},
        {[] { return R::ReportTransitiveResult(nullptr, "open", "g_2", "me", -1.5f, 3, "pd"); },
         "ReportTransitiveResult",
         Signed,
         {"C=open", "Winner=me", "RS=3", "O=g_2", "S=-1.5", "ST=-1.5", "PD=pd"}},
        {[] { return R::ReportEloResult(nullptr, "g_2", "opponent"); },
         "ReportEloResult",
         Signed,
         {"O=g_2", "W=opponent"}},
        {[] { return R::AddLeaguePoints(nullptr, 40, "", "league"); }, "AddLeaguePoints", Signed, {"S=40", "C=league"}},
        {[] { return R::AddLeaguePoints(nullptr, 40, "g_2", "league"); },
         "AddLeaguePoints",
         Signed,
         {"S=40", "O=g_2", "C=league"}},
        {[] { return R::ReportBossFightResult(nullptr, 100, true); },
         "ReportBossFightResult",
         Signed,
         {"S=100", "PRS=1"}},
        {[] { return R::ReportBossFightResultV2(nullptr, "boss-1", 100, false); },
         "ReportBossFightResultV2",
         Signed,
         {"S=100", "BId=boss-1"}},
        {[] { return R::StartTransitiveBattles(nullptr, "g_2", "open"); },
         "StartTransitiveBattle",
         Signed,
         {"O=g_2", "C=open"}},
        {[] { return R::ReportRandomBattle(nullptr, 3, std::nullopt, "txt", "pd"); },
         "Random",
         Signed,
         {"TR=3", "ST=txt", "PD=pd"}},
        {[] { return R::ReportRandomBattle(nullptr, 3, 7.25f, std::nullopt, std::nullopt); },
         "Random",
         Signed,
         {"TR=3", "S=7.25"}},
        {[] { return R::CancelBattle(nullptr, "g_2"); }, "CancelBattle", Signed, {"O=g_2"}},
        {[] { return R::QuickRace(nullptr); }, "QuickRace", Signed, {}},
        {[] { return R::ReportDirectPromotion(nullptr, false, "open", "league"); },
         "ReportDirectPromotion",
         Signed,
         {"Winner=opponent", "C=open", "LCN=league"}},
        {[] { return R::CheckReward(nullptr); }, "CheckReward", Signed, {}},
        {[] { return R::AuthReward(nullptr, "0123456789abcdef"); }, "AuthReward", Signed, {"RI=0123456789abcdef"}},
        {[] { return R::ManageLeague(nullptr, std::nullopt, "league"); }, "ManageLeagueLevel", Signed, {"C=league"}},
        {[] { return R::ManageLeague(nullptr, 2, "league"); }, "ManageLeagueLevel", Signed, {"Lvl=2", "C=league"}},
        {[] { return R::GetLeagueTotal(nullptr, "league"); }, "GetLeagueTotal", Signed, {"C=league"}},
        {[] { return R::GetLeagueList(nullptr, 1, "league", true); },
         "GetLeagueList",
         Signed,
         {"WA=1", "NoUD=1", "C=league"}},
        {[] { return R::GetLeagueHighscoresWeekly(nullptr, 50, std::nullopt, true, "league"); },
         "GetLeagueHighscoresWeekly",
         Signed,
         {"T=50", "Co=en", "C=league"}},
        {[] { return R::GetLeagueHighscoresWeekly(nullptr, 50, 10, false, "league"); },
         "GetLeagueHighscoresWeekly",
         Signed,
         {"T=50", "F=10", "C=league"}},
        {[] { return R::GetFriendsLeagueHighscoresWeekly(nullptr, "league"); },
         "GetFriendsLeagueHighscoresWeekly",
         Signed,
         {"C=league"}},
        {[] { return R::GetHighscoreLeagueList(nullptr, "open"); }, "GetHighscoreLeagueList", Signed, {"C=open"}},
        {[] { return R::ManageHighscoreLeague(nullptr, "open", 3); },
         "ManageHighscoreLeague",
         Signed,
         {"Lvl=3", "C=open"}},
        {[] { return R::GetFriends(nullptr); }, "GetFriends", Signed, {}},
        {[] { return R::GetHighscores(nullptr, "open", "x1", "", false, true); },
         "GetHighscores",
         Signed,
         {"C=open", "T=x1", "NoUD=1"}},
        {[] { return R::GetHighscores(nullptr, "open", std::nullopt, "-10", true, false); },
         "GetHighscores",
         Signed,
         {"C=open", "Co=en", "F=-10"}},
        {[] { return R::GetFriendsHighscores(nullptr, "open"); }, "GetFriendsHighscores", Signed, {"C=open"}},
        {[] { return R::GetTransitiveHighscores(nullptr, "-10", "10", "open"); },
         "GetTransitiveHighscores",
         Signed,
         {"C=open", "T=10", "F=-10"}},
        {[] { return R::GetChallenges(nullptr, "x1", "x10", true, "daily"); },
         "GetChallenges",
         Signed,
         {"F=x1", "T=x10", "C=daily", "Co=en", "CCFX=1"}},
        {[] { return R::GetEloChallenges(nullptr, "x1", "x10", false, "daily"); },
         "GetEloChallenges",
         Signed,
         {"F=x1", "T=x10", "C=daily", "CCFX=1"}},
        {[] { return R::GetFriendsChallenges(nullptr, "daily"); }, "GetFriendsChallenges", Signed, {"C=daily"}},
        {[] { return R::GetFriendsEloChallenges(nullptr); }, "GetFriendsEloChallenges", Signed, {}},
        {[] { return R::GetChallengesTotal(nullptr); }, "GetChallengesTotal", Signed, {}},
        {[] { return R::GetRandomConnection(nullptr, false, "open", "elo", true); },
         "RandomSlot",
         Signed,
         {"FBot=1", "C=open", "EC=elo"}},
        {[] { return R::GetRandomConnection(nullptr, true, std::nullopt, "elo", false); },
         "RandomForceConnection",
         Signed,
         {"EC=elo"}},
        {[] { return R::GetLeagueRandomConnection(nullptr, false, "league", "elo", false); },
         "LeagueRandomSlot",
         Signed,
         {"LCN=league", "C=elo"}},
        {[] { return R::GetLeagueRandomConnection(nullptr, true, "league", "elo", true); },
         "LeagueRandomForce",
         Signed,
         {"FBot=1", "LCN=league", "C=elo"}},
        {[] { return R::CancelRandomSlot(nullptr, "0123456789abcdef", "http://h/api/RandomSlot"); },
         "CancelRandomSlot",
         Signed,
         {"past_request_id=0123456789abcdef", "past_action_url=http://h/api/RandomSlot"}},
        {[] { return R::NotifyFriend(nullptr, "g_2", "room-1", "open"); },
         "NotifyFriend",
         Signed,
         {"O=g_2", "Rid=room-1", "C=open"}},
        {[] { return R::FillUpRoom(nullptr, 4, std::nullopt, "mm", false); },
         "FillUpRoom",
         Signed,
         {"R_max=4", "EC=mm"}},
        {[] { return R::CloseRoom(nullptr, 4, "open", "mm"); },
         "FillUpRoom",
         Signed,
         {"R_max=4", "C=open", "EC=mm", "RC=1"}},
        {[] {
             // The three values of a result are joined by commas and the results by semicolons.
             // g_2 has no second value, and then its third, 3, is not sent either: a dash stands
             // for both.
             return R::ReportRoomScore(nullptr, "room-1", {Result{"g_1", 1, 12}, Result{"g_2", std::nullopt, 3}}, "mm");
         },
         "ReportRoomScore",
         Signed,
         {"Rid=room-1", "rr=g_1,1,12;g_2,-,-", "EC=mm"}},
        {[] {
             // A missing id leaves its place empty, so the entry begins with a comma, unlike a
             // missing second value, which is a dash. -100000 is written out in full, and no
             // category means no EC field.
             return R::ReportRoomScore(nullptr, "room-1", {Result{std::nullopt, 2, -100000}, Result{"g_2", 1, 2.5f}},
                                       std::nullopt);
         },
         "ReportRoomScore",
         Signed,
         {"Rid=room-1", "rr=,2,-100000;g_2,1,2.5"}},
        {[] { return R::ReportRoomScore(nullptr, "room-1", {}, "mm"); },
         "ReportRoomScore",
         Signed,
         {"Rid=room-1", "rr=", "EC=mm"}},
    };
    // Each kind of form begins with the fields of the simpler one and adds two more, so the order
    // of the names is part of the check. Their values are not compared here.
    const Fields session{"r", "auth"};
    const Fields anonymous{"r", "auth", "Ap", "sessid"};
    const Fields signedForm{"r", "auth", "Ap", "sessid", "P", "n"};
    for (const Case& test : cases) {
        const auto request = test.build();
        ASSERT_TRUE(request && request->form);
        // Puts the call and its expected fields into each failure message. The name alone would
        // not do, as some calls stand in the table more than once.
        SCOPED_TRACE(test.call + " " + ::testing::PrintToString(test.fields));
        EXPECT_EQ(request->adress, base + "/api/" + test.call);
        // The limit is the same for each call of the table. The plain transfers further down have
        // their own: 3 for the list of bots and 0 for a ghost's download.
        EXPECT_EQ(request->maxRetries, 2);
        const Fields& framework = test.form == Session ? session : test.form == Anonymous ? anonymous : signedForm;
        const Fields names = Names(*request->form);
        // Must hold before the next line makes an iterator at framework.size(), which would lie
        // past the end of a shorter list.
        ASSERT_GE(names.size(), framework.size());
        EXPECT_EQ(Fields(names.begin(), names.begin() + static_cast<long>(framework.size())), framework);
        EXPECT_EQ(OwnFields(*request, framework.size()), test.fields);
    }
}

TEST_F(CatalogueTest, LeagueBuildersSendTheNamedCallsOnlyWhileAskedTo) {
    using R = QORVXRequests;
    // Each row holds a builder, the name of its plain call and the name of its named call.
    const std::vector<std::tuple<std::function<std::shared_ptr<QORVXRequest>()>, std::string, std::string>> cases{
        {[] { return R::GetLeagueTotal(nullptr, "league"); }, "GetLeagueTotal", "GetNamedLeagueTotal"},
        {[] { return R::ManageLeague(nullptr, 1, "league"); }, "ManageLeagueLevel", "ManageNamedLeagueLevel"},
        {[] { return R::GetLeagueRandomConnection(nullptr, false, "league", "elo", false); }, "LeagueRandomSlot",
         "NamedLeagueRandomSlot"},
        {[] { return R::GetLeagueRandomConnection(nullptr, true, "league", "elo", false); }, "LeagueRandomForce",
         "NamedLeagueRandomForce"},
        {[] { return R::AddLeaguePoints(nullptr, 3, "g_2", "league"); }, "AddLeaguePoints", "AddNamedLeaguePoints"},
        {[] { return R::GetLeagueList(nullptr, std::nullopt, "league", false); }, "GetLeagueList",
         "GetNamedLeagueList"},
        {[] { return R::GetLeagueHighscoresWeekly(nullptr, 5, 1, false, "league"); }, "GetLeagueHighscoresWeekly",
         "GetNamedLeagueHighscoresWeekly"},
        {[] { return R::GetFriendsLeagueHighscoresWeekly(nullptr, "league"); }, "GetFriendsLeagueHighscoresWeekly",
         "GetFriendsNamedLeagueHighscoresWeekly"},
    };
    for (const auto& [build, plain, named] : cases) {
        // The switch is read while a request is built, so one builder gives both calls. The
        // address differs, while the fields after the framework's six stay the same.
        R::alphaAPI = false;
        const auto first = build();
        R::alphaAPI = true;
        const auto second = build();
        EXPECT_EQ(first->adress, base + "/api/" + plain);
        EXPECT_EQ(second->adress, base + "/api/" + named);
        EXPECT_EQ(OwnFields(*first, 6), OwnFields(*second, 6)) << plain;
    }
    // The named calls are the last of the call names.
    EXPECT_EQ(URLName(static_cast<URL>(URLCount - 8)), "GetNamedLeagueTotal");
    // Eight names, as many as the rows above, fill the places from URLCount - 8 to URLCount - 1. A
    // call name added behind them would shift both checks.
    EXPECT_EQ(URLName(static_cast<URL>(URLCount - 1)), "GetFriendsNamedLeagueHighscoresWeekly");
}

TEST_F(CatalogueTest, RoomsAndSlotsCarryTheRegionsOfTheProfile) {
    PlayerProfile::SetRegions({"eu", "us"});
    // The list of regions alone is not sent: without a preferred region neither LoR nor PReg
    // appears.
    const auto noPreferred = QORVXRequests::FillUpRoom(nullptr, 4, std::nullopt, "mm", false);
    EXPECT_EQ(OwnFields(*noPreferred, 6), (Fields{"R_max=4", "EC=mm"}));

    PlayerProfile::SetPreferredRegion("eu");
    // With a preferred region both fields are sent. Their place depends on the call: at the end
    // for FillUpRoom, but between FBot and C for GetRandomConnection.
    EXPECT_EQ(OwnFields(*QORVXRequests::FillUpRoom(nullptr, 4, "open", "mm", false), 6),
              (Fields{"R_max=4", "C=open", "EC=mm", "LoR=eu,us", "PReg=eu"}));
    EXPECT_EQ(OwnFields(*QORVXRequests::GetRandomConnection(nullptr, false, "open", "elo", true), 6),
              (Fields{"FBot=1", "LoR=eu,us", "PReg=eu", "C=open", "EC=elo"}));
    // An emptied list does not take the fields away. The preferred region decides, so LoR goes out
    // empty beside PReg=eu.
    PlayerProfile::SetRegions({});
    EXPECT_EQ(OwnFields(*QORVXRequests::GetLeagueRandomConnection(nullptr, false, "league", "elo", false), 6),
              (Fields{"LoR=", "PReg=eu", "LCN=league", "C=elo"}));
}

TEST(Scores, TheGeneralFormatKeepsSevenDigitsAndAPoint) {
    // 1234567 has seven digits and is written in full. 12345678 has eight, so it is rounded to
    // seven and gets an exponent: 1.234568e+07.
    const std::pair<float, const char*> cases[] = {{12, "12"},    {2.5f, "2.5"},          {-100000, "-100000"},
                                                   {0.1f, "0.1"}, {1234567.f, "1234567"}, {12345678.f, "1.234568e+07"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(AnonymousFormBase::ScoreText(value), text);
        // The device here writes numbers as the program does.
        EXPECT_EQ(AnonymousFormBase::DeviceScoreText(value), text);
    }
}

TEST_F(CatalogueTest, ARequestKeepsTheErrorHandlersOfWhenItWasBuilt) {
    // Built while there are no handlers, so its failed call further down is not reported to one.
    const auto early = QORVXRequests::CheckReward(nullptr);
    EXPECT_TRUE(early->errorHandlers.empty());

    std::vector<std::string> heard;
    QORVXRequests::errorDelegate.push_back([&](ErrorType type, const std::string& text, Request&) {
        heard.push_back(fmt::format("first {} {}", ErrorTypeName(type), text));
    });
    // Built with one handler in the list. The second handler is added after this, so it reaches
    // neither this request nor the transfer built next.
    const auto later = QORVXRequests::CheckReward(nullptr);
    const auto transfer = QORVXRequests::SetGhostData(base + "/ghosts/up", "data");
    QORVXRequests::errorDelegate.push_back(
        [&](ErrorType, const std::string& text, Request&) { heard.push_back("second " + text); });

    // An answer that arrives but reports a failure with Ss and Err. The handler hears it as type
    // QORVX with the text 100.
    Answer("/api/CheckReward", R"({"Ss":false,"Err":"100"})");
    SendAndWait(early);
    SendAndWait(later);
    // Two calls fail but one line is heard: `early` has no handler and `later` has just the first.
    EXPECT_EQ(heard, (std::vector<std::string>{"first QORVX 100"}));
    EXPECT_EQ(transfer->errorHandlers.size(), 1u);

    // The client joins the chain when it is made; calls built after that report to it as well.
    const std::size_t before = QORVXRequests::errorDelegate.size();
    Client::Initialize();
    EXPECT_EQ(QORVXRequests::errorDelegate.size(), before + 1);
    EXPECT_EQ(QORVXRequests::SetStatus(nullptr, UserStatus::Active, std::nullopt)->errorHandlers.size(), before + 1);
    log.Take(engine::LogLevel::Error);
}

TEST_F(CatalogueTest, BuildersStoreTheIdsTheyReceiveBeforeTheCallbackHearsOfThem) {
    Answer("/api/GetGuestId", R"({"Ss":true,"Data":{"GId":"g_9","Pub":"p"}})");
    std::optional<std::string> seen;
    // The callback looks up the stored id itself, which shows that it was stored before the
    // callback ran and not merely by the end of the call.
    SendAndWait(QORVXRequests::GetGuestId([&](const GetGuestIdArgs&) { seen = QORVXRequests::playerID(); }, "Nick",
                                          std::nullopt, "dev-1"));
    EXPECT_EQ(seen, "g_9");

    seen.reset();
    // No answer is scripted for this call, so the record that comes back is empty and the new id
    // g_10 must come from the argument.
    SendAndWait(QORVXRequests::MergePlayer([&] { seen = Configuration::PlayerId; }, "g_9", "g_10", "Nick"));
    EXPECT_EQ(seen, "g_10");

    Answer("/api/StartSession", R"({"Ss":true,"Data":{"sessid":"s-2"}})");
    SendAndWait(QORVXRequests::StartSession([&](const StartSessionArgs&) { seen = Configuration::SessionId; }));
    EXPECT_EQ(seen, "s-2");

    // Without a callback the ids are stored all the same, and a call without an answer record completes.
    Answer("/api/GetGuestId", R"({"Ss":true,"Data":{"GId":"g_11"}})");
    SendAndWait(QORVXRequests::GetGuestId(nullptr, "Nick", std::nullopt, "dev-1"));
    EXPECT_EQ(Configuration::PlayerId, "g_11");
    const auto status = QORVXRequests::SetStatus(nullptr, UserStatus::Active, std::nullopt);
    bool succeeded = false;
    status->RequestSucceeded.Add([&] { succeeded = true; });
    SendAndWait(status);
    EXPECT_TRUE(succeeded);
}

TEST_F(CatalogueTest, ALeagueListGivesItsLeagueToEveryRow) {
    // In the first case the answer's league 3 replaces the first row's own 1 and fills the second
    // row, which has none. In the second case the answer names no league, so the rows lose their
    // own 1 and 2.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {R"({"Ss":true,"Data":{"CL":3,"Ll":[{"Id":"a","CL":1},{"Id":"b"}]}})", 3},
        {R"({"Ss":true,"Data":{"Ll":[{"Id":"a","CL":1},{"Id":"b","CL":2}]}})", std::nullopt},
    };
    for (const auto& [answer, league] : cases) {
        Answer("/api/GetLeagueList", answer);
        std::vector<std::optional<int>> leagues;
        SendAndWait(QORVXRequests::GetLeagueList(
            [&](const GetRankingsArgs& args) {
                for (const Ranking& row : *args.rankings)
                    leagues.push_back(row.league);
            },
            std::nullopt, "league", false));
        EXPECT_EQ(leagues, (std::vector<std::optional<int>>{league, league})) << answer;
    }
}

TEST_F(CatalogueTest, PlainTransfersCarryOnlyTheirOwnFields) {
    // One line for each bot, with four semicolons between the fields. The blank line gives no bot,
    // and the fields that Bob's short line lacks stay unset.
    Answer("/content/multibotsnicks/nicks.txt", "Anna;;;;F;;;;anna.png;;;;Wolves;;;;w.png\n\nBob;;;;M\n");
    std::vector<BotAvatar> bots;
    const auto list = QORVXRequests::GetAvatarsForBots([&](const std::vector<BotAvatar>& answer) { bots = answer; });
    EXPECT_EQ(list->maxRetries, 3);
    SendAndWait(list);
    ASSERT_EQ(bots.size(), 2u);
    EXPECT_EQ(bots[0].name, "Anna");
    EXPECT_EQ(bots[0].sex, BotAvatar::Sex::Female);
    // The list holds a bare file name, which is joined to the folder of the list. The clan's badge
    // is kept as it is written.
    EXPECT_EQ(bots[0].pictureLink, base + "/content/multibotsnicks/anna.png");
    EXPECT_EQ(bots[0].clanName, "Wolves");
    EXPECT_EQ(bots[0].clanBadge, "w.png");
    EXPECT_EQ(bots[1].name, "Bob");
    EXPECT_EQ(bots[1].sex, BotAvatar::Sex::Male);
    EXPECT_FALSE(bots[1].pictureLink);
    MultiplayerSettings::firebaseDirectory = "test";
    // In the test environment the folder lies directly under the server's address, without the
    // content part.
    EXPECT_EQ(QORVXRequests::BotsFolder(), base + "/multibotsnicks/");

    const std::vector<std::uint8_t> run{1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 9};
    const Ghost recorded(run);
    // The doubled braces are how fmt writes a single one. The packed text comes from the same
    // class that unpacks it, so the run must return byte for byte.
    Answer("/ghosts/7", fmt::format(R"({{"GV":1,"AD":"{}"}})", recorded.CompressedData()));
    std::optional<Ghost> ghost;
    const auto download = QORVXRequests::GetGhostData([&](const Ghost& answer) { ghost = answer; }, base + "/ghosts/7");
    EXPECT_EQ(download->maxRetries, 0);
    SendAndWait(download);
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->data, run);

    SendAndWait(QORVXRequests::SetGhostData(base + "/ghosts/up", "packed"));
    // Built but not sent, so it adds nothing to the bodies counted below. Without data the form
    // has no fields, not even the session and the player id.
    EXPECT_TRUE(QORVXRequests::SetGhostData(base + "/ghosts/up", std::nullopt)->form->empty());
    const auto bodies = Received();
    // One body each for the list of bots, the ghost's download and its upload, in the order they
    // were sent.
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[1].second, "V=1");
    // A recorded run goes with what proves it the player's: his session, his id and the call's number.
    EXPECT_EQ(bodies[2].first, "/ghosts/up");
    // Compares the beginning only, since the value after n= depends on the call.
    EXPECT_THAT(bodies[2].second, ::testing::StartsWith("AD=packed&sessid=s1&P=g_1&n="));
}

// The records, mapped from answers as the server writes them.

JsonValue Parse(std::string_view text) {
    // Text that does not parse fails the test, but a default value is returned, so the lines that
    // follow still run and report.
    auto value = JsonText::Parse(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(JsonValue());
}

TEST_F(CatalogueTest, RankingRowsAndTheirLists) {
    // The first row has nearly every key and the second just a few, so each check on the second
    // shows what a missing key gives.
    const auto args = GetRankingsArgs::FromJson(Parse(R"({
        "Hs": [{"S": 1520.5, "Rk": 1, "Id": "g_1", "N": "Ann", "CL": 2, "Lvl": 4, "Rwd": {"COINS": 50},
                "UD": {"A": 3, "CD": {"car": "vehicle02"}}, "USt": "Playing", "Pm": 2, "SCh": "True",
                "SeasonScore": {"best": 9}, "ClanInfo": {"position": "Elder", "short": "c1"}, "Data": {"x": 1}},
               {"Rk": 1234567, "SO": 7, "Id": "g_2"}],
        "Tot": 2, "E": 300, "WE": 12, "Lwr": {"l_lpos": 3, "l_cl": {"CL": 1, "CId": "c9", "Rk": 3}},
        "HP": {"Rk": 1, "Id": "g_1"}, "LDPP": 5})"));
    ASSERT_TRUE(args.rankings);
    ASSERT_EQ(args.rankings->size(), 2u);
    const Ranking& first = (*args.rankings)[0];
    const Ranking& second = (*args.rankings)[1];
    EXPECT_EQ(first.score, 1520.5f);
    // Read from SO and not from Rk: the first row has rank 1 but no SO and gives 0, the second has
    // SO 7.
    EXPECT_EQ(first.realRank(), 0);
    EXPECT_EQ(second.realRank(), 7);
    // The visible level is one above the stored one: 4 is shown as 5, and a missing level counts
    // as 0 and is shown as 1.
    EXPECT_EQ(first.userVisualLevel(), 5);
    EXPECT_EQ(second.userVisualLevel(), 1);
    EXPECT_EQ(second.rankText(), "1,234,567");
    // The primary amount is read from the key COINS. A reward without the asked key and a row
    // without a reward both give 0.
    EXPECT_EQ(first.rewardAmount(), 50);
    EXPECT_EQ(first.secondaryRewardAmount(), 0);
    EXPECT_EQ(second.rewardAmount(), 0);
    EXPECT_EQ(first.status, UserStatus::Playing);
    EXPECT_EQ(first.playerPlatform, PlayerPlatform::Android);
    // The flag arrives as the text "True". The number 1 in its place is refused, as the wrong
    // answers below show.
    EXPECT_TRUE(first.isChallegable);
    ASSERT_TRUE(first.userData);
    EXPECT_EQ(first.userData->avatarId, 3);
    // An object in the answer is kept as its JSON text, for the game to read later as a type of
    // its own.
    EXPECT_EQ(first.userData->customData, R"({"car":"vehicle02"})");
    EXPECT_EQ(first.seasonScore->bestScore, 9);
    EXPECT_EQ(first.clanInfo->role, ClanRole::Elder);
    // The row's id is compared with the configured player id, which SetUp made g_1.
    EXPECT_TRUE(first.isUser());
    EXPECT_FALSE(second.isUser());
    const PlayerData player = first.GetPlayerData();
    EXPECT_EQ(player.name, "Ann");
    EXPECT_EQ(player.visibleLevel(), 5);
    EXPECT_EQ(player.league, 2);
    // Pictures come from the social network for rows with a social id only.
    QORVXUtil::socialPictureBaseUrl = "https://pictures.test/";
    Ranking social = first;
    social.facebookId = "fb9";
    EXPECT_EQ(social.pictureLink(), "https://pictures.test/fb9/picture?g&width=256&height=256");
    EXPECT_FALSE(first.pictureLink());
    Friend friendRow;
    EXPECT_FALSE(friendRow.pictureLink());
    // An empty social id counts as none, so no link is built around an empty part.
    friendRow.facebookId = "";
    EXPECT_FALSE(friendRow.pictureLink());
    Battle battle;
    battle.opponentId = "g_5";
    // A battle has no separate social id, so the opponent's id goes into the link. For a guest the
    // result is an empty text, not none as it is for rows.
    EXPECT_EQ(battle.opponentPictureLink(), "https://pictures.test/g_5/picture?g&width=256&height=256");
    battle.isOpponentAGuest = true;
    EXPECT_EQ(battle.opponentPictureLink(), "");
    // The address is static, so it is emptied again before another test could build links from it.
    QORVXUtil::socialPictureBaseUrl.clear();
    EXPECT_EQ(args.totalRecordsCount, 2);
    EXPECT_EQ(args.secondsToEnd, 300);
    EXPECT_EQ(args.week, 12);
    // The answer itself names no league. The CL keys in its rows and in last week's result must
    // not be taken for it.
    EXPECT_FALSE(args.league);
    EXPECT_EQ(args.lastWeekResults->leagueRank, 3);
    // The week and the score are not in the answer and stay 0.
    EXPECT_EQ(args.lastWeekResults->leagueResult, (LeagueResult{1, "c9", 3, 0, 0}));
    EXPECT_EQ(args.userRanking->id, "g_1");
    EXPECT_EQ(args.leagueDirectPromotionPoints, 5);

    // A missing key keeps the initial value; a value of the wrong kind fails the whole answer.
    const auto empty = GetRankingsArgs::FromJson(Parse("{}"));
    EXPECT_FALSE(empty.rankings);
    EXPECT_FALSE(empty.secondsToEnd);
    // Each text puts a wrong kind at another depth, from the top of the answer down to a result
    // nested in last week's. One bad value is enough to lose the record.
    for (const char* wrong : {R"({"Hs": {}})", R"({"Hs": [{"Rk": "first"}]})", R"({"Hs": [{"UD": []}]})",
                              R"({"Tot": true})", R"({"Hs": [{"SCh": 1}]})", R"({"Lwr": {"l_cl": []}})"})
        EXPECT_THROW(GetRankingsArgs::FromJson(Parse(wrong)), JsonMappingError) << wrong;
}

TEST_F(CatalogueTest, TheDebugSwitchTracesEachRecordAndMemberRead) {
    // Empties the log of what start-up wrote, so the exact comparison below sees the traced lines
    // alone.
    log.Take(engine::LogLevel::Info);
    JsonSerializer::debug = true;
    const auto args = AuthRewardArgs::FromJson(Parse(R"({"C":"c1"})"));
    // Switched off before the checks, since it is static and would go on tracing the mappings of
    // other tests.
    JsonSerializer::debug = false;
    EXPECT_EQ(args.C, "c1");
    // The lines nest: the record's start, one line for the member with its key, target and value,
    // then the record's end.
    EXPECT_EQ(log.Take(engine::LogLevel::Info),
              (std::vector<std::string>{">>>> Deserializing AuthRewardArgs", "C -> AuthRewardArgs.C  :  c1",
                                        ">>>> done AuthRewardArgs"}));
    AuthRewardArgs::FromJson(Parse(R"({"C":"c2"})"));
    EXPECT_TRUE(log.Take(engine::LogLevel::Info).empty()) << "off, nothing is traced";
}

TEST_F(CatalogueTest, AKeyThatNoMemberTakesAndAValueThatNoRecordIsMadeFromAreLoggedAndSkipped) {
    using Read = void (*)(const JsonValue&);
    struct Case {
        Read read;
        const char* answer;
        std::vector<std::string> errors;
    };
    // Every reader also checks something that was good in its answer, so logging a stray part must
    // not cost the rest.
    const Read rankings = [](const JsonValue& value) {
        const auto args = GetRankingsArgs::FromJson(value);
        EXPECT_EQ(args.totalRecordsCount, 2) << "the rest of the answer stands";
    };
    const Read info = [](const JsonValue& value) { EXPECT_EQ(GetApplicationInfoArgs::FromJson(value).week, 3); };
    const Read rewards = [](const JsonValue& value) { EXPECT_EQ(CheckRewardArgs::FromJson(value).RwdC, "c"); };
    const Read totals = [](const JsonValue& value) {
        EXPECT_EQ(GetChallengesTotalArgs::FromJson(value).categories.size(), 1u);
    };
    const Read box = [](const JsonValue& value) {
        const auto args = GetMessagesArgs::FromJson(value);
        ASSERT_EQ(args.messages.size(), 2u) << "what could be read of the box arrives";
        EXPECT_EQ(args.messages[0].id, "1");
        EXPECT_EQ(args.messages[1].message, (JsonObject{{"type", "text"}, {"odd", true}}));
    };
    // The shared beginning of the message for an unknown key; the cases append the key and the
    // class.
    const std::string missing = "missing public field or property with JsonSerializable attribute with key ";
    // Of the six entries in the first case two become messages, 7 and [] are logged as errors, and
    // the entries with the number 2 as id and with the text "x" as message give the warnings
    // checked after the loop.
    const Case cases[] = {
        // The message box's own keys are checked, those of a message's dictionary are the players' to choose.
        {box,
         R"({"Msgs": [{"Id": "1", "At": 5, "M": {}, "Read": 1}, 7, [], {"Id": 2, "M": {}}, {"Id": "3", "M": "x"},
                      {"Id": "4", "M": {"type": "text", "odd": true}}], "More": true})",
         {missing + "\"Read\" in class BoxMessage", "cannot deserialize 7 into BoxMessage ; unsupported format",
          "cannot deserialize [] into BoxMessage ; unsupported format", missing + "\"More\" in class GetMessagesArgs"}},
        {rankings,
         R"({"Hs": [7, {"Id": "g_2", "UD": "five", "Odd": 0}], "Tot": 2, "Extra": 1})",
         {"cannot deserialize 7 into Ranking ; unsupported format",
          "cannot deserialize five ; class UserData is missing constructor which takes string parameter",
          missing + "\"Odd\" in class Ranking", missing + "\"Extra\" in class GetRankingsArgs"}},
        // A path's objects are checked along it: a member that no rest of a path names is unknown too.
        {info,
         R"({"Config": {"WE": 3, "Odd": 1, "Id": 7}, "Top": true})",
         {missing + "\"Odd\" in class GetApplicationInfoArgs", missing + "\"Top\" in class GetApplicationInfoArgs"}},
        {rewards,
         R"({"RwdI": {"league": true}, "RwdC": "c"})",
         {"cannot deserialize True into RewardInfo ; unsupported format"}},
        // Keys that a record knows and ignores.
        {totals, R"({"All": {"daily": {"hp": 1, "global": [{"Id": "g_1", "Data": {}, "IG": 0}]}}})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        c.read(Parse(c.answer));
        // Compares the whole list, so an extra line or another order fails as well. Stray keys of
        // an inner record come before those of the one around it. Take leaves an empty log for the
        // next case.
        EXPECT_EQ(log.Take(engine::LogLevel::Error), c.errors);
    }
    // The superset check allows further warnings beside these two.
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                ::testing::IsSupersetOf({::testing::HasSubstr("message box cannot be read: 2 is no text"),
                                         ::testing::HasSubstr("no dictionary: {\"Id\":\"3\",\"M\":\"x\"}")}))
        << "the box's entries that are no message";
    // A mapping that fails discards the record, and with it what the record lacked.
    EXPECT_THROW(GetRankingsArgs::FromJson(Parse(R"({"Extra": 1, "Hs": {}})")), JsonMappingError);
    EXPECT_TRUE(log.Take(engine::LogLevel::Error).empty());
}

TEST_F(CatalogueTest, AListOfThousandsIsCutAndItsStrayKeysAreLoggedOnce) {
    std::string rows;
    // Builds 2000 rows ranked from 1 that all carry the stray key Odd, so one answer tests both
    // the cut and the logging.
    for (int i = 0; i < 2000; ++i)
        rows += fmt::format(R"({}{{"Id":"g_{}","Rk":{},"Odd":0}})", i ? "," : "", i, i + 1);
    const auto args = GetRankingsArgs::FromJson(Parse(R"({"Hs":[)" + rows + R"(],"Tot":2000})"));
    ASSERT_TRUE(args.rankings);
    ASSERT_EQ(args.rankings->size(), JsonSerializer::MaxListLength);
    // Ranks count up from 1, so a last rank equal to the limit shows that the first rows were kept
    // and the tail was cut.
    EXPECT_EQ(args.rankings->back().rank, static_cast<int>(JsonSerializer::MaxListLength));
    // The total comes from Tot and not from the length of the cut list.
    EXPECT_EQ(args.totalRecordsCount, 2000);
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 1u) << "the stray key of every row, once";
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                ::testing::Contains(::testing::HasSubstr("list of 2000 entries was cut")));
}

TEST_F(CatalogueTest, AnUnknownKeyIsLoggedOnceAKindWhateverTheAnswersThatCarryIt) {
    // The same box asked for again and again, each time with the same stray keys.
    for (int i = 0; i < 5; ++i)
        GetMessagesArgs::FromJson(Parse(R"({"Msgs":[{"Id":"1","M":{},"Read":1}],"More":true})"));
    // Ten stray keys in five readings give two errors: one for Read in a message and one for More
    // in the box.
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 2u);
    // A flood of made-up keys tells only so many kinds, and says that it stops.
    std::string flood;
    // Here the 5000 keys all differ, so logging each kind once would not be enough to keep the log
    // short.
    for (int i = 0; i < 5000; ++i)
        flood += fmt::format(R"({}"k{}":0)", i ? "," : "", i);
    GetMessagesArgs::FromJson(Parse("{" + flood + "}"));
    const auto errors = log.Take(engine::LogLevel::Error);
    // The bound includes the closing line, which must be the last one.
    EXPECT_LE(errors.size(), 201u);
    EXPECT_THAT(errors.back(), ::testing::HasSubstr("no further ones are logged"));
}

TEST_F(CatalogueTest, TotalsOfTheChallengeScreen) {
    const auto args = GetChallengesTotalArgs::FromJson(Parse(R"({"All": {
        "daily": {"global": [{"Id": "g_3", "Rk": 1}, {"Id": "g_1", "Rk": 2}], "gtot": 10, "glead": {"Id": "g_3"},
                  "hp": 1},
        "open": {}}})"));
    ASSERT_EQ(args.categories.size(), 2u);
    // The categories keep the order of the answer, and "open" gets an entry although it is empty.
    EXPECT_EQ(args.categories[0].category, "daily");
    EXPECT_EQ(args.categories[1].category, "open");
    const TotalRankings* daily = args.GetTotalRanking("daily");
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->globalTotal, 10);
    // The player's own ranking is the row with his id in the global list: g_1 stands second.
    // Without a country list there is none for the country.
    EXPECT_EQ(daily->userWorldRanking->rank, 2);
    EXPECT_FALSE(daily->userCountryRanking);
    EXPECT_EQ(args.GetRanking("daily", ChallengeRankingFilter::Global)->size(), 2u);
    EXPECT_FALSE(args.GetRanking("daily", ChallengeRankingFilter::Country));
    EXPECT_EQ(args.GetLeader("daily", ChallengeRankingFilter::Global)->id, "g_3");
    EXPECT_FALSE(args.GetLeader("daily", ChallengeRankingFilter::Friends));

    // Nothing was sent for friends, and the result is an empty list without an error, while the
    // country filter above gives none. An unknown category gives an empty list as well, but logs
    // an error with the category and the filter.
    EXPECT_TRUE(args.GetRanking("daily", ChallengeRankingFilter::Friends)->empty());
    EXPECT_TRUE(log.Take(engine::LogLevel::Error).empty());
    EXPECT_TRUE(args.GetRanking("weekly", ChallengeRankingFilter::League)->empty());
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::ElementsAre(::testing::HasSubstr("weekly League")));
    EXPECT_THROW(GetChallengesTotalArgs::FromJson(Parse(R"({"All": []})")), JsonMappingError);
}

TEST_F(CatalogueTest, RewardsNamedAndByCategory) {
    const auto args = CheckRewardArgs::FromJson(Parse(R"({
        "Rwd": {"league": {"COINS": 500}, "daily": {"COINS2": 3}},
        "RwdI": {"league": {"Rk": 2, "CL": 1, "Range": [1, 5.5]}},
        "RwdCat": [{"COINS": 1}, {"COINS": 2}, {"COINS": 3}],
        "RwdICat": [{"Rk": 1}, {"Rk": 2}],
        "RwdBoss": {"type": "tank", "lvl": 2, "hp": 0.5, "rank": 4}, "RwdC": "c", "E": 60})"));
    const auto list = args.GetRewardList();
    // The two named rewards come first, in the order of the answer, then the three by category.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].name, "league");
    EXPECT_EQ(list[0].primaryCurrencyAmount(), 500);
    // A named reward finds its info under the same name. There is none for "daily", so that reward
    // has no info.
    EXPECT_EQ(list[0].info->range, (std::vector<float>{1, 5.5f}));
    EXPECT_EQ(list[1].name, "daily");
    EXPECT_EQ(list[1].secondaryCurrencyAmount(), 3);
    EXPECT_FALSE(list[1].info);
    EXPECT_EQ(list[2].name, "");
    // Rewards by category have no name and are matched to their infos by position. There are two
    // infos for three rewards, so the third has none.
    EXPECT_EQ(list[3].info->rank, 2);
    EXPECT_EQ(list[4].primaryCurrencyAmount(), 3);
    EXPECT_FALSE(list[4].info);
    EXPECT_EQ(args.bossReward, (BossReward{"tank", 2, 0.5f, 4}));
    EXPECT_EQ(args.secondsToEnd, 60);

    // A null in place of the rewards is kept as the empty object, while a missing key below leaves
    // none. Either way the list holds just what the categories give.
    const auto nullRewards = CheckRewardArgs::FromJson(Parse(R"({"Rwd": null, "RwdCat": [{"COINS": 1}]})"));
    EXPECT_EQ(nullRewards.rewardsJson, "{}");
    EXPECT_EQ(nullRewards.GetRewardList().size(), 1u);
    const auto none = CheckRewardArgs::FromJson(Parse("{}"));
    EXPECT_FALSE(none.rewardsJson);
    EXPECT_FALSE(none.bossReward);
    EXPECT_TRUE(none.GetRewardList().empty());
    for (const char* wrong : {R"({"RwdCat": {}})", R"({"RwdI": {"a": []}})", R"({"RwdBoss": {"lvl": "high"}})"})
        EXPECT_THROW(CheckRewardArgs::FromJson(Parse(wrong)), JsonMappingError) << wrong;
}

TEST_F(CatalogueTest, ScoreReportsLeaguesAndThePlayersData) {
    // The ranks come in one of two groups with the same layout: G holds the global rank and Co the
    // country's, each as it is and as it was. Both groups must fill the same four members.
    for (const char* group : {"HC", "CC"}) {
        const auto args = ReportScoreArgs::FromJson(Parse(
            fmt::format(R"({{"SAD":"{}/g","{}":{{"G":{{"is":3,"was":9}},"Co":{{"is":1,"was":2}}}}}})", base, group)));
        EXPECT_EQ(std::tie(args.globalRank, args.oldGlobalRank, args.countryRank, args.oldCountryRank),
                  std::make_tuple(3, 9, 1, 2))
            << group;
        EXPECT_EQ(args.ghostServerUrl, base + "/g");
    }
    // Both groups: the one written later gives all four ranks.
    for (const auto& [answer, global] :
         {std::pair(R"({"HC":{"G":{"is":3,"was":9}},"CC":{"G":{"is":4,"was":8}}})", 4),
          std::pair(R"({"CC":{"G":{"is":4,"was":8}},"HC":{"G":{"is":3,"was":9}}})", 3)}) {
        const auto both = ReportScoreArgs::FromJson(Parse(answer));
        EXPECT_EQ(both.globalRank, global) << answer;
        EXPECT_EQ(both.oldGlobalRank, global == 4 ? 8 : 9) << answer;
    }
    // Without a group all four ranks are -1, which cannot be mistaken for a place.
    const auto unranked = ReportScoreArgs::FromJson(Parse("{}"));
    EXPECT_EQ(std::tie(unranked.globalRank, unranked.oldGlobalRank, unranked.countryRank, unranked.oldCountryRank),
              std::make_tuple(-1, -1, -1, -1));

    // The player counts as assigned when LC names a league. A rank alone is not enough, and last
    // week's league does not count.
    const std::pair<const char*, bool> leagues[] = {
        {R"({"LC": {"CL": 2, "CId": "c1", "Rk": 4, "Wk": 30, "S": 12.5}, "EndOfTime": 90})", true},
        {R"({"LC": {"Rk": 4}, "Lwr": {"CL": 1}})", false},
        {"{}", false}};
    for (const auto& [answer, assigned] : leagues)
        EXPECT_EQ(ManageLeagueArgs::FromJson(Parse(answer)).isPlayerAssigned(), assigned) << answer;
    const auto managed = ManageLeagueArgs::FromJson(Parse(leagues[0].first));
    EXPECT_EQ(managed.currentWeekResults, (LeagueResult{2, "c1", 4, 30, 12.5f}));
    EXPECT_EQ(managed.remainingLeaguetime, 90);

    for (const char* answer : {R"({"LC": {}})", "{}"})
        EXPECT_FALSE(ManageHighscoreLeagueArgs::FromJson(Parse(answer)).isPlayerAssigned()) << answer;
    // Here LC maps each category to its result, so one category is enough to be assigned, while an
    // empty map counts like a missing one.
    const auto perCategory = ManageHighscoreLeagueArgs::FromJson(Parse(R"({"LC": {"open": {"CL": 1}}})"));
    EXPECT_TRUE(perCategory.isPlayerAssigned());
    EXPECT_EQ(perCategory.currentWeekResults->at("open").league, 1);

    const auto total = GetLeagueTotalArgs::FromJson(Parse(R"({"CL": 2, "Ll": [{"Id": "g_1"}], "Hs": {"gtot": 4}})"));
    EXPECT_EQ(total.league, 2);
    EXPECT_EQ(total.leagueList->size(), 1u);
    EXPECT_EQ(total.leagueHighscores->globalTotal, 4);
    const auto promotion =
        ReportDirectPromotionArgs::FromJson(Parse(R"({"LCh": {"previous_league": 1, "current_league": 2}})"));
    EXPECT_EQ(std::tie(promotion.previousLeague, promotion.currentLeague), std::make_tuple(1, 2));

    const auto player = SetPlayerDataArgs::FromJson(Parse(R"({"Pub": "p", "LCh": [{"ClanLeagueCategory": "c",
        "PreviousClanLeagueLevel": null, "NewClanLeagueLevel": 2, "LastPlayerPts": 7}]})"));
    EXPECT_EQ(player.userLevel, 0);
    ASSERT_TRUE(player.leagueChanges);
    // A null level reads as none and not as 0, so it stays different from a real level.
    EXPECT_FALSE((*player.leagueChanges)[0].previousLegue);
    EXPECT_EQ((*player.leagueChanges)[0].currentLeague, 2);
    EXPECT_EQ((*player.leagueChanges)[0].lastPlayerPoints, 7);

    // The thresholds arrive as one text with commas. An empty text and a missing key both give an
    // empty list.
    const std::pair<const char*, std::vector<int>> thresholds[] = {
        {R"({"Config": {"Leagues": "100,200,300"}})", {100, 200, 300}},
        {R"({"Config": {"Leagues": ""}})", {}},
        {"{}", {}}};
    for (const auto& [answer, expected] : thresholds)
        EXPECT_EQ(GetApplicationInfoArgs::FromJson(Parse(answer)).leagueThresholds, expected) << answer;
    // An empty item, between two commas or after the last one, is no number and fails the whole
    // answer instead of being passed over.
    for (const char* wrong : {R"({"Config": {"Leagues": "100,,300"}})", R"({"Config": {"Leagues": "100,"}})"})
        EXPECT_THROW(GetApplicationInfoArgs::FromJson(Parse(wrong)), JsonMappingError) << wrong;
}

TEST_F(CatalogueTest, RoomsConnectionsAndBattles) {
    const auto room = FillUpRoomArgs::FromJson(Parse(R"({"A": "Waiting", "R": "room-1", "RPA": 2, "R_max": 4,
        "RO": "g_1", "RPN": ["g_1", "g_2"], "C": "open", "tl": 5})"));
    EXPECT_EQ(room.status, UserStatus::Waiting);
    EXPECT_EQ(room.roomId, "room-1");
    EXPECT_EQ(std::tie(room.currentPlayersCount, room.maxPlayersCount, room.timeToStart), std::make_tuple(2, 4, 5));
    EXPECT_EQ(room.players, (std::vector<std::string>{"g_1", "g_2"}));
    // A single text is not taken for a list of one.
    EXPECT_THROW(FillUpRoomArgs::FromJson(Parse(R"({"RPN": "g_1"})")), JsonMappingError);

    auto connection = BaseClanConnectionData::FromJson(Parse(R"({"A": 1, "Room": "old", "R": "r-1", "O": "g_bot12",
        "N": "Bot", "Ulvl": 3, "UD": {"A": 2}, "ReqId": "q", "OCN": "Wolves", "OppTrp": 30})"));
    EXPECT_EQ(connection.state, ConnectionState::Play);
    // The answer has both Room and R, and the value of R is the one that stands.
    EXPECT_EQ(connection.roomId, "r-1");
    EXPECT_EQ(connection.sender, "g_bot12");
    // The one key O fills both the sender and the opponent's id.
    EXPECT_EQ(connection.opponentId(), "g_bot12");
    EXPECT_EQ(connection.opponentData().name, "Bot");
    EXPECT_EQ(connection.opponentData().level, 3);
    EXPECT_EQ(connection.opponentData().userData.avatarId, 2);
    EXPECT_EQ(connection.opponentData().clanName, "Wolves");
    EXPECT_EQ(connection.currentOpponentPoints, 30);
    // With the player himself, g_1, as the sender, the opponent is the receiver.
    connection.sender = "g_1";
    connection.receiver = "g_2";
    EXPECT_EQ(connection.opponentId(), "g_2");
    // The beginning of the id marks a bot: g_bot or g_fakebot. The same text further inside, as in
    // g_1g_bot, does not count.
    const std::pair<const char*, bool> bots[] = {{"g_bot12", true}, {"g_fakebot_3", true}, {"g_1g_bot", false}};
    for (const auto& [id, bot] : bots) {
        GameConnectionData data;
        data.opponentData().id = id;
        EXPECT_EQ(data.IsOpponentBot(), bot) << id;
    }

    const auto battle = Battle::FromJson(Parse(R"({"Id": "b1", "O": "g_2", "CR": 3, "SP": "opponent",
        "PR": {"t": 1}, "GO": true})"));
    EXPECT_EQ(battle.PR, Parse(R"({"t": 1})"));
    EXPECT_TRUE(battle.isBattleOver);
    // The answer names no winner, and the result is a draw.
    EXPECT_EQ(battle.result(), Battle::Result::Draw);
    // A missing name reads as an empty text, while missing primary data stays none.
    EXPECT_EQ(battle.opponentName, "");
    EXPECT_FALSE(battle.primaryData);
    // If the player began, the even rounds are a challenge to him; if the opponent began, the odd
    // ones are. Round -1 does not count as odd, although it leaves a remainder when divided by
    // two.
    const std::tuple<const char*, int, bool> rounds[] = {{"me", 0, true},        {"me", 1, false},
                                                         {"me", 4, true},        {"opponent", 1, true},
                                                         {"opponent", 2, false}, {"opponent", -1, false}};
    for (const auto& [starter, round, challenged] : rounds) {
        Battle b;
        b.startPlayer = starter;
        b.currentRound = round;
        EXPECT_EQ(b.isChallenged(), challenged) << starter << " " << round;
    }
    Battle won;
    won.winner = "me";
    EXPECT_EQ(won.result(), Battle::Result::Win);
    const auto info = PlayRandomBattleArgs::FromJson(Parse(R"({"BE": "True", "BI": {"Id": "b2"}})"));
    EXPECT_TRUE(info.battleExisted);
    EXPECT_EQ(info.battle->battleId, "b2");
}

TEST_F(CatalogueTest, GhostsMessagesAndStoredRecords) {
    const std::vector<std::uint8_t> run{5, 5, 5, 5, 5, 5, 1};
    const Ghost recorded(run);
    EXPECT_EQ(recorded.version, 1);
    // A ghost newer than the framework is decoded all the same: its text is read before its version.
    const auto newer = Ghost::FromJson(Parse(fmt::format(R"({{"AD":"{}","GV":5}})", recorded.CompressedData())));
    EXPECT_EQ(newer.data, run);
    EXPECT_EQ(newer.version, 5);
    // On a ghost that already has version 5 a new packed text is ignored, so the run stays the one
    // mapped above and does not become the single byte 9.
    Ghost kept = newer;
    kept.SetCompressedData(Ghost(std::vector<std::uint8_t>{9}).CompressedData());
    EXPECT_EQ(kept.data, run);
    EXPECT_THROW(Ghost::FromJson(Parse(R"({"AD":"not base64!"})")), JsonMappingError);
    // A ghost without a recording travels as the empty text and comes back empty.
    EXPECT_EQ(Ghost(std::vector<std::uint8_t>{}).CompressedData(), "");
    EXPECT_TRUE(Ghost::FromJson(Parse(R"({"AD":"","GV":1})")).data.empty());

    const auto request = ClanMessage::CreateFromJSON(
        R"({"type": "MembershipRequest", "CMB": "g_4", "CMN": "Dee", "CML": "7", "msg": "hi", "date": 5})", "m1", true);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->MessageType, ClanMessage::Type::JoinRequest);
    EXPECT_EQ(std::tie(request->CreatorID, request->CreatorLvl), std::make_tuple(std::optional<std::string>("g_4"), 7));
    // The input has a text and a date, but a join request takes neither of them.
    EXPECT_EQ(request->Text, "");
    EXPECT_FALSE(request->IsDateSet);
    const auto battle = ClanMessage::CreateFromJSON(R"({"m_type": 1, "msg": "room-9", "date": 5})", "m2", false);
    // For this kind `msg` holds the room's id and not a text to show.
    EXPECT_EQ(battle->RoomID, "room-9");
    EXPECT_FALSE(battle->IsDateSet);
    const auto normal = ClanMessage::CreateFromJSON(R"({"m_type": 0, "msg": "gg", "date": "86400"})", "m3", false);
    EXPECT_EQ(normal->Text, "gg");
    // The date comes as text here and is turned into a number. It is marked as set, unlike the
    // dates of the two messages above.
    EXPECT_EQ(normal->Date, 86400);
    EXPECT_TRUE(normal->IsDateSet);
    // An empty object and a list both give no message, and nothing is thrown.
    EXPECT_FALSE(ClanMessage::CreateFromJSON("{}", "m4", false));
    EXPECT_FALSE(ClanMessage::CreateFromJSON("[1]", "m4", false));

    // The rewards and gifts that the game keeps travel through the data service whole.
    Friend sender;
    sender.id = "g_5";
    sender.name = "Eve";
    // The sender's custom data is JSON text inside a record that is itself stored as JSON, so the
    // quotes must survive both levels.
    sender.userData = UserData{4, std::nullopt, "dp", R"({"x":1})"};
    const GiftMessage gift(GiftMessage::Type::Request, sender);
    PlayerProfile::SetCustomData(gift);
    ASSERT_TRUE(PlayerProfile::GetCustomData<GiftMessage>());
    EXPECT_EQ(*PlayerProfile::GetCustomData<GiftMessage>(), gift);
    const Reward reward("league", {{"COINS", 500}}, RewardInfo{2, 1.5f, "global", "open", 3, std::vector<float>{1, 2}});
    PlayerProfile::SetCustomData(reward);
    ASSERT_TRUE(PlayerProfile::GetCustomData<Reward>());
    EXPECT_EQ(*PlayerProfile::GetCustomData<Reward>(), reward);
}

/// The game's own server in this process, on a free loopback port, answering the builders' calls.
class RealServerTest : public CatalogueTest {
protected:
    void SetUp() override {
        // Starts the loopback server as well. It goes on running, while the settings below turn
        // the builders to the real one.
        CatalogueTest::SetUp();
        asyncserver::ServerOptions options;
        // Port 0 lets the system choose a free port; Port() tells which one after Open.
        options.port = 0;
        // The id, the code and the salt are given to both sides, here and in the client's settings
        // below, so they must be changed together.
        options.settings.applicationId = "7";
        options.settings.applicationCode = "catalogue-code";
        options.settings.sessionSalt = "a:0123456789abcdefghijklmnopqrstu:";
        options.settings.rewardCode = "catalogue-reward";
        options.settings.leagueThresholds = {5, 10};
        options.settings.dailyLevels = {"Challenges/challenge01"};
        real = std::make_unique<asyncserver::AsyncServer>(std::move(options));
        std::string whyNot;
        ASSERT_TRUE(real->Open(&whyNot)) << whyNot;
        real->Start();
        // Drops the ids set by the base fixture, so the ones checked later are those that this
        // server gives out.
        Configuration::Reset();
        Configuration::SetEnviroment(fmt::format("http://127.0.0.1:{}", real->Port()), "7", "catalogue-code");
        MultiplayerSettings::sessionStartSalt = "a:0123456789abcdefghijklmnopqrstu:";
        // Added before a call is built, because a request keeps the handlers of that moment. The
        // request's text goes through MaskSecrets, as failing checks print it.
        QORVXRequests::errorDelegate.push_back([this](ErrorType type, const std::string& text, Request& request) {
            failures.push_back(fmt::format("{} {} {}", ErrorTypeName(type), text, MaskSecrets(request.ToString())));
        });
    }
    void TearDown() override {
        real->Stop();
        real.reset();
        CatalogueTest::TearDown();
    }
    /// Sends the call and gives its record, failing the test when the call fails.
    template <class T>
    T Ask(const std::function<QORVXRequests::Record<T>(QORVXRequests::OnRecord<T>)>& build) {
        // Stays empty if no record arrives. Then the errors heard so far are printed and a default
        // record is returned, so the test goes on. Callers name T themselves, since a generic
        // lambda gives nothing to deduce it from.
        std::optional<T> record;
        SendAndWait(build([&](const T& answer) { record = answer; }));
        EXPECT_TRUE(record) << ::testing::PrintToString(failures);
        return record.value_or(T{});
    }

    std::unique_ptr<asyncserver::AsyncServer> real;
    std::vector<std::string> failures;
};

TEST_F(RealServerTest, TheServersAnswersMapToTheRecords) {
    using R = QORVXRequests;
    // The order matters: the session comes first, then the guest id, because the signed calls
    // after them carry both.
    Ask<StartSessionArgs>([](auto done) { return R::StartSession(done); });
    ASSERT_TRUE(Configuration::SessionId);
    const auto info = Ask<GetApplicationInfoArgs>([](auto done) { return R::GetApplicationInfo(done); });
    // These are the thresholds given to the server in SetUp, so they have gone through its answer
    // and back.
    EXPECT_EQ(info.leagueThresholds, (std::vector<int>{5, 10}));
    EXPECT_GT(info.endOfTime, 0);
    Ask<GetGuestIdArgs>([](auto done) { return R::GetGuestId(done, "Ann", std::nullopt, "dev-1"); });
    ASSERT_TRUE(Configuration::PlayerId);
    EXPECT_THAT(*Configuration::PlayerId, ::testing::StartsWith("g_"));
    Ask<SetPlayerDataArgs>([](auto done) {
        return R::SetPlayerData(done, "Ann", std::nullopt, std::nullopt, std::nullopt, "-1|||{}", "dev-1", std::nullopt,
                                2, std::nullopt, std::nullopt);
    });
    const auto league = Ask<ManageLeagueArgs>([](auto done) { return R::ManageLeague(done, 0, "open"); });
    EXPECT_TRUE(league.isPlayerAssigned());

    const auto room = Ask<FillUpRoomArgs>([](auto done) { return R::FillUpRoom(done, 2, std::nullopt, "mm", false); });
    // Stops the test here if there is no room, as the id is compared and sent again below.
    ASSERT_TRUE(room.roomId);
    EXPECT_EQ(room.maxPlayersCount, 2);
    const auto closed = Ask<FillUpRoomArgs>([](auto done) { return R::CloseRoom(done, 2, std::nullopt, "mm"); });
    // Closing uses the same size and category as the call that made the room, so it must find that
    // room and not open another.
    EXPECT_EQ(closed.roomId, room.roomId);
    const std::vector<ReportRoomScoreParams::Result> results{{Configuration::PlayerId, 1, 12}};
    // This call gives no record, so the flag shows that its callback ran.
    bool reported = false;
    SendAndWait(R::ReportRoomScore([&] { reported = true; }, room.roomId, results, "mm"));
    EXPECT_TRUE(reported);

    const auto report = Ask<ReportScoreArgs>([](auto done) { return R::ReportHighscore(done, "daily", 40, "pd"); });
    // The server is new for this test and no other score has been sent to it, so the first one
    // takes the first place.
    EXPECT_EQ(report.globalRank, 1);
    Ask<ReportScoreArgs>([](auto done) { return R::AddScore(done, "additive_open", 1); });
    const auto best = Ask<GetRankingsArgs>(
        [](auto done) { return R::GetHighscores(done, "daily", "x1", std::nullopt, false, false); });
    ASSERT_TRUE(best.rankings);
    // Checked first, because calling front() on an empty vector is undefined.
    ASSERT_FALSE(best.rankings->empty());
    EXPECT_TRUE(best.rankings->front().isUser());
    EXPECT_EQ(best.rankings->front().score, 40);
    Ask<GetRankingsArgs>([](auto done) { return R::GetChallenges(done, "x1", "x10", false, "daily"); });
    const auto list =
        Ask<GetRankingsArgs>([](auto done) { return R::GetLeagueList(done, std::nullopt, "open", false); });
    ASSERT_TRUE(list.rankings);
    for (const Ranking& row : *list.rankings)
        EXPECT_EQ(row.league, list.league);
    Ask<CheckRewardArgs>([](auto done) { return R::CheckReward(done); });

    std::vector<BotAvatar> bots;
    SendAndWait(R::GetAvatarsForBots([&](const std::vector<BotAvatar>& answer) { bots = answer; }));
    EXPECT_FALSE(bots.empty());
    // Looks back over the whole run: no call may have reported an error, including those whose
    // records were not examined.
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

} // namespace
} // namespace QORVX
