/*
 * Reads and writes the per-user settings file as key=value lines. A single table pairs each key
 * name with a parser and a writer, so loading and saving cover the same keys. Loading skips blank
 * lines, comments, section headers and unknown keys, and keeps the defaults for them. Saving makes
 * any missing folders, writes the whole text into a temporary file that is made private first, and
 * then renames that file into place.
 */
#include "shell/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/Folders.h"
#include "platform/PendingFile.h"

namespace tarvolin {

namespace {

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    // Spaces, tabs and carriage returns are stripped from both ends, so a file with CRLF line ends
    // reads the same; text that is all blank gives an empty view.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A value as CLI11 writes and reads it: bare, or in double quotes with \" and \\ inside.
std::string Unquoted(std::string_view value) {
    // Only a value with a quote at both ends is unescaped; bare text and a lone quote come back
    // unchanged.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(value);
    std::string out;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        // A backslash is dropped and the character after it is kept as it is: the value "a\"b" in
        // quotes gives a"b. A backslash just before the closing quote is kept.
        if (value[i] == '\\' && i + 2 < value.size()) ++i;
        out += value[i];
    }
    return out;
}

std::string Quoted(const std::string& value) {
    std::string out = "\"";
    for (const char c : value) {
        if (c == '\n' || c == '\r') continue;  // one line per key
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

bool ReadNumber(const std::string& text, int low, int high, int& out) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number, so "12x", "", " 5" and "+5" fail, as does any value
    // outside low to high; on failure out keeps what it held.
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
    out = value;
    return true;
}

// What each key sets; a value that does not fit leaves the default.
struct Key {
    std::string_view name;
    std::function<void(Settings&, const std::string&)> read;
    std::function<std::string(const Settings&)> write;
};

// The table is built once, on first use; its order is the order in which SaveSettings writes the
// keys.
const std::vector<Key>& Keys() {
    static const std::vector<Key> keys = {
        {"proxy", [](Settings& s, const std::string& v) { s.proxy = v; },
         [](const Settings& s) { return Quoted(s.proxy); }},
        {"proxy-user", [](Settings& s, const std::string& v) { s.proxyUser = v; },
         [](const Settings& s) { return Quoted(s.proxyUser); }},
        {"delay",
         [](Settings& s, const std::string& v) { ReadNumber(v, 0, Settings::kMaxDelayMs, s.delayMs); },
         [](const Settings& s) { return std::to_string(s.delayMs); }},
        {"retries",
         [](Settings& s, const std::string& v) { ReadNumber(v, 0, Settings::kMaxRetries, s.retries); },
         [](const Settings& s) { return std::to_string(s.retries); }},
    };
    return keys;
}

bool Fail(std::string* error, const std::string& doing) {
    if (error) *error = doing + ": " + std::strerror(errno);
    return false;
}

bool MakeFolders(const std::string& folder, std::string* error) {
    // The loop tries each prefix that ends before a slash, then the whole path: "/h/u/.config/t"
    // tries "/h", "/h/u", "/h/u/.config" and then "/h/u/.config/t". The search starts at 1 so that
    // the root slash makes no empty prefix.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        // A folder that already exists is fine; any other mkdir failure stops the walk, with errno
        // in the message.
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return Fail(error, "cannot make " + part);
        if (slash == std::string::npos) return true;
    }
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is tried again and a short write goes on from where it stopped; a
        // write that fails or writes nothing ends the loop.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string SettingsPath() {
    const std::string folder = platform::UserConfigFolder();
    return folder.empty() ? std::string() : folder + "/tarvolin/tarvolin.conf";
}

Settings LoadSettings(const std::string& path) {
    Settings settings;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        const std::string_view text = Trimmed(line);
        // Lines starting with '#' or ';' are comments, and a '[' section header is skipped, so
        // keys are read from every section alike.
        if (text.empty() || text.front() == '#' || text.front() == ';' || text.front() == '[') continue;
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view name = Trimmed(text.substr(0, equals));
        const std::string value = Unquoted(Trimmed(text.substr(equals + 1)));
        // A repeated key is read again each time: the last text value wins, and for a number the
        // last value that fits wins.
        for (const Key& key : Keys())
            if (key.name == name) key.read(settings, value);
    }
    return settings;
}

bool SaveSettings(const std::string& path, const Settings& settings, std::string* error) {
    const std::size_t slash = path.rfind('/');
    // A path with no folder part, or one right under the root, needs no folders made.
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), error)) return false;
    std::string text =
        "# Tarvolin's settings, also read by tarvolin-cli; the proxy password is never kept here.\n";
    for (const Key& key : Keys())
        text += std::string(key.name) + '=' + key.write(settings) + '\n';

    // Written beside the file and renamed into place; private before a byte is in it.
    platform::PendingFile file;
    // The mode is set before any byte is written, so the settings are never readable by others.
    if (!file.Create(path) || ::fchmod(file.Descriptor(), 0600) != 0 || !WriteAll(file.Descriptor(), text))
        return Fail(error, "cannot write " + path);
    std::string reason;
    if (!file.Keep(&reason)) return Fail(error, "cannot put " + path + " in place");
    return true;
}

}  // namespace tarvolin
