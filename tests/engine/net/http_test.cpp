/*
 * Exercises the engine's HTTP client end to end against web servers that run inside the test
 * process on 127.0.0.1. The fixture binds a port, serves it on a thread of its own and runs engine
 * frames until a response arrives, so most tests read like blocking calls. Handlers run on server
 * threads and share one atomic flag with the fixture, which raises it at the end so that slow
 * handlers let go. The certificate tests write keys and certificates into a temporary folder with
 * OpenSSL, start a TLS server on them and check how the client judges it.
 */
#include "engine/core/main_thread.h"
#include "engine/net/http.h"
#include "support/engine_test.h"

// The system's server library was built with these.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <gmock/gmock.h>
#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>

namespace engine {
namespace {

using Error = HttpResponse::Error;

// The slow handlers keep a reference to the flag, so it has to outlive the server. The fixture's
// member order, flag before server, sees to that, because members are destroyed in reverse.
void AddRoutes(httplib::Server& server, const std::atomic<bool>& stopping) {
    server.Get("/hello", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("X-Test", "yes");
        response.set_content("hi", "text/plain");
    });
    // Answers with what the server understood rather than with the raw bytes: first the content
    // type, then one line for each form field or file part. A test can so tell whether the
    // encoding survived parsing.
    server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
        std::string seen = request.get_header_value("Content-Type") + "\n";
        // The library keeps the fields in a multimap, so they come out sorted by name and not in
        // the order they were sent: r, auth, empty are echoed as auth, empty, r.
        for (const auto& [name, value] : request.params)
            seen += name + "=" + value + "\n";
        for (const auto& [name, file] : request.files)
            seen += name + ":" + file.filename + ":" + file.content_type + ":" + file.content + "\n";
        // The raw body is echoed only for requests that were parsed into neither fields nor files,
        // such as JSON.
        if (request.params.empty() && request.files.empty())
            seen += request.body;
        response.set_content(seen, "text/plain");
    });
    server.Get("/huge-header", [](const httplib::Request&, httplib::Response& response) {
        // One header line of 4 << 20 = 4,194,304 bytes, with a tiny body behind it, so that only
        // the header can be the reason for a refusal.
        response.set_header("X-Huge", std::string(std::size_t{4} << 20, 'h'));
        response.set_content("hi", "text/plain");
    });
    server.Get("/redirect",
               [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/hello"); });
    server.Get("/loop", [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/loop"); });
    server.Get("/to-ftp", [](const httplib::Request&, httplib::Response& response) {
        // The first hop is plain HTTP and only the target has another scheme, so the client has to
        // check the scheme again after a redirect.
        response.set_redirect("ftp://127.0.0.1/file");
    });
    server.Get("/slow", [&stopping](const httplib::Request&, httplib::Response& response) {
        // Up to 100 naps of 20 ms, so about 2 s without sending a byte. Sleeping in short pieces
        // lets the handler see the flag within about 20 ms when the test ends.
        for (int i = 0; i < 100 && !stopping; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        response.set_content("late", "text/plain");
    });
    server.Get("/big", [](const httplib::Request&, httplib::Response& response) {
        // Announces 1 << 20 bytes, and the library calls the provider again with a growing offset
        // until that many are written. At 16384 bytes a call that makes 64 calls.
        response.set_content_provider(1 << 20, "application/octet-stream",
                                      [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                          // The chunk is cut to what is left, so it never runs
                                          // past the announced length. The letter follows from the
                                          // offset: 0 gives 'a', 32768 gives 'c', and after 26
                                          // chunks it starts at 'a' again.
                                          const std::string chunk(std::min<std::size_t>(length, 16384),
                                                                  static_cast<char>('a' + offset / 16384 % 26));
                                          sink.write(chunk.data(), chunk.size());
                                          // With 64 chunks the body takes at least 64 ms, which
                                          // spreads the transfer out and gives a download time to
                                          // report progress more than once.
                                          std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                          return true;
                                      });
    });
    server.Get("/stall", [&stopping](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain", [&stopping](std::size_t offset, httplib::DataSink& sink) {
            // The offset counts the bytes sent so far. The first call sends five bytes and
            // returns; the next one sees offset 5 and falls into the silent wait below.
            if (offset == 0)
                return sink.write("first", 5);
            // Silent for up to 250 times 20 ms, about 5 s, which is well past the idle timeout of
            // 1 s that the test sets.
            for (int i = 0; i < 250 && !stopping; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // A chunked answer has no length, so the end has to be declared or the library would
            // keep calling the provider.
            sink.done();
            return true;
        });
    });
    // Announces far more than any caller takes, then takes its time over it.
    server.Get("/announced", [&stopping](const httplib::Request&, httplib::Response& response) {
        // 100 << 20 is 104,857,600 bytes, a hundred times the limit of 1 << 20 that the test sets.
        response.set_content_provider(100 << 20, "application/json",
                                      [&stopping](std::size_t, std::size_t, httplib::DataSink& sink) {
                                          for (int i = 0; i < 250 && !stopping; ++i)
                                              std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                          // Each single byte costs another wait of up to 5 s, so a
                                          // client that waited for the body before it judged the
                                          // size would miss the test's limit of 3 s.
                                          return sink.write("x", 1);
                                      });
    });
    // Says nothing of its length and never ends.
    server.Get("/endless", [&stopping](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/json", [&stopping](std::size_t, httplib::DataSink& sink) {
            const std::string chunk(16384, '\x01');
            // Returning false ends the transfer, either because the test is over or because the
            // client has hung up and the write failed.
            return !stopping && sink.write(chunk.data(), chunk.size());
        });
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("nope", "text/plain");
    });
}

/// An engine and a web server on 127.0.0.1.
class HttpTest : public EngineTest {
protected:
    // The port is bound on this thread before the serving thread starts, so it is known and fixed
    // by the time a test builds an address from it.
    void SetUp() override {
        EngineTest::SetUp();
        AddRoutes(server, stopping);
        // The system picks a free port, which lets several test runs share a machine. A failed
        // bind gives a negative number and stops the set-up at the next line.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        serving = std::thread([this] { server.listen_after_bind(); });
        // A server stopped before it listens would listen for ever.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        // This has to come first. Stopping the server and joining its thread wait for handlers
        // that still run, and "/endless" leaves its loop only when the flag is up or the client is
        // gone.
        stopping = true;
        EngineTest::TearDown();
        server.stop();
        serving.join();
    }

    std::string Url(std::string_view path) const { return fmt::format("http://127.0.0.1:{}{}", port, path); }

    // Turns the callback form of Send into a plain return value by running frames until the
    // callback has fired. The request is taken by value, so a caller may pass a named request and
    // still own it afterwards.
    HttpResponse Await(HttpRequest request) {
        std::optional<HttpResponse> response;
        Http::Shared().Send(std::move(request), [&](HttpResponse arrived) { response = std::move(arrived); });
        // A fatal assertion needs a function that returns void, so a timeout is recorded here
        // without leaving the function, and the line below supplies a response that says what
        // happened.
        EXPECT_TRUE(RunUntilReally([&] { return response.has_value(); }, 20));
        return response.value_or(HttpResponse{Error::Other, "no response in time"});
    }

    // Written by the test's thread and read by the server's handler threads, hence atomic.
    std::atomic<bool> stopping = false;
    httplib::Server server;
    std::thread serving;
    int port = 0;
};

TEST_F(HttpTest, GetCompletesOnTheMainThreadInALaterFrame) {
    bool onMainThread = false;
    std::optional<HttpResponse> response;
    Http::Shared().Send(HttpRequest::Get(Url("/hello")), [&](HttpResponse arrived) {
        onMainThread = MainThread::IsCurrent();
        response = std::move(arrived);
    });
    // Not even a fast answer may arrive inside Send: the callback has to wait for a later frame,
    // so callers can finish their own set-up after sending.
    EXPECT_FALSE(response);
    ASSERT_TRUE(RunUntilReally([&] { return response.has_value(); }));
    EXPECT_TRUE(onMainThread);
    EXPECT_TRUE(response->Succeeded()) << response->errorMessage;
    EXPECT_EQ(response->body, "hi");
    // Header names are matched without regard to case; the server wrote "X-Test".
    EXPECT_EQ(response->Header("x-TEST"), "yes");
    // By the time the callback has been seen to run, the request no longer counts as pending.
    EXPECT_EQ(Http::Shared().Pending(), 0);

    // Without a callback, Send returns a task instead, which is finished by running frames in the
    // same way.
    Task<HttpResponse> task = Http::Shared().Send(HttpRequest::Get(Url("/hello")));
    ASSERT_TRUE(RunUntilReally([&] { return task.IsDone(); }));
    EXPECT_EQ(task.Result().status, 200);
}

TEST_F(HttpTest, PostsFormsJsonAndMultipart) {
    // The values hold a space, an ampersand and an equals sign, which would break the form apart
    // if they were not escaped, then text beyond ASCII, and an empty value that must still be
    // sent.
    const std::pair<std::string, std::string> fields[] = {{"r", "1 & 2 = 3"}, {"auth", "ünï"}, {"empty", ""}};
    EXPECT_EQ(Await(HttpRequest::PostForm(Url("/echo"), fields)).body,
              "application/x-www-form-urlencoded\nauth=ünï\nempty=\nr=1 & 2 = 3\n");
    EXPECT_EQ(Await(HttpRequest::PostJson(Url("/echo"), R"({"a":[1,2]})")).body, "application/json\n{\"a\":[1,2]}");
    // The content type of a multipart body carries a boundary that the test does not know, so the
    // parts are searched for in the echo instead of comparing the whole text.
    const auto multipart = Await(HttpRequest::PostMultipart(
        Url("/echo"), {{"field", "value", "", ""}, {"ghost", std::string("\0\1\2", 3), "run.ghost", "application/x"}}));
    EXPECT_NE(multipart.body.find("field:::value\n"), std::string::npos) << multipart.body;
    // The length is given because the content starts with a zero byte, where a plain C string
    // would end. It adds up as 6 for the name, 10 for the file name, 14 for the type, 3 for the
    // content and 1 for the line break.
    EXPECT_NE(multipart.body.find(std::string_view("ghost:run.ghost:application/x:\0\1\2\n", 34)), std::string::npos)
        << multipart.body;
}

TEST_F(HttpTest, Redirects) {
    // The response describes the last hop: its body, its headers and the address it really came
    // from.
    const HttpResponse followed = Await(HttpRequest::Get(Url("/redirect")));
    EXPECT_EQ(followed.body, "hi");
    EXPECT_EQ(followed.finalUrl, Url("/hello"));
    EXPECT_EQ(followed.Header("X-Test"), "yes");

    HttpRequest held = HttpRequest::Get(Url("/redirect"));
    // With following switched off the 302 itself is the answer. It does not count as success, but
    // its Location header stays readable, exactly as the server sent it.
    held.followRedirects = false;
    const HttpResponse stopped = Await(held);
    EXPECT_EQ(stopped.status, 302);
    EXPECT_FALSE(stopped.Succeeded());
    EXPECT_EQ(stopped.Header("Location"), "/hello");

    // A redirect to itself has to end in an error of its own and not run until some timeout.
    EXPECT_EQ(Await(HttpRequest::Get(Url("/loop"))).error, Error::TooManyRedirects);
    EXPECT_EQ(Await(HttpRequest::Get(Url("/to-ftp"))).error, Error::UnsupportedScheme);
}

// Separates requests that got no usable answer, which carry an error, from answers with a failing
// status, which carry none.
TEST_F(HttpTest, FailuresSayWhy) {
    struct Case {
        std::string url;
        Error error;
    };
    // Names under .invalid are reserved and never resolve, so that case needs no network.
    const Case cases[] = {
        {"ftp://127.0.0.1/file", Error::UnsupportedScheme}, {"file:///etc/passwd", Error::UnsupportedScheme},
        {"not an address", Error::InvalidAddress},          {"http://127.0.0.1:1/", Error::Connect},
        {"http://host.invalid/", Error::Resolve},
    };
    for (const Case& c : cases) {
        const HttpResponse response = Await(HttpRequest::Get(c.url));
        EXPECT_EQ(response.error, c.error) << c.url << ": " << response.errorMessage;
        EXPECT_FALSE(response.errorMessage.empty());
        // No response was received, so there is no status to report.
        EXPECT_EQ(response.status, 0);
    }

    const HttpResponse missing = Await(HttpRequest::Get(Url("/missing")));
    // A 404 is a complete answer: no error, body intact. Only Succeeded() takes the status into
    // account, so callers who look at the error alone would miss it.
    EXPECT_EQ(missing.error, Error::None);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "nope");
    EXPECT_FALSE(missing.Succeeded());

    HttpRequest impatient = HttpRequest::Get(Url("/slow"));
    // The total limit of 0.2 s runs out long before the handler's 2 s are over.
    impatient.timeout = 0.2f;
    EXPECT_EQ(Await(impatient).error, Error::Timeout);

    HttpRequest stalled = HttpRequest::Get(Url("/stall"));
    // Here bytes did arrive, and then nothing for longer than the idle limit. It is reported as
    // the same error as the total limit.
    stalled.idleTimeout = 1;
    const HttpResponse idle = Await(stalled);
    EXPECT_EQ(idle.error, Error::Timeout) << idle.errorMessage;

    HttpRequest small = HttpRequest::Get(Url("/big"));
    // The route announces 1,048,576 bytes against a limit of 1000.
    small.maxBodySize = 1000;
    EXPECT_EQ(Await(small).error, Error::TooLarge);

    // A header line of megabytes is refused for what it is, not as memory that ran out.
    const HttpResponse header = Await(HttpRequest::Get(Url("/huge-header")));
    EXPECT_FALSE(header.Succeeded());
    EXPECT_THAT(header.errorMessage, ::testing::HasSubstr("header line longer than"));
}

TEST_F(HttpTest, AHugeAnswerIsRefusedWithoutReadingItAndKeepsOnlyItsStart) {
    // Announced: refused by its headers, long before its slow body would come.
    HttpRequest announced = HttpRequest::Get(Url("/announced"));
    // The limit is lower than the announced size, so the headers alone settle the matter.
    announced.maxBodySize = 1 << 20;
    const auto start = std::chrono::steady_clock::now();
    const HttpResponse refused = Await(announced);
    // The handler holds back even its first byte for about 5 s, so finishing within 3 s shows that
    // the body was not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(refused.error, Error::TooLarge) << refused.errorMessage;
    EXPECT_TRUE(refused.body.empty());

    // Unannounced: cut off at the bound, the start kept for a log.
    for (const std::size_t bound : {std::size_t{100}, std::size_t{1} << 20}) {
        HttpRequest endless = HttpRequest::Get(Url("/endless"));
        endless.maxBodySize = bound;
        const HttpResponse cut = Await(endless);
        EXPECT_EQ(cut.error, Error::TooLarge) << cut.errorMessage;
        // The kept start is 256 bytes whatever the bound is: with a bound of 100 it is longer than
        // the bound, with 1 << 20 far shorter.
        EXPECT_EQ(cut.body, std::string(256, '\x01')) << bound;
    }
}

TEST_F(HttpTest, CancelledRequestsEndAtOnce) {
    HttpRequest first = HttpRequest::Get(Url("/slow"));
    // The handle has to be copied out before the request is moved into Send. Copies stand for the
    // same cancellation, so giving this one to the second request ties both to a single call.
    const Cancellation cancel = first.cancellation;
    Task<HttpResponse> task = Http::Shared().Send(std::move(first));
    HttpRequest second = HttpRequest::Get(Url("/slow"));
    second.cancellation = cancel;
    std::optional<HttpResponse> response;
    Http::Shared().Send(std::move(second), [&](HttpResponse arrived) { response = std::move(arrived); });

    // A few frames let both requests get under way, so that running work is cancelled and not
    // merely a queue.
    RunFrames(3);
    const auto start = std::chrono::steady_clock::now();
    cancel.Cancel();
    ASSERT_TRUE(RunUntilReally([&] { return task.IsDone() && response.has_value(); }));
    // The handler would answer after about 2 s, so less than one second proves that the requests
    // were ended and did not run out by themselves.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    // The two forms of Send report a cancellation differently: the task throws when its result is
    // read, while the callback is still called, with an error in the response.
    EXPECT_THROW(task.Result(), TaskCancelled);
    EXPECT_EQ(response->error, Error::Cancelled);
}

TEST_F(HttpTest, DownloadsToAFileWithProgress) {
    const auto file = dataFolder.Path() / "cache" / "big.bin";
    HttpRequest request = HttpRequest::Download(Url("/big"), file);
    std::vector<HttpProgress> reports;
    bool progressOnMainThread = true;
    request.onProgress = [&](const HttpProgress& progress) {
        // Gathers the answer over all reports, so one call from another thread is enough to turn
        // it false.
        progressOnMainThread &= MainThread::IsCurrent();
        reports.push_back(progress);
    };
    const HttpResponse response = Await(std::move(request));
    ASSERT_TRUE(response.Succeeded()) << response.errorMessage;
    // The content went to the file, so it is not held in memory as well.
    EXPECT_TRUE(response.body.empty());
    EXPECT_EQ(std::filesystem::file_size(file), 1u << 20);
    // The finished file is the only entry in its folder, so nothing temporary is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
    ASSERT_GT(reports.size(), 1u);
    EXPECT_TRUE(progressOnMainThread);
    // The count may stand still between two reports but must never fall.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end(),
                               [](const auto& a, const auto& b) { return a.downloaded < b.downloaded; }));

    // A failed download leaves the old file as it was.
    const auto kept = dataFolder.Write("cache/kept.bin", "old");
    EXPECT_EQ(Await(HttpRequest::Download(Url("/missing"), kept)).status, 404);
    std::ifstream in(kept);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    // Still just the two finished files: the 404 page was neither saved nor left behind in part.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 2);

    // The target lies below a regular file, so its folder can't be created or opened. The system's
    // own error number is passed on next to the general error.
    const HttpResponse unwritable = Await(HttpRequest::Download(Url("/hello"), kept / "inside.bin"));
    EXPECT_EQ(unwritable.error, Error::File);
    EXPECT_EQ(unwritable.systemError, ENOTDIR) << unwritable.errorMessage;
}

/// A self-signed certificate, which no authority vouches for.
void WriteSelfSignedCertificate(const std::filesystem::path& certificate, const std::filesystem::path& key) {
    // The validity runs from an hour ago to an hour ahead and the name fits the address, so
    // missing trust is the only reason left to refuse it.
    EVP_PKEY* pair = EVP_RSA_gen(2048);
    X509* x509 = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
    X509_gmtime_adj(X509_getm_notBefore(x509), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
    X509_set_pubkey(x509, pair);
    X509_NAME* name = X509_get_subject_name(x509);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Naming the subject as its own issuer is what makes the certificate self-signed, together
    // with signing it by its own key.
    X509_set_issuer_name(x509, name);
    // The signature covers the fields above, so it has to come after the last of them is set.
    X509_sign(x509, pair, EVP_sha256());
    FILE* out = std::fopen(certificate.c_str(), "w");
    PEM_write_X509(out, x509);
    std::fclose(out);
    out = std::fopen(key.c_str(), "w");
    PEM_write_PrivateKey(out, pair, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    // The certificate holds its own reference to the public key, so both objects are freed here.
    X509_free(x509);
    EVP_PKEY_free(pair);
}

/// A TLS server on 127.0.0.1 with the certificate and key given, which answers "/hello".
struct SecureHello {
    // If the certificate or key can't be loaded, the constructor returns without a port or a
    // thread. Callers therefore check is_valid() on the server before they use the address.
    SecureHello(const std::filesystem::path& certificate, const std::filesystem::path& key)
        : server(certificate.c_str(), key.c_str()) {
        if (!server.is_valid())
            return;
        server.Get("/hello",
                   [](const httplib::Request&, httplib::Response& response) { response.set_content("hi", "a/b"); });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // A server stopped before it listens would listen for ever.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The thread uses this object, so it is stopped and joined before the members go. It exists
    // only if the certificate loaded, and joining a thread that never started would throw.
    ~SecureHello() {
        server.stop();
        if (thread.joinable())
            thread.join();
    }
    std::string Url() const { return fmt::format("https://127.0.0.1:{}/hello", port); }

    httplib::SSLServer server;
    int port = 0;
    std::thread thread;
};

/// A test authority, and a certificate for a host that it signs, valid from and until the given offsets from now.
struct TestAuthority {
    // Builds the root in memory and writes only its certificate to disk, for clients to trust. The
    // key stays in this object, where Sign uses it.
    explicit TestAuthority(const std::filesystem::path& folder) : folder(folder) {
        key = EVP_RSA_gen(2048);
        certificate = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
        X509_set_pubkey(certificate, key);
        Name(certificate, "Test authority");
        X509_set_issuer_name(certificate, X509_get_subject_name(certificate));
        // These extensions mark the certificate as one that may sign others; a verifier does not
        // accept a chain through an issuer without CA:TRUE.
        Extend(certificate, certificate, NID_basic_constraints, "critical,CA:TRUE");
        Extend(certificate, certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
        X509_sign(certificate, key, EVP_sha256());
        Write(certificate, nullptr, Path());
    }
    ~TestAuthority() {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }

    std::filesystem::path Path() const { return folder / "authority.pem"; }

    /// Writes NAME.pem and NAME-key.pem.
    void Sign(const std::string& name, const char* alternativeNames, long from, long until) const {
        EVP_PKEY* pair = EVP_RSA_gen(2048);
        X509* leaf = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(leaf), 2);
        X509_gmtime_adj(X509_getm_notBefore(leaf), from);
        X509_gmtime_adj(X509_getm_notAfter(leaf), until);
        X509_set_pubkey(leaf, pair);
        // The common name fits the server in every case, so a case that expects a wrong name
        // depends on the alternative names alone.
        Name(leaf, "127.0.0.1");
        // A verifier finds the issuer by this name, so it must equal the authority's subject.
        X509_set_issuer_name(leaf, X509_get_subject_name(certificate));
        Extend(certificate, leaf, NID_subject_alt_name, alternativeNames);
        X509_sign(leaf, key, EVP_sha256());
        Write(leaf, pair, folder / (name + ".pem"));
        X509_free(leaf);
        EVP_PKEY_free(pair);
    }

private:
    static void Name(X509* x509, const char* commonName) {
        X509_NAME_add_entry_by_txt(X509_get_subject_name(x509), "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    }
    // The context tells OpenSSL which certificates the extension text is about. X509_add_ext
    // stores a copy, so the extension made here is freed at the end.
    static void Extend(X509* issuer, X509* subject, int nid, const char* value) {
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, issuer, subject, nullptr, nullptr, 0);
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        X509_add_ext(subject, extension, -1);
        X509_EXTENSION_free(extension);
    }
    void Write(X509* x509, EVP_PKEY* pair, const std::filesystem::path& file) const {
        FILE* out = std::fopen(file.c_str(), "w");
        PEM_write_X509(out, x509);
        std::fclose(out);
        if (!pair)
            return;
        std::filesystem::path keyFile = file;
        // Dropping the extension first turns "good.pem" into "good", which then becomes
        // "good-key.pem", the name the test opens.
        keyFile.replace_extension();
        keyFile += "-key.pem";
        out = std::fopen(keyFile.c_str(), "w");
        PEM_write_PrivateKey(out, pair, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(out);
    }

    std::filesystem::path folder;
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
};

// Each case starts a TLS server with a freshly signed certificate and compares the client's
// verdict, as well as the start of its message, with the expected one.
TEST_F(HttpTest, ARefusedCertificateNamesItsRealCauseFirst) {
    const TemporaryFolder keys;
    const TestAuthority authority(keys.Path());
    using Certificate = HttpResponse::Certificate;
    struct Case {
        std::string name;
        const char* alternativeNames;
        long from, until;
        Certificate problem;
        std::string_view says;
        bool trusted = true; ///< whether the request trusts the authority
    };
    // Apart from "untrusted", each bad case differs from "good" in one respect. That one is both
    // expired and without a trusted authority, which fixes the order in which causes are named.
    const Case cases[] = {
        {"good", "IP:127.0.0.1", -3600, 3600, Certificate::Accepted, ""},
        {"expired", "IP:127.0.0.1", -7200, -3600, Certificate::Expired, "the server's certificate has expired"},
        {"early", "IP:127.0.0.1", 3600, 7200, Certificate::NotYetValid, "the server's certificate is not valid yet"},
        {"elsewhere", "DNS:elsewhere.invalid", -3600, 3600, Certificate::WrongName,
         "the server's certificate is made out to another name"},
        // Without the authority, the missing trust comes first.
        {"untrusted", "IP:127.0.0.1", -7200, -3600, Certificate::Untrusted,
         "the server's certificate is not signed by an authority", false},
    };
    for (const Case& c : cases) {
        authority.Sign(c.name, c.alternativeNames, c.from, c.until);
        const SecureHello secure(keys.Path() / (c.name + ".pem"), keys.Path() / (c.name + "-key.pem"));
        ASSERT_TRUE(secure.server.is_valid()) << c.name;

        HttpRequest request = HttpRequest::Get(secure.Url());
        // Without this file the client knows only its usual authorities, and the test authority is
        // not among them.
        if (c.trusted)
            request.extraAuthority = authority.Path();
        const HttpResponse response = Await(request);
        EXPECT_EQ(response.certificate, c.problem) << c.name << ": " << response.errorMessage;
        if (c.problem == Certificate::Accepted) {
            EXPECT_TRUE(response.Succeeded()) << response.errorMessage;
        } else {
            EXPECT_EQ(response.error, Error::Tls) << c.name;
            EXPECT_TRUE(response.errorMessage.starts_with(c.says)) << response.errorMessage;
        }
    }
}

TEST_F(HttpTest, CertificatesAreVerified) {
    const TemporaryFolder keys;
    WriteSelfSignedCertificate(keys.Path() / "cert.pem", keys.Path() / "key.pem");
    const SecureHello secure(keys.Path() / "cert.pem", keys.Path() / "key.pem");
    ASSERT_TRUE(secure.server.is_valid());

    // No extra authority is given, so this checks what a request does by default: the connection
    // fails and no content gets through.
    const HttpResponse response = Await(HttpRequest::Get(secure.Url()));
    EXPECT_EQ(response.error, Error::Tls) << response.errorMessage;
    EXPECT_TRUE(response.body.empty());
}

} // namespace
} // namespace engine
