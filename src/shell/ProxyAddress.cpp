/*
 * Builds the proxy address with percent-encoded credentials put right after the scheme, and splits
 * a command-line "USER:PASSWORD" pair.
 */
#include "shell/ProxyAddress.h"

#include <string_view>

namespace tarvolin {

namespace {

// The unreserved set of URIs; any other byte, each byte of a multibyte UTF-8 character included,
// is encoded.
bool Unreserved(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::string PercentEncoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if (Unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High nibble first, then low: a space (0x20) becomes "%20" and '@' (0x40) becomes
            // "%40".
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace

std::string ProxyAddress(const std::string& proxy, const std::string& user, const std::string& password) {
    // With no proxy or no user the address is returned as given, so a password alone is dropped.
    if (proxy.empty() || user.empty()) return proxy;
    std::string address = proxy;
    std::size_t hostStart = address.find("://");
    if (hostStart == std::string::npos) {
        address = "http://" + address;
        hostStart = 4;
    }
    hostStart += 3;
    std::string credentials = PercentEncoded(user);
    if (!password.empty()) credentials += ':' + PercentEncoded(password);
    return address.insert(hostStart, credentials + '@');
}

void SplitProxyUser(const std::string& userAndPassword, std::string& user, std::string& password) {
    const std::size_t colon = userAndPassword.find(':');
    user = userAndPassword.substr(0, colon);
    // Without a colon the whole text is the user and the password is empty; "a:b:c" gives user "a"
    // and password "b:c".
    password = colon == std::string::npos ? std::string() : userAndPassword.substr(colon + 1);
}

}  // namespace tarvolin
