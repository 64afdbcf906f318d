/*
 * Drives HttpSession's life and exchanges. Initialize opens the library session and seeds the
 * buffer, jar, header block and defaults. OpenRequest splits the URL and opens a new connection
 * and request. SendInChain then adds pending defaults and a Cookie line from the jar, sends, and
 * reads the raw response headers. It merges those headers into the jar, may follow a redirect
 * recursively, and finally resets the header block and sent flags, so added headers last for one
 * Send. CloseSession drops the handles, request first, and empties the texts.
 */
#include "web/HttpSession.h"

#include "text/TextOps.h"
#include "web/CookieJar.h"
#include "web/UrlSplit.h"
#include "web/WebTexts.h"

namespace tarvolin {

namespace {

constexpr int kMaxConnectionsPerServer = 50;
constexpr std::string_view kCrlf = "\r\n";

}  // namespace

HttpSession::HttpSession() {
    Initialize(AsciiText(kBrowserAgent));
}

HttpSession::~HttpSession() {
    CloseSession();
}

std::unique_ptr<HttpSession> HttpSession::Copy() const {
    // This constructor skips Initialize, so no second library session is opened before the
    // duplicated handle is assigned.
    std::unique_ptr<HttpSession> copy(new HttpSession(Uninitialised{}));
    if (internetHandle) copy->internetHandle = internetHandle->Duplicate();
    copy->followRedirects = followRedirects;
    copy->scheme = scheme;
    copy->host = host;
    copy->port = port;
    copy->currentUrl = currentUrl;
    copy->headerBlock = headerBlock;
    copy->body = body;
    copy->rawHeaders = rawHeaders;
    copy->cookieJar = cookieJar;
    copy->cookiesMerged = cookiesMerged;
    copy->defaultHeadersEnabled = defaultHeadersEnabled;
    for (const DefaultHeader& header : DefaultHeaders()) {
        copy.get()->*header.sent = this->*header.sent;
        copy.get()->*header.value = this->*header.value;
    }
    copy->isPost = isPost;
    // The copy gets a fresh one-chunk buffer rather than the bytes received here, and
    // receiveLength 0 marks it as empty.
    if (receiveBuffer) copy->receiveBuffer.Allocate(kReadChunkBytes);
    copy->receiveCapacity = kReadChunkBytes;
    copy->receiveLength = 0;
    return copy;
}

void HttpSession::Initialize(const Text& agent) {
    internetHandle = platform::InetSession::Open(agent.view());
    if (internetHandle) internetHandle->SetMaxConnectionsPerServer(kMaxConnectionsPerServer);
    receiveBuffer.Allocate(kReadChunkBytes);
    receiveLength = 0;
    receiveCapacity = kReadChunkBytes;
    cookieJar = AsciiText(kEmptyJar);
    // Every stored line is preceded by a CRLF, which lets the header store find a name as "\r\n"
    // plus name. SendInChain strips these first two bytes.
    headerBlock = AsciiText(kCrlf);
    ResetDefaultHeaders();
    defaultHeadersEnabled = true;
    followRedirects = true;
}

void HttpSession::ResetDefaultHeaders() {
    accept = AsciiText("*/*");
    acceptLanguage = AsciiText("zh-cn");
    referer = Text();
    userAgent = AsciiText(kBrowserAgent);
    contentType = AsciiText("application/x-www-form-urlencoded");
    connection = AsciiText("Keep-Alive");
    ClearSentFlags();
}

void HttpSession::CloseSession() {
    // A request goes before its connection, a connection before its session.
    requestHandle.reset();
    connectHandle.reset();
    internetHandle.reset();
    receiveBuffer.Free();
    for (Text* text : {&scheme, &host, &currentUrl, &headerBlock, &rawHeaders, &cookieJar})
        *text = Text();
    for (const DefaultHeader& header : DefaultHeaders())
        this->*header.value = Text();
    FreeBody();
}

void HttpSession::Reinitialize(const Text& agent) {
    CloseSession();
    Initialize(agent.empty() ? AsciiText(kBrowserAgent) : agent);
}

void HttpSession::SetDefaultHeadersEnabled(bool on) {
    defaultHeadersEnabled = on;
}

void HttpSession::SetFollowRedirects(bool on) {
    followRedirects = on;
}

void HttpSession::SetTimeouts(int connectMs, int sendMs, int receiveMs) {
    if (!internetHandle) return;
    internetHandle->SetConnectTimeout(connectMs);
    internetHandle->SetSendTimeout(sendMs);
    internetHandle->SetReceiveTimeout(receiveMs);
}

void HttpSession::SetRequestDeadline(int ms) {
    if (internetHandle) internetHandle->SetDeadline(ms);
}

void HttpSession::SetProxy(const Text& proxy, const Text& user, const Text& password) {
    if (internetHandle) {
        internetHandle->SetProxy(proxy.empty() ? platform::InetAccess::kDirect : platform::InetAccess::kProxy,
                                 proxy.view());
    }
    if (!connectHandle) return;
    if (!user.empty()) connectHandle->SetProxyUserName(user.view());
    if (!password.empty()) connectHandle->SetProxyPassword(password.view());
}

bool HttpSession::OpenRequest(const Text& verb, const Text& url) {
    if (!internetHandle) return false;
    std::optional<UrlParts> parts = SplitUrl(url);
    if (!parts) return false;
    scheme = parts->scheme;
    host = parts->host;
    port = parts->port;
    // For example, " post " becomes "POST", which sets isPost below.
    const Text method = TextToUpper(TrimSpaces(verb));

    FreeBody();
    rawHeaders = Text();
    cookiesMerged = true;

    // The request belongs to the connection it was opened on and goes with it.
    requestHandle.reset();
    connectHandle = platform::InetConnection::Open(*internetHandle, host.view(), port);
    if (!connectHandle) return false;
    const std::uint32_t flags =
        kRequestFlags | (scheme.view() == "https://" ? platform::kInetFlagSecure : 0u);
    requestHandle =
        platform::InetRequest::Open(*connectHandle, method.view(), parts->path.view(), "HTTP/1.1", flags);
    if (!requestHandle) return false;

    currentUrl = url;
    isPost = method.view() == "POST";
    // By default every request names its own URL as its Referer.
    if (defaultHeadersEnabled) referer = url;
    return true;
}

bool HttpSession::Get(const Text& url) {
    return OpenRequest(AsciiText("GET"), url) && Send(Bytes());
}

bool HttpSession::Head(const Text& url) {
    return OpenRequest(AsciiText("HEAD"), url) && Send(Bytes());
}

bool HttpSession::Post(const Text& url, const Text& data, const Bytes& bytes) {
    if (!OpenRequest(AsciiText("POST"), url)) return false;
    // A non-empty data wins: Post(url, "a=1", bytes) sends the three bytes "a=1" and ignores
    // bytes.
    return Send(data.empty() ? bytes : Bytes(data.bytes()));
}

bool HttpSession::SendText(const Text& data) {
    return Send(Bytes(data.bytes()));
}

bool HttpSession::Send(const Bytes& requestBody) {
    return SendInChain(requestBody, kMaxRedirects);
}

void HttpSession::AppendDefaultHeaders() {
    for (const DefaultHeader& header : DefaultHeaders()) {
        if (header.postOnly && !isPost) continue;
        bool& sent = this->*header.sent;
        const Text& value = this->*header.value;
        // This skips a default that AddHeader or RemoveHeader already marked, or whose value is
        // empty. Marking it keeps a later append onto the same block from repeating the line.
        if (sent || value.empty()) continue;
        sent = true;
        headerBlock += AsciiText(header.name) + value + AsciiText(kCrlf);
    }
}

bool HttpSession::SendInChain(const Bytes& requestBody, int redirectsLeft) {
    if (!requestHandle) return false;
    if (defaultHeadersEnabled) AppendDefaultHeaders();
    std::string headers = headerBlock.bytes().substr(std::min<std::size_t>(2, headerBlock.bytes().size()));
    const Text cookies = CookieListOfJar(cookieJar);
    // The Cookie line is built from the jar on each send, so a redirect carries cookies merged
    // from the previous response.
    if (!cookies.empty()) headers += "Cookie: " + cookies.bytes() + "\r\n";
    if (isPost) {
        headers += "Content-Length: " + std::to_string(requestBody.size()) + "\r\n";
        requestHandle->Send(headers, requestBody.view());
    } else {
        requestHandle->Send(headers, {});
    }

    // A bare CRLF is queried once more and then counts as no headers. Empty headers mean a failed
    // exchange: nothing is merged and no redirect is followed.
    rawHeaders = QueryRawHeaderBlock();
    if (rawHeaders.view() == kCrlf) {
        rawHeaders = QueryRawHeaderBlock();
        if (rawHeaders.view() == kCrlf) rawHeaders = Text();
    }
    if (rawHeaders.empty()) {
        cookiesMerged = false;
    } else {
        MergeSetCookies(cookieJar, rawHeaders);
        cookiesMerged = true;
        if (followRedirects) FollowRedirect(redirectsLeft);
    }
    // Nested calls in a redirect chain reset the block first; this reset ends the outermost one.
    headerBlock = AsciiText(kCrlf);
    if (defaultHeadersEnabled) ClearSentFlags();
    return true;
}

// The redirected request goes out with the same header lines (the block is not reset until the
// first Send ends, and no default is added twice), a Cookie line from the updated jar, and no body.
void HttpSession::FollowRedirect(int redirectsLeft) {
    const Text location = ResolveLocation();
    // Following stops when there is no Location, when it equals the current URL, or when no count
    // remains. With 20 allowed, the response to the twentieth redirected request is kept even if
    // it redirects again.
    if (location.empty() || location == currentUrl || redirectsLeft <= 0) return;
    // The block still holds this POST's Content-Type, because it is not reset until the chain
    // ends, and the redirect is a bodiless GET.
    if (isPost) RemoveHeader(AsciiText("Content-Type: "));
    const bool defaults = defaultHeadersEnabled;
    // With defaults off, OpenRequest leaves Referer as it was and SendInChain appends no defaults.
    // The original setting is restored after the chain.
    defaultHeadersEnabled = false;
    // A redirect buys no time: the chain and its last body share the first request's deadline.
    const auto deadline = requestHandle->Deadline();
    if (OpenRequest(AsciiText("GET"), location)) requestHandle->SetDeadline(deadline);
    SendInChain(Bytes(), redirectsLeft - 1);
    defaultHeadersEnabled = defaults;
}

void HttpSession::ClearSentFlags() {
    for (const DefaultHeader& header : DefaultHeaders())
        this->*header.sent = false;
}

Text HttpSession::QueryRawHeaderBlock() const {
    std::string block;
    // A missing request or a failed query gives empty text, which SendInChain treats as no
    // response.
    if (!requestHandle || !requestHandle->QueryRawHeaders(kHeaderBufferBytes, block)) return Text();
    return Text::FromBytes(block);
}

}  // namespace tarvolin
