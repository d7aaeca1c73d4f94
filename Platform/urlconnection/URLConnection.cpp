#include "Platform/urlconnection/URLConnection.h"

#include <pthread.h>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && Lower(a) == Lower(b);
}

std::string Trim(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin &&
           (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' || text[end - 1] == '\n'))
        --end;
    return text.substr(begin, end - begin);
}

std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::mutex& CAFileMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::string& CAFile()
{
    static std::string path;
    return path;
}

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

thread_local NSOperationQueue* t_CurrentQueue = nullptr;

// True when both URLs have the same scheme, host and port.
bool SameServer(const NSURL& a, const NSURL& b)
{
    return a.scheme() == b.scheme() && EqualNoCase(a.host(), b.host()) && a.effectivePort() == b.effectivePort();
}

// True when both URLs are https on the same host and port (one protection space).
bool SameSecureProtectionSpace(const NSURL& a, const NSURL& b)
{
    return a.scheme() == "https" && SameServer(a, b);
}

} // namespace

// ---------------------------------------------------------------- NSURL

std::shared_ptr<NSURL> NSURL::URLWithString(const std::string& text)
{
    const size_t schemeEnd = text.find(':');
    if (schemeEnd == std::string::npos || schemeEnd == 0)
        return nullptr;
    for (size_t i = 0; i < schemeEnd; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!(std::isalnum(c) || c == '+' || c == '-' || c == '.') || (i == 0 && !std::isalpha(c)))
            return nullptr;
    }
    auto url = std::make_shared<NSURL>();
    url->m_Text = text;
    url->m_Scheme = Lower(text.substr(0, schemeEnd));
    size_t at = schemeEnd + 1;
    if (text.compare(at, 2, "//") == 0) {
        at += 2;
        const size_t authorityEnd = std::min(text.find_first_of("/?#", at), text.size());
        std::string authority = text.substr(at, authorityEnd - at);
        at = authorityEnd;
        const size_t userEnd = authority.rfind('@');
        if (userEnd != std::string::npos) {
            const std::string userInfo = authority.substr(0, userEnd);
            authority = authority.substr(userEnd + 1);
            const size_t colon = userInfo.find(':');
            url->m_HasUser = true;
            url->m_User = PercentDecode(userInfo.substr(0, colon));
            if (colon != std::string::npos)
                url->m_Password = PercentDecode(userInfo.substr(colon + 1));
        }
        size_t portStart = std::string::npos;
        if (!authority.empty() && authority[0] == '[') {
            const size_t close = authority.find(']');
            if (close == std::string::npos)
                return nullptr;
            url->m_Host = authority.substr(0, close + 1);
            if (close + 1 < authority.size() && authority[close + 1] == ':')
                portStart = close + 2;
        } else {
            const size_t colon = authority.find(':');
            url->m_Host = authority.substr(0, colon);
            if (colon != std::string::npos)
                portStart = colon + 1;
        }
        if (portStart != std::string::npos && portStart < authority.size()) {
            const std::string port = authority.substr(portStart);
            if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return nullptr;
            url->m_Port = std::stoi(port);
            if (url->m_Port > 65535)
                return nullptr;
        }
    }
    const size_t pathEnd = std::min(text.find_first_of("?#", at), text.size());
    url->m_Path = text.substr(at, pathEnd - at);
    at = pathEnd;
    if (at < text.size() && text[at] == '?') {
        const size_t queryEnd = std::min(text.find('#', at), text.size());
        url->m_HasQuery = true;
        url->m_Query = text.substr(at + 1, queryEnd - at - 1);
        at = queryEnd;
    }
    if (at < text.size() && text[at] == '#') {
        url->m_HasFragment = true;
        url->m_Fragment = text.substr(at + 1);
    }
    return url;
}

bool NSURL::isFileURL() const
{
    return m_Scheme == "file";
}

int NSURL::effectivePort() const
{
    if (m_Port >= 0)
        return m_Port;
    if (m_Scheme == "http")
        return 80;
    if (m_Scheme == "https")
        return 443;
    return -1;
}

// ---------------------------------------------------------------- headers

void HeaderFields::Set(const std::string& name, const std::string& value)
{
    for (auto& field : m_Fields) {
        if (EqualNoCase(field.first, name)) {
            field.second = value;
            return;
        }
    }
    m_Fields.emplace_back(name, value);
}

void HeaderFields::Merge(const std::string& name, const std::string& value)
{
    for (auto& field : m_Fields) {
        if (EqualNoCase(field.first, name)) {
            field.second += ", " + value;
            return;
        }
    }
    m_Fields.emplace_back(name, value);
}

const std::string* HeaderFields::Find(const std::string& name) const
{
    for (const auto& field : m_Fields)
        if (EqualNoCase(field.first, name))
            return &field.second;
    return nullptr;
}

void HeaderFields::Remove(const std::string& name)
{
    m_Fields.erase(std::remove_if(m_Fields.begin(), m_Fields.end(),
                                  [&](const auto& field) { return EqualNoCase(field.first, name); }),
                   m_Fields.end());
}

// ---------------------------------------------------------------- responses

namespace {

// The expected length a Content-Length gives: only a plain decimal number counts.
int64_t ParseContentLength(const HeaderFields& headers)
{
    const std::string* value = headers.Find("Content-Length");
    if (value == nullptr)
        return -1;
    const std::string text = Trim(*value);
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoll(text);
}

} // namespace

NSHTTPURLResponse::NSHTTPURLResponse(std::shared_ptr<NSURL> url, int64_t statusCode, HeaderFields headers)
    : NSURLResponse(std::move(url), ParseContentLength(headers)), m_Status(statusCode), m_Headers(std::move(headers))
{
}

std::string NSHTTPURLResponse::localizedStringForStatusCode(int64_t code)
{
    static const std::pair<int, const char*> kPhrases[] = {
        {100, "continue"},
        {101, "switching protocols"},
        {200, "no error"},
        {201, "created"},
        {202, "accepted"},
        {203, "non-authoritative information"},
        {204, "no content"},
        {205, "reset content"},
        {206, "partial content"},
        {300, "multiple choices"},
        {301, "moved permanently"},
        {302, "found"},
        {303, "see other"},
        {304, "not modified"},
        {305, "needs proxy"},
        {307, "temporarily redirected"},
        {308, "permanent redirect"},
        {400, "bad request"},
        {401, "unauthorized"},
        {402, "payment required"},
        {403, "forbidden"},
        {404, "not found"},
        {405, "method not allowed"},
        {406, "unacceptable"},
        {407, "proxy authentication required"},
        {408, "request timed out"},
        {409, "conflict"},
        {410, "no longer exists"},
        {411, "length required"},
        {412, "precondition failed"},
        {413, "request too large"},
        {414, "requested URL too long"},
        {415, "unsupported media type"},
        {416, "requested range not satisfiable"},
        {417, "expectation failed"},
        {429, "too many requests"},
        {500, "internal server error"},
        {501, "unimplemented"},
        {502, "bad gateway"},
        {503, "service unavailable"},
        {504, "gateway timed out"},
        {505, "unsupported version"},
    };
    for (const auto& phrase : kPhrases)
        if (phrase.first == code)
            return phrase.second;
    if (code >= 100 && code < 200)
        return "informational";
    if (code >= 200 && code < 300)
        return "success";
    if (code >= 300 && code < 400)
        return "redirected";
    if (code >= 400 && code < 500)
        return "client error";
    return "server error";
}

// ---------------------------------------------------------------- challenges

void NSURLAuthenticationChallenge::useCredential(const std::string& user, const std::string& password,
                                                 NSURLCredentialPersistence)
{
    m_Answer = Answer::kCredential;
    m_User = user;
    m_Password = password;
}

// ---------------------------------------------------------------- connection

void URLConnectionSetCAFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(CAFileMutex());
    CAFile() = path;
}

std::string URLConnectionGetCAFile()
{
    std::lock_guard<std::mutex> lock(CAFileMutex());
    return CAFile();
}

// The state of one curl transfer while it runs.
struct NSURLConnection::Transfer
{
    NSURLConnection* connection = nullptr;
    std::shared_ptr<NSMutableURLRequest> request;
    // Response headers of the current response (1xx responses are dropped).
    int64_t status = 0;
    HeaderFields headers;
    size_t headerBytes = 0;
    bool headersTooLarge = false;
    bool headersDone = false;
    // What the end of the headers decided.
    enum class Action
    {
        kDeliver,  // report the response and its body
        kRedirect, // follow or hand back a redirect after the transfer
        kChallenge // answer an authentication challenge after the transfer
    } action = Action::kDeliver;
    bool stoppedByUs = false;
    // curl answers a digest challenge itself with the credential: the first 401's body
    // is then skipped and its decision dropped when the next response starts.
    bool authenticating = false;
    std::shared_ptr<NSHTTPURLResponse> response;
    int64_t lastUploaded = 0;
};

NSURLConnection::NSURLConnection(std::shared_ptr<NSMutableURLRequest> request, NSURLConnectionDataDelegate* delegate)
    : m_Request(std::move(request)), m_Delegate(delegate)
{
    InitCurlOnce();
}

NSURLConnection::~NSURLConnection() = default;

void NSURLConnection::Fail(int64_t code, const std::string& text)
{
    if (m_Cancelled.load())
        return;
    NSError error;
    error.code = code;
    error.localizedDescription = text;
    m_Delegate->connectionDidFailWithError(*this, error);
}

void NSURLConnection::RunUntilDone()
{
    if (!m_Started || m_Delegate == nullptr || m_Request == nullptr)
        return;
    std::shared_ptr<NSMutableURLRequest> request = m_Request;
    if (request->URL() == nullptr) {
        Fail(kURLErrorBadURL, "bad URL");
        return;
    }
    if (request->URL()->isFileURL()) {
        RunFile(request);
        return;
    }
    int redirects = 0, challenges = 0;
    std::string user, password;
    bool haveCredential = false;
    while (!m_Cancelled.load()) {
        if (request == nullptr || request->URL() == nullptr) {
            Fail(kURLErrorBadURL, "bad URL");
            return;
        }
        const std::string scheme = request->URL()->scheme();
        if (scheme != "http" && scheme != "https") {
            Fail(kURLErrorUnsupportedURL, "unsupported URL");
            return;
        }
        if (RunHTTP(request, redirects, challenges, user, password, haveCredential) == Outcome::kDone)
            return;
        // A new request is a redirect (a challenge retries the same one). A credential
        // answers one protection space: it follows a redirect only within the same https
        // scheme, host and port. Anywhere else it is dropped, so that a challenge of the
        // next host goes to the delegate, and nothing goes in the clear.
        const bool redirected = m_Request != request;
        const std::shared_ptr<NSURL> previous = request->URL();
        request = m_Request;
        const std::shared_ptr<NSURL>& next = request->URL();
        if (haveCredential && redirected && (next == nullptr || !SameSecureProtectionSpace(*previous, *next))) {
            haveCredential = false;
            user.clear();
            password.clear();
            m_CredentialMethod = AuthenticationMethod::kOther;
        }
        // A challenge the delegate left unanswered was one server's: the next one asks again.
        if (redirected && (next == nullptr || !SameServer(*previous, *next)))
            m_DeliverChallenges = false;
    }
}

void NSURLConnection::RunFile(const std::shared_ptr<NSMutableURLRequest>& request)
{
    const std::string path = PercentDecode(request->URL()->path());
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        Fail(kURLErrorFileDoesNotExist, "The requested URL was not found on this server.");
        return;
    }
    int64_t size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
    }
    m_Delegate->connectionDidReceiveResponse(*this, std::make_shared<NSURLResponse>(request->URL(), size));
    std::vector<uint8_t> chunk(64 * 1024);
    while (!m_Cancelled.load()) {
        const size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
        if (got == 0)
            break;
        m_Delegate->connectionDidReceiveData(*this, chunk.data(), got);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (m_Cancelled.load())
        return;
    if (failed)
        Fail(kURLErrorUnknown, "The file could not be read.");
    else
        m_Delegate->connectionDidFinishLoading(*this);
}

namespace {

// A Location resolved against the URL it answered (absolute, host- or path-relative).
std::string ResolveReference(const std::string& base, const std::string& reference)
{
    std::string resolved;
    CURLU* handle = curl_url();
    char* text = nullptr;
    if (curl_url_set(handle, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(handle, CURLUPART_URL, Trim(reference).c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_URL, &text, 0) == CURLUE_OK) {
        resolved = text;
        curl_free(text);
    }
    curl_url_cleanup(handle);
    return resolved;
}

bool IsRedirectStatus(int64_t status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<NSURLConnection::Transfer*>(user);
    const size_t length = size * count;
    transfer.headerBytes += length;
    if (transfer.headerBytes > NSURLConnection::kMaxHeaderBytes) {
        transfer.headersTooLarge = true;
        return 0;
    }
    const std::string line(data, length);
    if (line.compare(0, 5, "HTTP/") == 0) {
        // A new response (after a 1xx one): its own status and headers.
        const size_t space = line.find(' ');
        transfer.status = space != std::string::npos ? std::atoll(line.c_str() + space + 1) : 0;
        transfer.headers = HeaderFields();
        transfer.headersDone = false;
        if (transfer.response == nullptr)
            transfer.action = NSURLConnection::Transfer::Action::kDeliver;
        return length;
    }
    const std::string trimmed = Trim(line);
    if (trimmed.empty()) {
        if (transfer.status >= 100 && transfer.status < 200)
            return length;
        transfer.headersDone = true;
        return length;
    }
    const size_t colon = trimmed.find(':');
    if (colon != std::string::npos)
        transfer.headers.Merge(Trim(trimmed.substr(0, colon)), Trim(trimmed.substr(colon + 1)));
    return length;
}

} // namespace

NSURLConnection::Outcome NSURLConnection::RunHTTP(const std::shared_ptr<NSMutableURLRequest>& request, int& redirects,
                                                  int& challenges, std::string& credentialUser,
                                                  std::string& credentialPassword, bool& haveCredential)
{
    const std::shared_ptr<NSURL>& url = request->URL();
    Transfer transfer;
    transfer.connection = this;
    transfer.request = request;

    bool verifyPeer = true;
    if (url->scheme() == "https") {
        // The server's identity is a challenge of its own, which the delegate may leave to
        // the default evaluation (the CA store) or trust outright.
        NSURLProtectionSpace space;
        space.protocol = url->scheme();
        space.host = url->host();
        space.port = url->effectivePort();
        space.authenticationMethod = AuthenticationMethod::kServerTrust;
        NSURLAuthenticationChallenge trust(space, 0);
        m_Delegate->connectionWillSendRequestForAuthenticationChallenge(*this, trust);
        if (m_Cancelled.load())
            return Outcome::kDone;
        if (trust.answer() == NSURLAuthenticationChallenge::Answer::kCancel) {
            Fail(kURLErrorCancelled, "cancelled");
            return Outcome::kDone;
        }
        verifyPeer = trust.answer() != NSURLAuthenticationChallenge::Answer::kCredential;
    }

    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        Fail(kURLErrorUnknown, "The transfer could not be started.");
        return Outcome::kDone;
    }
    // The URL as curl should send it: without the fragment; credentials go only through
    // the challenge.
    std::string target = url->scheme() + "://" + url->host();
    if (url->port() >= 0)
        target += ":" + std::to_string(url->port());
    target += url->path().empty() ? "/" : url->path();
    if (url->hasQuery())
        target += "?" + url->query();
    curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, verifyPeer ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, verifyPeer ? 2L : 0L);
    const std::string caFile = URLConnectionGetCAFile();
    if (!caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());

    // Time-out: no bytes for that long (and no connection within it).
    const double timeout = request->timeoutInterval();
    if (timeout > 0 && timeout < 1e6) {
        const long seconds = std::max(1L, static_cast<long>(timeout));
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, seconds);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, seconds);
    }

    const std::string& method = request->HTTPMethod();
    const std::vector<uint8_t>& body = request->HTTPBody();
    if (!body.empty()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        if (method != "POST")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    curl_slist* headerList = nullptr;
    for (const auto& field : request->allHTTPHeaderFields().Fields()) {
        // A field that could end its line would add request lines of its own.
        if (field.first.empty() || field.first.find_first_of(":\r\n", 0) != std::string::npos ||
            field.first.find('\0') != std::string::npos || field.second.find_first_of("\r\n") != std::string::npos ||
            field.second.find('\0') != std::string::npos)
            continue;
        headerList = curl_slist_append(headerList, (field.first + ": " + field.second).c_str());
    }
    // No waiting for a "100 Continue" before an upload.
    headerList = curl_slist_append(headerList, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
    if (haveCredential) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, credentialUser.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, credentialPassword.c_str());
        // Basic goes with the request; digest needs the server's nonce, which curl fetches.
        const unsigned long method = m_CredentialMethod == AuthenticationMethod::kHTTPBasic    ? CURLAUTH_BASIC
                                     : m_CredentialMethod == AuthenticationMethod::kHTTPDigest ? CURLAUTH_DIGEST
                                                                                               : CURLAUTH_ANY;
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(method));
        transfer.authenticating = true;
    }

    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) -> size_t {
            auto& t = *static_cast<Transfer*>(user);
            NSURLConnection& self = *t.connection;
            if (self.m_Cancelled.load())
                return 0;
            if (t.response == nullptr && t.action == Transfer::Action::kDeliver) {
                // A body without a header end (HTTP/0.9-like) still gets its response first.
                t.response = std::make_shared<NSHTTPURLResponse>(t.request->URL(), t.status, t.headers);
                self.m_Delegate->connectionDidReceiveResponse(self, t.response);
            }
            if (t.action == Transfer::Action::kChallenge && t.authenticating)
                return size * count;
            if (t.action != Transfer::Action::kDeliver) {
                t.stoppedByUs = true;
                return 0;
            }
            if (!self.m_Cancelled.load())
                self.m_Delegate->connectionDidReceiveData(self, data, size * count);
            return size * count;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(
        curl, CURLOPT_XFERINFOFUNCTION,
        +[](void* user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow) -> int {
            auto& t = *static_cast<Transfer*>(user);
            NSURLConnection& self = *t.connection;
            if (self.m_Cancelled.load())
                return 1;
            if (ulnow > t.lastUploaded) {
                const int64_t written = ulnow - t.lastUploaded;
                t.lastUploaded = ulnow;
                self.m_Delegate->connectionDidSendBodyData(self, written, ulnow, ultotal);
            }
            return 0;
        });
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

    // The end of the headers decides what happens with the body; curl calls the header
    // function for the blank line before any body byte, so the decision is made there.
    struct Decider
    {
        static size_t OnHeaderAndDecide(char* data, size_t size, size_t count, void* user)
        {
            auto& t = *static_cast<Transfer*>(user);
            const size_t result = OnHeader(data, size, count, user);
            if (result == 0 || !t.headersDone || t.response != nullptr || t.action != Transfer::Action::kDeliver)
                return result;
            NSURLConnection& self = *t.connection;
            if (IsRedirectStatus(t.status) && t.headers.Find("Location") != nullptr) {
                t.action = Transfer::Action::kRedirect;
            } else if (t.status == 401 && t.headers.Find("WWW-Authenticate") != nullptr && !self.m_DeliverChallenges) {
                t.action = Transfer::Action::kChallenge;
            } else {
                t.response = std::make_shared<NSHTTPURLResponse>(t.request->URL(), t.status, t.headers);
                if (!self.m_Cancelled.load())
                    self.m_Delegate->connectionDidReceiveResponse(self, t.response);
            }
            return result;
        }
    };
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Decider::OnHeaderAndDecide);

    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headerList);
    curl_easy_cleanup(curl);

    if (m_Cancelled.load())
        return Outcome::kDone;
    if (transfer.headersTooLarge) {
        Fail(kURLErrorBadServerResponse, "The response headers are too large.");
        return Outcome::kDone;
    }
    if (code != CURLE_OK && !(transfer.stoppedByUs && code == CURLE_WRITE_ERROR)) {
        switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            Fail(kURLErrorTimedOut, "The request timed out.");
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
            Fail(kURLErrorCannotFindHost, "A server with the specified hostname could not be found.");
            break;
        case CURLE_COULDNT_CONNECT:
            Fail(kURLErrorCannotConnectToHost, "Could not connect to the server.");
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
            Fail(kURLErrorServerCertificateUntrusted, "The certificate for this server is invalid.");
            break;
        case CURLE_SSL_CONNECT_ERROR:
            Fail(kURLErrorSecureConnectionFailed,
                 "An SSL error has occurred and a secure connection to the server cannot be made.");
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
            Fail(kURLErrorUnsupportedURL, "unsupported URL");
            break;
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
            Fail(kURLErrorNetworkConnectionLost, "The network connection was lost.");
            break;
        default:
            Fail(kURLErrorUnknown, curl_easy_strerror(code));
            break;
        }
        return Outcome::kDone;
    }

    if (transfer.action == Transfer::Action::kRedirect) {
        auto redirectResponse = std::make_shared<NSHTTPURLResponse>(url, transfer.status, transfer.headers);
        if (++redirects > kMaxRedirects) {
            Fail(kURLErrorHTTPTooManyRedirects, "too many HTTP redirects");
            return Outcome::kDone;
        }
        std::shared_ptr<NSURL> next =
            NSURL::URLWithString(ResolveReference(target, *transfer.headers.Find("Location")));
        if (next == nullptr || (next->scheme() != "http" && next->scheme() != "https")) {
            Fail(kURLErrorUnsupportedURL, "unsupported URL");
            return Outcome::kDone;
        }
        auto proposed = std::make_shared<NSMutableURLRequest>(*request);
        proposed->setURL(next);
        // An authorization the caller set by hand is as much a credential as the
        // connection's own: it goes no further than the scheme, host and port it was set for.
        if (!SameServer(*next, *url))
            proposed->allHTTPHeaderFields().Remove("Authorization");
        // A see-other, and a moved or found answer to a POST, continue as a GET.
        if (transfer.status == 303 ||
            ((transfer.status == 301 || transfer.status == 302) && request->HTTPMethod() == "POST")) {
            proposed->setHTTPMethod("GET");
            proposed->setHTTPBody({});
            proposed->allHTTPHeaderFields().Remove("Content-Length");
        }
        std::shared_ptr<NSMutableURLRequest> chosen =
            m_Delegate->connectionWillSendRequest(*this, proposed, redirectResponse);
        if (chosen == nullptr || m_Cancelled.load())
            return Outcome::kDone;
        m_Request = chosen;
        return Outcome::kRetry;
    }

    if (transfer.action == Transfer::Action::kChallenge) {
        NSURLProtectionSpace space;
        space.protocol = url->scheme();
        space.host = url->host();
        space.port = url->effectivePort();
        const std::string* authenticate = transfer.headers.Find("WWW-Authenticate");
        const std::string original = authenticate != nullptr ? *authenticate : std::string();
        const std::string scheme = Lower(Trim(original));
        space.authenticationMethod = scheme.compare(0, 5, "basic") == 0    ? AuthenticationMethod::kHTTPBasic
                                     : scheme.compare(0, 6, "digest") == 0 ? AuthenticationMethod::kHTTPDigest
                                                                           : AuthenticationMethod::kOther;
        const size_t realm = Lower(original).find("realm=\"");
        if (realm != std::string::npos) {
            const size_t start = realm + 7;
            const size_t end = original.find('"', start);
            if (end != std::string::npos)
                space.realm = original.substr(start, end - start);
        }
        NSURLAuthenticationChallenge challenge(space, challenges);
        ++challenges;
        m_Delegate->connectionWillSendRequestForAuthenticationChallenge(*this, challenge);
        if (m_Cancelled.load())
            return Outcome::kDone;
        switch (challenge.answer()) {
        case NSURLAuthenticationChallenge::Answer::kCredential:
            haveCredential = true;
            credentialUser = challenge.credentialUser();
            credentialPassword = challenge.credentialPassword();
            m_CredentialMethod = space.authenticationMethod;
            return Outcome::kRetry;
        case NSURLAuthenticationChallenge::Answer::kCancel:
            Fail(kURLErrorUserCancelledAuthentication, "cancelled");
            return Outcome::kDone;
        default:
            // Without a credential the 401 itself is the answer: it is fetched again and
            // delivered as any other response.
            haveCredential = false;
            m_DeliverChallenges = true;
            return Outcome::kRetry;
        }
    }

    if (transfer.response == nullptr) {
        // A response that ended before its headers did (nothing but a status line).
        transfer.response = std::make_shared<NSHTTPURLResponse>(url, transfer.status, transfer.headers);
        m_Delegate->connectionDidReceiveResponse(*this, transfer.response);
    }
    if (!m_Cancelled.load())
        m_Delegate->connectionDidFinishLoading(*this);
    return Outcome::kDone;
}

// ---------------------------------------------------------------- operation queues

NSOperationQueue::NSOperationQueue(std::string name, int maxConcurrentOperationCount)
    : m_Name(std::move(name)), m_MaxConcurrent(std::max(1, maxConcurrentOperationCount))
{
}

NSOperationQueue::~NSOperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Wake.notify_all();
    for (std::thread& thread : m_Threads)
        thread.join();
}

void NSOperationQueue::addOperationWithBlock(std::function<void()> block)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Blocks.push_back(std::move(block));
    if (m_Idle == 0 && static_cast<int>(m_Threads.size()) < m_MaxConcurrent)
        m_Threads.emplace_back(&NSOperationQueue::WorkerMain, this);
    else
        m_Wake.notify_one();
}

NSOperationQueue* NSOperationQueue::currentQueue()
{
    return t_CurrentQueue;
}

void NSOperationQueue::WorkerMain()
{
    t_CurrentQueue = this;
    // The queue's threads carry its name (the system keeps 15 characters).
    pthread_setname_np(pthread_self(), m_Name.substr(0, 15).c_str());
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        while (m_Blocks.empty() && !m_Stopping) {
            ++m_Idle;
            m_Wake.wait(lock);
            --m_Idle;
        }
        if (m_Blocks.empty())
            return;
        std::function<void()> block = std::move(m_Blocks.front());
        m_Blocks.pop_front();
        lock.unlock();
        block();
        lock.lock();
    }
}
