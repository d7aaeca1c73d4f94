#include "Classes/Vorla/WWWConnection.h"

#include <cctype>
#include <map>
#include <mutex>

#include "Platform/system/ProcessorCount.h"
#include "Platform/uikit/Foundation.h"
#include "Runtime/network/web/WWWTransport.h"

const char* gVorlaWWWConnectionDelegateClass = "VorlaWWWConnectionDelegate";
const char* gVorlaWWWRequestProviderClass = "VorlaWWWRequestDefaultProvider";
const char* gVorlaWWWQueuePrefix = "com.vorla.player";

namespace {

const char* const kDelegateClassName = "VorlaWWWConnectionDelegate";

ObjCClass* s_DelegateClass = nullptr;

NSObject* AllocateConnectionDelegate(ObjCClass*)
{
    return new VorlaWWWConnectionDelegate();
}

NSObject* AllocateSelfSignedDelegate(ObjCClass*)
{
    return new VorlaWWWConnectionSelfSignedCertDelegate();
}

std::mutex& ProviderMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, VorlaWWWRequestProvider*>& Providers()
{
    static auto* providers = [] {
        auto* table = new std::map<std::string, VorlaWWWRequestProvider*>();
        static VorlaWWWRequestDefaultProvider defaultProvider;
        (*table)["VorlaWWWRequestDefaultProvider"] = &defaultProvider;
        return table;
    }();
    return *providers;
}

std::once_flag s_QueuesOnce;
NSOperationQueue* s_WebQueue = nullptr;
NSOperationQueue* s_FileQueue = nullptr;

void CreateQueues()
{
    std::call_once(s_QueuesOnce, [] {
        const int processors = std::max(1, static_cast<int>(GetProcessorCount()));
        const std::string prefix = gVorlaWWWQueuePrefix != nullptr ? gVorlaWWWQueuePrefix : "";
        // The queues live as long as the process: connections may still run at exit.
        s_WebQueue = new NSOperationQueue(prefix + ".WebOperationQueue", processors * 5);
        s_FileQueue = new NSOperationQueue(prefix + ".FileOperationQueue", processors);
    });
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------- delegate

void VorlaWWWConnectionDelegate::RegisterClasses()
{
    if (s_DelegateClass != nullptr)
        return;
    ObjCRegisterClass("NSObject", nullptr);
    s_DelegateClass = ObjCRegisterClass(kDelegateClassName, "NSObject", &AllocateConnectionDelegate);
    ObjCRegisterClass("VorlaWWWConnectionSelfSignedCertDelegate", kDelegateClassName, &AllocateSelfSignedDelegate);
}

VorlaWWWConnectionDelegate* VorlaWWWConnectionDelegate::newDelegateWithURL(std::shared_ptr<NSURL> url, void* udata)
{
    RegisterClasses();
    ObjCClass* cls = ObjCGetClass(gVorlaWWWConnectionDelegateClass != nullptr ? gVorlaWWWConnectionDelegateClass : "");
    const ObjCClass* base = cls;
    while (base != nullptr && base != s_DelegateClass)
        base = ObjCClassGetSuperclass(base);
    if (base == nullptr)
        NSAssertionFailure("You MUST subclass VorlaWWWConnectionDelegate");
    auto* delegate = static_cast<VorlaWWWConnectionDelegate*>(ObjCCreateInstance(cls));
    delegate->initWithURL(std::move(url), udata);
    return delegate;
}

VorlaWWWConnectionDelegate* VorlaWWWConnectionDelegate::newDelegateWithCStringURL(const char* url, void* udata)
{
    return newDelegateWithURL(NSURL::URLWithString(url != nullptr ? url : ""), udata);
}

std::shared_ptr<NSMutableURLRequest> VorlaWWWConnectionDelegate::newRequestForHTTPMethod(const char* method,
                                                                                         std::shared_ptr<NSURL> url,
                                                                                         const ShellDictionary* headers)
{
    VorlaWWWRequestProvider* provider = nullptr;
    {
        std::lock_guard<std::mutex> lock(ProviderMutex());
        auto found = Providers().find(gVorlaWWWRequestProviderClass != nullptr ? gVorlaWWWRequestProviderClass : "");
        if (found != Providers().end())
            provider = found->second;
    }
    if (provider == nullptr)
        NSAssertionFailure("You MUST implement VorlaWWWRequestProvider protocol");
    return provider->allocRequestForHTTPMethod(method, std::move(url), headers);
}

void VorlaWWWConnectionDelegate::initWithURL(std::shared_ptr<NSURL> url, void* udata)
{
    m_RetryCount = 0;
    if (url != nullptr && url->hasUser())
        url = extractUserPassFromUrl(url);
    m_URL = std::move(url);
    {
        std::lock_guard<std::recursive_mutex> lock(m_ReportMutex);
        m_Udata = udata;
    }
    if (m_URL != nullptr && m_URL->scheme() == "http")
        NSLog("You are using download over http. Currently vorla adds NSAllowsArbitraryLoads to Info.plist to "
              "simplify transition, but it will be removed soon. Please consider updating to https.");
}

std::shared_ptr<NSURL> VorlaWWWConnectionDelegate::extractUserPassFromUrl(const std::shared_ptr<NSURL>& url)
{
    m_User = url->user();
    m_Password = url->password();
    std::string text = url->scheme() + "://" + url->host();
    if (url->port() >= 0)
        text += ":" + std::to_string(url->port());
    text += url->path();
    if (url->hasQuery())
        text += "?" + url->query();
    if (url->hasFragment())
        text += "#" + url->fragment();
    std::shared_ptr<NSURL> stripped = NSURL::URLWithString(text);
    return stripped != nullptr ? stripped : url;
}

void* VorlaWWWConnectionDelegate::udata() const
{
    std::lock_guard<std::recursive_mutex> lock(m_ReportMutex);
    return m_Udata;
}

template <typename Report> void VorlaWWWConnectionDelegate::ReportToEngine(Report&& report)
{
    std::lock_guard<std::recursive_mutex> lock(m_ReportMutex);
    if (m_Udata != nullptr)
        report(m_Udata);
}

std::shared_ptr<NSMutableURLRequest> VorlaWWWConnectionDelegate::request() const
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    return m_Request;
}

void VorlaWWWConnectionDelegate::setRequest(std::shared_ptr<NSMutableURLRequest> request)
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    m_Request = std::move(request);
}

std::shared_ptr<NSURLConnection> VorlaWWWConnectionDelegate::connection() const
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    return m_Connection;
}

void VorlaWWWConnectionDelegate::setConnection(std::shared_ptr<NSURLConnection> connection)
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    m_Connection = std::move(connection);
}

std::shared_ptr<NSCondition> VorlaWWWConnectionDelegate::condition() const
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    return m_Condition;
}

void VorlaWWWConnectionDelegate::setCondition(std::shared_ptr<NSCondition> condition)
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    m_Condition = std::move(condition);
}

void VorlaWWWConnectionDelegate::release()
{
    if (m_References.fetch_sub(1) == 1)
        delete this;
}

void VorlaWWWConnectionDelegate::finish()
{
    std::shared_ptr<NSCondition> condition;
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        m_Request = nullptr;
        condition = std::move(m_Condition);
        m_Condition = nullptr;
    }
    if (condition != nullptr) {
        condition->lock();
        condition->broadcast();
        condition->unlock();
    }
}

void VorlaWWWConnectionDelegate::abort()
{
    finish();
    if (std::shared_ptr<NSURLConnection> running = connection())
        running->cancel();
}

void VorlaWWWConnectionDelegate::cleanup()
{
    if (std::shared_ptr<NSURLConnection> running = connection())
        running->cancel();
    {
        // Waits for a report in progress; the connection's thread reports nothing after.
        std::lock_guard<std::recursive_mutex> lock(m_ReportMutex);
        m_Udata = nullptr;
    }
    std::lock_guard<std::mutex> lock(m_StateMutex);
    m_Condition = nullptr;
    m_Connection = nullptr;
    m_Request = nullptr;
}

void VorlaWWWConnectionDelegate::handleResponse(const std::shared_ptr<NSURLResponse>& response)
{
    m_Status = 200;
    const char* header = nullptr;
    if (response != nullptr && response->isHTTPResponse()) {
        const auto& http = static_cast<const NSHTTPURLResponse&>(*response);
        m_Status = http.statusCode();
        const std::string statusText = NSHTTPURLResponse::localizedStringForStatusCode(m_Status);
        m_ResponseHeader.clear();
        m_ResponseHeader.reserve(1024);
        m_ResponseHeader += "Status: HTTP/1.1 " + std::to_string(m_Status) + " " + statusText + "\n";
        for (const auto& field : http.allHeaderFields().Fields())
            m_ResponseHeader += field.first + ": " + field.second + "\n";
        header = m_ResponseHeader.c_str();
        const int64_t expected = http.expectedContentLength();
        m_EstimatedLength = expected > 0 && !(m_Status >= 300 && m_Status < 400) ? static_cast<uint64_t>(expected) : 0;
        m_DataReceived = 0;
        if (m_Status >= 400)
            ReportToEngine([&](void* udata) { WWWReportStatus(udata, m_Status, statusText.c_str()); });
    }
    ReportToEngine([&](void* udata) { WWWReportResponse(udata, m_Status, m_EstimatedLength, header); });
}

std::shared_ptr<NSMutableURLRequest>
VorlaWWWConnectionDelegate::connectionWillSendRequest(NSURLConnection& connection,
                                                      std::shared_ptr<NSMutableURLRequest> request,
                                                      const std::shared_ptr<NSURLResponse>& redirectResponse)
{
    if (redirectResponse == nullptr || !manuallyHandleRedirect())
        return request;
    // The engine sees the redirect itself instead of its target.
    if (redirectResponse->isHTTPResponse()) {
        const auto& http = static_cast<const NSHTTPURLResponse&>(*redirectResponse);
        HeaderFields headers = http.allHeaderFields();
        headers.Set("Location", request->URL()->absoluteString());
        handleResponse(std::make_shared<NSHTTPURLResponse>(http.URL(), http.statusCode(), headers));
    } else {
        handleResponse(redirectResponse);
    }
    finish();
    connection.cancel();
    return nullptr;
}

void VorlaWWWConnectionDelegate::connectionDidReceiveResponse(NSURLConnection&,
                                                              const std::shared_ptr<NSURLResponse>& response)
{
    handleResponse(response);
}

void VorlaWWWConnectionDelegate::connectionDidReceiveData(NSURLConnection&, const void* bytes, size_t length)
{
    m_DataReceived += length;
    ReportToEngine([&](void* udata) { WWWReportReceivedData(udata, bytes, length, m_EstimatedLength); });
}

void VorlaWWWConnectionDelegate::connectionDidFailWithError(NSURLConnection&, const NSError& error)
{
    ReportToEngine([&](void* udata) {
        WWWReportStatus(udata, error.code, error.localizedDescription.c_str());
        WWWReportFinished(udata);
    });
    finish();
}

void VorlaWWWConnectionDelegate::connectionDidFinishLoading(NSURLConnection&)
{
    ReportToEngine([](void* udata) { WWWReportFinished(udata); });
    finish();
}

void VorlaWWWConnectionDelegate::connectionDidSendBodyData(NSURLConnection&, int64_t, int64_t totalBytesWritten,
                                                           int64_t totalBytesExpectedToWrite)
{
    ReportToEngine([&](void* udata) {
        WWWReportSentData(udata, static_cast<uint64_t>(totalBytesWritten),
                          static_cast<uint64_t>(totalBytesExpectedToWrite));
    });
}

bool VorlaWWWConnectionDelegate::handleAuthenticationChallenge(NSURLConnection&, NSURLAuthenticationChallenge&)
{
    return false;
}

void VorlaWWWConnectionDelegate::connectionWillSendRequestForAuthenticationChallenge(
    NSURLConnection& connection, NSURLAuthenticationChallenge& challenge)
{
    const NSURLProtectionSpace& space = challenge.protectionSpace();
    if (space.authenticationMethod == AuthenticationMethod::kServerTrust) {
        challenge.performDefaultHandlingForAuthenticationChallenge();
        return;
    }
    if (handleAuthenticationChallenge(connection, challenge))
        return;
    ++m_RetryCount;
    // The URL's credentials go once, and only to a challenge of the URL's own host and
    // port over https: never in the clear, and never to a host a redirect led to.
    const bool ownServer = m_URL != nullptr && m_URL->scheme() == "https" && space.protocol == "https" &&
                           EqualNoCase(space.host, m_URL->host()) && space.port == m_URL->effectivePort();
    if (m_RetryCount == 1 && ownServer && !m_User.empty() && !m_Password.empty()) {
        challenge.useCredential(m_User, m_Password, NSURLCredentialPersistence::kNone);
        return;
    }
    challenge.cancelAuthenticationChallenge();
}

bool VorlaWWWConnectionSelfSignedCertDelegate::handleAuthenticationChallenge(NSURLConnection& connection,
                                                                             NSURLAuthenticationChallenge& challenge)
{
    return VorlaWWWConnectionDelegate::handleAuthenticationChallenge(connection, challenge);
}

// ---------------------------------------------------------------- request providers

std::shared_ptr<NSMutableURLRequest>
VorlaWWWRequestDefaultProvider::allocRequestForHTTPMethod(const char* method, std::shared_ptr<NSURL> url,
                                                          const ShellDictionary* headers)
{
    auto request = std::make_shared<NSMutableURLRequest>(std::move(url));
    request->setHTTPMethod(method != nullptr ? method : "GET");
    if (headers != nullptr)
        for (const auto& field : headers->Fields())
            request->setValueForHTTPHeaderField(field.second, field.first);
    return request;
}

void RegisterWWWRequestProvider(const char* name, VorlaWWWRequestProvider* provider)
{
    std::lock_guard<std::mutex> lock(ProviderMutex());
    Providers()[name] = provider;
}

// ---------------------------------------------------------------- plain functions

VorlaWWWConnectionDelegate* WWWCreateConnection(void* request, const char* method, const ShellDictionary* headers,
                                                const char* url)
{
    VorlaWWWConnectionDelegate* delegate = VorlaWWWConnectionDelegate::newDelegateWithCStringURL(url, request);
    delegate->setRequest(VorlaWWWConnectionDelegate::newRequestForHTTPMethod(method, delegate->url(), headers));
    delegate->setCondition(std::make_shared<NSCondition>());
    ShellReleaseDictionary(const_cast<ShellDictionary*>(headers));
    return delegate;
}

void WWWStartConnection(VorlaWWWConnectionDelegate* delegate, const void* body, uint64_t length, bool wait,
                        uint64_t timeoutSeconds)
{
    std::shared_ptr<NSMutableURLRequest> request = delegate->request();
    if (request == nullptr)
        return;
    if (body != nullptr && length != 0) {
        const auto* bytes = static_cast<const uint8_t*>(body);
        request->setHTTPBody(std::vector<uint8_t>(bytes, bytes + length));
        request->setValueForHTTPHeaderField(std::to_string(length), "Content-Length");
    }
    request->setTimeoutInterval(static_cast<double>(timeoutSeconds));
    CreateQueues();
    const bool isFile = request->URL() != nullptr && request->URL()->isFileURL();
    NSOperationQueue* queue = isFile ? s_FileQueue : s_WebQueue;
    // A waited request reports a redirect instead of following it: the delegate knows it
    // before the connection's thread can meet the first redirect.
    if (wait)
        delegate->setManuallyHandleRedirect(true);
    delegate->retain();
    queue->addOperationWithBlock([delegate] {
        // An abort before the block ran has already finished the delegate.
        if (std::shared_ptr<NSMutableURLRequest> pending = delegate->request()) {
            auto connection = std::make_shared<NSURLConnection>(pending, delegate);
            delegate->setConnection(connection);
            // An abort between the check and the store above must still stop the transfer.
            if (delegate->request() == nullptr)
                connection->cancel();
            connection->start();
            connection->RunUntilDone();
        }
        delegate->release();
    });
    if (wait)
        WWWWaitForConnection(delegate);
}

void WWWWaitForConnection(VorlaWWWConnectionDelegate* delegate)
{
    std::shared_ptr<NSCondition> condition = delegate->condition();
    if (condition == nullptr)
        return;
    condition->lock();
    while (delegate->request() != nullptr)
        condition->wait();
    condition->unlock();
}

bool WWWConnectionIsDone(VorlaWWWConnectionDelegate* delegate)
{
    return delegate->request() == nullptr;
}

void WWWAbortConnection(VorlaWWWConnectionDelegate* delegate)
{
    delegate->abort();
}

void WWWDestroyConnection(VorlaWWWConnectionDelegate* delegate)
{
    if (delegate == nullptr)
        return;
    delegate->cleanup();
    delegate->release();
}

ShellDictionary* ShellNewDictionary(int)
{
    return new ShellDictionary();
}

void ShellDictionarySetString(ShellDictionary* dictionary, const char* key, const char* value)
{
    if (dictionary != nullptr && key != nullptr)
        dictionary->Set(key, value != nullptr ? value : "");
}

void ShellReleaseDictionary(ShellDictionary* dictionary)
{
    delete dictionary;
}

NSOperationQueue* WWWGetWebOperationQueue()
{
    return s_WebQueue;
}

NSOperationQueue* WWWGetFileOperationQueue()
{
    return s_FileQueue;
}
