// Requests made with WWW::Create against servers the tests start on 127.0.0.1: methods and
// bodies, the version header, response headers and failures, cancelling, releasing a
// running request, and the scripts' destroy.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/network/web/IFileAdapter.h"
#include "Runtime/network/web/iPhoneWWW.h"
#include "Runtime/network/web/tests/WebTestSupport.h"
#include "Runtime/serialization/filesystem/File.h"
#include "Runtime/testing/LogCapture.h"

namespace {

// Answers with what it received: method, whether a length came, the body.
std::string Echo(const ReceivedRequest& r)
{
    return LocalWebServer::Answer(
        200, "OK", r.method + (r.Header("Content-Length") != nullptr ? " sized " : " unsized ") + r.body);
}

TEST(WWWRequest, ABodyOfAtLeastOneByteIsPostedAndLengthZeroIsNoBody)
{
    LocalWebServer server(&Echo);
    const struct
    {
        const char* body;
        int32_t length;
        const char* received;
    } cases[] = {{nullptr, 0, "GET unsized "},
                 {"a", 1, "POST sized a"},
                 {"abc", 0, "GET unsized "},
                 {"vorla body", 10, "POST sized vorla body"}};
    for (const auto& c : cases) {
        RequestRef request(WWW::Create((server.Base() + "/echo").c_str(), c.body, c.length, WWWHeaderMap()));
        ASSERT_TRUE(WaitUntil([&] { return request->IsDone(); }));
        EXPECT_EQ(c.received, Body(request.request)) << c.length;
        EXPECT_EQ(nullptr, request->GetError());
        EXPECT_TRUE(request->IsDownloadComplete());
        EXPECT_EQ(1.0f, request->GetProgress());
        EXPECT_EQ(1.0f, request->GetUploadProgress());
        EXPECT_EQ(0.0, request->GetETA());
        EXPECT_EQ(nullptr, request->GetAssetBundleStream());
    }
}

TEST(WWWRequest, HttpURLsCarryTheVersionHeader)
{
    const struct
    {
        const char* url;
        bool versioned;
    } cases[] = {
        {"http://127.0.0.1/a", true}, {"https://127.0.0.1/a", true}, {"httpx:", true}, {"file:///tmp/a", false},
        {"ftp://127.0.0.1/a", false}, {"HTTP://127.0.0.1/", false},  {"htt", false},   {"", false}};
    for (const auto& c : cases) {
        const WWWHeaderMap sent = WWW::PrepareRequestHeaders(c.url, WWWHeaderMap());
        EXPECT_EQ(c.versioned ? 1u : 0u, sent.count(EngineString("X-Vorla-Version"))) << c.url;
    }
    // Exactly the engine's name is replaced; another letter case is a name of its own.
    WWWHeaderMap mine;
    mine[EngineString("X-Vorla-Version")] = "mine";
    mine[EngineString("x-vorla-version")] = "lower";
    mine[EngineString("X-Other")] = "1";
    const WWWHeaderMap copy = WWW::PrepareRequestHeaders("http://127.0.0.1/", mine);
    ASSERT_EQ(3u, copy.size());
    EXPECT_STREQ("5.4.5p4", copy.at(EngineString("X-Vorla-Version")).c_str());
    EXPECT_STREQ("lower", copy.at(EngineString("x-vorla-version")).c_str());

    // Sent, only the engine's entry goes, over plain and secure HTTP.
    TrustedTestAuthority authority;
    LocalWebServer plain(&Echo);
    LocalWebServer secure(&Echo, &TestCertificates::Get().server);
    for (LocalWebServer* server : {&plain, &secure}) {
        RequestRef request(WWW::Create((server->Base() + "/v").c_str(), nullptr, 0, mine));
        ASSERT_TRUE(WaitUntil([&] { return request->IsDone(); }));
        EXPECT_EQ(nullptr, request->GetError()) << request->GetError();
        const std::vector<ReceivedRequest> received = server->Requests();
        ASSERT_EQ(1u, received.size());
        int versions = 0;
        for (const auto& header : received[0].headers)
            if (strcasecmp(header.first.c_str(), "X-Vorla-Version") == 0) {
                ++versions;
                EXPECT_EQ("5.4.5p4", header.second);
            }
        EXPECT_EQ(1, versions);
        ASSERT_NE(nullptr, received[0].Header("X-Other"));
    }
}

TEST(WWWRequest, AHeaderThatCouldEndItsLineIsNotSentAndAMethodIsOneWord)
{
    LocalWebServer server(&Echo);
    WWWHeaderMap headers;
    headers[EngineString("X-Good")] = "1";
    headers[EngineString("X-Bad")] = "a\r\nX-Injected: 1";
    headers[EngineString("Bad\nName")] = "v";
    headers[EngineString("X-Nul")] = EngineString("a\0b", 3);
    {
        LogCapture log;
        RequestRef request(WWW::Create((server.Base() + "/h").c_str(), nullptr, 0, headers));
        ASSERT_TRUE(WaitUntil([&] { return request->IsDone(); }));
        EXPECT_TRUE(log.Contains("A web request header holding a line break"));
    }
    const std::vector<ReceivedRequest> received = server.Requests();
    ASSERT_EQ(1u, received.size());
    EXPECT_NE(nullptr, received[0].Header("X-Good"));
    EXPECT_EQ(nullptr, received[0].Header("X-Bad"));
    EXPECT_EQ(nullptr, received[0].Header("X-Injected"));
    EXPECT_EQ(nullptr, received[0].Header("X-Nul"));

    for (const char* method : {"GET / HTTP/1.1\r\nX-Injected: 1\r\n", "", "TWO WORDS"}) {
        LogCapture log;
        WWWTransport transport;
        StatusHelper status;
        EXPECT_EQ(17, transport.Start((server.Base() + "/m").c_str(), kWWWNoTimeout, kWWWMethodCustom, method, {},
                                      nullptr, nullptr, &status, false));
        EXPECT_TRUE(transport.IsAborted());
        EXPECT_TRUE(log.Contains("A web request's method must be one word"));
    }
    EXPECT_EQ(1u, server.Requests().size());
}

TEST(WWWRequest, ResponseHeadersStatusAndHttpErrors)
{
    LocalWebServer server([](const ReceivedRequest& r) {
        if (r.target == "/missing")
            return LocalWebServer::Answer(404, "Not Found", "no such page");
        return LocalWebServer::Answer(200, "OK", "fine", "Set-Cookie: a=1\r\nset-cookie: b=2\r\n");
    });
    RequestRef found(WWW::Create((server.Base() + "/page").c_str(), nullptr, 0, WWWHeaderMap()));
    ASSERT_TRUE(WaitUntil([&] { return found->IsDone(); }));
    const std::string headers = found->GetResponseHeaders().c_str();
    EXPECT_NE(std::string::npos, headers.find("Status: HTTP/1.1 200 no error\r\n")) << headers;
    EXPECT_NE(std::string::npos, headers.find("Content-Length: 4\r\n")) << headers;
    EXPECT_EQ(200, static_cast<iPhoneWWW*>(found.request)->GetStatus().GetStatus());
    EXPECT_EQ(0, static_cast<iPhoneWWW*>(found.request)->GetTransport().GetResult());

    RequestRef missing(WWW::Create((server.Base() + "/missing").c_str(), nullptr, 0, WWWHeaderMap()));
    ASSERT_TRUE(WaitUntil([&] { return missing->IsDone(); }));
    ASSERT_NE(nullptr, missing->GetError());
    EXPECT_STREQ("not found", missing->GetError());
    EXPECT_EQ("no such page", Body(missing.request));
    EXPECT_EQ(2, static_cast<iPhoneWWW*>(missing.request)->GetTransport().GetResult());
    EXPECT_EQ(404, static_cast<iPhoneWWW*>(missing.request)->GetStatus().GetStatus());
}

TEST(WWWRequest, AConnectionThatCannotBeMadeFailsWithItsResult)
{
    // A port nobody listens on: bound, then closed again.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address));
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

    RequestRef request(WWW::Create(url.c_str(), nullptr, 0, WWWHeaderMap()));
    ASSERT_TRUE(WaitUntil([&] { return request->IsDone(); }));
    EXPECT_NE(nullptr, request->GetError());
    EXPECT_EQ(8, static_cast<iPhoneWWW*>(request.request)->GetTransport().GetResult());
    EXPECT_EQ(0u, request->GetSize());

    // Text that is no URL at all ends the same way: done, with an error.
    for (const char* bad : {"", "not a url", "http://", "gopher://127.0.0.1/", "http://[::1"}) {
        RequestRef failed(WWW::Create(bad, nullptr, 0, WWWHeaderMap()));
        ASSERT_TRUE(WaitUntil([&] { return failed->IsDone(); })) << bad;
        EXPECT_NE(nullptr, failed->GetError()) << bad;
        EXPECT_NE(0, static_cast<iPhoneWWW*>(failed.request)->GetTransport().GetResult()) << bad;
    }
    RequestRef null(WWW::Create(nullptr, nullptr, 0, WWWHeaderMap()));
    ASSERT_TRUE(WaitUntil([&] { return null->IsDone(); }));
}

TEST(WWWRequest, CancelDuringADownloadEndsTheTransferWithResult17)
{
    LocalWebServer server(
        [](const ReceivedRequest&) { return LocalWebServer::Answer(200, "OK", std::string(200000, 'v')); });
    server.SetPieces(1000, 20);
    RequestRef request(WWW::Create((server.Base() + "/slow").c_str(), nullptr, 0, WWWHeaderMap()));
    ASSERT_TRUE(WaitUntil([&] { return request->GetSize() > 0; }));
    EXPECT_FALSE(request->IsDone());
    EXPECT_GT(request->GetProgress(), 0.0f);
    EXPECT_LT(request->GetProgress(), 1.0f);
    request->Cancel();
    EXPECT_TRUE(request->IsTransferDone());
    EXPECT_TRUE(request->IsDone());
    EXPECT_FALSE(request->IsDownloadComplete());
    EXPECT_EQ(17, static_cast<iPhoneWWW*>(request.request)->GetTransport().GetResult());
}

TEST(WWWRequest, ReleasingARunningRequestGivesItUpWithoutWaitingForTheServer)
{
    LocalWebServer server([](const ReceivedRequest&) { return LocalWebServer::Answer(200, "OK", "late"); });
    server.SetDelay(10000);
    WWW* request = WWW::Create((server.Base() + "/never").c_str(), nullptr, 0, WWWHeaderMap());
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == 1; }));
    const auto start = std::chrono::steady_clock::now();
    WWW::Release(request);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

    // The scripts' destroy with cancel returns at once as well (the cancel runs as a job).
    // The server answers one client at a time: a second one for the second request.
    LocalWebServer second([](const ReceivedRequest&) { return LocalWebServer::Answer(200, "OK", "late"); });
    second.SetDelay(10000);
    request = WWW::Create((second.Base() + "/never").c_str(), nullptr, 0, WWWHeaderMap());
    ASSERT_TRUE(WaitUntil([&] { return second.Requests().size() == 1; }));
    const auto destroyed = std::chrono::steady_clock::now();
    WWW::DestroyWWW(request, true);
    EXPECT_LT(std::chrono::steady_clock::now() - destroyed, std::chrono::seconds(3));
}

TEST(WWWRequest, DestroyWithoutCancelDropsOnlyTheScriptsReference)
{
    LocalWebServer server(&Echo);
    WWW* request = WWW::Create((server.Base() + "/kept").c_str(), nullptr, 0, WWWHeaderMap());
    request->Retain(); // another owner
    WWW::DestroyWWW(request, false);
    EXPECT_EQ(1, request->GetReferenceCount());
    ASSERT_TRUE(WaitUntil([&] { return request->IsDone(); }));
    EXPECT_EQ("GET unsized ", Body(request));
    request->SetUserPointer(&server);
    EXPECT_EQ(&server, request->GetUserPointer());
    WWW::Release(request);
}

TEST(IFileAdapter, ReadsAnOpenFileAndClosesOnlyAFileItOwns)
{
    TempFolder folder;
    const std::string path = folder / "adapted.bin";
    std::ofstream(path) << "adapter bytes";

    File kept;
    ASSERT_TRUE(kept.Open(path.c_str(), kFileReadMode));
    FileAccessor accessor;
    ASSERT_TRUE(CreateFileAccessorForFile(accessor, kMemLabelFile, &kept, false));
    char out[8] = {};
    uint64_t read = 0;
    EXPECT_TRUE(accessor.handler->Read(accessor, 8, out, 5, read));
    EXPECT_EQ(5u, read);
    EXPECT_EQ("bytes", std::string(out, 5));
    EXPECT_EQ(13, accessor.handler->Length(accessor));
    accessor.handler->Close(accessor);
    EXPECT_EQ(nullptr, accessor.handler);
    EXPECT_TRUE(kept.IsOpen());
    EXPECT_TRUE(kept.Read(0, out, 7));
    EXPECT_EQ("adapter", std::string(out, 7));

    // Owned, the file goes with the adapter (a sanitized build sees it freed).
    File* owned = VorlaNew<File>(kMemLabelFile);
    ASSERT_TRUE(owned->Open(path.c_str(), kFileReadMode));
    ASSERT_TRUE(CreateFileAccessorForFile(accessor, kMemLabelFile, owned, true));
    EXPECT_EQ(13, accessor.handler->Length(accessor));
    accessor.handler->Close(accessor);
    EXPECT_EQ(nullptr, accessor.handler);
    EXPECT_FALSE(CreateFileAccessorForFile(accessor, kMemLabelFile, nullptr, false));
}

} // namespace
