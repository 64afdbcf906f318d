// The response side of HttpSession: the body and the response headers.

#include <algorithm>

#include "text/TextOps.h"
#include "web/BodyText.h"
#include "web/CookieJar.h"
#include "web/HeaderBytes.h"
#include "web/HttpSession.h"

namespace tarvolin {

namespace {

// Bytes taken from the transfer at a time when nothing is kept of them but their text.
constexpr int kStreamReadBytes = 64 * 1024;
// The steps a whole body is read and its buffer grown in.
constexpr int kWholeReadBytes = 16 * 1024;

// The body length the response announces, at most the cap; 0 when it announces none.
std::size_t AnnouncedLength(const Text& rawHeaders) {
    const std::string_view headers = rawHeaders.view();
    const std::string marker = "\r\nContent-Length:";
    const std::size_t p = headerbytes::Find(headers, marker, 0, true);
    if (p == headerbytes::kNone) return 0;
    const std::size_t start = p + marker.size();
    const std::size_t end = headerbytes::LineEnd(headers, start);
    if (end == headerbytes::kNone) return 0;
    const std::string_view value = headerbytes::TrimLeadingBlanks(headers.substr(start, end - start));
    std::size_t length = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') break;
        length = std::min<std::size_t>(length * 10 + static_cast<std::size_t>(c - '0'), kMaxBodyBytes);
    }
    return length;
}

}  // namespace

Bytes HttpSession::ReadBody(int maxChunks) {
    return CachedBody(maxChunks);
}

const Bytes& HttpSession::CachedBody(int maxChunks) {
    // A response is read from the network once; later calls return the same bytes.
    if (requestHandle && body.empty() && receiveBuffer) ReceiveBody(maxChunks);
    return body;
}

void HttpSession::ReceiveBody(int maxChunks) {
    // However the read ends (the end of the body, a failed or abandoned transfer, the size cap),
    // the buffer goes back to its resting size and the bookkeeping with it.
    struct Rest {
        HttpSession& session;
        ~Rest() {
            session.receiveBuffer.Reset(kReadChunkBytes);
            session.receiveLength = 0;
            session.receiveCapacity = kReadChunkBytes;
        }
    } rest{*this};

    // A limited read goes 1024 bytes at a time; a whole body in larger steps, into a block made as
    // large as the response announces at once (never past the cap), so it is rarely moved.
    const bool whole = maxChunks <= 0;
    const int step = whole ? kWholeReadBytes : kReadChunkBytes;
    const int growth = whole ? kWholeReadBytes : kReceiveGrowthBytes;
    const std::size_t limit = static_cast<std::size_t>(kMaxBodyBytes) + kReadChunkBytes;
    if (whole) receiveBuffer.Reserve(std::min(AnnouncedLength(rawHeaders) + kReadChunkBytes, limit));
    auto nextRead = [&] { return std::min(step, kMaxBodyBytes - receiveLength); };
    auto room = [&] {
        // Keep room for a whole read; when the buffer cannot grow, keep what was received.
        if (receiveCapacity >= receiveLength + nextRead()) return true;
        const std::size_t size = static_cast<std::size_t>(receiveCapacity) + growth;
        if (!receiveBuffer.Resize(size, limit)) return false;
        receiveCapacity = static_cast<int>(size);
        return true;
    };
    int chunks = 0;
    int n = room() ? requestHandle->Read(receiveBuffer.data(), nextRead()) : 0;
    while (n > 0) {
        receiveLength += n;
        if (maxChunks > 0 && ++chunks >= maxChunks) break;
        if (receiveLength >= kMaxBodyBytes) break;
        if (!room()) break;
        n = requestHandle->Read(receiveBuffer.data() + receiveLength, nextRead());
    }
    // Reading stopped short of the end of the body: nothing more of it will ever be read, so the
    // transfer ends here and its connection is closed rather than left open with the rest unread.
    if (n > 0) requestHandle->Discard();
    body = Bytes(receiveBuffer.Take(static_cast<std::size_t>(receiveLength)));
}

Text HttpSession::TakeBodyText(std::size_t& received) {
    received = 0;
    if (!requestHandle || !body.empty() || !receiveBuffer) {
        Text text = ReadBodyText(0);
        received = body.size();
        ReleaseBody();
        return text;
    }
    // Without an announced length the text is given room for the cap at once: the pages it does
    // not fill are never touched, and a text grown by doubling would leave the allocator holding
    // the large blocks it grew through (and move its bytes each time).
    const std::size_t announced = AnnouncedLength(rawHeaders);
    Utf8BodyDecoder decoder(announced > 0 ? announced : static_cast<std::size_t>(kMaxBodyBytes));
    thread_local std::string piece(kStreamReadBytes, '\0');
    int n = 0;
    while (received < static_cast<std::size_t>(kMaxBodyBytes)) {
        const int want = static_cast<int>(std::min<std::size_t>(kStreamReadBytes, kMaxBodyBytes - received));
        n = requestHandle->Read(piece.data(), want);
        if (n <= 0) break;
        received += static_cast<std::size_t>(n);
        decoder.Add(std::string_view(piece.data(), static_cast<std::size_t>(n)));
    }
    // Stopped at the cap with more to come: the rest is never read (ReleaseBody ends the transfer).
    ReleaseBody();
    return std::move(decoder).Finish();
}

void HttpSession::ReleaseBody() {
    if (requestHandle) requestHandle->Discard();
    FreeBody();
}

void HttpSession::FreeBody() {
    std::string().swap(body.data());  // assigning an empty string would keep the block
}

Text HttpSession::ReadBodyRaw(int maxChunks) {
    return BytesToText(CachedBody(maxChunks));
}

Text HttpSession::ReadBodyText(int maxChunks) {
    return Utf8BodyText(CachedBody(maxChunks).view());
}

int HttpSession::ResponseStatus() const {
    // "HTTP/1.1 503 Service Unavailable"
    const std::string_view block = rawHeaders.view();
    const std::size_t space = block.find(' ');
    if (!block.starts_with("HTTP/") || space == std::string_view::npos || block.size() < space + 4) return 0;
    int status = 0;
    for (const char c : block.substr(space + 1, 3)) {
        if (c < '0' || c > '9') return 0;
        status = status * 10 + (c - '0');
    }
    return status;
}

// Fills rawHeaders when Send left it empty and the request is still open.
void HttpSession::QueryHeadersLazily() {
    if (!rawHeaders.empty() || !requestHandle) return;
    Text block = QueryRawHeaderBlock();
    if (block.view() != "\r\n") rawHeaders = std::move(block);
}

void HttpSession::MergeOnce() {
    if (cookiesMerged) return;
    MergeSetCookies(cookieJar, rawHeaders);
    cookiesMerged = true;
}

Text HttpSession::GetResponseHeader(const Text& name) {
    if (name.empty()) return {};
    QueryHeadersLazily();
    if (rawHeaders.empty()) return {};
    Text value;
    // Found byte by byte: the value never reaches past the end of its line.
    const std::string_view headers = rawHeaders.view();
    const std::string marker = "\r\n" + name.bytes() + ":";
    const std::size_t p = headerbytes::Find(headers, marker, 0, true);
    if (p != headerbytes::kNone) {
        const std::size_t start = p + marker.size();
        const std::size_t end = headerbytes::LineEnd(headers, start);
        if (end != headerbytes::kNone) {
            value = Text::FromBytes(headerbytes::TrimLeadingBlanks(headers.substr(start, end - start)));
        }
    }
    MergeOnce();
    return value;
}

Text HttpSession::GetAllResponseHeaders() {
    QueryHeadersLazily();
    if (!rawHeaders.empty()) MergeOnce();
    return rawHeaders;
}

Text HttpSession::GetRedirectLocation() {
    QueryHeadersLazily();
    if (rawHeaders.empty()) return {};
    Text location = ResolveLocation();
    MergeOnce();
    return location;
}

}  // namespace tarvolin
