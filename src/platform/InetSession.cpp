/*
 * Wraps libcurl in sessions and connections: a session owns a shared core that holds a curl multi
 * handle and its settings, and each connection shares that core and adds a host, a port and proxy
 * credentials. The session's setters only record values in the core's settings, except the
 * per-server connection limit, which also goes to the multi handle. libcurl's global init runs
 * once per process, before the first core is made.
 */
#include <mutex>

#include "platform/Inet.h"
#include "platform/InetCore.h"

namespace tarvolin::platform {

// Every caller gets the result of the one init; a failed init is not retried, so every later core
// fails too.
bool EnsureCurlStarted() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] { started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return started;
}

bool SlistAppend(CurlSlist& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown) return false;
    // Released before reset because the old head is still part of the list that grown points to
    // and must not be freed; on failure the list is left as it was.
    list.release();
    list.reset(grown);
    return true;
}

namespace {

std::shared_ptr<InetSessionCore> NewCore(const InetSettings& settings) {
    if (!EnsureCurlStarted()) return nullptr;
    auto core = std::make_shared<InetSessionCore>();
    core->multi.reset(curl_multi_init());
    if (!core->multi) return nullptr;
    core->settings = settings;
    // A count of zero or less leaves the multi handle's limit as libcurl sets it.
    if (settings.maxConnectionsPerServer > 0) {
        curl_multi_setopt(core->multi.get(), CURLMOPT_MAX_HOST_CONNECTIONS,
                          static_cast<long>(settings.maxConnectionsPerServer));
    }
    return core;
}

// A host that would change the meaning of the URL it is put into names no server.
bool UsableHost(std::string_view host) {
    if (host.empty()) return false;
    for (unsigned char c : host) {
        // Space, control characters, DEL and URL delimiters are refused, so "user@host" or "a/b"
        // names no server.
        if (c <= 0x20 || c == 0x7F || c == '/' || c == '\\' || c == '@' || c == '?' || c == '#') return false;
    }
    return true;
}

}  // namespace

InetSession::InetSession(std::shared_ptr<InetSessionCore> core) : core_(std::move(core)) {}
InetSession::~InetSession() = default;

std::unique_ptr<InetSession> InetSession::Open(std::string_view agent) {
    InetSettings settings;
    settings.agent = std::string(agent);
    auto core = NewCore(settings);
    if (!core) return nullptr;
    return std::unique_ptr<InetSession>(new InetSession(std::move(core)));
}

std::unique_ptr<InetSession> InetSession::Duplicate() const {
    // The copy gets its own multi handle but the same settings, including timeouts and proxy.
    auto core = NewCore(core_->settings);
    if (!core) return nullptr;
    return std::unique_ptr<InetSession>(new InetSession(std::move(core)));
}

void InetSession::SetMaxConnectionsPerServer(int count) {
    core_->settings.maxConnectionsPerServer = count;
    // The settings keep the count as given; a count of zero or less reaches libcurl as 0, which it
    // reads as no limit.
    curl_multi_setopt(core_->multi.get(), CURLMOPT_MAX_HOST_CONNECTIONS,
                      static_cast<long>(count > 0 ? count : 0));
}

void InetSession::SetConnectTimeout(int ms) {
    core_->settings.connectTimeoutMs = ms;
}
void InetSession::SetSendTimeout(int ms) {
    core_->settings.sendTimeoutMs = ms;
}
void InetSession::SetReceiveTimeout(int ms) {
    core_->settings.receiveTimeoutMs = ms;
}

void InetSession::SetDeadline(int ms) {
    core_->settings.deadlineMs = ms;
}

void InetSession::SetProxy(InetAccess access, std::string_view proxy) {
    core_->settings.access = access;
    // Any access other than kProxy drops the proxy string.
    core_->settings.proxy = access == InetAccess::kProxy ? std::string(proxy) : std::string();
}

const std::string& InetSession::Agent() const {
    return core_->settings.agent;
}
int InetSession::ConnectTimeout() const {
    return core_->settings.connectTimeoutMs;
}
int InetSession::SendTimeout() const {
    return core_->settings.sendTimeoutMs;
}
int InetSession::ReceiveTimeout() const {
    return core_->settings.receiveTimeoutMs;
}
int InetSession::Deadline() const {
    return core_->settings.deadlineMs;
}

InetConnection::InetConnection(std::shared_ptr<InetConnectionData> data) : data_(std::move(data)) {}
InetConnection::~InetConnection() = default;

std::unique_ptr<InetConnection> InetConnection::Open(InetSession& session, std::string_view host, int port) {
    if (!UsableHost(host)) return nullptr;
    auto data = std::make_shared<InetConnectionData>();
    // The connection shares the core, so it keeps the settings and the multi handle alive after
    // the session goes.
    data->core = session.core_;
    data->host = std::string(host);
    data->port = port;
    return std::unique_ptr<InetConnection>(new InetConnection(std::move(data)));
}

void InetConnection::SetProxyUserName(std::string_view user) {
    data_->proxyUser = std::string(user);
}
void InetConnection::SetProxyPassword(std::string_view password) {
    data_->proxyPassword = std::string(password);
}

}  // namespace tarvolin::platform
