/*
 * A loopback HTTP server for proxy tests. A pre-routing handler answers every request before any
 * routing, recording its target and Proxy-Authorization header under one mutex. The constructor
 * binds a free port and then listens on its own thread. The destructor stops the server and joins
 * that thread.
 */
#pragma once

#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvolin::testing {

// A proxy on 127.0.0.1 that answers every request with a small page and notes what it was asked
// (the absolute address) and the credentials that came with it.
class RecordingProxy {
public:
    RecordingProxy() {
        server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            targets_.push_back(request.target);
            // A missing header is recorded as an empty string, so the entries in credentials_ stay
            // index-aligned with those in targets_.
            credentials_.push_back(request.get_header_value("Proxy-Authorization"));
            response.set_content("<html>through the proxy</html>", "text/html; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        });
        // Binding happens before the thread starts, so port_ and Address() are valid as soon as
        // the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        serving_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~RecordingProxy() {
        // listen_after_bind blocks until stop, so the server must be stopped before the join or
        // the join would never return.
        server_.stop();
        serving_.join();
    }
    RecordingProxy(const RecordingProxy&) = delete;
    RecordingProxy& operator=(const RecordingProxy&) = delete;

    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    std::vector<std::string> Targets() {
        std::lock_guard lock(mutex_);
        return targets_;
    }
    std::vector<std::string> Credentials() {
        std::lock_guard lock(mutex_);
        return credentials_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread serving_;
    std::mutex mutex_;
    std::vector<std::string> targets_;
    std::vector<std::string> credentials_;
};

}  // namespace tarvolin::testing
