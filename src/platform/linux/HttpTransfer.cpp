/*
 * Runs one HTTP exchange on libcurl with a private multi handle, so network work happens only
 * inside Drive, which WaitConnected, WaitHeaders and Read call. Start configures the easy handle,
 * its certificate store and the header and body callbacks. Header gathers each response into
 * pending fields and copies them to the final ones only at the blank line that ends an answer
 * which is neither interim nor a followed redirect. Body streams into the buffer of the running
 * Read and keeps at most one leftover chunk, pausing curl beyond that. Time-outs are measured by
 * Drive on the platform tick clock, and failures land in m_failure, where Fail and CollectResult
 * keep an earlier one; Start must come first, and Read returns -1 until the final headers are in.
 */
#include "platform/linux/HttpTransfer.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/Http.h"
#include "platform/System.h"

namespace plat::detail {

namespace {

// Process-wide time-outs set by SetHttpTimeouts; Start copies them under this lock, so a change
// reaches only transfers started after it.
std::mutex g_timeoutsLock;
HttpTimeouts g_timeouts;
// How often a waiting transfer looks at the platform clock.
constexpr int kPollIntervalMs = 50;
// Passed to CURLOPT_MAXREDIRS; one redirect more ends the transfer with CURLE_TOO_MANY_REDIRECTS,
// which Classify turns into kRedirect.
constexpr long kMaxRedirects = 10;

// curl_global_init must run before other curl calls and is not thread-safe, so every constructor
// goes through one call_once.
void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Parsing a certificate bundle costs tens of milliseconds; every request (and an http URL's TLS
// attempt) would pay it again. One store per bundle is loaded once and kept for the process.
// Freed at exit: every TLS context holds its own reference, so one still in use keeps its store.
struct CertificateStores
{
    // Drops the map's own reference to each store during static destruction.
    ~CertificateStores()
    {
        for (auto& [bundle, store] : stores)
            X509_STORE_free(store);
    }
    std::mutex lock;
    std::map<std::string, X509_STORE*> stores;
};

// Returns the cached store for a bundle path, building it on first use; an empty path loads
// OpenSSL's default locations. A store that fails to load is freed and not cached, so the next
// request tries again and the caller falls back to letting curl load the bundle. The map keeps
// ownership, and callers never free the result.
X509_STORE* SharedCertificateStore(const std::string& bundle)
{
    static CertificateStores shared;
    std::lock_guard<std::mutex> guard(shared.lock);
    std::map<std::string, X509_STORE*>& stores = shared.stores;
    if (auto it = stores.find(bundle); it != stores.end())
        return it->second;
    X509_STORE* store = X509_STORE_new();
    if (!store)
        return nullptr;
    // Both calls return 1 on success.
    const int loaded =
        bundle.empty() ? X509_STORE_set_default_paths(store) : X509_STORE_load_file(store, bundle.c_str());
    if (loaded != 1) {
        X509_STORE_free(store);
        return nullptr;
    }
    stores.emplace(bundle, store);
    return store;
}

// curl calls this for each new TLS context; set1 adds a reference to the store, so the context and
// the map each hold one.
CURLcode UseSharedStore(CURL*, void* sslContext, void* store)
{
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), static_cast<X509_STORE*>(store));
    return CURLE_OK;
}

// Verification against the shared store when curl's TLS library is OpenSSL, else curl loads the
// bundle itself. libcurl ignores SSL_CERT_FILE, which the OpenSSL tools honour; it is read here.
void SetCertificateStore(CURL* easy)
{
    const char* variable = std::getenv("SSL_CERT_FILE");
    const std::string bundle = variable ? variable : "";
    X509_STORE* store = SharedCertificateStore(bundle);
    // Setting the context callback fails when curl's TLS library is not OpenSSL, and then the
    // fallback below runs. CAINFO and CAPATH are cleared so curl does not load its own default
    // bundle into each context on top of the shared store.
    if (store && curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &UseSharedStore) == CURLE_OK) {
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, store);
        curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
        return;
    }
    // Without SSL_CERT_FILE curl keeps its built-in default locations.
    if (!bundle.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, bundle.c_str());
}

CURL* Easy(void* p)
{
    return static_cast<CURL*>(p);
}
CURLM* Multi(void* p)
{
    return static_cast<CURLM*>(p);
}

// data is a header line of known length, not null-terminated, so the length is checked before
// comparing; "http/1.1 200" matches "HTTP/".
bool StartsWithNoCase(const char* data, size_t length, const char* prefix)
{
    size_t n = std::strlen(prefix);
    return length >= n && strncasecmp(data, prefix, n) == 0;
}

// Leading spaces and tabs go; at the end CR and LF go as well, since curl passes header lines with
// their line end. Example: " 42\r\n" gives "42", and a line of only "\r\n" gives an empty string.
std::string Trimmed(const char* data, size_t length)
{
    size_t begin = 0;
    while (begin < length && (data[begin] == ' ' || data[begin] == '\t'))
        ++begin;
    size_t end = length;
    while (end > begin &&
           (data[end - 1] == ' ' || data[end - 1] == '\t' || data[end - 1] == '\r' || data[end - 1] == '\n'))
        --end;
    return std::string(data + begin, end - begin);
}

} // namespace

CHttpTransfer::CHttpTransfer()
{
    InitCurlOnce();
}

// The easy handle leaves the multi handle before either is cleaned up, and the header lists are
// freed last because the easy handle points at them until its cleanup.
CHttpTransfer::~CHttpTransfer()
{
    if (m_multi && m_easy && m_added)
        curl_multi_remove_handle(Multi(m_multi), Easy(m_easy));
    if (m_easy)
        curl_easy_cleanup(Easy(m_easy));
    if (m_multi)
        curl_multi_cleanup(Multi(m_multi));
    curl_slist_free_all(static_cast<curl_slist*>(m_headerList));
    curl_slist_free_all(static_cast<curl_slist*>(m_connectTo));
}

// Both handles are stored before the check, so after a partial failure the destructor frees
// whichever exists.
HttpFailure CHttpTransfer::Start(const HttpTransferSetup& setup)
{
    m_easy = curl_easy_init();
    m_multi = curl_multi_init();
    if (!m_easy || !m_multi)
        return HttpFailure::kOutOfMemory;
    CURL* easy = Easy(m_easy);

    curl_easy_setopt(easy, CURLOPT_URL, setup.url.c_str());
    // The path is sent as given, without curl collapsing "/../" or "/./" segments.
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    // No signals are used for name-resolution time-outs, which matters in a multithreaded process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Classify reads this buffer to tell certificate failures apart.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_errorText);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                     setup.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    if (setup.verb == "HEAD")
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L); // a custom "HEAD" would wait for a body
    else if (setup.verb != "GET")
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, setup.verb.c_str());

    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // With httpsOnly a redirect to http is refused with CURLE_UNSUPPORTED_PROTOCOL, which Classify
    // reports as kRedirect because Header has set m_sawRedirect by then.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, setup.httpsOnly ? "https" : "http,https");

    {
        // Copied once under the lock so the running transfer has fixed limits. Example: a 10000 ms
        // connect limit gives libcurl 11000 ms below, so the platform-clock check normally fires
        // first.
        std::lock_guard<std::mutex> guard(g_timeoutsLock);
        m_connectTimeoutMs = g_timeouts.connectMs;
        m_lowSpeedBytesPerSecond = g_timeouts.lowSpeedBytesPerSecond;
        m_lowSpeedWindowMs = g_timeouts.lowSpeedWindowMs;
    }
    // Ours counts on the platform clock; libcurl's own is only the backstop of a real clock.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_connectTimeoutMs) + 1000);
    // The peer certificate is checked against the CA store and, with 2, the host name must match
    // it.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    SetCertificateStore(easy);
    // An empty proxy string turns off proxies, including those from proxy environment variables.
    if (!setup.useEnvProxy)
        curl_easy_setopt(easy, CURLOPT_PROXY, "");

    curl_slist* list = nullptr;
    // An empty "Accept:" header removes the one curl would add.
    if (!setup.sendAccept)
        list = curl_slist_append(list, "Accept:");
    for (const std::string& header : setup.headers)
        list = curl_slist_append(list, header.c_str());
    // Kept in members because curl uses the lists in place until the easy handle is cleaned up;
    // the destructor frees them.
    m_headerList = list;
    if (list)
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

    curl_slist* connectTo = nullptr;
    for (const std::string& entry : setup.connectTo)
        connectTo = curl_slist_append(connectTo, entry.c_str());
    m_connectTo = connectTo;
    if (connectTo)
        curl_easy_setopt(easy, CURLOPT_CONNECT_TO, connectTo);

    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CHttpTransfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CHttpTransfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);

    // m_added tells Fail and the destructor that the handle must be removed from the multi handle.
    if (curl_multi_add_handle(Multi(m_multi), easy) != CURLM_OK)
        return HttpFailure::kInternal;
    m_added = true;
    return HttpFailure::kNone;
}

bool CHttpTransfer::WaitConnected()
{
    return Drive([this] { return Connected(); });
}

bool CHttpTransfer::WaitHeaders()
{
    // False on failure, on time-out, or when the exchange ended without final headers.
    return Drive([this] { return m_headersDone; }) && m_headersDone;
}

// Copies held bytes first, then resumes a paused curl, and only drives the network when nothing
// was copied, so a call can return data without waiting. m_out is set before the resume because
// curl_easy_pause may call Body at once, which writes into it.
long CHttpTransfer::Read(void* buffer, size_t capacity)
{
    if (!m_headersDone)
        return -1;
    if (capacity == 0)
        return 0;
    m_out = static_cast<char*>(buffer);
    m_outCapacity = capacity;
    m_outLength = 0;

    // Example: 100 held bytes and a capacity of 40 copy 40 and leave m_heldPos at 40; the call
    // returns 40 without touching the network.
    size_t held = m_held.size() - m_heldPos;
    if (held > 0) {
        size_t n = std::min(held, capacity);
        std::memcpy(m_out, m_held.data() + m_heldPos, n);
        m_heldPos += n;
        m_outLength = n;
        if (m_heldPos == m_held.size()) {
            m_held.clear();
            m_heldPos = 0;
        }
    }
    if (m_outLength == 0 && !m_finished) {
        if (m_paused) {
            m_paused = false;
            curl_easy_pause(Easy(m_easy), CURLPAUSE_CONT); // may deliver the chunk curl kept back
        }
        if (m_outLength == 0)
            Drive([this] { return m_outLength > 0; });
    }
    // Cleared so that Body, when called outside a Read as during WaitHeaders, finds no room and
    // holds the whole chunk.
    m_out = nullptr;
    m_outCapacity = 0;
    if (m_outLength > 0)
        return static_cast<long>(m_outLength);
    // Nothing copied: 0 marks the end of the body when no failure was recorded, else -1.
    return m_failure == HttpFailure::kNone ? 0 : -1;
}

// Each pass performs, collects finished messages and adds the elapsed ticks to the connect or
// speed-window counter. It then checks done, the end of the exchange and the time-outs before
// sleeping in curl_multi_poll, and returns true only when done holds.
template <typename Done> bool CHttpTransfer::Drive(Done done)
{
    uint64_t last = GetTickCount64();
    for (;;) {
        int running = 0;
        if (curl_multi_perform(Multi(m_multi), &running) != CURLM_OK) {
            Fail(HttpFailure::kInternal);
            return false;
        }
        CollectResult();
        // Counted before the exit: a trickle answers every call, yet its calls add up.
        const uint64_t now = GetTickCount64();
        (Connected() ? m_windowWaited : m_connectWaited) += now - last;
        last = now;
        if (done())
            return true;
        // Once the exchange has ended nothing more can arrive, so the loop stops instead of
        // polling.
        if (m_finished)
            return m_failure == HttpFailure::kNone && done();
        if (TimedOut()) {
            Fail(HttpFailure::kTimeout);
            return false;
        }
        // Wakes on socket activity or after kPollIntervalMs, so the platform clock is read again
        // at least that often while idle.
        curl_multi_poll(Multi(m_multi), nullptr, 0, kPollIntervalMs, nullptr);
    }
}

// Reads every completion message. A curl error is classified only if no failure is recorded yet,
// and a clean end without final headers counts as an invalid response.
void CHttpTransfer::CollectResult()
{
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(Multi(m_multi), &left)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        m_finished = true;
        if (msg->data.result != CURLE_OK && m_failure == HttpFailure::kNone)
            m_failure = Classify(msg->data.result);
        if (msg->data.result == CURLE_OK && !m_headersDone)
            m_failure = HttpFailure::kInvalidResponse;
    }
}

// The pretransfer time becomes nonzero once the connection and any TLS handshake are done and the
// request is about to go; headers already received also prove a connection.
bool CHttpTransfer::Connected() const
{
    curl_off_t pretransfer = 0;
    curl_easy_getinfo(Easy(m_easy), CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
    return pretransfer > 0 || m_headersDone;
}

// Before the connection is up only the connect limit applies. After it, each full speed window
// must carry at least rate × window / 1000 bytes, counting header and body bytes alike. Example:
// 1000 bytes/s over a 5000 ms window asks for 5000 bytes, so 4999 by the window's end is a
// time-out, while 5000 or more starts a new window from zero. A rate of 0 still asks for one byte
// per window.
bool CHttpTransfer::TimedOut()
{
    if (!Connected())
        return m_connectWaited >= m_connectTimeoutMs;
    if (m_windowWaited < m_lowSpeedWindowMs)
        return false;
    // Bytes of a whole window against the least the rate asks for over it.
    const uint64_t least = static_cast<uint64_t>(m_lowSpeedBytesPerSecond) * m_lowSpeedWindowMs / 1000;
    if (m_windowBytes < std::max<uint64_t>(least, 1))
        return true;
    m_windowWaited = 0;
    m_windowBytes = 0;
    return false;
}

// Removing the easy handle stops all further callbacks; clearing m_added keeps the destructor from
// removing it again.
void CHttpTransfer::Fail(HttpFailure failure)
{
    if (m_failure == HttpFailure::kNone)
        m_failure = failure;
    m_finished = true;
    if (m_added) {
        curl_multi_remove_handle(Multi(m_multi), Easy(m_easy));
        m_added = false;
    }
}

// Maps a CURLcode to the caller-facing failure; codes not listed count as an aborted connection.
HttpFailure CHttpTransfer::Classify(int code) const
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return HttpFailure::kTimeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpFailure::kNameNotResolved;
    case CURLE_COULDNT_CONNECT:
        return HttpFailure::kCannotConnect;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return HttpFailure::kConnectionReset;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
        return HttpFailure::kConnectionAborted;
    case CURLE_PEER_FAILED_VERIFICATION:
        // The kind of certificate failure is read from the wording of curl's error text, so a
        // check not matched here falls through to kInvalidCa.
        if (std::strstr(m_errorText, "subject") || std::strstr(m_errorText, "match"))
            return HttpFailure::kCertName;
        if (std::strstr(m_errorText, "expired") || std::strstr(m_errorText, "not yet valid"))
            return HttpFailure::kCertDate;
        return HttpFailure::kInvalidCa;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
        return HttpFailure::kSecureChannel;
    case CURLE_TOO_MANY_REDIRECTS:
        return HttpFailure::kRedirect;
    case CURLE_UNSUPPORTED_PROTOCOL:
        // A redirect to a scheme we refuse, or an answer that is no HTTP at all.
        return m_sawRedirect ? HttpFailure::kRedirect : HttpFailure::kInvalidResponse;
    case CURLE_URL_MALFORMAT:
        return HttpFailure::kInvalidUrl;
    case CURLE_OUT_OF_MEMORY:
        return HttpFailure::kOutOfMemory;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
        return HttpFailure::kInvalidResponse;
    default:
        return HttpFailure::kConnectionAborted;
    }
}

// Static trampoline for curl: self is the transfer set as HEADERDATA, and size times count is the
// line length.
size_t CHttpTransfer::OnHeader(char* data, size_t size, size_t count, void* self)
{
    return static_cast<CHttpTransfer*>(self)->Header(data, size * count);
}

// Same for body chunks, with the transfer set as WRITEDATA.
size_t CHttpTransfer::OnBody(char* data, size_t size, size_t count, void* self)
{
    return static_cast<CHttpTransfer*>(self)->Body(data, size * count);
}

// Searches in arrival order, so a repeated header yields its first value; the size check keeps
// "Content" from matching "Content-Length".
const std::string* CHttpTransfer::HeaderValue(const std::string& name) const
{
    for (const auto& [headerName, value] : m_headers) {
        if (headerName.size() == name.size() &&
            strncasecmp(headerName.c_str(), name.c_str(), name.size()) == 0)
            return &value;
    }
    return nullptr;
}

// curl calls this once per header line of every response, the status line and the closing blank
// line included. A status line resets all pending state, so the fields of interim and redirect
// answers never reach the final ones.
size_t CHttpTransfer::Header(const char* data, size_t length)
{
    m_windowBytes += length;
    if (StartsWithNoCase(data, length, "HTTP/")) {
        m_pendingStatus = 0;
        m_pendingHttp10 = StartsWithNoCase(data, length, "HTTP/1.0");
        m_pendingHasLength = false;
        m_pendingLengthConflict = false;
        m_pendingLocation = false;
        m_pendingLength.clear();
        m_pendingHeaders.clear();
        // The status is read after the first space: "HTTP/1.1 200 OK" gives 200, and without a
        // space it stays 0.
        const char* space = static_cast<const char*>(std::memchr(data, ' ', length));
        if (space)
            m_pendingStatus = std::atoi(space + 1);
        return length;
    }
    // Every "name: value" line is kept, including Content-Length and Location; a line starting
    // with a colon has no name and is skipped.
    if (const char* colon = static_cast<const char*>(std::memchr(data, ':', length));
        colon && colon != data) {
        const size_t nameLength = static_cast<size_t>(colon - data);
        m_pendingHeaders.emplace_back(std::string(data, nameLength),
                                      Trimmed(colon + 1, length - nameLength - 1));
    }
    if (StartsWithNoCase(data, length, "Content-Length:")) {
        // 15 is the length of "Content-Length:". Values are compared as trimmed text, so "42" and
        // "042" count as a conflict.
        std::string value = Trimmed(data + 15, length - 15);
        // Two lengths that disagree leave the body's end to whoever reads it: refused.
        if (m_pendingHasLength && value != m_pendingLength)
            m_pendingLengthConflict = true;
        m_pendingHasLength = true;
        m_pendingLength = std::move(value);
        return length;
    }
    if (StartsWithNoCase(data, length, "Location:")) {
        // 9 is the length of "Location:"; an empty value does not make a redirect.
        m_pendingLocation = !Trimmed(data + 9, length - 9).empty();
        return length;
    }
    // The blank line closes one response's headers.
    if (Trimmed(data, length).empty()) {
        // A 1xx answer, such as 100 Continue, is followed by the real one.
        if (m_pendingStatus >= 100 && m_pendingStatus < 200)
            return length;
        bool redirect =
            m_pendingStatus >= 300 && m_pendingStatus < 400 && m_pendingStatus != 304 && m_pendingLocation;
        if (redirect) {
            m_sawRedirect = true;
            return length; // libcurl follows it; the final answer comes next
        }
        if (m_pendingLengthConflict) {
            if (m_failure == HttpFailure::kNone)
                m_failure = HttpFailure::kInvalidResponse;
            // Returning less than the line length makes curl abort with a write error, which does
            // not replace the failure set here.
            return 0;
        }
        // Promoted only here, so m_headersDone and the final fields change together.
        m_headersDone = true;
        m_headers = std::move(m_pendingHeaders);
        m_status = m_pendingStatus;
        m_http10 = m_pendingHttp10;
        m_hasContentLength = m_pendingHasLength;
        m_contentLength = m_pendingLength;
    }
    return length;
}

// Bytes count toward the speed window even when they are discarded.
size_t CHttpTransfer::Body(const char* data, size_t length)
{
    m_windowBytes += length;
    if (!m_headersDone)
        return length; // the body of an answer that is not the final one
    if (m_heldPos < m_held.size()) {
        m_paused = true; // one held chunk at most; libcurl keeps this one until it is resumed
        return CURL_WRITEFUNC_PAUSE;
    }
    // With no Read running there is no room, so the whole chunk is held.
    size_t room = m_out ? m_outCapacity - m_outLength : 0;
    size_t n = std::min(room, length);
    if (n > 0) {
        std::memcpy(m_out + m_outLength, data, n);
        m_outLength += n;
    }
    // Returning the full length tells curl the chunk was taken, held part included.
    if (n < length) {
        m_held.assign(data + n, data + length);
        m_heldPos = 0;
    }
    return length;
}

} // namespace plat::detail

namespace plat {

// Affects only transfers started after this call.
void SetHttpTimeouts(const HttpTimeouts& timeouts)
{
    std::lock_guard<std::mutex> guard(detail::g_timeoutsLock);
    detail::g_timeouts = timeouts;
}

HttpTimeouts GetHttpTimeouts()
{
    std::lock_guard<std::mutex> guard(detail::g_timeoutsLock);
    return detail::g_timeouts;
}

} // namespace plat
