#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

#include "store/RunOutcome.h"
#include "text/Text.h"

namespace tarvolin {

// A run's number in the store; 0 is no run.
using RunId = std::int64_t;
// Times the store keeps, to the millisecond.
using StoreTime = std::chrono::sys_time<std::chrono::milliseconds>;

// The seven fields of a row, in list order: company, contact, telephone, mobile, fax, e-mail, address.
inline constexpr int kStoredFieldCount = 7;
using StoredFields = std::array<Text, kStoredFieldCount>;

// What opening a store came to, for the window to tell the user.
struct StoreOpening {
    enum Kind {
        Ok,
        MovedAside,     // the file was damaged: moved to detail, a new store made in its place
        ReadOnlyNewer,  // written by a newer program: readable, every write fails
        Failed          // detail says why; every write fails and every read finds nothing
    };
    Kind kind = Failed;
    std::string detail;
    std::string warning;  // worth telling though the store opened (a folder of another user left as it is)
};

// What a store is opened for: a harvest or anything else that changes it, or only reading it.
enum class StoreUse { Write, Read };

struct RunRecord {
    RunId id = 0;
    Text keyword;      // as typed
    std::string site;  // the site address the run harvested from
    StoreTime started{};
    std::optional<StoreTime> ended;  // none while running; an interrupted run's last row time
    RunOutcome outcome = RunOutcome::Running;
    long long pid = 0;  // of the program that ran it; a hint for people, never proof of life
    long long rowCount = 0;
    long long failedPages = 0;  // result and company pages still failing after their retries
    long long emptyPages = 0;   // company pages that answered without company data
    std::string reason;         // why a failed or stopped run ended so, in UTF-8; empty when none
    bool offered = false;       // its rows were offered back to the user once

    friend bool operator==(const RunRecord&, const RunRecord&) = default;
};

// One stored row as read back. The store keeps UTF-8; a reader that writes UTF-8 takes the
// strings as they are, and Text comes by conversion on demand.
struct StoredRow {
    RunId run = 0;
    int position = 0;  // in its run's list
    std::string detailUrlUtf8;
    std::array<std::string, kStoredFieldCount> fieldsUtf8;
    StoreTime harvested{};

    Text DetailUrl() const { return Utf8Text(detailUrlUtf8); }
    StoredFields Fields() const;
};

// Which page of a run failed: a result page (position: its page number) or a company page
// (position: its link's place in the run, from 1).
enum class PageKind { Result, Company };

// A page that still failed after its retries, kept until a later pass over the run fetches it.
struct FailedPage {
    PageKind kind = PageKind::Company;
    int position = 0;
    std::string urlUtf8;
    std::string reason;  // the status or network error, UTF-8
    int attempts = 0;
    StoreTime failed{};

    Text Url() const { return Utf8Text(urlUtf8); }
};

// The detail page addresses a run has stored, to tell which pages a resumed run can skip.
class StoredUrls {
public:
    bool Contains(const Text& detailUrl) const { return utf8_.count(TextToUtf8(detailUrl)) != 0; }
    std::size_t size() const { return utf8_.size(); }
    bool empty() const { return utf8_.empty(); }
    void Add(std::string utf8) { utf8_.insert(std::move(utf8)); }

private:
    // Compared as the store converted them, so a text with bytes code page 936 lacks still matches.
    std::unordered_set<std::string> utf8_;
};

}  // namespace tarvolin
