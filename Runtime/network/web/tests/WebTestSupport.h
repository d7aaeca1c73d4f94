// Shared pieces of the web-request tests: a request released at the end of its scope,
// bounded waits, and the test CA trusted by the URL connection for a test's duration.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "Platform/urlconnection/URLConnection.h"
#include "Runtime/network/web/WWW.h"
#include "Runtime/testing/LocalWebServer.h"

struct RequestRef
{
    explicit RequestRef(WWW* created) : request(created) {}
    ~RequestRef() { WWW::Release(request); }
    RequestRef(const RequestRef&) = delete;
    RequestRef& operator=(const RequestRef&) = delete;
    WWW* operator->() const { return request; }
    WWW* request;
};

// True once done() holds, polling for at most seconds.
inline bool WaitUntil(const std::function<bool()>& done, double seconds = 20.0)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The URL connection trusts the test CA while it lives.
class TrustedTestAuthority
{
public:
    TrustedTestAuthority()
        : m_Path(
              (std::filesystem::temp_directory_path() / ("vorla-web-ca-" + std::to_string(getpid()) + ".pem")).string())
    {
        std::ofstream(m_Path) << TestCertificates::Get().authority.certificatePem;
        URLConnectionSetCAFile(m_Path);
    }
    ~TrustedTestAuthority()
    {
        URLConnectionSetCAFile("");
        std::remove(m_Path.c_str());
    }

private:
    std::string m_Path;
};

inline std::string Body(WWW* request)
{
    return std::string(reinterpret_cast<const char*>(request->GetData()), static_cast<size_t>(request->GetSize()));
}
