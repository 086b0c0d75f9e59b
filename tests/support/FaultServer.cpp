/*
 * Runs a loopback HTTP/1.1 server for tests whose answers can be bent into faults: falsified
 * ranges, missing or odd lengths, raw bytes, stalls, trickles, early closes and resets. Start
 * binds a free port and spawns an accept thread, which starts one Serve thread per connection.
 * Serve reads request heads, records them and hands each to Answer, which copies the configured
 * faults under m_lock and then writes without it. Setters, waits and stall points share m_lock and
 * the m_changed condition variable, so a test can block until requests arrive or a connection is
 * held, then release it; the destructor calls Stop.
 */
#include "support/FaultServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#if SK_HAVE_OPENSSL
#include <openssl/ssl.h>
#endif
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <strings.h>

namespace sktest {

namespace {

// Largest request head Serve buffers while looking for the blank line; a longer head without one
// ends the connection.
constexpr size_t kMaxHead = 64 * 1024;
// Upper bound of each body write in Answer; the stall and reset limits can cut a write shorter.
constexpr size_t kWriteChunk = 16 * 1024;

// Strips leading blanks and tabs and trailing blanks, tabs, CR and LF; an all-blank string gives
// an empty one.
std::string Trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Reason phrase for the status line; codes without a case get the generic "Status".
const char* Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 503:
        return "Service Unavailable";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// "bytes=first-last" with optional blanks; false when the header is not of that form.
bool ParseRange(const std::string& value, long& first, long& last)
{
    std::string v = Trim(value);
    if (v.rfind("bytes=", 0) != 0)
        return false;
    v = Trim(v.substr(6));
    // Searching from index 1 skips a leading dash, so a suffix form such as "bytes=-500" has no
    // dash left and is rejected.
    size_t dash = v.find('-', 1);
    if (dash == std::string::npos)
        return false;
    char* end = nullptr;
    // A leading minus is accepted here: "bytes=-5-10" gives first = -5, which Answer then answers
    // with 416.
    first = std::strtol(v.c_str(), &end, 10);
    // The first number must run right up to the dash: "bytes=5x-9" stops at x and fails.
    if (end != v.c_str() + dash)
        return false;
    std::string tail = Trim(v.substr(dash + 1));
    // Answer maps the -2 marker to the last byte of the body.
    if (tail.empty()) {
        last = -2; // open-ended
        return true;
    }
    last = std::strtol(tail.c_str(), &end, 10);
    // Trailing text after the last number fails, as in "bytes=0-9x".
    return *end == 0;
}

// TLS through OpenSSL where the build has it; without it StartTls fails and plain mode still works.
#if SK_HAVE_OPENSSL
void* TlsContextNew(const std::string& certFile, const std::string& keyFile)
{
    // Returns the context only when both the PEM chain and the key load; otherwise it is freed and
    // null is returned, which makes StartTls fail.
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (ctx && SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) == 1 &&
        SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) == 1)
        return ctx;
    SSL_CTX_free(ctx);
    return nullptr;
}
void TlsContextFree(void* ctx)
{
    SSL_CTX_free(static_cast<SSL_CTX*>(ctx));
}
void* TlsAccept(void* ctx, int fd)
{
    // The handshake blocks this connection's thread; on failure null is returned and Serve answers
    // nothing.
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx));
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) > 0)
        return ssl;
    SSL_free(ssl);
    return nullptr;
}
long TlsRead(void* ssl, char* buffer, size_t size)
{
    return SSL_read(static_cast<SSL*>(ssl), buffer, static_cast<int>(size));
}
long TlsWrite(void* ssl, const char* data, size_t size)
{
    return SSL_write(static_cast<SSL*>(ssl), data, static_cast<int>(size));
}
void TlsClose(void* ssl, bool orderly)
{
    // An orderly close sends close_notify first; after a reset it is skipped.
    if (orderly)
        SSL_shutdown(static_cast<SSL*>(ssl));
    SSL_free(static_cast<SSL*>(ssl));
}
#else
// Without OpenSSL every TLS call fails, so StartTls returns false.
void* TlsContextNew(const std::string&, const std::string&)
{
    return nullptr;
}
void TlsContextFree(void*) {}
void* TlsAccept(void*, int)
{
    return nullptr;
}
long TlsRead(void*, char*, size_t)
{
    return -1;
}
long TlsWrite(void*, const char*, size_t)
{
    return -1;
}
void TlsClose(void*, bool) {}
#endif

} // namespace

// Per-connection state owned by one Serve thread; Read and Write go through the TLS session when
// there is one and through the raw socket otherwise.
struct FaultServer::Connection
{
    int fd = -1;
    void* ssl = nullptr; // TLS session, null in plain mode
    bool reset = false;

    long Read(char* buffer, size_t size)
    {
        if (ssl)
            return TlsRead(ssl, buffer, size);
        return recv(fd, buffer, size, 0);
    }

    bool Write(const char* data, size_t size)
    {
        while (size > 0) {
            // Loops because send and SSL_write can take fewer bytes than offered; MSG_NOSIGNAL
            // keeps a closed peer from raising SIGPIPE on the plain path.
            long n = ssl ? TlsWrite(ssl, data, size) : send(fd, data, size, MSG_NOSIGNAL);
            // An error or a zero-byte write reports failure, and the caller then drops the
            // connection.
            if (n <= 0)
                return false;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    bool Write(const std::string& text) { return Write(text.data(), text.size()); }

    void Reset()
    {
        // Linger on with a zero timeout makes the later close send a reset instead of a normal
        // FIN.
        linger hard{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        // Tells Serve to skip the orderly TLS shutdown.
        reset = true;
    }
};

std::string RecordedRequest::RequestLine() const
{
    // Text up to the first CRLF, or the whole raw text if there is none.
    return raw.substr(0, raw.find("\r\n"));
}

std::vector<std::string> RecordedRequest::HeaderLines() const
{
    std::vector<std::string> lines;
    // Each header lies between two CRLFs; the loop stops at the empty line that ends the head
    // (next == pos + 2) or when no further CRLF exists.
    size_t pos = raw.find("\r\n");
    while (pos != std::string::npos) {
        size_t next = raw.find("\r\n", pos + 2);
        if (next == std::string::npos || next == pos + 2)
            break;
        lines.push_back(raw.substr(pos + 2, next - pos - 2));
        pos = next;
    }
    return lines;
}

std::string RecordedRequest::Header(const std::string& name) const
{
    for (const std::string& line : HeaderLines()) {
        size_t colon = line.find(':');
        // Matches only when the colon sits right after a name of equal length, compared without
        // case, so "Range" does not match "Ranges:"; the first match wins, and an absent header
        // gives an empty string, which Answer treats as not sent.
        if (colon == name.size() && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0)
            return Trim(line.substr(colon + 1));
    }
    return {};
}

// The default body is 1000 pattern bytes.
FaultServer::FaultServer() : m_body(PatternBytes(1000)) {}

FaultServer::~FaultServer()
{
    Stop();
}

// Fills size bytes from a xorshift generator with a fixed seed, so every call with the same size
// yields the same bytes and tests can compare bodies exactly.
std::string FaultServer::PatternBytes(size_t size)
{
    std::string bytes(size, '\0');
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = static_cast<char>(x & 0xFF);
    }
    return bytes;
}

bool FaultServer::StartPlain()
{
    return Start(false, {}, {});
}

bool FaultServer::StartTls(const std::string& certFile, const std::string& keyFile)
{
    return Start(true, certFile, keyFile);
}

bool FaultServer::Start(bool tls, const std::string& certFile, const std::string& keyFile)
{
    // Ignored process-wide so writes to a closed peer, including those made inside OpenSSL, return
    // an error instead of ending the test process.
    std::signal(SIGPIPE, SIG_IGN);
    if (tls) {
        m_sslContext = TlsContextNew(certFile, keyFile);
        if (!m_sslContext)
            return false;
    }
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The pipe lets Stop wake the accept thread out of poll.
    if (m_listenFd < 0 || pipe2(m_wakePipe, O_CLOEXEC) != 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 in the zeroed address lets the kernel pick a free port; getsockname then reads it
    // back into m_port.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listenFd, 64) != 0 ||
        getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void FaultServer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A second Stop, or one on a server that never got a listening socket, returns at once.
        if (m_stopping || m_listenFd < 0)
            return;
        m_stopping = true;
        // Shutting down open connections wakes threads blocked in recv or SSL_read so they can
        // finish.
        for (int fd : m_openFds)
            shutdown(fd, SHUT_RDWR);
    }
    // Wakes waits, stalls and trickles, which all end once m_stopping is set.
    m_changed.notify_all();
    char wake = 1;
    (void)!write(m_wakePipe[1], &wake, 1);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Shuts down again any connection still listed before the joins.
        for (int fd : m_openFds)
            shutdown(fd, SHUT_RDWR);
        // Threads are moved out so they are joined without m_lock, which each Serve takes on its
        // way out; joining under the lock would deadlock.
        threads.swap(m_connectionThreads);
    }
    for (std::thread& t : threads)
        t.join();
    // Descriptors are closed only after every thread that uses them has ended.
    close(m_listenFd);
    close(m_wakePipe[0]);
    close(m_wakePipe[1]);
    m_listenFd = -1;
    TlsContextFree(m_sslContext);
    m_sslContext = nullptr;
}

void FaultServer::AcceptLoop()
{
    for (;;) {
        // Blocks without timeout on the listener and the wake pipe together.
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        // Any event on the wake pipe means Stop was called.
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_lock);
        // Checked under the same lock Stop takes when setting m_stopping, so no connection is
        // added once Stop has begun.
        if (m_stopping) {
            close(fd);
            return;
        }
        m_openFds.push_back(fd);
        m_connectionThreads.emplace_back([this, fd] { Serve(fd); });
    }
}

void FaultServer::Serve(int fd)
{
    Connection c;
    c.fd = fd;
    bool tls = m_sslContext != nullptr;
    if (tls) {
        c.ssl = TlsAccept(m_sslContext, fd);
    } else {
        unsigned char first = 0;
        // In plain mode the first byte is peeked, not consumed; a value of 0x16 is counted in
        // m_tlsHellos and answered with a plain 400 before closing.
        if (recv(fd, &first, 1, MSG_PEEK) == 1 && first == 0x16) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                ++m_tlsHellos;
            }
            c.Write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            tls = true; // nothing more to serve on this connection
        }
    }

    // In TLS mode serving needs a session, which also stops a connection flagged just above.
    bool serve = tls ? c.ssl != nullptr : true;
    std::string pending;
    char buffer[4096];
    while (serve) {
        size_t end;
        // Reads until a blank line ends a head or the buffer reaches kMaxHead; bytes past the head
        // stay in pending for the next request on this connection.
        while ((end = pending.find("\r\n\r\n")) == std::string::npos && pending.size() < kMaxHead) {
            long n = c.Read(buffer, sizeof buffer);
            if (n <= 0)
                break;
            pending.append(buffer, static_cast<size_t>(n));
        }
        // A closed or failed read, or an over-long head, ends the connection.
        if (end == std::string::npos)
            break;
        // Only the head is recorded; a request body is never read.
        RecordedRequest request{pending.substr(0, end + 4)};
        pending.erase(0, end + 4);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_requests.push_back(request);
        }
        // Wakes WaitForRequests.
        m_changed.notify_all();
        // Answer decides whether the connection stays open for another request.
        serve = Answer(c, request);
    }

    if (c.ssl)
        TlsClose(c.ssl, !c.reset);
    std::lock_guard<std::mutex> lock(m_lock);
    // Removed under the lock before close, so Stop never shuts down this descriptor number after
    // it is closed and reused.
    m_openFds.erase(std::remove(m_openFds.begin(), m_openFds.end(), fd), m_openFds.end());
    close(fd);
}

bool FaultServer::Answer(Connection& c, const RecordedRequest& request)
{
    std::string line = request.RequestLine();
    bool head = line.rfind("HEAD ", 0) == 0;
    std::unique_lock<std::mutex> lock(m_lock);
    // Only GETs count. With ChangeBodyAtRequest(3) at m_gets 4, m_changeAt is 7 and the seventh
    // GET swaps; with ChangeBodyEvery(3) at m_gets 4, swaps fall on 7, 10, 13 and so on. Each swap
    // bumps m_version.
    if (line.rfind("GET ", 0) == 0) {
        ++m_gets;
        if (m_gets == m_changeAt || (m_changeEvery > 0 && (m_gets - m_changeAt) % m_changeEvery == 0)) {
            std::swap(m_body, m_nextBody);
            ++m_version;
        }
    }
    // Validators follow m_version: version 3 gives the ETag "v3", and the Last-Modified day digit
    // is the version mod 10.
    const std::string etag = "\"v" + std::to_string(m_version) + "\"";
    const std::string lastModified = "Sun, 0" + std::to_string(m_version % 10) + " Nov 2026 10:00:00 GMT";
    const bool validators = m_sendValidators;
    const bool honourIfRange = m_honourIfRange;
    const RangeFault rangeFault = m_rangeFault;
    const long closeAfter = m_closeAfter;
    const int headStatus = head ? m_headStatus : 0;
    std::string raw = m_rawAnswer;
    int status = m_status;
    std::string payload = status ? m_statusBody : m_body;
    size_t total = m_body.size();
    bool noLength = m_noContentLength;
    std::string lengthText = m_contentLengthText;
    long resetAfter = m_resetAfter;
    bool ignoreRange = m_ignoreRange;
    std::vector<std::string> extra = m_extraHeaders;
    // Everything is copied above so the rest runs without the lock while other threads change
    // settings or wait.
    lock.unlock();

    // A raw answer replaces the whole response, and the connection closes after it.
    if (!raw.empty()) {
        c.Write(raw);
        return false;
    }
    if (!HoldIfStalled(Stall::kBeforeAnswer, 0))
        return false;

    std::string contentRange;
    const std::string ifRange = request.Header("If-Range");
    // An If-Range matching neither current validator makes the range be ignored, giving a full
    // 200.
    if (honourIfRange && !ifRange.empty() && ifRange != etag && ifRange != lastModified)
        ignoreRange = true;
    // A HEAD status override sends no body and no Content-Length, and closes the connection.
    if (headStatus) {
        status = headStatus;
        payload.clear();
        noLength = true;
    }
    // Ranges apply only to the normal body; a status set by SetStatus is sent as is with its own
    // body.
    if (!status) {
        status = 200;
        long first = 0;
        long last = 0;
        std::string range = request.Header("Range");
        if (!ignoreRange && !range.empty() && ParseRange(range, first, last)) {
            long size = static_cast<long>(total);
            // With a 1000-byte body, "bytes=990-" becomes 990-999 and "bytes=0-5000" is clamped to
            // 0-999.
            if (last == -2 || last >= size)
                last = size - 1;
            if (first < 0 || first >= size || last < first) {
                status = 416;
                payload.clear();
                contentRange = "bytes */" + std::to_string(total);
            } else {
                status = 206;
                payload = payload.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1));
                // Range faults falsify only the header: kOffset turns 990-999/1000 into
                // 991-1000/1000 and kTotal into 990-999/1001, while the bytes sent stay the same.
                const long shift = rangeFault == RangeFault::kOffset ? 1 : 0;
                const size_t named = total + (rangeFault == RangeFault::kTotal ? 1 : 0);
                contentRange = "bytes " + std::to_string(first + shift) + "-" + std::to_string(last + shift) +
                               "/" + std::to_string(named);
            }
        }
    }

    // Kept alive only with a computed length and no early close or HEAD override; every other case
    // asks the client to close.
    bool keepAlive = !noLength && lengthText.empty() && closeAfter < 0 && !headStatus;
    std::string headers = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
    headers += "Content-Type: application/octet-stream\r\n";
    if (validators && (status == 200 || status == 206))
        headers += "ETag: " + etag + "\r\nLast-Modified: " + lastModified + "\r\n";
    if (!contentRange.empty())
        headers += "Content-Range: " + contentRange + "\r\n";
    // Custom Content-Length text replaces the real length verbatim, even when it disagrees with
    // the payload.
    if (!lengthText.empty())
        headers += "Content-Length: " + lengthText + "\r\n";
    else if (!noLength)
        headers += "Content-Length: " + std::to_string(payload.size()) + "\r\n";
    for (const std::string& h : extra)
        headers += h + "\r\n";
    if (!keepAlive)
        headers += "Connection: close\r\n";
    headers += "\r\n";
    if (!c.Write(headers))
        return false;
    if (!HoldIfStalled(Stall::kAfterHeaders, 0))
        return false;
    // HEAD gets headers only; its Content-Length still came from the payload.
    if (head)
        return keepAlive;

    size_t sent = 0;
    // Trickle may send the first bytes one at a time; sent carries on from where it stopped.
    if (!Trickle(c, payload, sent))
        return false;
    // Cuts the body to closeAfter bytes; the connection then ends, so the client sees fewer bytes
    // than announced.
    if (closeAfter >= 0)
        payload.resize(std::min(payload.size(), static_cast<size_t>(closeAfter)));
    while (sent < payload.size()) {
        // Checked before each chunk so the connection is dropped as soon as resetAfter bytes have
        // gone out.
        if (resetAfter >= 0 && sent >= static_cast<size_t>(resetAfter)) {
            c.Reset();
            return false;
        }
        size_t stallAt;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Read fresh each chunk so a test can set or move the stall while the body is being
            // sent.
            stallAt = m_stall == Stall::kAfterBytes ? m_stallBytes : payload.size();
        }
        size_t limit = payload.size();
        if (resetAfter >= 0)
            limit = std::min(limit, static_cast<size_t>(resetAfter));
        // A stall point still ahead caps this chunk, so the body pauses at exactly that many
        // bytes.
        if (stallAt > sent)
            limit = std::min(limit, stallAt);
        size_t n = std::min(kWriteChunk, limit - sent);
        if (n > 0 && !c.Write(payload.data() + sent, n))
            return false;
        sent += n;
        // Holds here when sent equals the stall byte count.
        if (!HoldIfStalled(Stall::kAfterBytes, sent))
            return false;
    }
    // Catches a resetAfter reached by the last chunk or by trickling, such as one equal to the
    // payload size, which the loop does not recheck.
    if (resetAfter >= 0 && sent >= static_cast<size_t>(resetAfter)) {
        c.Reset();
        return false;
    }
    return keepAlive;
}

// While trickling is on, sends one byte per pass, waiting up to 2 ms each time or until trickling
// is turned off or Stop begins; returns false when stopping, true once trickling ends or the
// payload is used up.
bool FaultServer::Trickle(Connection& c, const std::string& payload, size_t& sent)
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            if (!m_trickle || m_stopping || sent >= payload.size())
                return !m_stopping;
            // Counted so WaitStalled sees a trickling connection too.
            ++m_stalled;
            m_changed.notify_all();
            // Held long enough for a test clock to move on; real time here decides no outcome.
            m_changed.wait_for(lock, std::chrono::milliseconds(2), [&] { return !m_trickle || m_stopping; });
            --m_stalled;
        }
        if (!c.Write(payload.data() + sent, 1))
            return false;
        ++sent;
    }
}

// Blocks while the configured stall matches point, and for kAfterBytes exactly sent bytes; the
// wait ends when SetStall picks another point or Stop begins, and false is returned only when
// stopping.
bool FaultServer::HoldIfStalled(Stall point, size_t sent)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_stall != point || (point == Stall::kAfterBytes && sent != m_stallBytes))
        return !m_stopping;
    ++m_stalled;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_stall != point || m_stopping; });
    --m_stalled;
    return !m_stopping;
}

void FaultServer::SetBody(std::string body)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_body = std::move(body);
    // A new body bumps m_version so ETag and Last-Modified change.
    ++m_version;
}

void FaultServer::SetStatus(int status, std::string body)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_status = status;
    m_statusBody = std::move(body);
}

void FaultServer::ChangeBodyAtRequest(size_t n, std::string body)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Counts from the GETs seen so far: n = 1 swaps on the next GET.
    m_changeAt = m_gets + n;
    m_changeEvery = 0;
    m_nextBody = std::move(body);
}

void FaultServer::ChangeBodyEvery(size_t n, std::string other)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Because Answer swaps rather than copies, each change alternates between the two bodies.
    m_changeAt = m_gets;
    m_changeEvery = n;
    m_nextBody = std::move(other);
}

void FaultServer::SetSendValidators(bool on)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sendValidators = on;
}

void FaultServer::SetHonourIfRange(bool on)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_honourIfRange = on;
}

void FaultServer::SetRangeFault(RangeFault fault)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_rangeFault = fault;
}

void FaultServer::SetCloseAfter(long bytes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_closeAfter = bytes;
}

void FaultServer::SetHeadStatus(int status)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_headStatus = status;
}

void FaultServer::SetTrickle(bool on)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_trickle = on;
    }
    // Wakes trickling connections so turning trickling off takes effect at once.
    m_changed.notify_all();
}

void FaultServer::SetNoContentLength(bool on)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_noContentLength = on;
}

void FaultServer::SetContentLengthText(std::string text)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_contentLengthText = std::move(text);
}

void FaultServer::SetRawAnswer(std::string bytes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_rawAnswer = std::move(bytes);
}

void FaultServer::SetResetAfter(long bytes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_resetAfter = bytes;
}

void FaultServer::SetIgnoreRange(bool on)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_ignoreRange = on;
}

void FaultServer::SetExtraHeaders(std::vector<std::string> lines)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_extraHeaders = std::move(lines);
}

void FaultServer::SetStall(Stall stall, size_t afterBytes)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stall = stall;
        m_stallBytes = afterBytes;
    }
    // Wakes connections held at the old stall point.
    m_changed.notify_all();
}

void FaultServer::ReleaseStall()
{
    SetStall(Stall::kNone);
}

std::vector<RecordedRequest> FaultServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests;
}

size_t FaultServer::RequestCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests.size();
}

int FaultServer::TlsHellos() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_tlsHellos;
}

int FaultServer::StalledConnections() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_stalled;
}

bool FaultServer::WaitForRequests(size_t n)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // Returns false if Stop begins before n requests have been recorded.
    m_changed.wait(lock, [&] { return m_requests.size() >= n || m_stopping; });
    return m_requests.size() >= n;
}

bool FaultServer::WaitStalled(int n)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [&] { return m_stalled >= n || m_stopping; });
    // False once stopping, even when enough connections were stalled.
    return !m_stopping;
}

// Listens with a backlog of 0 and never accepts; non-blocking connects fill the queue until one
// does not complete within 200 ms, and only then is m_port set.
BlackHole::BlackHole()
{
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listenFd < 0 || bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listenFd, 0) != 0 ||
        getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    // Connections nobody accepts fill the queue; a further one hangs in its handshake.
    for (int i = 0; i < 8; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return;
        // Fillers stay open so the queue stays full until destruction.
        m_fillers.push_back(fd);
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 200) == 0) {
            m_port = ntohs(address.sin_port);
            return;
        }
    }
}

BlackHole::~BlackHole()
{
    for (int fd : m_fillers)
        close(fd);
    if (m_listenFd >= 0)
        close(m_listenFd);
}

} // namespace sktest
