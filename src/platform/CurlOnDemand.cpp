// The libcurl functions the stand-ins call, loaded from the library the first time one is called
// rather than when the program starts: libcurl brings some thirty libraries of its own, which a
// program that never goes on the network (tarvolin-cli --help, runs, export) should not have to
// load. Each function here has libcurl's own name and forwards to libcurl's. A program that links
// libcurl itself (the benches' baselines) gets the same library through the same calls.
//
// The option and information calls take one argument after the option, whose type curl encodes
// in the option's number; it is read as that type and passed on as such.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>

namespace {

void* Library() {
    static void* const library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    return library;
}

// The library's own function of that name, or null when the library cannot be loaded.
template <class Function>
Function Real(const char* name) {
    void* library = Library();
    return library ? reinterpret_cast<Function>(::dlsym(library, name)) : nullptr;
}

#define TARVOLIN_CURL_REAL(name) static const auto real = Real<decltype(&name)>(#name)

template <class Result, class Handle, class Option>
Result ForwardOption(Result (*real)(Handle, Option, ...), Handle handle, Option option, std::va_list args) {
    const long kind = static_cast<long>(option) / 10000 * 10000;
    if (kind == CURLOPTTYPE_LONG) return real(handle, option, va_arg(args, long));
    if (kind == CURLOPTTYPE_FUNCTIONPOINT) return real(handle, option, va_arg(args, void (*)()));
    if (kind == CURLOPTTYPE_OFF_T) return real(handle, option, va_arg(args, curl_off_t));
    return real(handle, option, va_arg(args, void*));
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
    TARVOLIN_CURL_REAL(curl_global_init);
    return real ? real(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
    TARVOLIN_CURL_REAL(curl_easy_init);
    return real ? real() : nullptr;
}

void curl_easy_cleanup(CURL* handle) {
    TARVOLIN_CURL_REAL(curl_easy_cleanup);
    if (real) real(handle);
}

CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    TARVOLIN_CURL_REAL(curl_easy_setopt);
    if (!real) return CURLE_FAILED_INIT;
    std::va_list args;
    va_start(args, option);
    const CURLcode code = ForwardOption(real, handle, option, args);
    va_end(args);
    return code;
}

CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    TARVOLIN_CURL_REAL(curl_easy_getinfo);
    if (!real) return CURLE_FAILED_INIT;
    std::va_list args;
    va_start(args, info);
    void* target = va_arg(args, void*);  // every kind of information is written through a pointer
    va_end(args);
    return real(handle, info, target);
}

CURLcode curl_easy_perform(CURL* handle) {
    TARVOLIN_CURL_REAL(curl_easy_perform);
    return real ? real(handle) : CURLE_FAILED_INIT;
}

CURLcode curl_easy_pause(CURL* handle, int bitmask) {
    TARVOLIN_CURL_REAL(curl_easy_pause);
    return real ? real(handle, bitmask) : CURLE_FAILED_INIT;
}

const char* curl_easy_strerror(CURLcode code) {
    TARVOLIN_CURL_REAL(curl_easy_strerror);
    return real ? real(code) : "libcurl cannot be loaded";
}

CURLM* curl_multi_init() {
    TARVOLIN_CURL_REAL(curl_multi_init);
    return real ? real() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
    TARVOLIN_CURL_REAL(curl_multi_cleanup);
    return real ? real(multi) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_setopt(CURLM* multi, CURLMoption option, ...) {
    TARVOLIN_CURL_REAL(curl_multi_setopt);
    if (!real) return CURLM_INTERNAL_ERROR;
    std::va_list args;
    va_start(args, option);
    const CURLMcode code = ForwardOption(real, multi, option, args);
    va_end(args);
    return code;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) {
    TARVOLIN_CURL_REAL(curl_multi_add_handle);
    return real ? real(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
    TARVOLIN_CURL_REAL(curl_multi_remove_handle);
    return real ? real(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    TARVOLIN_CURL_REAL(curl_multi_perform);
    return real ? real(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd* extra, unsigned count, int timeoutMs, int* ready) {
    TARVOLIN_CURL_REAL(curl_multi_poll);
    return real ? real(multi, extra, count, timeoutMs, ready) : CURLM_INTERNAL_ERROR;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
    TARVOLIN_CURL_REAL(curl_multi_info_read);
    return real ? real(multi, left) : nullptr;
}

curl_slist* curl_slist_append(curl_slist* list, const char* line) {
    TARVOLIN_CURL_REAL(curl_slist_append);
    return real ? real(list, line) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    TARVOLIN_CURL_REAL(curl_slist_free_all);
    if (real) real(list);
}

}  // extern "C"
