#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "text/Text.h"
#include "web/HttpSession.h"

namespace tarvolin {

// The one HttpSession of the process, made at start-up and destroyed at exit. Creating it again
// while it exists changes nothing. A FetchPage still running when the session is destroyed keeps
// it alive until it returns.
void CreateSharedSession();
void DestroySharedSession();
// Null before CreateSharedSession and after DestroySharedSession.
HttpSession* SharedSession();

// Loads a page on the shared session and returns its body decoded from UTF-8; empty when the
// request cannot be made, the page has no body, or there is no shared session. A transfer that
// fails part-way (a time-out, the request deadline) gives the text of the bytes that came; a body
// past kMaxBodyBytes gives its first kMaxBodyBytes. The session keeps no copy of the body.
//
// An exchange that failed transiently (see IsTransient) is tried again, as often as
// FetchSettings say, after a backoff or the server's Retry-After; a Retry-After past the longest
// wait ends the fetch at once. The waits keep the session's turn, so fetches never overlap. What
// comes back is the last exchange's page.
Text FetchPage(const Text& url);

// Why the shared session's latest FetchPage failed at the network level, in UTF-8
// ("无法连接到 127.0.0.1:9：Connection refused"); empty when it got an answer. FetchPage's own
// result is the same either way.
std::string LastFetchFailure();

// The same, with whether no connection was made at all (the name did not resolve, or nothing took
// the connection): with a proxy, that is the proxy's failure, though the reason names the site.
struct FetchFailure {
    std::string reason;
    bool unreachable = false;
};
FetchFailure LastFetchFailureInFull();

// What the latest FetchPage on the calling thread came to, beside the page text it returned.
struct FetchReport {
    int status = 0;  // HTTP status of the last exchange; 0 when nothing answered
    // Why the page is not whole, UTF-8: a network error (also one that cut the body short) or a
    // refused retry. Empty when an answer came whole, whatever its status.
    std::string failure;
    int attempts = 0;                      // exchanges made for it, retries included
    std::size_t bytes = 0;                 // body bytes of the last exchange
    std::chrono::milliseconds elapsed{0};  // from the call to its return, waits included
    std::chrono::milliseconds waited{0};   // spent waiting before retries
};
FetchReport LastFetchReport();

}  // namespace tarvolin
