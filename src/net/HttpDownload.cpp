/*
 * Runs one HTTP download from start to end. It asks both request back ends for the file's length
 * and validators, cuts that length into ranges and fetches each range on its own worker thread
 * into a temporary file beside the output. That file replaces the output only when every range
 * arrived whole and the file closed cleanly. The workers share the open file, one mutex, the
 * progress count and three atomics: m_transport is handed to every request, m_stop tells all
 * workers why a round must end, and m_localFault holds the first disk fault. After each round,
 * DownLoadContent reads m_stop to decide whether to fetch again in one stream, query the size
 * again after a version change, or give up.
 */
#include "net/HttpDownload.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "log/Log.h"
#include "log/Paths.h"
#include "net/BaseRequest.h"
#include "net/DownloadBackEnd.h"
#include "net/DownloadFile.h"
#include "net/DownloadRange.h"
#include "net/DownloadSize.h"
#include "net/InternetRequest.h"
#include "net/WinHttpRequest.h"
#include "platform/FileWrite.h"
#include "platform/Http.h"
#include "platform/System.h"
#include "platform/Text.h"

namespace {

// Set as the connection limit per server on each range request.
constexpr int kMaxConnectionsPerServer = 50;

bool FolderExists(const std::wstring& path)
{
    const uint32_t attributes = plat::GetFileAttributes(path);
    return attributes != plat::kInvalidFileAttributes && (attributes & plat::kFileAttribute_Directory);
}

// WinHTTP with HEAD first, then WinINet with GET (its body is never read; this also serves a
// server that refuses HEAD), both over the URL's own scheme.
DownloadSizeAnswer QueryBothBackEnds(const std::wstring& url, DownloadSizeInfo& info,
                                     std::atomic<int>& transport, bool log)
{
    // HEAD comes first, and its kSize or kTooLarge stands as the answer. Only kNone falls through
    // to the GET.
    CWinHttpRequest head;
    head.m_verb = L"HEAD";
    head.m_transport = &transport;
    const DownloadSizeAnswer answer = QueryDownloadSize(head, url, info);
    if (answer != DownloadSizeAnswer::kNone)
        return answer;
    if (log)
        LOG_INFO("ERR:[%s] HEAD answered with status %d: %s", head.GetTypeName(), info.status, info.why);
    // The GET overwrites status and why in info, so when both fail the second log line describes
    // the second attempt.
    CInternetRequest get;
    get.m_transport = &transport;
    const DownloadSizeAnswer second = QueryDownloadSize(get, url, info);
    if (log && second == DownloadSizeAnswer::kNone)
        LOG_INFO("ERR:[%s] GET answered with status %d: %s", get.GetTypeName(), info.status, info.why);
    return second;
}

// Delta-seconds only; an HTTP date (or nothing) keeps the fixed pause.
bool ParseRetryAfter(const std::wstring& text, unsigned& ms)
{
    // At most 9 digits keeps the seconds below 10^9, so multiplying by 1000 cannot overflow and
    // std::stoull gets only digits. For example, "45" gives 45000 ms, which is cut to
    // kRetryAfterCapMs, 30000.
    if (text.empty() || text.size() > 9 || text.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    const unsigned long long wanted = std::stoull(text) * 1000;
    ms = static_cast<unsigned>(std::min<unsigned long long>(wanted, CHttpDownload::kRetryAfterCapMs));
    return true;
}

// Only a full disk gets its own result. Every other write or close failure maps to
// kDownloadResult_CannotWrite.
int LocalFaultResult(plat::WriteResult result)
{
    return result == plat::WriteResult::kDiskFull ? kDownloadResult_DiskFull : kDownloadResult_CannotWrite;
}

} // namespace

bool HttpDownload(DownloadParam& param, DownloadCallback callback)
{
    // The controller lives on this stack, and FetchInto joins every worker before Download
    // returns, so no segment outlives it.
    CHttpDownload download(param, callback);
    return download.Download() == kDownloadResult_Ok;
}

int GetRemoteFileSize(const std::wstring& url)
{
    DownloadSizeInfo info;
    // The transport slot is local and thrown away. A failed answer, a too large one and a zero
    // length all read as 0.
    std::atomic<int> transport{CBaseRequest::kTransport_Unknown};
    return QueryBothBackEnds(url, info, transport, false) == DownloadSizeAnswer::kSize ? info.size : 0;
}

CHttpDownload::CHttpDownload(DownloadParam& param, DownloadCallback callback)
    : m_param(&param), m_callback(callback)
{}

// Start and Finish are notified as a pair, even when the parameters are rejected. Finish carries
// the result and the elapsed whole seconds.
int CHttpDownload::Download()
{
    LOG_INFO("Download....");
    const uint64_t startSeconds = plat::GetTickCount64() / 1000;
    Notify(kDownload_Start, 0, 0);
    const int result = DownloadImp();
    const int elapsed = static_cast<int>(plat::GetTickCount64() / 1000 - startSeconds);
    LOG_INFO("HttpDownload,ret = %d (time = %d 秒)", result, elapsed);
    Notify(kDownload_Finish, result, elapsed);
    return result;
}

int CHttpDownload::DownloadImp()
{
    if (!CheckParam()) {
        LOG_INFO("ERR:CheckParam fail!");
        // When the folder could not be made, the recorded m_localFault
        // (kDownloadResult_CannotWrite) is returned instead of kDownloadResult_BadParam.
        return m_localFault.load() != 0 ? m_localFault.load() : kDownloadResult_BadParam;
    }
    if (!GetDownloadFileSize()) {
        LOG_INFO("ERR:GetDownloadFileSize fail!");
        return kDownloadResult_NoFileSize;
    }
    Notify(kDownload_FileSize, m_fileSize, 0);
    const int result = DownLoadContent();
    if (result != kDownloadResult_Ok)
        LOG_INFO("ERR:DownLoadContent fail!");
    return result;
}

bool CHttpDownload::CheckParam()
{
    if (m_param->nDownloadThread <= 0) {
        LOG_INFO("ERR:invalid param (nDownloadThread = %d)", m_param->nDownloadThread);
        return false;
    }
    if (m_param->strDownloadUrl.empty()) {
        LOG_INFO("ERR:invalid param (strDownloadUrl)");
        return false;
    }
    NormalizePath(m_param->strSavePath);
    // After normalising, the folder is everything before the last '/'. A bare file name gives an
    // empty folder; if that is reported missing, the result stays kDownloadResult_BadParam.
    const size_t separator = m_param->strSavePath.rfind(L'/');
    const std::wstring folder =
        separator == std::wstring::npos ? std::wstring() : m_param->strSavePath.substr(0, separator);
    if (!FolderExists(folder))
        CreateDirectories(folder);
    // Checked again after CreateDirectories, because the result of that call is not used.
    if (!FolderExists(folder)) {
        LOG_INFOW(L"ERR:make dir (%ls) fail!", folder.c_str());
        // A folder that exists in the path but cannot be made is the machine's fault, not the caller's.
        if (!folder.empty())
            m_localFault = kDownloadResult_CannotWrite;
        return false;
    }
    return true;
}

bool CHttpDownload::GetDownloadFileSize()
{
    LOG_INFO("GetDownloadFileSize....");
    DownloadSizeInfo info;
    const DownloadSizeAnswer answer = QueryBothBackEnds(m_param->strDownloadUrl, info, m_transport, true);
    if (answer == DownloadSizeAnswer::kTooLarge) {
        LOG_INFO("ERR:file size %lld is 2 GiB or more, larger than a download can hold", info.announced);
        return false;
    }
    if (answer != DownloadSizeAnswer::kSize)
        return false;
    LOG_INFO("GetDownloadFileSize: status %d, size %d", info.status, info.size);
    // This also runs after a version change, so the size and both validators are replaced
    // together. The next round's ranges are then cut from the new size and tied to the new version
    // through If-Range.
    m_fileSize = info.size;
    m_etag = info.etag;
    m_lastModified = info.lastModified;
    return true;
}

int CHttpDownload::DownLoadContent()
{
    const int requested = m_param->nDownloadThread;
    // For example, 100 threads requested gives 64 ranges, and the log shows both numbers.
    int count = ClampDownloadThreads(requested);
    if (count == requested)
        LOG_INFO("DownLoadContent: ThreadNum = %d", count);
    else
        LOG_INFO("DownLoadContent: ThreadNum = %d (request thread num = %d)", count, requested);

    // Each round writes the same temporary path. FetchInto reopens it with "wb", so a new round
    // starts from an empty file.
    const std::wstring partPath = TemporaryDownloadPath(m_param->strSavePath);
    bool startedAgain = false;
    // Each stop reason gets at most one extra round. A whole-file answer drops count to 1, which
    // cannot repeat. A changed version is refetched once, guarded by startedAgain. Any later stop
    // falls through to the result.
    for (;;) {
        const int result = FetchInto(partPath, count);
        const int stop = m_stop.load();
        if (stop == kStop_RangeIgnored && count > 1) {
            LOG_INFO("ERR:the server answers a range with the whole file; fetching it in one stream");
            count = 1;
            continue;
        }
        if (stop == kStop_Changed && !startedAgain) {
            LOG_INFO("ERR:the file changed on the server during the download; starting again");
            startedAgain = true;
            // If the new size query fails, the partial file is removed and the download reports no
            // size.
            if (!GetDownloadFileSize()) {
                plat::DeleteFile(partPath);
                return kDownloadResult_NoFileSize;
            }
            continue;
        }
        // A failed round deletes the temporary file; the output file is left as it was.
        if (result != kDownloadResult_Ok) {
            plat::DeleteFile(partPath);
            return result;
        }
        // Reached only after FetchInto closed the file cleanly and every range was whole.
        if (!plat::ReplaceFile(partPath, m_param->strSavePath)) {
            LOG_INFOW(L"ERR:rename (%ls) fail!", m_param->strSavePath.c_str());
            plat::DeleteFile(partPath);
            return kDownloadResult_CannotWrite;
        }
        return kDownloadResult_Ok;
    }
}

int CHttpDownload::FetchInto(const std::wstring& partPath, int count)
{
    // Reset each round: a stop left from the previous round would end every new worker at once,
    // and progress restarts from 0.
    m_stop = kStop_None;
    m_downloadedSize = 0;
    plat::FilePtr file = plat::OpenFile(partPath, "wb");
    if (!file) {
        LOG_INFOW(L"ERR:Open file fail! (%ls)", partPath.c_str());
        return kDownloadResult_CannotWrite;
    }
    std::mutex lock;
    // For example, 10 bytes in 3 ranges begin at 0, 3 and 6, with lengths 3, 3 and 4.
    const std::vector<DownloadRange> ranges = SplitDownloadRanges(m_fileSize, count);
    // segments is sized up front and never grows, so the pointers given to the threads stay valid
    // until the joins below.
    std::vector<DownloadSegment> segments(ranges.size());
    std::vector<std::thread> workers;
    workers.reserve(ranges.size());
    for (size_t i = 0; i < ranges.size(); ++i) {
        DownloadSegment& segment = segments[i];
        segment.pOwner = this;
        segment.nBegin = ranges[i].nBegin;
        segment.nLength = ranges[i].nLength;
        segment.nIndex = static_cast<int>(i);
        segment.pFile = file.get();
        segment.pLock = &lock;
        // A thread that cannot start leaves its segment's bSuccess false, so the round ends as
        // kDownloadResult_ContentFailed rather than passing as whole.
        try {
            workers.emplace_back(DownloadThreadProc, &segment);
        } catch (const std::system_error&) {
            LOG_INFO("ERR:start thread %d fail!", segment.nIndex);
        }
        DebugTrace("[%d] %d ~ %d,length = %d\n", segment.nIndex, segment.nBegin,
                   segment.nBegin + segment.nLength - 1, segment.nLength);
    }
    LOG_INFO("WaitForMultipleObjects...\n");
    // Every worker must end before segments, the file and the lock on this stack are read or
    // released.
    for (std::thread& worker : workers)
        worker.join();
    LOG_INFO("WaitForMultipleObjects end! WaitRet=%d\n", 0);

    const bool whole = std::all_of(segments.begin(), segments.end(),
                                   [](const DownloadSegment& segment) { return segment.bSuccess; });
    // A file that cannot be closed cleanly may not hold what was written.
    const plat::WriteResult closed = plat::CloseWrittenFile(std::move(file));
    // A write fault recorded by any worker takes precedence over both the close result and any
    // missing ranges.
    if (m_localFault.load() != 0)
        return m_localFault.load();
    if (closed != plat::WriteResult::kOk) {
        LOG_INFOW(L"ERR:close file fail! (%ls)", partPath.c_str());
        return LocalFaultResult(closed);
    }
    return whole ? kDownloadResult_Ok : kDownloadResult_ContentFailed;
}

void CHttpDownload::DownloadThreadProc(DownloadSegment* segment)
{
    // Runs on a worker thread. It copies the URL and reports back only through bSuccess, which the
    // controller reads after the join.
    CHttpDownload& owner = *segment->pOwner;
    const std::wstring url = owner.m_param->strDownloadUrl;
    const std::wstring header = MakeRangeHeader({segment->nBegin, segment->nLength});
    const uint32_t threadId = plat::GetCurrentThreadId();
    LOG_INFOW(L"[Thread][%d][%d][%ls] beging...", threadId, segment->nIndex, header.c_str());
    // An empty range has nothing to fetch, and its backwards Range header is not one a server honours.
    segment->bSuccess = segment->nLength == 0 || owner.FetchRange(*segment, url, header);
    if (segment->bSuccess)
        LOG_INFOW(L"[Thread][%d][%d] SUCCCESS!", threadId, segment->nIndex);
}

bool CHttpDownload::FetchRange(DownloadSegment& segment, const std::wstring& url, const std::wstring& header)
{
    // Every attempt sends the same headers: the Range line, identity encoding and, when there is a
    // usable validator, If-Range. With If-Range, a server holding another version answers 200 with
    // the whole file instead of a part of the wrong file.
    std::wstring headers = header + L"\r\n" + kIdentityEncodingHeader;
    const std::wstring validator = IfRangeValidator(m_etag, m_lastModified);
    if (!validator.empty())
        headers += L"\r\nIf-Range: " + validator;
    // At most kAttempts (11) tries, with nPauseMs between them. Stopped is checked before each
    // try, after it and after each pause, so a stop raised by another worker ends this one without
    // a further request.
    for (int attempt = 0;; ++attempt) {
        if (Stopped())
            return false;
        // Reset on each attempt, so a Retry-After applies only to the pause right after the answer
        // that sent it.
        segment.nPauseMs = kRetryPauseMs;
        if (TryRange(segment, url, headers, attempt))
            return true;
        if (Stopped() || attempt == kAttempts - 1)
            return false;
        plat::Sleep(segment.nPauseMs);
        if (Stopped())
            return false;
    }
}

bool CHttpDownload::TryRange(DownloadSegment& segment, const std::wstring& url, const std::wstring& headers,
                             int attempt)
{
    int type = ChooseBackEnd(attempt);
    std::unique_ptr<CBaseRequest> request(CBaseRequest::CreateInstance(type));
    while (!request) {
        LOG_INFO("ERR:CBaseRequest::CreateInstance fail!");
        type = ChooseBackEnd(attempt);
        request.reset(CBaseRequest::CreateInstance(type));
    }
    request->m_maxConnectionsPerServer = kMaxConnectionsPerServer;
    request->m_headers = headers;
    request->m_transport = &m_transport;
    // Both the send and a checked, complete read must succeed. On a failed read, ReadUrlContent
    // has already taken back the progress it counted.
    if (request->SendUrlRequest(url) && ReadUrlContent(*request, segment))
        return true;
    // Stopping for the whole download says nothing about the back end.
    if (Stopped())
        return false;
    CountBackEndFailure(type);
    LOG_INFO("[Thread][%d][%d][%s] Request fail,  retry %d...(WinHttp fail:%d, Internet fail:%d)",
             plat::GetCurrentThreadId(), segment.nIndex, request->GetTypeName(), attempt, WinHttpFailures(),
             InternetFailures());
    return false;
}

bool CHttpDownload::IsOtherVersion(CBaseRequest& request) const
{
    // The ETag is compared when the size query saw one and this answer carries one; otherwise
    // Last-Modified is compared the same way. When neither pair can be compared, the answer counts
    // as the same version.
    std::wstring etag;
    if (!m_etag.empty() && request.GetHeader(L"ETag", etag))
        return etag != m_etag;
    std::wstring lastModified;
    if (!m_lastModified.empty() && request.GetHeader(L"Last-Modified", lastModified))
        return lastModified != m_lastModified;
    return false;
}

// Whether the answer may fill the segment; the reasons it may not are logged with what was asked.
bool CHttpDownload::CheckAnswer(CBaseRequest& request, DownloadSegment& segment)
{
    RangeAnswer answer;
    answer.status = request.GetStatusCode();
    // A 503 or 429 with a Retry-After in seconds replaces this segment's next pause.
    // JudgeRangeAnswer still refuses the answer itself.
    if (answer.status == 503 || answer.status == 429) {
        std::wstring retryAfter;
        if (request.GetHeader(L"Retry-After", retryAfter) && ParseRetryAfter(retryAfter, segment.nPauseMs))
            LOG_INFO("ERR:[%s] range %d answered with status %d, retry after %u ms", request.GetTypeName(),
                     segment.nIndex, answer.status, segment.nPauseMs);
    }
    // Only success answers are compared for version. A change stops every worker, so
    // DownLoadContent can query the size again and start over.
    if (answer.status >= 200 && answer.status <= 299 && IsOtherVersion(request)) {
        StopAll(kStop_Changed);
        return false;
    }
    request.GetHeader(L"Content-Range", answer.contentRange);
    request.GetHeader(L"Content-Length", answer.contentLength);
    request.GetHeader(L"Content-Encoding", answer.contentEncoding);
    const DownloadRange range{segment.nBegin, segment.nLength};
    switch (JudgeRangeAnswer(answer, range, m_fileSize)) {
    case RangeVerdict::kWrite:
        return true;
    case RangeVerdict::kWholeFileInstead:
        // A 200 carrying the whole file for a partial range stops every worker. DownLoadContent
        // then fetches the file as one range.
        StopAll(kStop_RangeIgnored);
        return false;
    case RangeVerdict::kRefused:
        break;
    }
    LOG_INFO("ERR:[%s] range %d asked bytes %d-%d of %d, answered with status %d, Content-Range \"%s\", "
             "Content-Length \"%s\", Content-Encoding \"%s\"",
             request.GetTypeName(), segment.nIndex, segment.nBegin, segment.nBegin + segment.nLength - 1,
             m_fileSize, answer.status, plat::WideToUtf8(answer.contentRange).c_str(),
             plat::WideToUtf8(answer.contentLength).c_str(),
             plat::WideToUtf8(answer.contentEncoding).c_str());
    return false;
}

bool CHttpDownload::ReadUrlContent(CBaseRequest& request, DownloadSegment& segment)
{
    if (!CheckAnswer(request, segment))
        return false;
    std::unique_ptr<char[]> buffer(new char[kReadBufferSize]);
    int got = 0;
    int arrived = 0;
    bool intact = true;
    int read = 0;
    // A read of 0 ends the body, and a negative read is a failure; either one leaves the loop.
    // Only got equal to nLength counts as complete.
    while ((read = request.HttpRead(buffer.get(), kReadBufferSize)) > 0) {
        // arrived counts every byte received, including a block refused for overflowing the range,
        // so the failure log shows how much came.
        arrived += read;
        // Bytes past the range would land on a neighbour that may already be finished.
        if (read > segment.nLength - got || Stopped()) {
            intact = false;
            break;
        }
        // Each block is written at nBegin + got, under the shared lock.
        if (!WriteBlock(segment, got, buffer.get(), read)) {
            intact = false;
            break;
        }
        got += read;
    }
    buffer.reset();
    if (intact && got == segment.nLength)
        return true;
    // Progress counted during this attempt is subtracted again. The next attempt rewrites the
    // range from its start, so it must not be counted twice.
    TakeBack(segment, got);
    if (!Stopped())
        LOG_INFO("ERR:[%s] download Fail ,dstSize: %d !=  downloadingSize: %d)", request.GetTypeName(),
                 segment.nLength, arrived);
    return false;
}

bool CHttpDownload::WriteBlock(DownloadSegment& segment, int offsetInRange, const char* data, int size)
{
    // One lock serialises the positioned writes of all workers and guards m_downloadedSize.
    std::lock_guard<std::mutex> guard(*segment.pLock);
    // Another range may have found the disk full while this one waited for the lock.
    if (Stopped())
        return false;
    // fileSize is under 2 GiB, so nBegin plus offsetInRange stays within 32 bits.
    const long offset = static_cast<long>(segment.nBegin) + offsetInRange;
    const plat::WriteResult result =
        WriteDownloadBlock(segment.pFile, offset, data, static_cast<size_t>(size));
    if (result != plat::WriteResult::kOk) {
        const int fault = LocalFaultResult(result);
        LOG_INFOW(L"ERR:write at %ld fail (%ls)! (%ls)", offset,
                  fault == kDownloadResult_DiskFull ? L"not enough disk space" : L"cannot write",
                  m_param->strSavePath.c_str());
        int none = 0;
        // Only the first fault is kept; a later fault from another worker leaves it unchanged.
        m_localFault.compare_exchange_strong(none, fault);
        // The other workers give up at their next Stopped check, and FetchInto returns the
        // recorded fault.
        StopAll(kStop_LocalFault);
        return false;
    }
    m_downloadedSize += size;
    // Sent from the worker thread while the lock is held, so progress events come one at a time.
    Notify(kDownload_Progress, m_downloadedSize, m_fileSize);
    return true;
}

void CHttpDownload::StopAll(Stop why)
{
    // The first reason wins. Once m_stop leaves kStop_None, later calls change nothing until
    // FetchInto resets it for the next round.
    int none = kStop_None;
    m_stop.compare_exchange_strong(none, why);
}

void CHttpDownload::TakeBack(DownloadSegment& segment, int size)
{
    // Uses the same lock as WriteBlock, so the subtraction cannot interleave with another worker's
    // addition. No progress event is sent for the decrease.
    std::lock_guard<std::mutex> guard(*segment.pLock);
    m_downloadedSize -= size;
}

void CHttpDownload::Notify(int event, int a, int b) const
{
    // Events come from whichever thread calls: Start, FileSize and Finish from the caller's
    // thread, and Progress from the workers.
    if (m_callback)
        m_callback(event, a, b, m_param->pUserData);
}
