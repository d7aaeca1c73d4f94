// The shell's side of the engine's web requests: a connection delegate per request that
// hands everything the URL connection reports straight to the engine request (through the
// WWWReport* functions), the request factory, the two operation queues the connections run
// on, and the plain functions through which the engine drives a connection.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/uikit/ObjCRuntime.h"
#include "Platform/urlconnection/URLConnection.h"

// The header dictionary the engine fills before it creates a connection.
typedef HeaderFields ShellDictionary;

class VorlaWWWConnectionDelegate : public NSObject, public NSURLConnectionDataDelegate
{
public:
    // A new delegate (one reference, the caller's) of the class named by
    // gVorlaWWWConnectionDelegateClass, which must be this class or one derived from it.
    static VorlaWWWConnectionDelegate* newDelegateWithURL(std::shared_ptr<NSURL> url, void* udata);
    static VorlaWWWConnectionDelegate* newDelegateWithCStringURL(const char* url, void* udata);
    // The request of the provider class named by gVorlaWWWRequestProviderClass.
    static std::shared_ptr<NSMutableURLRequest> newRequestForHTTPMethod(const char* method, std::shared_ptr<NSURL> url,
                                                                        const ShellDictionary* headers);
    // Registers this class and the self-signed-certificate one with the object runtime.
    static void RegisterClasses();

    void initWithURL(std::shared_ptr<NSURL> url, void* udata);
    // Stores the URL's user and password and returns the URL without them.
    std::shared_ptr<NSURL> extractUserPassFromUrl(const std::shared_ptr<NSURL>& url);
    void abort();
    void cleanup();
    void handleResponse(const std::shared_ptr<NSURLResponse>& response);
    // Clears the request and the condition, then wakes whoever waits on the condition.
    void finish();
    // A subclass answers a (non server-trust) challenge itself by returning true.
    virtual bool handleAuthenticationChallenge(NSURLConnection& connection, NSURLAuthenticationChallenge& challenge);

    // The URL connection's reports.
    std::shared_ptr<NSMutableURLRequest>
    connectionWillSendRequest(NSURLConnection& connection, std::shared_ptr<NSMutableURLRequest> request,
                              const std::shared_ptr<NSURLResponse>& redirectResponse) override;
    void connectionDidReceiveResponse(NSURLConnection& connection,
                                      const std::shared_ptr<NSURLResponse>& response) override;
    void connectionDidReceiveData(NSURLConnection& connection, const void* bytes, size_t length) override;
    void connectionDidFailWithError(NSURLConnection& connection, const NSError& error) override;
    void connectionDidFinishLoading(NSURLConnection& connection) override;
    void connectionDidSendBodyData(NSURLConnection& connection, int64_t bytesWritten, int64_t totalBytesWritten,
                                   int64_t totalBytesExpectedToWrite) override;
    void connectionWillSendRequestForAuthenticationChallenge(NSURLConnection& connection,
                                                             NSURLAuthenticationChallenge& challenge) override;

    // Properties. The request, connection and condition change on the connection's thread
    // and are read on the engine's: they are kept under a lock of their own.
    // Null once the connection was cleaned up: the engine's record may be gone.
    void* udata() const;
    const std::shared_ptr<NSURL>& url() const { return m_URL; }
    const std::string& user() const { return m_User; }
    const std::string& password() const { return m_Password; }
    std::shared_ptr<NSMutableURLRequest> request() const;
    void setRequest(std::shared_ptr<NSMutableURLRequest> request);
    std::shared_ptr<NSURLConnection> connection() const;
    void setConnection(std::shared_ptr<NSURLConnection> connection);
    std::shared_ptr<NSCondition> condition() const;
    void setCondition(std::shared_ptr<NSCondition> condition);
    bool manuallyHandleRedirect() const { return m_ManuallyHandleRedirect.load(); }
    void setManuallyHandleRedirect(bool value) { m_ManuallyHandleRedirect.store(value); }
    bool shouldAbort() const { return m_ShouldAbort.load(); }
    void setShouldAbort(bool value) { m_ShouldAbort.store(value); }
    int retryCount() const { return m_RetryCount; }
    int64_t status() const { return m_Status; }

    // References: the caller's, and the running connection's while it runs.
    void retain() { m_References.fetch_add(1); }
    void release();

private:
    // Runs one report to the engine's record under the report lock, and only while the
    // record is there: `cleanup` clears it under the same lock, so it waits for a report
    // in progress and no report starts after it. Recursive: a completion handler that
    // destroys the connection from inside its report gets through.
    template <typename Report> void ReportToEngine(Report&& report);

    // The engine's record; guarded by m_ReportMutex.
    void* m_Udata = nullptr;
    mutable std::recursive_mutex m_ReportMutex;
    mutable std::mutex m_StateMutex;
    std::shared_ptr<NSMutableURLRequest> m_Request;
    std::shared_ptr<NSURLConnection> m_Connection;
    std::shared_ptr<NSURL> m_URL;
    std::string m_User;
    std::string m_Password;
    std::string m_ResponseHeader;
    int64_t m_Status = 200;
    uint64_t m_EstimatedLength = 0;
    uint64_t m_DataReceived = 0;
    int m_RetryCount = 0;
    std::atomic<bool> m_ShouldAbort{false};
    std::atomic<bool> m_ManuallyHandleRedirect{false};
    std::shared_ptr<NSCondition> m_Condition;
    std::atomic<int> m_References{1};
};

// Answers every challenge that reaches it as the base class does (server-trust challenges
// never reach it).
class VorlaWWWConnectionSelfSignedCertDelegate : public VorlaWWWConnectionDelegate
{
public:
    bool handleAuthenticationChallenge(NSURLConnection& connection, NSURLAuthenticationChallenge& challenge) override;
};

// Makes the requests of new connections.
class VorlaWWWRequestProvider
{
public:
    virtual ~VorlaWWWRequestProvider() = default;
    virtual std::shared_ptr<NSMutableURLRequest>
    allocRequestForHTTPMethod(const char* method, std::shared_ptr<NSURL> url, const ShellDictionary* headers) = 0;
};

// The default: a request with the URL, the method and every header field.
class VorlaWWWRequestDefaultProvider : public VorlaWWWRequestProvider
{
public:
    std::shared_ptr<NSMutableURLRequest> allocRequestForHTTPMethod(const char* method, std::shared_ptr<NSURL> url,
                                                                   const ShellDictionary* headers) override;
};

// Makes a provider class known under a name (the default one is known from the start).
void RegisterWWWRequestProvider(const char* name, VorlaWWWRequestProvider* provider);

// The class names new connections use; an application may point them at its own classes.
extern const char* gVorlaWWWConnectionDelegateClass;
extern const char* gVorlaWWWRequestProviderClass;
// The reverse-domain prefix of the operation queues' names.
extern const char* gVorlaWWWQueuePrefix;

// The plain-function interface of the engine's web request.
VorlaWWWConnectionDelegate* WWWCreateConnection(void* request, const char* method, const ShellDictionary* headers,
                                                const char* url);
void WWWStartConnection(VorlaWWWConnectionDelegate* delegate, const void* body, uint64_t length, bool wait,
                        uint64_t timeoutSeconds);
void WWWWaitForConnection(VorlaWWWConnectionDelegate* delegate);
bool WWWConnectionIsDone(VorlaWWWConnectionDelegate* delegate);
void WWWAbortConnection(VorlaWWWConnectionDelegate* delegate);
void WWWDestroyConnection(VorlaWWWConnectionDelegate* delegate);
// A new empty header dictionary; WWWCreateConnection takes it over (and frees it).
ShellDictionary* ShellNewDictionary(int capacity);
void ShellDictionarySetString(ShellDictionary* dictionary, const char* key, const char* value);
// Frees a dictionary that was not given to WWWCreateConnection.
void ShellReleaseDictionary(ShellDictionary* dictionary);

// The two queues (made on the first start; null before).
NSOperationQueue* WWWGetWebOperationQueue();
NSOperationQueue* WWWGetFileOperationQueue();
