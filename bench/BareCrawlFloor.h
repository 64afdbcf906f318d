#pragma once

// The floor a whole search run is set against: the same result and company pages of the bundled
// site fetched serially with bare libcurl on one connection, with the 200 ms a run waits after
// each result page. Shared by the benches that time a run.
#include <curl/curl.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "SiteContent.h"

namespace benchfloor {

struct Floor {
    double seconds = 0;
    int details = 0;  // company pages that came back with a body
};

inline std::size_t Collect(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

inline std::string Get(CURL* curl, const std::string& url) {
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(curl);
    return body;
}

inline std::vector<std::string> Links(const std::string& page) {
    static const std::string marker = "sup-name\"><a href=\"";
    std::vector<std::string> links;
    for (std::size_t at = page.find(marker); at != std::string::npos; at = page.find(marker, at)) {
        at += marker.size();
        links.push_back(page.substr(at, page.find('"', at) - at));
    }
    return links;
}

inline Floor BareCrawlFloor(const std::string& origin, const std::string& keyword, int pages) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    const std::string search = origin + demosite::SearchTarget(keyword);
    const auto started = std::chrono::steady_clock::now();
    Floor floor;
    Get(curl, search);
    Get(curl, search);
    for (int page = 1; page <= pages; ++page) {
        for (const std::string& link : Links(Get(curl, origin + demosite::SearchTarget(keyword, page))))
            floor.details += Get(curl, link).empty() ? 0 : 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    floor.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    curl_easy_cleanup(curl);
    return floor;
}

}  // namespace benchfloor
