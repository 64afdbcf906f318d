#pragma once

#include <string>

namespace tarvolin {

// The proxy's address as the session takes it: host:port (or a scheme://host:port), with the
// user and password in it when a user is given, each percent-encoded. The session's own
// credentials reach only a connection that is already open, and each request opens its own;
// credentials in the address go with every request.
std::string ProxyAddress(const std::string& proxy, const std::string& user, const std::string& password);

// "USER:PASSWORD" as the command line gives it, split at the first colon.
void SplitProxyUser(const std::string& userAndPassword, std::string& user, std::string& password);

}  // namespace tarvolin
