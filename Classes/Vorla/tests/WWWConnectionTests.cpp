// Web requests through the shell's connection interface against servers the tests start
// on the loopback interface: credentials, redirects, statuses, uploads, certificates, file
// URLs, answers that are checked, abort and time-out.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "Classes/Vorla/WWWConnection.h"
#include "Platform/uikit/Foundation.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/network/web/DownloadHandler.h"
#include "Runtime/network/web/UploadHandler.h"
#include "Runtime/network/web/WWWTransport.h"
#include "Runtime/testing/LocalWebServer.h"

namespace {

std::string Base64(const std::string& text)
{
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string Text(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

// A download buffer that counts its reports.
class RecordingBuffer : public DownloadHandlerBuffer
{
public:
    size_t ReceiveData(const void* bytes, size_t count) override
    {
        dataReports.fetch_add(1);
        return DownloadHandlerBuffer::ReceiveData(bytes, count);
    }
    void OnCompleted() override
    {
        completions.fetch_add(1);
        DownloadHandlerBuffer::OnCompleted();
    }
    std::atomic<int> dataReports{0};
    std::atomic<int> completions{0};
};

// The engine's side of one transfer: the transport the connection reports into, with its
// status and handlers.
struct Probe
{
    Probe() : buffer(VorlaNew<RecordingBuffer>(kMemLabelWebRequest)) {}
    ~Probe()
    {
        transport.DestroyConnection();
        if (upload != nullptr)
            upload->Release();
        buffer->Release();
    }
    std::string Data()
    {
        buffer->Lock();
        std::string data(reinterpret_cast<const char*>(buffer->GetData()), static_cast<size_t>(buffer->GetSize()));
        buffer->Unlock();
        return data;
    }
    int64_t Status() const { return status.GetStatus(); }
    bool Finished() const { return buffer->completions.load() > 0; }

    WWWTransport transport;
    StatusHelper status;
    RecordingBuffer* buffer;
    UploadHandlerRaw* upload = nullptr;
};

class WWWConnectionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_CAFile =
            (std::filesystem::temp_directory_path() / ("vorla-test-ca-" + std::to_string(getpid()) + ".pem")).string();
        std::ofstream(s_CAFile) << TestCertificates::Get().authority.certificatePem;
        URLConnectionSetCAFile(s_CAFile);
    }
    static void TearDownTestSuite()
    {
        URLConnectionSetCAFile("");
        std::remove(s_CAFile.c_str());
    }

    // Starts a transfer with one header of the engine's; a body goes up with POST.
    VorlaWWWConnectionDelegate* Start(Probe& probe, const std::string& url, int method = kWWWMethodGet,
                                      const void* body = nullptr, uint64_t length = 0, bool wait = false,
                                      uint64_t timeoutSeconds = 20,
                                      WWWCaseInsensitiveHeaderMap headers = {{"X-Vorla-Test", "1"}})
    {
        if (body != nullptr && length != 0)
            probe.upload = VorlaNew<UploadHandlerRaw>(kMemLabelWebRequest, body, static_cast<size_t>(length));
        probe.transport.Start(url.c_str(), timeoutSeconds * 1000, method, "", headers, probe.upload, probe.buffer,
                              &probe.status, wait);
        return probe.transport.GetConnection();
    }
    // Runs a transfer to the end (or, waited, to the manual redirect) and destroys the
    // connection; the probe keeps what was reported.
    void Run(Probe& probe, const std::string& url, int method = kWWWMethodGet, const void* body = nullptr,
             uint64_t length = 0, bool wait = false)
    {
        VorlaWWWConnectionDelegate* delegate = Start(probe, url, method, body, length, wait);
        probe.transport.Wait();
        EXPECT_TRUE(probe.transport.IsConnectionDone());
        m_LastRetryCount = delegate->retryCount();
        probe.transport.DestroyConnection();
    }

    int m_LastRetryCount = 0;
    static std::string s_CAFile;
};
std::string WWWConnectionTest::s_CAFile;

std::string Unauthorized()
{
    return LocalWebServer::Answer(401, "Unauthorized", "who are you", "WWW-Authenticate: Basic realm=\"Vorla\"\r\n");
}

TEST_F(WWWConnectionTest, CredentialsGoOnceAndOnlyToTheURLsOwnHttpsServer)
{
    const std::string expected = "Basic " + Base64("vorla:s3cret");
    LocalWebServer server(
        [&](const ReceivedRequest& r) {
            const std::string* authorization = r.Header("Authorization");
            return authorization != nullptr && *authorization == expected ? LocalWebServer::Answer(200, "OK", "welcome")
                                                                          : Unauthorized();
        },
        &TestCertificates::Get().server);
    const std::string port = std::to_string(server.Port());

    // The delegate keeps every part of the URL but the credentials.
    Probe probe;
    VorlaWWWConnectionDelegate* delegate =
        Start(probe, "https://vorla:s3cret@127.0.0.1:" + port + "/inner/page?x=1&y=2#part", kWWWMethodGet, nullptr, 0,
              false, 20, {});
    EXPECT_EQ(delegate->url()->absoluteString(), "https://127.0.0.1:" + port + "/inner/page?x=1&y=2#part");
    EXPECT_EQ(delegate->user(), "vorla");
    EXPECT_EQ(delegate->password(), "s3cret");
    probe.transport.Wait();
    probe.transport.DestroyConnection();

    EXPECT_EQ(probe.transport.GetResult(), 0) << Text(probe.transport.GetErrorText());
    EXPECT_EQ(probe.Status(), 200);
    EXPECT_EQ(probe.Data(), "welcome");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/inner/page?x=1&y=2");
    EXPECT_EQ(requests[0].Header("Authorization"), nullptr);
    ASSERT_NE(requests[1].Header("Authorization"), nullptr);
    EXPECT_EQ(*requests[1].Header("Authorization"), expected);
}

TEST_F(WWWConnectionTest, ASecondChallengeIsCancelledAndFailsTheRequest)
{
    LocalWebServer server([](const ReceivedRequest&) { return Unauthorized(); }, &TestCertificates::Get().server);
    Probe request;
    Run(request, "https://vorla:wrong@127.0.0.1:" + std::to_string(server.Port()) + "/");
    EXPECT_EQ(request.Status(), kURLErrorUserCancelledAuthentication);
    EXPECT_EQ(request.transport.GetResult(), 2);
    EXPECT_TRUE(request.Finished());
    EXPECT_EQ(m_LastRetryCount, 2);
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_NE(server.Requests()[1].Header("Authorization"), nullptr);
}

TEST_F(WWWConnectionTest, NoCredentialOverHttpWithAnEmptyPasswordOrAfterARedirectToAnotherHost)
{
    LocalWebServer plain([](const ReceivedRequest&) { return Unauthorized(); });
    LocalWebServer other([](const ReceivedRequest&) { return Unauthorized(); }, &TestCertificates::Get().server);
    const std::string otherTarget = other.Base("localhost") + "/elsewhere";
    LocalWebServer redirecting(
        [&](const ReceivedRequest&) {
            return LocalWebServer::Answer(302, "Found", "", "Location: " + otherTarget + "\r\n");
        },
        &TestCertificates::Get().server);
    LocalWebServer secure([](const ReceivedRequest&) { return Unauthorized(); }, &TestCertificates::Get().server);

    const struct
    {
        std::string url;
        LocalWebServer* challenger;
    } cases[] = {
        {"http://vorla:s3cret@127.0.0.1:" + std::to_string(plain.Port()) + "/", &plain},
        {"https://vorla:@127.0.0.1:" + std::to_string(secure.Port()) + "/", &secure},
        {"https://vorla:s3cret@127.0.0.1:" + std::to_string(redirecting.Port()) + "/start", &other},
    };
    for (const auto& c : cases) {
        Probe request;
        Run(request, c.url);
        EXPECT_EQ(request.Status(), kURLErrorUserCancelledAuthentication) << c.url;
        const auto requests = c.challenger->Requests();
        ASSERT_EQ(requests.size(), 1u) << c.url;
        EXPECT_EQ(requests[0].Header("Authorization"), nullptr) << c.url;
    }
    EXPECT_EQ(other.Requests()[0].target, "/elsewhere");
}

TEST_F(WWWConnectionTest, ACredentialFollowsARedirectOnlyWithinItsHttpsServer)
{
    // The https server asks for the URL's credential, sends an authorised client on within
    // itself, then to a plain server on another port: that one must see no credential.
    const std::string expected = "Basic " + Base64("vorla:s3cret");
    LocalWebServer plain([](const ReceivedRequest&) { return LocalWebServer::Answer(200, "OK", "collected"); });
    const std::string collect = plain.Base() + "/collect";
    LocalWebServer secure(
        [&](const ReceivedRequest& r) {
            const std::string* authorization = r.Header("Authorization");
            if (authorization == nullptr || *authorization != expected)
                return Unauthorized();
            if (r.target == "/start")
                return LocalWebServer::Answer(302, "Found", "", "Location: /again\r\n");
            return LocalWebServer::Answer(302, "Found", "", "Location: " + collect + "\r\n");
        },
        &TestCertificates::Get().server);
    Probe request;
    Run(request, "https://vorla:s3cret@127.0.0.1:" + std::to_string(secure.Port()) + "/start");
    EXPECT_EQ(request.transport.GetResult(), 0) << Text(request.transport.GetErrorText());
    EXPECT_EQ(request.Data(), "collected");
    const auto secured = secure.Requests();
    ASSERT_EQ(secured.size(), 3u);
    EXPECT_EQ(secured[2].target, "/again");
    ASSERT_NE(secured[2].Header("Authorization"), nullptr);
    const auto collected = plain.Requests();
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_EQ(collected[0].target, "/collect");
    EXPECT_EQ(collected[0].Header("Authorization"), nullptr) << *collected[0].Header("Authorization");

    // An authorization header of the engine's own stops at its server as well.
    LocalWebServer hopping([&](const ReceivedRequest& r) {
        return r.target == "/here" ? LocalWebServer::Answer(307, "Temporary Redirect", "", "Location: /there\r\n")
                                   : LocalWebServer::Answer(302, "Found", "", "Location: " + collect + "\r\n");
    });
    Probe manual;
    Start(manual, hopping.Base() + "/here", kWWWMethodGet, nullptr, 0, false, 20,
          {{"Authorization", "Bearer vorla-token"}});
    manual.transport.Wait();
    manual.transport.DestroyConnection();
    EXPECT_EQ(manual.Data(), "collected");
    ASSERT_EQ(hopping.Requests().size(), 2u);
    EXPECT_NE(hopping.Requests()[1].Header("Authorization"), nullptr);
    ASSERT_EQ(plain.Requests().size(), 2u);
    EXPECT_EQ(plain.Requests()[1].Header("Authorization"), nullptr);
}

TEST_F(WWWConnectionTest, AWaitedRedirectIsReportedInsteadOfFollowed)
{
    LocalWebServer server([](const ReceivedRequest& r) {
        return r.target == "/old" ? LocalWebServer::Answer(301, "Moved Permanently", "moved", "Location: /new\r\n")
                                  : LocalWebServer::Answer(200, "OK", "new place");
    });
    Probe request;
    Run(request, server.Base() + "/old", kWWWMethodGet, nullptr, 0, /*wait*/ true);
    EXPECT_EQ(request.Status(), 301) << Text(request.transport.GetErrorText());
    EXPECT_EQ(request.buffer->GetCapacity(), 0u); // nothing announced for a redirect
    const std::string header = Text(request.status.FormatHeaders());
    EXPECT_NE(header.find("Status: HTTP/1.1 301 moved permanently\r\n"), std::string::npos) << header;
    EXPECT_NE(header.find("Location: " + server.Base() + "/new\r\n"), std::string::npos) << header;
    EXPECT_TRUE(request.Data().empty());
    EXPECT_EQ(request.buffer->dataReports.load(), 0);
    EXPECT_FALSE(request.Finished());
    EXPECT_EQ(server.Requests().size(), 1u);

    // Not waited, the redirect is followed.
    Probe followed;
    Run(followed, server.Base() + "/old");
    EXPECT_EQ(followed.Status(), 200);
    EXPECT_EQ(followed.Data(), "new place");
    EXPECT_EQ(followed.buffer->completions.load(), 1);
}

TEST_F(WWWConnectionTest, NotFoundReportsStatusThenResponseThenBodyThenOneFinish)
{
    LocalWebServer server(
        [](const ReceivedRequest&) { return LocalWebServer::Answer(404, "Not Found", "no such page"); });
    Probe request;
    Run(request, server.Base() + "/missing");
    EXPECT_EQ(request.transport.GetResult(), 2);
    EXPECT_EQ(Text(request.transport.GetErrorText()), "not found");
    EXPECT_EQ(request.Status(), 404);
    EXPECT_EQ(request.buffer->GetCapacity(), 12u);
    EXPECT_EQ(request.Data(), "no such page");
    EXPECT_EQ(request.buffer->completions.load(), 1);
    // The engine's header fields go with the request.
    ASSERT_EQ(server.Requests().size(), 1u);
    ASSERT_NE(server.Requests()[0].Header("X-Vorla-Test"), nullptr);
}

TEST_F(WWWConnectionTest, UploadsSendTheirBodyAndAnEmptyOneSendsNone)
{
    LocalWebServer server([](const ReceivedRequest& r) { return LocalWebServer::Answer(200, "OK", "got " + r.body); });
    const char body[] = "vorla-upload";
    Probe upload;
    Run(upload, server.Base() + "/up", kWWWMethodPost, body, sizeof body - 1);
    EXPECT_EQ(upload.Data(), "got vorla-upload");
    EXPECT_EQ(upload.upload->GetSent(), sizeof body - 1);

    Probe empty;
    Run(empty, server.Base() + "/up", kWWWMethodPost, body, 0);
    EXPECT_EQ(empty.Data(), "got ");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    ASSERT_NE(requests[0].Header("Content-Length"), nullptr);
    EXPECT_EQ(*requests[0].Header("Content-Length"), "12");
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[1].Header("Content-Length"), nullptr);
    EXPECT_TRUE(requests[1].body.empty());
}

TEST_F(WWWConnectionTest, ASelfSignedServerFailsVerification)
{
    LocalWebServer server([](const ReceivedRequest&) { return LocalWebServer::Answer(200, "OK", "secret"); },
                          &TestCertificates::Get().selfSigned);
    Probe request;
    Run(request, server.Base() + "/");
    EXPECT_EQ(request.Status(), kURLErrorServerCertificateUntrusted);
    EXPECT_EQ(request.transport.GetResult(), 23);
    EXPECT_TRUE(request.Finished());
    EXPECT_TRUE(request.Data().empty());
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(WWWConnectionTest, AnswersAreChecked)
{
    std::string bigHeader;
    for (size_t i = 0; bigHeader.size() <= NSURLConnection::kMaxHeaderBytes; ++i)
        bigHeader += "X-Big-" + std::to_string(i) + ": " + std::string(1000, 'v') + "\r\n";
    int hops = 0;
    LocalWebServer server([&](const ReceivedRequest& r) {
        if (r.target == "/odd-length")
            return std::string("HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\nConnection: close\r\n\r\nbody");
        if (r.target == "/big")
            return LocalWebServer::Answer(200, "OK", "x", bigHeader);
        if (r.target == "/loop")
            return ++hops, LocalWebServer::Answer(302, "Found", "", "Location: /loop\r\n");
        return LocalWebServer::Answer(302, "Found", "", "Location: ftp://127.0.0.1/file\r\n");
    });
    Probe odd;
    Run(odd, server.Base() + "/odd-length");
    EXPECT_EQ(odd.buffer->GetCapacity(), 4u); // nothing announced: the body's own size
    EXPECT_EQ(odd.Data(), "body");

    const struct
    {
        const char* path;
        int64_t code;
    } failures[] = {
        {"/big", kURLErrorBadServerResponse},
        {"/loop", kURLErrorHTTPTooManyRedirects},
        {"/to-ftp", kURLErrorUnsupportedURL},
    };
    for (const auto& f : failures) {
        Probe request;
        Run(request, server.Base() + f.path);
        EXPECT_EQ(request.Status(), f.code) << f.path;
        EXPECT_TRUE(request.Finished()) << f.path;
    }
    EXPECT_EQ(hops, NSURLConnection::kMaxRedirects + 1);
}

// A delegate class of the application's own, chosen by name: it notes the queue that ran
// its connection.
std::string s_FinishedOnQueue;
class QueueProbeDelegate : public VorlaWWWConnectionDelegate
{
public:
    void connectionDidFinishLoading(NSURLConnection& connection) override
    {
        s_FinishedOnQueue = NSOperationQueue::currentQueue() != nullptr ? NSOperationQueue::currentQueue()->name() : "";
        VorlaWWWConnectionDelegate::connectionDidFinishLoading(connection);
    }
};

TEST_F(WWWConnectionTest, AFileURLRunsOnTheFileQueueWithTheNamedDelegateClass)
{
    VorlaWWWConnectionDelegate::RegisterClasses();
    ObjCRegisterClass("QueueProbeDelegate", "VorlaWWWConnectionDelegate",
                      [](ObjCClass*) -> NSObject* { return new QueueProbeDelegate(); });
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vorla-www-file-" + std::to_string(getpid()))).string();
    std::ofstream(path) << "file contents";
    gVorlaWWWConnectionDelegateClass = "QueueProbeDelegate";
    Probe request;
    Run(request, "file://" + path);
    gVorlaWWWConnectionDelegateClass = "VorlaWWWConnectionDelegate";
    std::remove(path.c_str());
    EXPECT_EQ(request.Data(), "file contents");
    EXPECT_EQ(s_FinishedOnQueue, std::string(gVorlaWWWQueuePrefix) + ".FileOperationQueue");
    ASSERT_NE(WWWGetWebOperationQueue(), nullptr);
    EXPECT_EQ(WWWGetWebOperationQueue()->name(), "com.vorla.player.WebOperationQueue");

    Probe missing;
    Run(missing, "file://" + path);
    EXPECT_EQ(missing.Status(), kURLErrorFileDoesNotExist);
}

// An application's delegate that answers every challenge itself by going on without a
// credential, noting the servers that asked.
std::vector<std::string> s_ChallengedBy;
class NoCredentialDelegate : public VorlaWWWConnectionDelegate
{
public:
    bool handleAuthenticationChallenge(NSURLConnection&, NSURLAuthenticationChallenge& challenge) override
    {
        s_ChallengedBy.push_back(challenge.protectionSpace().host + ":" +
                                 std::to_string(challenge.protectionSpace().port));
        challenge.continueWithoutCredentialForAuthenticationChallenge();
        return true;
    }
};

TEST_F(WWWConnectionTest, AfterARedirectTheNextServersChallengeReachesTheDelegateAgain)
{
    LocalWebServer second([](const ReceivedRequest&) { return Unauthorized(); });
    int firstRequests = 0;
    LocalWebServer first([&](const ReceivedRequest&) {
        return ++firstRequests == 1
                   ? Unauthorized()
                   : LocalWebServer::Answer(302, "Found", "", "Location: " + second.Base() + "/next\r\n");
    });
    ObjCRegisterClass("NoCredentialDelegate", "VorlaWWWConnectionDelegate",
                      [](ObjCClass*) -> NSObject* { return new NoCredentialDelegate(); });
    gVorlaWWWConnectionDelegateClass = "NoCredentialDelegate";
    s_ChallengedBy.clear();
    Probe request;
    Run(request, first.Base() + "/start");
    gVorlaWWWConnectionDelegateClass = "VorlaWWWConnectionDelegate";
    EXPECT_EQ((std::vector<std::string>{"127.0.0.1:" + std::to_string(first.Port()),
                                        "127.0.0.1:" + std::to_string(second.Port())}),
              s_ChallengedBy);
    // Left unanswered, the second server's 401 is the response.
    EXPECT_EQ(request.Status(), 401);
    EXPECT_EQ(request.Data(), "who are you");
}

TEST_F(WWWConnectionTest, MisnamedClassesEndInTheAssertionFailures)
{
    gVorlaWWWConnectionDelegateClass = "NSObject";
    try {
        VorlaWWWConnectionDelegate::newDelegateWithCStringURL("http://127.0.0.1/", nullptr);
        ADD_FAILURE() << "no assertion";
    } catch (const NSAssertionException& failure) {
        EXPECT_STREQ(failure.what(), "You MUST subclass VorlaWWWConnectionDelegate");
    }
    gVorlaWWWConnectionDelegateClass = "VorlaWWWConnectionDelegate";
    gVorlaWWWRequestProviderClass = "NoSuchProvider";
    try {
        VorlaWWWConnectionDelegate::newRequestForHTTPMethod("GET", NSURL::URLWithString("http://127.0.0.1/"), nullptr);
        ADD_FAILURE() << "no assertion";
    } catch (const NSAssertionException& failure) {
        EXPECT_STREQ(failure.what(), "You MUST implement VorlaWWWRequestProvider protocol");
    }
    gVorlaWWWRequestProviderClass = "VorlaWWWRequestDefaultProvider";
}

TEST_F(WWWConnectionTest, AbortEndsTheConnectionWithoutAFinishAndSilenceTimesOut)
{
    LocalWebServer server([](const ReceivedRequest&) { return LocalWebServer::Answer(200, "OK", "late"); });
    server.SetDelay(4000);
    Probe aborted;
    Start(aborted, server.Base() + "/slow");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(aborted.transport.IsConnectionDone());
    EXPECT_EQ(aborted.transport.Abort(), 17);
    EXPECT_TRUE(aborted.transport.IsAborted());
    EXPECT_TRUE(aborted.transport.IsConnectionDone());
    aborted.transport.Wait();
    aborted.transport.DestroyConnection();
    EXPECT_FALSE(aborted.Finished());
    EXPECT_TRUE(aborted.Data().empty());

    Probe silent;
    Start(silent, server.Base() + "/slow", kWWWMethodGet, nullptr, 0, false, /*timeout*/ 1);
    silent.transport.Wait();
    silent.transport.DestroyConnection();
    EXPECT_EQ(silent.Status(), kURLErrorTimedOut);
    EXPECT_EQ(silent.transport.GetResult(), 14);
    // A finite time-out still tells the download buffer that the transfer ended.
    EXPECT_TRUE(silent.Finished());
}

TEST_F(WWWConnectionTest, DestroyingWhileTheBodyStreamsStopsEveryReport)
{
    // A large answer keeps the connection's thread reporting while the caller gives up and
    // frees its record: nothing may reach the record once the destroy has returned. Every
    // other time the record is freed at once (the sanitized build catches a late report),
    // else kept a little to see that no report comes.
    const std::string big = LocalWebServer::Answer(200, "OK", std::string(32u << 20, 'v'));
    LocalWebServer server([&](const ReceivedRequest&) { return big; });
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto request = std::make_unique<Probe>();
        Start(*request, server.Base() + "/big");
        // Once the body streams (a first piece is in), a few ms more.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (request->buffer->dataReports.load() < 1 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GE(request->buffer->dataReports.load(), 1) << "attempt " << attempt;
        std::this_thread::sleep_for(std::chrono::milliseconds(attempt % 5));
        if (attempt % 4 < 2)
            request->transport.Abort();
        request->transport.DestroyConnection();
        if (attempt % 2 == 0) {
            request.reset();
            continue;
        }
        const int reports = request->buffer->dataReports.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(request->buffer->dataReports.load(), reports) << "attempt " << attempt;
    }
}

} // namespace
