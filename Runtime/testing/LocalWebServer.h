// A web server on the loopback interface for the connection tests: plain or TLS, one
// request per connection, answers made by the test's handler, every request kept.
#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ReceivedRequest
{
    std::string method;
    std::string target; // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // Null when absent; names compare without case.
    const std::string* Header(const std::string& name) const;
};

// A key and certificate in PEM form.
struct TestCertificate
{
    std::string certificatePem;
    std::string keyPem;
};

// A CA, a server certificate it signed for "localhost" and 127.0.0.1, and a self-signed
// server certificate for the same names.
struct TestCertificates
{
    TestCertificate authority;
    TestCertificate server;
    TestCertificate selfSigned;
    static const TestCertificates& Get();
};

class LocalWebServer
{
public:
    // The handler returns the whole answer (status line, headers, body); an empty answer
    // closes the connection without one. `delayMs` holds the answer back that long.
    typedef std::function<std::string(const ReceivedRequest&)> Handler;

    // A null certificate serves plain HTTP.
    LocalWebServer(Handler handler, const TestCertificate* certificate = nullptr);
    ~LocalWebServer();

    int Port() const { return m_Port; }
    // "http://127.0.0.1:<port>" or "https://..."; `host` replaces the address.
    std::string Base(const std::string& host = "127.0.0.1") const;
    std::vector<ReceivedRequest> Requests();
    // Answers after this many milliseconds (0: at once).
    void SetDelay(int milliseconds) { m_DelayMs.store(milliseconds); }
    // Sends an answer's body in pieces of this many bytes, pauseMs apart (0: all at once),
    // so that the client receives it in small deliveries.
    void SetPieces(size_t bytes, int pauseMs)
    {
        m_PieceBytes.store(bytes);
        m_PiecePauseMs.store(pauseMs);
    }

    // A plain answer with a body and a Content-Length.
    static std::string Answer(int status, const std::string& reason, const std::string& body,
                              const std::string& extraHeaders = "");

private:
    void Serve();
    void HandleClient(int socket);

    Handler m_Handler;
    SSL_CTX* m_Context = nullptr;
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_DelayMs{0};
    std::atomic<size_t> m_PieceBytes{0};
    std::atomic<int> m_PiecePauseMs{0};
    std::mutex m_Mutex;
    std::vector<ReceivedRequest> m_Requests;
    std::thread m_Thread;
};
