// The phone's URL loading kit, the part the shell's web requests use: URLs, mutable
// requests, HTTP responses, errors, authentication challenges, connections that report to
// a data delegate, and operation queues whose threads run them. Transfers go through
// libcurl; redirects and challenges are handed to the delegate as the kit does.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A parsed absolute URL. Parts that are absent are empty (port -1).
class NSURL
{
public:
    // Null when the text is not an absolute URL with a scheme.
    static std::shared_ptr<NSURL> URLWithString(const std::string& text);

    const std::string& absoluteString() const { return m_Text; }
    const std::string& scheme() const { return m_Scheme; }
    const std::string& user() const { return m_User; }
    const std::string& password() const { return m_Password; }
    bool hasUser() const { return m_HasUser; }
    const std::string& host() const { return m_Host; }
    int port() const { return m_Port; }
    const std::string& path() const { return m_Path; }
    // Without the "?" and the "#"; hasQuery/hasFragment tell an empty part from none.
    const std::string& query() const { return m_Query; }
    bool hasQuery() const { return m_HasQuery; }
    const std::string& fragment() const { return m_Fragment; }
    bool hasFragment() const { return m_HasFragment; }
    bool isFileURL() const;
    // The port the scheme uses when the URL names none (80, 443; -1 for others).
    int effectivePort() const;

private:
    std::string m_Text, m_Scheme, m_User, m_Password, m_Host, m_Path, m_Query, m_Fragment;
    int m_Port = -1;
    bool m_HasUser = false, m_HasQuery = false, m_HasFragment = false;
};

// Header fields in the order they were set; names compare without case.
class HeaderFields
{
public:
    // Replaces a field of the same name (keeping its place) or appends one.
    void Set(const std::string& name, const std::string& value);
    // Appends to a field of the same name with ", " (as the kit merges repeated fields).
    void Merge(const std::string& name, const std::string& value);
    const std::string* Find(const std::string& name) const;
    void Remove(const std::string& name);
    const std::vector<std::pair<std::string, std::string>>& Fields() const { return m_Fields; }

private:
    std::vector<std::pair<std::string, std::string>> m_Fields;
};

class NSMutableURLRequest
{
public:
    explicit NSMutableURLRequest(std::shared_ptr<NSURL> url) : m_URL(std::move(url)) {}

    const std::shared_ptr<NSURL>& URL() const { return m_URL; }
    void setURL(std::shared_ptr<NSURL> url) { m_URL = std::move(url); }
    const std::string& HTTPMethod() const { return m_Method; }
    void setHTTPMethod(const std::string& method) { m_Method = method; }
    HeaderFields& allHTTPHeaderFields() { return m_Headers; }
    const HeaderFields& allHTTPHeaderFields() const { return m_Headers; }
    void setValueForHTTPHeaderField(const std::string& value, const std::string& name) { m_Headers.Set(name, value); }
    const std::vector<uint8_t>& HTTPBody() const { return m_Body; }
    void setHTTPBody(std::vector<uint8_t> body) { m_Body = std::move(body); }
    // Seconds without any byte after which the transfer fails.
    double timeoutInterval() const { return m_Timeout; }
    void setTimeoutInterval(double seconds) { m_Timeout = seconds; }

private:
    std::shared_ptr<NSURL> m_URL;
    std::string m_Method = "GET";
    HeaderFields m_Headers;
    std::vector<uint8_t> m_Body;
    double m_Timeout = 60.0;
};

// A response; an HTTP one is an NSHTTPURLResponse.
class NSURLResponse
{
public:
    NSURLResponse(std::shared_ptr<NSURL> url, int64_t expectedContentLength)
        : m_URL(std::move(url)), m_ExpectedLength(expectedContentLength)
    {
    }
    virtual ~NSURLResponse() = default;
    // False for the base class: a response "of exactly" the HTTP class answers true.
    virtual bool isHTTPResponse() const { return false; }

    const std::shared_ptr<NSURL>& URL() const { return m_URL; }
    // -1 when the response gives no length.
    int64_t expectedContentLength() const { return m_ExpectedLength; }

private:
    std::shared_ptr<NSURL> m_URL;
    int64_t m_ExpectedLength;
};

class NSHTTPURLResponse : public NSURLResponse
{
public:
    NSHTTPURLResponse(std::shared_ptr<NSURL> url, int64_t statusCode, HeaderFields headers);
    bool isHTTPResponse() const override { return true; }

    int64_t statusCode() const { return m_Status; }
    const HeaderFields& allHeaderFields() const { return m_Headers; }
    // The standard reason phrase of a status, in lower case ("not found"); "server error"
    // or the like for codes without one.
    static std::string localizedStringForStatusCode(int64_t code);

private:
    int64_t m_Status;
    HeaderFields m_Headers;
};

// Error codes the connection fails with (the kit's own numbers).
enum URLErrorCode : int64_t
{
    kURLErrorUnknown = -1,
    kURLErrorCancelled = -999,
    kURLErrorBadURL = -1000,
    kURLErrorTimedOut = -1001,
    kURLErrorUnsupportedURL = -1002,
    kURLErrorCannotFindHost = -1003,
    kURLErrorCannotConnectToHost = -1004,
    kURLErrorNetworkConnectionLost = -1005,
    kURLErrorHTTPTooManyRedirects = -1007,
    kURLErrorBadServerResponse = -1011,
    kURLErrorUserCancelledAuthentication = -1012,
    kURLErrorFileDoesNotExist = -1100,
    kURLErrorSecureConnectionFailed = -1200,
    kURLErrorServerCertificateUntrusted = -1202,
};

struct NSError
{
    int64_t code = 0;
    std::string localizedDescription;
    // Empty when the error gives no reason.
    std::string localizedFailureReason;
};

enum class AuthenticationMethod
{
    kServerTrust,
    kHTTPBasic,
    kHTTPDigest,
    kOther,
};

// Where a challenge comes from.
struct NSURLProtectionSpace
{
    std::string protocol; // the scheme, lower case
    std::string host;
    int port = -1;
    std::string realm;
    AuthenticationMethod authenticationMethod = AuthenticationMethod::kOther;
};

enum class NSURLCredentialPersistence
{
    kNone,
    kForSession,
    kPermanent,
};

// One challenge; the delegate answers it exactly once through one of the last four calls.
class NSURLAuthenticationChallenge
{
public:
    enum class Answer
    {
        kNone,
        kCredential,
        kCancel,
        kDefaultHandling,
        kContinueWithoutCredential,
    };

    NSURLAuthenticationChallenge(NSURLProtectionSpace space, int previousFailureCount)
        : m_Space(std::move(space)), m_PreviousFailureCount(previousFailureCount)
    {
    }
    const NSURLProtectionSpace& protectionSpace() const { return m_Space; }
    int previousFailureCount() const { return m_PreviousFailureCount; }

    void useCredential(const std::string& user, const std::string& password, NSURLCredentialPersistence persistence);
    void cancelAuthenticationChallenge() { m_Answer = Answer::kCancel; }
    void performDefaultHandlingForAuthenticationChallenge() { m_Answer = Answer::kDefaultHandling; }
    void continueWithoutCredentialForAuthenticationChallenge() { m_Answer = Answer::kContinueWithoutCredential; }

    Answer answer() const { return m_Answer; }
    const std::string& credentialUser() const { return m_User; }
    const std::string& credentialPassword() const { return m_Password; }

private:
    NSURLProtectionSpace m_Space;
    int m_PreviousFailureCount;
    Answer m_Answer = Answer::kNone;
    std::string m_User, m_Password;
};

class NSURLConnection;

// What a connection reports, on the thread that runs it.
class NSURLConnectionDataDelegate
{
public:
    virtual ~NSURLConnectionDataDelegate() = default;
    // Returns the request to send for a redirect (null stops the connection without
    // further report); called with a null redirect response before the first request.
    virtual std::shared_ptr<NSMutableURLRequest>
    connectionWillSendRequest(NSURLConnection& connection, std::shared_ptr<NSMutableURLRequest> request,
                              const std::shared_ptr<NSURLResponse>& redirectResponse) = 0;
    virtual void connectionDidReceiveResponse(NSURLConnection& connection,
                                              const std::shared_ptr<NSURLResponse>& response) = 0;
    virtual void connectionDidReceiveData(NSURLConnection& connection, const void* bytes, size_t length) = 0;
    virtual void connectionDidFailWithError(NSURLConnection& connection, const NSError& error) = 0;
    virtual void connectionDidFinishLoading(NSURLConnection& connection) = 0;
    virtual void connectionDidSendBodyData(NSURLConnection& connection, int64_t bytesWritten, int64_t totalBytesWritten,
                                           int64_t totalBytesExpectedToWrite) = 0;
    virtual void connectionWillSendRequestForAuthenticationChallenge(NSURLConnection& connection,
                                                                     NSURLAuthenticationChallenge& challenge) = 0;
};

// One transfer of a request. Made not started; `start` then `RunUntilDone` on the thread
// that is to receive the delegate's calls (the kit's run loop of that thread).
class NSURLConnection
{
public:
    NSURLConnection(std::shared_ptr<NSMutableURLRequest> request, NSURLConnectionDataDelegate* delegate);
    ~NSURLConnection();
    NSURLConnection(const NSURLConnection&) = delete;
    NSURLConnection& operator=(const NSURLConnection&) = delete;

    void start() { m_Started = true; }
    // Runs the transfer with its redirects and challenges; returns once the delegate has
    // heard the end (finish or failure), or at once after `cancel`.
    void RunUntilDone();
    // May be called from any thread: the transfer stops at its next progress check and
    // the delegate hears nothing more.
    void cancel() { m_Cancelled.store(true); }
    bool isCancelled() const { return m_Cancelled.load(); }

    // The largest number of redirects followed before the connection fails.
    static constexpr int kMaxRedirects = 16;
    // Response headers above this many bytes fail the connection.
    static constexpr size_t kMaxHeaderBytes = 100 * 1024;

    // The state of one running transfer (the implementation's).
    struct Transfer;

private:
    enum class Outcome
    {
        kDone,
        kRetry,
    };
    Outcome RunHTTP(const std::shared_ptr<NSMutableURLRequest>& request, int& redirects, int& challenges,
                    std::string& credentialUser, std::string& credentialPassword, bool& haveCredential);
    void RunFile(const std::shared_ptr<NSMutableURLRequest>& request);
    void Fail(int64_t code, const std::string& text);

    std::shared_ptr<NSMutableURLRequest> m_Request;
    NSURLConnectionDataDelegate* m_Delegate;
    std::atomic<bool> m_Cancelled{false};
    bool m_Started = false;
    // Set once a challenge was left unanswered: later 401s are plain responses.
    bool m_DeliverChallenges = false;
    AuthenticationMethod m_CredentialMethod = AuthenticationMethod::kOther;
};

// The CA bundle that server certificates are checked against: empty is the system's
// store. Tests point it at a CA of their own.
void URLConnectionSetCAFile(const std::string& path);
std::string URLConnectionGetCAFile();

// A queue of blocks run on threads of its own, at most `maxConcurrentOperationCount` at
// once. Threads start on demand and the destructor waits for every queued block.
class NSOperationQueue
{
public:
    NSOperationQueue(std::string name, int maxConcurrentOperationCount);
    ~NSOperationQueue();
    NSOperationQueue(const NSOperationQueue&) = delete;
    NSOperationQueue& operator=(const NSOperationQueue&) = delete;

    const std::string& name() const { return m_Name; }
    int maxConcurrentOperationCount() const { return m_MaxConcurrent; }
    void addOperationWithBlock(std::function<void()> block);
    // The queue whose thread runs the caller, or null.
    static NSOperationQueue* currentQueue();

private:
    void WorkerMain();

    std::string m_Name;
    int m_MaxConcurrent;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<std::function<void()>> m_Blocks;
    std::vector<std::thread> m_Threads;
    int m_Idle = 0;
    bool m_Stopping = false;
};

// The condition the shell's waiter blocks on: a mutex and a condition variable.
class NSCondition
{
public:
    void lock() { m_Mutex.lock(); }
    void unlock() { m_Mutex.unlock(); }
    // Call with the lock held.
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex, std::adopt_lock);
        m_Condition.wait(lock);
        lock.release();
    }
    void broadcast() { m_Condition.notify_all(); }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
};
