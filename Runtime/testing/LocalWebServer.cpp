#include "Runtime/testing/LocalWebServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace {

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void AddExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr)
        throw std::runtime_error("certificate extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

std::string ToPem(X509* certificate)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<size_t>(length));
    BIO_free(bio);
    return pem;
}

std::string ToPem(EVP_PKEY* key)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<size_t>(length));
    BIO_free(bio);
    return pem;
}

// A certificate for `key`, signed by the issuer (itself when null).
X509* MakeCertificate(EVP_PKEY* key, const char* commonName, bool authority, X509* issuer, EVP_PKEY* issuerKey,
                      long serial)
{
    X509* certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 30L * 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Vorla Tests"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer != nullptr ? issuer : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(signer));
    AddExtension(certificate, signer, NID_subject_key_identifier, "hash");
    if (authority) {
        AddExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(certificate, signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(certificate, signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
        AddExtension(certificate, signer, NID_ext_key_usage, "serverAuth");
    }
    AddExtension(certificate, signer, NID_authority_key_identifier, "keyid:always");
    X509_sign(certificate, issuerKey != nullptr ? issuerKey : key, EVP_sha256());
    return certificate;
}

} // namespace

const std::string* ReceivedRequest::Header(const std::string& name) const
{
    for (const auto& header : headers)
        if (Lower(header.first) == Lower(name))
            return &header.second;
    return nullptr;
}

const TestCertificates& TestCertificates::Get()
{
    static const TestCertificates certificates = [] {
        TestCertificates made;
        EVP_PKEY* authorityKey = EVP_EC_gen("P-256");
        EVP_PKEY* serverKey = EVP_EC_gen("P-256");
        EVP_PKEY* selfKey = EVP_EC_gen("P-256");
        X509* authority = MakeCertificate(authorityKey, "Vorla Test Authority", true, nullptr, nullptr, 1);
        X509* server = MakeCertificate(serverKey, "localhost", false, authority, authorityKey, 2);
        X509* self = MakeCertificate(selfKey, "localhost", false, nullptr, nullptr, 3);
        made.authority = {ToPem(authority), ToPem(authorityKey)};
        made.server = {ToPem(server), ToPem(serverKey)};
        made.selfSigned = {ToPem(self), ToPem(selfKey)};
        X509_free(authority);
        X509_free(server);
        X509_free(self);
        EVP_PKEY_free(authorityKey);
        EVP_PKEY_free(serverKey);
        EVP_PKEY_free(selfKey);
        return made;
    }();
    return certificates;
}

LocalWebServer::LocalWebServer(Handler handler, const TestCertificate* certificate) : m_Handler(std::move(handler))
{
    // A client that goes away mid-answer must not end the test program.
    signal(SIGPIPE, SIG_IGN);
    if (certificate != nullptr) {
        m_Context = SSL_CTX_new(TLS_server_method());
        BIO* certBio =
            BIO_new_mem_buf(certificate->certificatePem.data(), static_cast<int>(certificate->certificatePem.size()));
        BIO* keyBio = BIO_new_mem_buf(certificate->keyPem.data(), static_cast<int>(certificate->keyPem.size()));
        X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
        EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
        SSL_CTX_use_certificate(m_Context, cert);
        SSL_CTX_use_PrivateKey(m_Context, key);
        X509_free(cert);
        EVP_PKEY_free(key);
        BIO_free(certBio);
        BIO_free(keyBio);
    }
    m_Listener = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_Listener, 16) != 0)
        throw std::runtime_error("local web server: cannot listen");
    socklen_t length = sizeof address;
    getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_Port = ntohs(address.sin_port);
    m_Thread = std::thread(&LocalWebServer::Serve, this);
}

LocalWebServer::~LocalWebServer()
{
    m_Stop.store(true);
    m_Thread.join();
    close(m_Listener);
    if (m_Context != nullptr)
        SSL_CTX_free(m_Context);
}

std::string LocalWebServer::Base(const std::string& host) const
{
    return std::string(m_Context != nullptr ? "https://" : "http://") + host + ":" + std::to_string(m_Port);
}

std::vector<ReceivedRequest> LocalWebServer::Requests()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

std::string LocalWebServer::Answer(int status, const std::string& reason, const std::string& body,
                                   const std::string& extraHeaders)
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

void LocalWebServer::Serve()
{
    while (!m_Stop.load()) {
        pollfd poll_fd{m_Listener, POLLIN, 0};
        if (poll(&poll_fd, 1, 20) <= 0)
            continue;
        const int client = accept(m_Listener, nullptr, nullptr);
        if (client < 0)
            continue;
        HandleClient(client);
        close(client);
    }
}

void LocalWebServer::HandleClient(int socket)
{
    // A client that never speaks does not hold the server (and the test's end) for long.
    timeval timeout{5, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    SSL* ssl = nullptr;
    if (m_Context != nullptr) {
        ssl = SSL_new(m_Context);
        SSL_set_fd(ssl, socket);
        if (SSL_accept(ssl) <= 0) {
            // The client refused the certificate (the point of some tests).
            SSL_free(ssl);
            ERR_clear_error();
            return;
        }
    }
    auto receive = [&](char* buffer, int size) -> int {
        if (ssl != nullptr)
            return SSL_read(ssl, buffer, size);
        pollfd poll_fd{socket, POLLIN, 0};
        if (poll(&poll_fd, 1, 5000) <= 0)
            return -1;
        return static_cast<int>(recv(socket, buffer, static_cast<size_t>(size), 0));
    };
    auto sendAll = [&](const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            const int n = ssl != nullptr
                              ? SSL_write(ssl, data.data() + sent, static_cast<int>(data.size() - sent))
                              : static_cast<int>(send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL));
            if (n <= 0)
                return;
            sent += static_cast<size_t>(n);
        }
    };

    std::string incoming;
    char buffer[16384];
    size_t headerEnd;
    while ((headerEnd = incoming.find("\r\n\r\n")) == std::string::npos) {
        const int n = receive(buffer, sizeof buffer);
        if (n <= 0)
            break;
        incoming.append(buffer, static_cast<size_t>(n));
    }
    if (headerEnd != std::string::npos) {
        ReceivedRequest request;
        const std::string head = incoming.substr(0, headerEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t space1 = requestLine.find(' ');
        const size_t space2 = requestLine.rfind(' ');
        request.method = requestLine.substr(0, space1);
        request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
        while (lineEnd != std::string::npos && lineEnd < head.size()) {
            const size_t next = head.find("\r\n", lineEnd + 2);
            const std::string line =
                head.substr(lineEnd + 2, (next == std::string::npos ? head.size() : next) - lineEnd - 2);
            const size_t colon = line.find(':');
            if (colon != std::string::npos) {
                size_t valueStart = colon + 1;
                while (valueStart < line.size() && line[valueStart] == ' ')
                    ++valueStart;
                request.headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
            }
            lineEnd = next;
        }
        request.body = incoming.substr(headerEnd + 4);
        if (const std::string* length = request.Header("Content-Length")) {
            const size_t wanted = static_cast<size_t>(std::stoul(*length));
            while (request.body.size() < wanted) {
                const int n = receive(buffer, sizeof buffer);
                if (n <= 0)
                    break;
                request.body.append(buffer, static_cast<size_t>(n));
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Requests.push_back(request);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_DelayMs.load());
        while (std::chrono::steady_clock::now() < until && !m_Stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::string answer = m_Handler(request);
        const size_t piece = m_PieceBytes.load();
        const size_t answerHead = answer.find("\r\n\r\n");
        if (piece != 0 && answerHead != std::string::npos) {
            const int on = 1;
            setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            sendAll(answer.substr(0, answerHead + 4));
            for (size_t at = answerHead + 4; at < answer.size() && !m_Stop.load(); at += piece) {
                std::this_thread::sleep_for(std::chrono::milliseconds(m_PiecePauseMs.load()));
                sendAll(answer.substr(at, piece));
            }
        } else if (!answer.empty()) {
            sendAll(answer);
        }
    }
    if (ssl != nullptr) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
}
