/*
 * Implements two Windows-style HTTP client families, a WinHTTP-like one and a WinINet-like one, on
 * top of CHttpTransfer. Every handle is a raw HttpObject pointer kept in a global set, and each
 * call checks that the handle is live and of the right family and kind before casting it. A
 * session passes its proxy choice to its connections, and a connection passes its host, port and
 * proxy choice to its requests. A request moves from kOpened through kSent to kReceived as the
 * send and receive calls wait on its transfer, and queries and reads need kReceived. WinINet
 * requests also take a per-server slot from a process-wide limiter before they start, and give it
 * back at end of body, on failure or on close.
 */
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/Http.h"
#include "platform/Text.h"
#include "platform/linux/HttpTransfer.h"

// What goes on the wire. Both families form the same request; the flags decide the scheme and
// the no-cache pair:
//
//   GET /dir/file%20name.exe HTTP/1.1\r\n   verb; path percent-encoded as UTF-8, "/" put in front
//   Host: example.com\r\n                    ":port" added when it is not the scheme's default
//   Accept: */*\r\n                          only with accept types (always "*/*" here)
//   Pragma: no-cache\r\n                     WinHTTP Refresh (0x100) or WinINet Reload (0x80000000)
//   Cache-Control: no-cache\r\n              the same flags, HTTP/1.1 requests only
//   Range:bytes=0-332\r\n                    every added header line, byte for byte, in order
//   \r\n
//
// No User-Agent, no Connection, no cookies, no body. HEAD goes out as libcurl's no-body request.
// Redirects are followed (10 at most) with the same added headers; a TLS request never follows
// one to plain HTTP. WinHTTP Secure (0x800000) and WinINet Secure (0x00800000) choose TLS.
namespace plat {

namespace detail {
// Every failure path below records its code through this before returning false or null; no
// success path calls it.
void SetLastHttpError(uint32_t code);
}

// Each handle remembers which family created it, and calls of one family reject handles of the
// other with IncorrectHandleType even though the objects are identical.
enum class HttpFamily
{
    kWinHttp,
    kWinInet,
};

// Decides which type FindKind may cast a handle to: kSession is a bare HttpObject, kConnection a
// Connection and kRequest a Request.
enum class HttpKind
{
    kSession,
    kConnection,
    kRequest,
};

// Base of every handle; HttpHandle values are pointers to these, so the virtual destructor lets
// Close delete a Connection or Request through the base pointer.
struct HttpObject
{
    HttpObject(HttpFamily f, HttpKind k) : family(f), kind(k) {}
    virtual ~HttpObject() = default;

    HttpFamily family;
    HttpKind kind;
    // Copied from session to connection to request and then handed to the transfer; it is false
    // for WinHTTP NoProxy and WinINet Direct sessions.
    bool useEnvProxy = true;
};

namespace {

using detail::CHttpTransfer;
using detail::HttpFailure;
using detail::SetLastHttpError;

// Initial and Reset values of the two per-server limits; the second one applies once a server has
// answered with HTTP/1.0.
constexpr uint32_t kDefaultMaxConnsPerServer = 2;
constexpr uint32_t kDefaultMaxConnsPer10Server = 4;

// Holds only the checked UTF-8 host and a nonzero port; nothing is resolved or connected until a
// request is sent.
struct Connection : HttpObject
{
    using HttpObject::HttpObject;
    std::string host;
    uint16_t port = 0;
};

struct Request : HttpObject
{
    using HttpObject::HttpObject;
    // Destroys the transfer first and then returns any slot it still holds.
    ~Request() override;

    // Moves forward only: WinHTTP goes from kOpened to kSent on send and from kSent to kReceived
    // on receive, while WinINet goes from kOpened straight to kReceived in one send. Queries and
    // reads require kReceived.
    enum State
    {
        kOpened,
        kSent,
        kReceived,
    };

    std::string host;
    uint16_t port = 0;
    std::string verb;
    // Percent-encoded path that always starts with "/", built by EncodeTarget.
    std::string target;
    bool http10 = false;
    // Records only whether the caller passed at least one accept type, not which types they were.
    bool accept = true;
    bool secure = false;
    bool noCache = false;
    // Added header lines without line ends, in the order they were added; StartTransfer sends them
    // after the no-cache pair.
    std::vector<std::string> headers;
    // Stays null until the first send creates it, which is why HttpGetStatusCode checks it.
    std::unique_ptr<CHttpTransfer> transfer;
    State state = kOpened;
    // True while this request counts against its server's WinINet slot; ReleaseSlot clears it
    // first, so the end of the body, a failure and the destructor together return the slot only
    // once.
    bool holdsSlot = false;

    // Key for the slot tables, for example host "example.com" and port 80 give "example.com:80";
    // case is kept, so hosts that differ only in case are counted separately.
    std::string ServerKey() const { return host + ":" + std::to_string(port); }
};

// The process-wide connection limits of the WinINet-style family, per server.
class CServerSlots
{
public:
    // Blocks until the server's in-use count is below its limit and then takes one slot. For
    // example, with the default limit of 2, a third HttpSendRequest to the same server waits until
    // one of the first two releases; m_waiting lets tests see such blocked callers.
    void Acquire(const std::string& server)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        ++m_waiting;
        m_changed.wait(lock, [&] { return m_inUse[server] < LimitFor(server); });
        --m_waiting;
        ++m_inUse[server];
    }

    // Erases the entry when its count reaches zero, so the map holds only servers in use, and
    // notifies after unlocking so woken waiters can take the slot at once.
    void Release(const std::string& server)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            auto it = m_inUse.find(server);
            if (it != m_inUse.end() && --it->second <= 0)
                m_inUse.erase(it);
        }
        m_changed.notify_all();
    }

    // A marked server stays under the HTTP/1.0 limit until Reset, since nothing else unmarks it.
    void MarkHttp10(const std::string& server)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_http10Servers.insert(server);
    }

    // Any option other than MaxConnsPerServer reads the HTTP/1.0 limit, so callers must check
    // IsKnownOption first.
    uint32_t Get(uint32_t option)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return option == kInternetOption_MaxConnsPerServer ? m_maxPerServer : m_maxPer10Server;
    }

    // Notifies the waiters because a raised limit may let blocked Acquire calls go ahead.
    void Set(uint32_t option, uint32_t value)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            (option == kInternetOption_MaxConnsPerServer ? m_maxPerServer : m_maxPer10Server) = value;
        }
        m_changed.notify_all();
    }

    int Waiting()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_waiting;
    }

    // Restores the defaults and forgets the HTTP/1.0 servers but keeps the in-use counts, so slots
    // held by live requests are still released correctly.
    void Reset()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_maxPerServer = kDefaultMaxConnsPerServer;
            m_maxPer10Server = kDefaultMaxConnsPer10Server;
            m_http10Servers.clear();
        }
        m_changed.notify_all();
    }

private:
    // A server's version is only known once it has answered; until then it counts as HTTP/1.1.
    int LimitFor(const std::string& server) const
    {
        uint32_t limit = m_http10Servers.count(server) ? m_maxPer10Server : m_maxPerServer;
        // Clamped to the int range because the in-use counts are int; InternetSetOption already
        // refuses larger values.
        return static_cast<int>(std::min<uint32_t>(limit, 0x7FFFFFFF));
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    // Number of slots taken per server key; a server has an entry only while it has at least one
    // slot taken.
    std::map<std::string, int> m_inUse;
    std::set<std::string> m_http10Servers;
    int m_waiting = 0;
    uint32_t m_maxPerServer = kDefaultMaxConnsPerServer;
    uint32_t m_maxPer10Server = kDefaultMaxConnsPer10Server;
};

// A function-local static that is built on first use and shared by all threads and both families.
CServerSlots& Slots()
{
    static CServerSlots slots;
    return slots;
}

Request::~Request()
{
    transfer.reset();
    if (holdsSlot)
        Slots().Release(ServerKey());
}

// Does nothing for a request without a slot, which covers every WinHTTP request and a WinINet
// request whose slot was already returned.
void ReleaseSlot(Request& request)
{
    if (!request.holdsSlot)
        return;
    request.holdsSlot = false;
    Slots().Release(request.ServerKey());
}

// ---- Live handles ----

std::mutex g_handlesLock;
// Membership in this set is what makes a handle valid, so a closed or never-issued pointer is
// rejected before it is dereferenced.
std::unordered_set<HttpObject*>& Handles()
{
    static std::unordered_set<HttpObject*> handles;
    return handles;
}

// Ownership passes from the unique_ptr to the set, and only Close deletes the object.
HttpHandle Register(std::unique_ptr<HttpObject> object)
{
    std::lock_guard<std::mutex> lock(g_handlesLock);
    HttpObject* raw = object.release();
    Handles().insert(raw);
    return raw;
}

// Null or unknown pointers fail with InvalidHandle, and a live handle of the other family fails
// with IncorrectHandleType.
HttpObject* Find(HttpHandle handle, HttpFamily family)
{
    {
        std::lock_guard<std::mutex> lock(g_handlesLock);
        if (!handle || !Handles().count(handle)) {
            SetLastHttpError(kHttpError_InvalidHandle);
            return nullptr;
        }
    }
    if (handle->family != family) {
        SetLastHttpError(kHttpError_IncorrectHandleType);
        return nullptr;
    }
    return handle;
}

// The static_cast is correct only because OpenSession, Connect and OpenRequest each build the type
// that matches the kind they set.
template <typename T> T* FindKind(HttpHandle handle, HttpFamily family, HttpKind kind)
{
    HttpObject* object = Find(handle, family);
    if (!object)
        return nullptr;
    if (object->kind != kind) {
        SetLastHttpError(kHttpError_IncorrectHandleType);
        return nullptr;
    }
    return static_cast<T*>(object);
}

// Validates first, so a second close reports InvalidHandle instead of deleting again. Closing a
// session or connection leaves the handles made from it open, since each one copied what it needs.
bool Close(HttpHandle handle, HttpFamily family)
{
    if (!Find(handle, family))
        return false;
    {
        std::lock_guard<std::mutex> lock(g_handlesLock);
        Handles().erase(handle);
    }
    delete handle;
    return true;
}

// ---- Test targets ----

std::mutex g_targetsLock;
// Maps a lower-cased "host:port" to a loopback port, filled in by test::MapHttpTarget.
std::map<std::string, uint16_t>& Targets()
{
    static std::map<std::string, uint16_t> targets;
    return targets;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// For example, host "Example.COM" and port 443 give "example.com:443".
std::string TargetKey(const std::string& host, uint16_t port)
{
    return Lower(host) + ":" + std::to_string(port);
}

// Every mapping, so that redirects to another mapped server are mapped too.
std::vector<std::string> ConnectToEntries()
{
    std::lock_guard<std::mutex> lock(g_targetsLock);
    std::vector<std::string> entries;
    for (const auto& [key, loopbackPort] : Targets())
        entries.push_back(key + ":127.0.0.1:" + std::to_string(loopbackPort));
    return entries;
}

// ---- Texts ----

uint32_t ErrorFor(HttpFailure failure, HttpFamily family)
{
    // Most failures map the same way for both families; only connection reset and secure-channel
    // failures get family-specific codes, and kInternal falls through to InternalError.
    bool winInet = family == HttpFamily::kWinInet;
    switch (failure) {
    case HttpFailure::kNone:
        return kHttpError_Success;
    case HttpFailure::kTimeout:
        return kHttpError_Timeout;
    case HttpFailure::kNameNotResolved:
        return kHttpError_NameNotResolved;
    case HttpFailure::kCannotConnect:
        return kHttpError_CannotConnect;
    case HttpFailure::kConnectionAborted:
        return kHttpError_ConnectionAborted;
    case HttpFailure::kConnectionReset:
        return winInet ? kHttpError_ConnectionReset : kHttpError_ConnectionAborted;
    case HttpFailure::kInvalidResponse:
        return kHttpError_InvalidServerResponse;
    case HttpFailure::kSecureChannel:
        return winInet ? kHttpError_SecurityChannelError : kHttpError_SecureFailure;
    case HttpFailure::kInvalidCa:
        return kHttpError_InvalidCa;
    case HttpFailure::kCertName:
        return kHttpError_CertCommonNameInvalid;
    case HttpFailure::kCertDate:
        return kHttpError_CertDateInvalid;
    case HttpFailure::kRedirect:
        return kHttpError_RedirectFailed;
    case HttpFailure::kInvalidUrl:
        return kHttpError_InvalidUrl;
    case HttpFailure::kOutOfMemory:
        return kHttpError_NotEnoughMemory;
    case HttpFailure::kInternal:
        break;
    }
    return kHttpError_InternalError;
}

// Allows letters, digits and '.', '-', '_' and ':', so IPv6 literals pass; brackets, spaces or an
// empty host make Connect fail with InvalidUrl.
bool ValidHost(const std::string& host)
{
    if (host.empty())
        return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == ':';
    });
}

// Keeps what a request target may hold as it is (including existing escapes) and escapes the rest.
std::string EncodeTarget(const std::wstring& path)
{
    // '%' is kept so that input already escaped is not escaped again, and '?' is kept so a query
    // string passes through unchanged.
    static const char kKeep[] = "-._~!$&'()*+,;=:@/?%";
    std::string utf8 = WideToUtf8(path);
    std::string out;
    // A path that does not start with '/' gets one, so an empty path becomes "/".
    if (utf8.empty() || utf8[0] != '/')
        out += '/';
    for (unsigned char c : utf8) {
        // The c < 0x80 test keeps UTF-8 bytes out of strchr, and c != 0 is needed because strchr
        // would match the terminator. For example, "file name.exe" becomes "/file%20name.exe".
        if (std::isalnum(c) || (c < 0x80 && c != 0 && std::strchr(kKeep, c))) {
            out += static_cast<char>(c);
            continue;
        }
        static const char kHex[] = "0123456789ABCDEF";
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    return out;
}

// Only checks that one of these variables is set and not empty; the value itself is not parsed.
bool EnvironmentNamesProxy()
{
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

// ---- Shared operations of both families ----

HttpHandle OpenSession(HttpFamily family, bool useEnvProxy)
{
    auto session = std::make_unique<HttpObject>(family, HttpKind::kSession);
    session->useEnvProxy = useEnvProxy;
    return Register(std::move(session));
}

// Port 0 is rejected, and the host is stored as UTF-8 without being resolved.
HttpHandle Connect(HttpFamily family, HttpHandle sessionHandle, const std::wstring& host, uint16_t port)
{
    HttpObject* session = FindKind<HttpObject>(sessionHandle, family, HttpKind::kSession);
    if (!session)
        return nullptr;
    std::string narrowHost = WideToUtf8(host);
    if (!ValidHost(narrowHost) || port == 0) {
        SetLastHttpError(kHttpError_InvalidUrl);
        return nullptr;
    }
    auto connection = std::make_unique<Connection>(family, HttpKind::kConnection);
    connection->useEnvProxy = session->useEnvProxy;
    connection->host = narrowHost;
    connection->port = port;
    return Register(std::move(connection));
}

HttpHandle OpenRequest(HttpFamily family, HttpHandle connectionHandle, const std::wstring& verb,
                       const std::wstring& path, const wchar_t* version, const wchar_t* const* acceptTypes,
                       bool secure, bool noCache)
{
    Connection* connection = FindKind<Connection>(connectionHandle, family, HttpKind::kConnection);
    if (!connection)
        return nullptr;
    // An empty verb means GET; a verb with any non-letter, such as a space or a digit, fails with
    // InvalidParameter.
    std::string narrowVerb = verb.empty() ? "GET" : WideToUtf8(verb);
    bool tokenVerb = std::all_of(narrowVerb.begin(), narrowVerb.end(),
                                 [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
    // A null version means HTTP/1.1, and only the two exact texts are accepted.
    std::wstring versionText = version ? version : L"HTTP/1.1";
    if (!tokenVerb || (versionText != L"HTTP/1.1" && versionText != L"HTTP/1.0")) {
        SetLastHttpError(kHttpError_InvalidParameter);
        return nullptr;
    }
    auto request = std::make_unique<Request>(family, HttpKind::kRequest);
    request->useEnvProxy = connection->useEnvProxy;
    request->host = connection->host;
    request->port = connection->port;
    request->verb = narrowVerb;
    request->target = EncodeTarget(path);
    request->http10 = versionText == L"HTTP/1.0";
    request->accept = acceptTypes && acceptTypes[0];
    request->secure = secure;
    request->noCache = noCache;
    return Register(std::move(request));
}

bool AddHeaders(HttpFamily family, HttpHandle handle, const wchar_t* headers, uint32_t length,
                uint32_t modifiers)
{
    Request* request = FindKind<Request>(handle, family, HttpKind::kRequest);
    if (!request)
        return false;
    if (!headers) {
        SetLastHttpError(kHttpError_InvalidParameter);
        return false;
    }
    // kHttpLengthToTerminator means the block ends at a null; otherwise length counts wide
    // characters, not bytes.
    std::wstring block =
        length == kHttpLengthToTerminator ? std::wstring(headers) : std::wstring(headers, length);
    std::string text = WideToUtf8(block);
    std::vector<std::string> lines;
    size_t begin = 0;
    // Splits the block on '\n', drops one trailing '\r' and skips empty lines, so "A: 1\r\nB:
    // 2\r\n\r\n" yields "A: 1" and "B: 2". Every line is checked before any is stored, so one bad
    // line leaves the request's headers unchanged.
    while (begin <= text.size()) {
        size_t end = text.find('\n', begin);
        std::string line = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty()) {
            size_t colon = line.find(':');
            // Rejects a line with no colon, a line that starts with a colon, and a line with a
            // stray '\r' inside.
            if (colon == 0 || colon == std::string::npos || line.find('\r') != std::string::npos) {
                SetLastHttpError(kHttpError_InvalidHeader);
                return false;
            }
            lines.push_back(line);
        }
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    for (const std::string& line : lines) {
        // Removes every stored line with the same name, ignoring case and comparing through the
        // colon so "Range:" does not match "Range-Foo:". For example, replacing with "Range:
        // bytes=10-" drops "range:bytes=0-332" and appends the new line.
        if (modifiers & kHttpAddReq_FlagReplace) {
            std::string name = Lower(line.substr(0, line.find(':') + 1));
            std::erase_if(request->headers,
                          [&](const std::string& h) { return Lower(h.substr(0, name.size())) == name; });
            if (line.find_first_not_of(" \t", name.size()) == std::string::npos)
                continue; // a replacement without a value only removes
        }
        // Without Replace, duplicate names are kept, and no other modifier bit changes anything
        // here.
        request->headers.push_back(line);
    }
    return true;
}

bool StartTransfer(Request& request)
{
    detail::HttpTransferSetup setup;
    std::string host = request.host.find(':') != std::string::npos ? "[" + request.host + "]" : request.host;
    setup.url = std::string(request.secure ? "https://" : "http://") + host + ":" +
                std::to_string(request.port) + request.target;
    setup.verb = request.verb;
    setup.http10 = request.http10;
    setup.sendAccept = request.accept;
    setup.useEnvProxy = request.useEnvProxy;
    setup.httpsOnly = request.secure;
    if (request.noCache) {
        setup.headers.push_back("Pragma: no-cache");
        if (!request.http10)
            setup.headers.push_back("Cache-Control: no-cache");
    }
    setup.headers.insert(setup.headers.end(), request.headers.begin(), request.headers.end());
    // Read at every send, so mappings changed after the request was opened still apply.
    setup.connectTo = ConnectToEntries();

    request.transfer = std::make_unique<CHttpTransfer>();
    HttpFailure failure = request.transfer->Start(setup);
    // On a start failure the state stays kOpened, so the caller may call send again.
    if (failure != HttpFailure::kNone) {
        SetLastHttpError(ErrorFor(failure, request.family));
        return false;
    }
    return true;
}

// Takes the failure code from the transfer after a wait has failed, and returns any slot so a
// failed WinINet request stops blocking others on the same server.
bool FailWith(Request& request)
{
    SetLastHttpError(ErrorFor(request.transfer->Failure(), request.family));
    ReleaseSlot(request);
    return false;
}

bool QueryValue(Request& request, uint32_t infoLevel, void* buffer, uint32_t* bufferLength)
{
    if (!bufferLength) {
        SetLastHttpError(kHttpError_InvalidParameter);
        return false;
    }
    if (request.state != Request::kReceived) {
        SetLastHttpError(kHttpError_IncorrectHandleState);
        return false;
    }
    std::string value;
    // Only the low 16 bits choose what to query; the high bits carry modifiers such as the number
    // flag.
    switch (infoLevel & 0xFFFF) {
    case kHttpQuery_ContentLength:
        if (!request.transfer->HasContentLength()) {
            SetLastHttpError(kHttpError_HeaderNotFound);
            return false;
        }
        value = request.transfer->ContentLength();
        break;
    case kHttpQuery_StatusCode:
        value = std::to_string(request.transfer->Status());
        break;
    // The buffer carries both input and output: on entry it holds the wide header name, read up to
    // *bufferLength bytes or the first null, and on success it receives the value.
    case kHttpQuery_Custom: {
        if (!buffer) {
            SetLastHttpError(kHttpError_InvalidParameter);
            return false;
        }
        const std::wstring name(
            static_cast<const wchar_t*>(buffer),
            wcsnlen(static_cast<const wchar_t*>(buffer), *bufferLength / sizeof(wchar_t)));
        const std::string* found = request.transfer->HeaderValue(WideToUtf8(name));
        if (!found) {
            SetLastHttpError(kHttpError_HeaderNotFound);
            return false;
        }
        value = *found;
        break;
    }
    default:
        SetLastHttpError(kHttpError_InvalidQueryRequest);
        return false;
    }

    // For example, a Content-Length of "332" writes 332 as a uint32_t and sets *bufferLength to 4;
    // more than 10 digits, any non-digit or a value above 0xFFFFFFFF fails with InvalidHeader.
    if (infoLevel & kHttpQuery_FlagNumber) {
        if (!buffer || *bufferLength < sizeof(uint32_t)) {
            *bufferLength = sizeof(uint32_t);
            SetLastHttpError(kHttpError_InsufficientBuffer);
            return false;
        }
        bool digits = !value.empty() && value.size() <= 10 &&
                      std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        unsigned long long number = digits ? std::strtoull(value.c_str(), nullptr, 10) : 0;
        if (!digits || number > 0xFFFFFFFFull) {
            SetLastHttpError(kHttpError_InvalidHeader);
            return false;
        }
        uint32_t n = static_cast<uint32_t>(number);
        std::memcpy(buffer, &n, sizeof n);
        *bufferLength = sizeof n;
        return true;
    }

    std::wstring wide = Utf8ToWide(value);
    // needed includes the terminator. On success *bufferLength is set to the size without it, and
    // on InsufficientBuffer to the size with it; for example, status "200" needs 4 wide characters
    // and then reports 3.
    uint32_t needed = static_cast<uint32_t>((wide.size() + 1) * sizeof(wchar_t));
    if (!buffer || *bufferLength < needed) {
        *bufferLength = needed;
        SetLastHttpError(kHttpError_InsufficientBuffer);
        return false;
    }
    std::memcpy(buffer, wide.c_str(), needed);
    *bufferLength = needed - sizeof(wchar_t);
    return true;
}

bool ReadBody(HttpFamily family, HttpHandle handle, void* buffer, uint32_t toRead, uint32_t* read)
{
    Request* request = FindKind<Request>(handle, family, HttpKind::kRequest);
    if (!request)
        return false;
    if (!read || (!buffer && toRead > 0)) {
        SetLastHttpError(kHttpError_InvalidParameter);
        return false;
    }
    *read = 0;
    if (request->state != Request::kReceived) {
        SetLastHttpError(kHttpError_IncorrectHandleState);
        return false;
    }
    // A negative count means the transfer failed. Zero for a nonzero request means the body has
    // ended, and the WinINet slot is returned then, before the handle is closed; a read of zero
    // bytes is not taken as the end.
    long n = request->transfer->Read(buffer, toRead);
    if (n < 0)
        return FailWith(*request);
    if (n == 0 && toRead > 0)
        ReleaseSlot(*request);
    *read = static_cast<uint32_t>(n);
    return true;
}

bool IsKnownOption(uint32_t option)
{
    return option == kInternetOption_MaxConnsPerServer || option == kInternetOption_MaxConnsPer10Server;
}

} // namespace

// Returns 0 instead of setting an error for an invalid handle, a handle that is not a request, or
// a request that has not been sent; it accepts either family.
int HttpGetStatusCode(HttpHandle handle)
{
    {
        std::lock_guard<std::mutex> lock(g_handlesLock);
        if (!handle || !Handles().count(handle) || handle->kind != HttpKind::kRequest)
            return 0;
    }
    auto* request = static_cast<Request*>(handle);
    return request->transfer ? request->transfer->Status() : 0;
}

// ---- WinHTTP-style ----

HttpHandle WinHttpOpen(const wchar_t*, uint32_t accessType, const wchar_t*, const wchar_t*, uint32_t)
{
    // Only DefaultProxy, which uses the environment proxy, and NoProxy are accepted; the agent and
    // proxy-name arguments are ignored.
    if (accessType != kWinHttpAccess_DefaultProxy && accessType != kWinHttpAccess_NoProxy) {
        SetLastHttpError(kHttpError_InvalidParameter);
        return nullptr;
    }
    return OpenSession(HttpFamily::kWinHttp, accessType == kWinHttpAccess_DefaultProxy);
}

HttpHandle WinHttpConnect(HttpHandle session, const std::wstring& host, uint16_t port)
{
    return Connect(HttpFamily::kWinHttp, session, host, port);
}

HttpHandle WinHttpOpenRequest(HttpHandle connection, const std::wstring& verb, const std::wstring& path,
                              const wchar_t* version, const wchar_t*, const wchar_t* const* acceptTypes,
                              uint32_t flags)
{
    return OpenRequest(HttpFamily::kWinHttp, connection, verb, path, version, acceptTypes,
                       (flags & kWinHttpFlag_Secure) != 0, (flags & kWinHttpFlag_Refresh) != 0);
}

bool WinHttpAddRequestHeaders(HttpHandle request, const wchar_t* headers, uint32_t length, uint32_t modifiers)
{
    return AddHeaders(HttpFamily::kWinHttp, request, headers, length, modifiers);
}

// Waits only until the transfer is connected; WinHttpReceiveResponse is the call that waits for
// the response headers.
bool WinHttpSendRequest(HttpHandle handle)
{
    Request* request = FindKind<Request>(handle, HttpFamily::kWinHttp, HttpKind::kRequest);
    if (!request)
        return false;
    if (request->state != Request::kOpened) {
        SetLastHttpError(kHttpError_IncorrectHandleState);
        return false;
    }
    if (!StartTransfer(*request))
        return false;
    if (!request->transfer->WaitConnected())
        return FailWith(*request);
    request->state = Request::kSent;
    return true;
}

bool WinHttpReceiveResponse(HttpHandle handle)
{
    Request* request = FindKind<Request>(handle, HttpFamily::kWinHttp, HttpKind::kRequest);
    if (!request)
        return false;
    if (request->state != Request::kSent) {
        SetLastHttpError(kHttpError_IncorrectHandleState);
        return false;
    }
    if (!request->transfer->WaitHeaders())
        return FailWith(*request);
    request->state = Request::kReceived;
    return true;
}

bool WinHttpQueryHeaders(HttpHandle handle, uint32_t infoLevel, void* buffer, uint32_t* bufferLength)
{
    Request* request = FindKind<Request>(handle, HttpFamily::kWinHttp, HttpKind::kRequest);
    return request && QueryValue(*request, infoLevel, buffer, bufferLength);
}

bool WinHttpReadData(HttpHandle request, void* buffer, uint32_t toRead, uint32_t* read)
{
    return ReadBody(HttpFamily::kWinHttp, request, buffer, toRead, read);
}

bool WinHttpCloseHandle(HttpHandle handle)
{
    return Close(handle, HttpFamily::kWinHttp);
}

// ---- WinINet-style ----

HttpHandle InternetOpen(const wchar_t*, uint32_t accessType, const wchar_t*, const wchar_t*, uint32_t)
{
    // Both preconfig types use the environment proxy and Direct does not; any other type fails.
    switch (accessType) {
    case kInternetOpenType_Preconfig:
    case kInternetOpenType_PreconfigWithNoAutoproxy:
        return OpenSession(HttpFamily::kWinInet, true);
    case kInternetOpenType_Direct:
        return OpenSession(HttpFamily::kWinInet, false);
    default:
        SetLastHttpError(kHttpError_InvalidParameter);
        return nullptr;
    }
}

HttpHandle InternetConnect(HttpHandle session, const std::wstring& host, uint16_t port, const wchar_t*,
                           const wchar_t*, uint32_t service, uint32_t)
{
    // Only the HTTP service is accepted, and the user name, password and flags are ignored.
    if (service != kInternetService_Http) {
        SetLastHttpError(kHttpError_InvalidParameter);
        return nullptr;
    }
    return Connect(HttpFamily::kWinInet, session, host, port);
}

HttpHandle HttpOpenRequest(HttpHandle connection, const std::wstring& verb, const std::wstring& path,
                           const wchar_t* version, const wchar_t*, const wchar_t* const* acceptTypes,
                           uint32_t flags)
{
    return OpenRequest(HttpFamily::kWinInet, connection, verb, path, version, acceptTypes,
                       (flags & kInternetFlag_Secure) != 0, (flags & kInternetFlag_Reload) != 0);
}

bool HttpAddRequestHeaders(HttpHandle request, const wchar_t* headers, uint32_t length, uint32_t modifiers)
{
    return AddHeaders(HttpFamily::kWinInet, request, headers, length, modifiers);
}

bool HttpSendRequest(HttpHandle handle)
{
    Request* request = FindKind<Request>(handle, HttpFamily::kWinInet, HttpKind::kRequest);
    if (!request)
        return false;
    if (request->state != Request::kOpened) {
        SetLastHttpError(kHttpError_IncorrectHandleState);
        return false;
    }
    // Takes the slot before the transfer starts and may block the caller here; the slot stays held
    // after this call returns, until the body ends, a failure occurs or the handle is closed.
    Slots().Acquire(request->ServerKey());
    request->holdsSlot = true;
    if (!StartTransfer(*request)) {
        ReleaseSlot(*request);
        return false;
    }
    if (!request->transfer->WaitHeaders())
        return FailWith(*request);
    // Learned from this response, so it lowers the limit only for later requests to the same
    // server.
    if (request->transfer->Http10())
        Slots().MarkHttp10(request->ServerKey());
    request->state = Request::kReceived;
    return true;
}

bool HttpQueryInfo(HttpHandle handle, uint32_t infoLevel, void* buffer, uint32_t* bufferLength)
{
    Request* request = FindKind<Request>(handle, HttpFamily::kWinInet, HttpKind::kRequest);
    return request && QueryValue(*request, infoLevel, buffer, bufferLength);
}

bool InternetReadFile(HttpHandle request, void* buffer, uint32_t toRead, uint32_t* read)
{
    return ReadBody(HttpFamily::kWinInet, request, buffer, toRead, read);
}

bool InternetCloseHandle(HttpHandle handle)
{
    return Close(handle, HttpFamily::kWinInet);
}

bool InternetGetConnectedState(uint32_t* flags)
{
    if (!flags) {
        SetLastHttpError(kHttpError_InvalidParameter);
        return false;
    }
    // Always reports a LAN connection, and adds the proxy flag when a proxy environment variable
    // is set.
    uint32_t proxy = EnvironmentNamesProxy() ? static_cast<uint32_t>(kInternetConnection_Proxy) : 0u;
    *flags = static_cast<uint32_t>(kInternetConnection_Lan) | proxy;
    return true;
}

bool InternetQueryOption(HttpHandle handle, uint32_t option, void* buffer, uint32_t* bufferLength)
{
    // A null handle reads the process-wide values; a non-null handle must be a live WinINet handle
    // of any kind, and the result is the same in both cases.
    if (handle && !Find(handle, HttpFamily::kWinInet))
        return false;
    if (!IsKnownOption(option)) {
        SetLastHttpError(kHttpError_InvalidOption);
        return false;
    }
    if (!bufferLength) {
        SetLastHttpError(kHttpError_InvalidParameter);
        return false;
    }
    if (!buffer || *bufferLength < sizeof(uint32_t)) {
        *bufferLength = sizeof(uint32_t);
        SetLastHttpError(kHttpError_InsufficientBuffer);
        return false;
    }
    uint32_t value = Slots().Get(option);
    std::memcpy(buffer, &value, sizeof value);
    *bufferLength = sizeof value;
    return true;
}

bool InternetSetOption(HttpHandle handle, uint32_t option, const void* buffer, uint32_t bufferLength)
{
    if (handle && !Find(handle, HttpFamily::kWinInet))
        return false;
    if (!IsKnownOption(option)) {
        SetLastHttpError(kHttpError_InvalidOption);
        return false;
    }
    uint32_t value = 0;
    if (buffer && bufferLength >= sizeof value)
        std::memcpy(&value, buffer, sizeof value);
    // Zero is refused because Acquire would then wait forever, and values above 0x7FFFFFFF are
    // refused to stay within LimitFor's int range.
    if (!buffer || bufferLength < sizeof value || value == 0 || value > 0x7FFFFFFF) {
        SetLastHttpError(kHttpError_InvalidParameter);
        return false;
    }
    Slots().Set(option, value);
    return true;
}

namespace test {

// A loopback port of 0 removes the mapping, and the host is matched without regard to case.
void MapHttpTarget(const std::string& host, uint16_t port, uint16_t loopbackPort)
{
    std::lock_guard<std::mutex> lock(g_targetsLock);
    if (loopbackPort == 0)
        Targets().erase(TargetKey(host, port));
    else
        Targets()[TargetKey(host, port)] = loopbackPort;
}

void ClearHttpTargets()
{
    std::lock_guard<std::mutex> lock(g_targetsLock);
    Targets().clear();
}

// Restores the default limits and forgets HTTP/1.0 servers; any requests waiting in Acquire are
// woken to check again.
void ResetHttpOptions()
{
    Slots().Reset();
}

// Number of HttpSendRequest calls currently blocked in Acquire.
int HttpRequestsWaitingForSlot()
{
    return Slots().Waiting();
}

} // namespace test

} // namespace plat
