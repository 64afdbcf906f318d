#include "platform/ScriptRegExpEngine.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/ThreadControl.h"

namespace tarvolin::platform::script_regexp {

namespace {

static_assert(sizeof(PCRE2_UCHAR16) == sizeof(char16_t));
static_assert(kUnsetUnit == PCRE2_UNSET);

struct CodeFree {
    void operator()(pcre2_code* p) const { pcre2_code_free(p); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};
struct CompileContextFree {
    void operator()(pcre2_compile_context* p) const { pcre2_compile_context_free(p); }
};
struct MatchContextFree {
    void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
};
struct JitStackFree {
    void operator()(pcre2_jit_stack* p) const { pcre2_jit_stack_free(p); }
};
using Code = std::unique_ptr<pcre2_code, CodeFree>;
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataFree>;
using CompileContext = std::unique_ptr<pcre2_compile_context, CompileContextFree>;
using MatchContext = std::unique_ptr<pcre2_match_context, MatchContextFree>;
using JitStack = std::unique_ptr<pcre2_jit_stack, JitStackFree>;

// The dialect's reading of a pattern:
// - \uXXXX and \xHH as in the dialect (anything else after \u or \x is the letter itself);
// - "[]" matches nothing and "[^]" any character;
// - a back reference to a group that took no part matches the empty string;
// - without Multiline, "$" is only the end of the subject.
// Line feed is the only newline, so "." matches everything but LF (CR included). Without UTF or
// UCP mode, \s is space, tab, CR, LF, FF and VT, and case folding uses the library's built-in
// "C" tables: only ASCII letters have case.
std::uint32_t CompileOptions(const Options& options) {
    std::uint32_t flags = PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF;
    if (options.ignoreCase) flags |= PCRE2_CASELESS;
    flags |= options.multiline ? PCRE2_MULTILINE : PCRE2_DOLLAR_ENDONLY;
    return flags;
}

struct Compiled {
    Code code;
    int groups = 0;
};

// PCRE2 limits the work at each start position, not over a whole run: a pattern that spends
// just under the limit at every position of a long subject runs for seconds. So every compiled
// pattern holds a callout that the matcher passes at every start position it gets past the
// pattern's opening; the callout keeps the run within its budget and is the run's safe point for
// suspension and stop.
//
// Where it goes: after the start-of-pattern settings such as (*LF), which must come first, but
// before a backtracking verb such as (*FAIL), past which it would never be reached. Then, in a
// pattern without alternatives, after its opening run of plain characters: most start positions
// fail within that run at no cost worth bounding, and a callout there would cost more than the
// matching itself. A character followed by a quantifier stays after the callout.
bool IsStartSetting(std::u16string_view item) {
    constexpr std::u16string_view kVerbs[] = {u"ACCEPT", u"FAIL", u"F",   u"COMMIT",
                                              u"PRUNE",  u"SKIP", u"THEN"};
    for (const std::u16string_view verb : kVerbs) {
        if (item == verb) return false;
    }
    for (const char16_t c : item) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'=')) return false;
    }
    return !item.empty();
}

std::size_t AfterStartSettings(std::u16string_view pattern) {
    std::size_t at = 0;
    while (pattern.substr(at).starts_with(u"(*")) {
        const std::size_t close = pattern.find(u')', at);
        if (close == std::u16string_view::npos || !IsStartSetting(pattern.substr(at + 2, close - at - 2)))
            break;
        at = close + 1;
    }
    return at;
}

std::size_t AfterPlainCharacters(std::u16string_view pattern, std::size_t at) {
    constexpr std::u16string_view kSpecial = u"\\^$.|?*+()[]{}";
    constexpr std::u16string_view kQuantifiers = u"?*+{";
    if (pattern.find(u'|') != std::u16string_view::npos) return at;
    std::size_t end = at;
    while (end < pattern.size() && kSpecial.find(pattern[end]) == std::u16string_view::npos)
        ++end;
    if (end > at && end < pattern.size() && kQuantifiers.find(pattern[end]) != std::u16string_view::npos)
        --end;
    return end;
}

std::u16string WithStartCallout(std::u16string_view pattern) {
    const std::size_t at = AfterPlainCharacters(pattern, AfterStartSettings(pattern));
    std::u16string out(pattern.substr(0, at));
    out += u"(?C)";
    out += pattern.substr(at);
    return out;
}

// The coarse monotonic clock: read at every start position, so it has to cost next to nothing,
// and its few milliseconds of resolution are fine for a budget.
std::chrono::nanoseconds CoarseNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The budget of one run. A thread that is suspended holds at a safe point; the time it holds
// moves the deadline on, so a paused run does not fail when it goes on.
class Watch {
public:
    // A budget beyond a day is a day, so that the deadline cannot overflow.
    explicit Watch(std::chrono::milliseconds budget, std::chrono::nanoseconds now = CoarseNow())
        : deadline_(now + std::min<std::chrono::milliseconds>(budget, std::chrono::hours(24))),
          nextSafePoint_(now + kSafePointEvery) {}

    bool Allows() {
        std::chrono::nanoseconds now = CoarseNow();
        if (now >= nextSafePoint_) {
            if (!Checkpoint()) return false;
            const std::chrono::nanoseconds after = CoarseNow();
            deadline_ += after - now;
            now = after;
            nextSafePoint_ = now + kSafePointEvery;
        }
        return now < deadline_;
    }

private:
    static constexpr std::chrono::milliseconds kSafePointEvery{50};
    std::chrono::nanoseconds deadline_;
    std::chrono::nanoseconds nextSafePoint_;
};

int OnCallout(pcre2_callout_block* /*block*/, void* watch) {
    return static_cast<Watch*>(watch)->Allows() ? 0 : PCRE2_ERROR_CALLOUT;
}

// Everything one thread needs to match: its compiled patterns, contexts, JIT stack, match data.
class ThreadEngine {
public:
    ThreadEngine()
        : compileContext_(pcre2_compile_context_create(nullptr)),
          matchContext_(pcre2_match_context_create(nullptr)),
          jitStack_(pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr)) {
        if (compileContext_) pcre2_set_newline(compileContext_.get(), PCRE2_NEWLINE_LF);
        if (matchContext_ && jitStack_) pcre2_jit_stack_assign(matchContext_.get(), nullptr, jitStack_.get());
    }

    const Compiled* Find(std::u16string_view pattern, std::uint32_t flags) {
        std::u16string key(1, static_cast<char16_t>(flags & 0xFFFF));
        key += static_cast<char16_t>(flags >> 16);
        key += pattern;
        auto found = cache_.find(key);
        if (found != cache_.end()) return &found->second;
        Compiled compiled = Compile(pattern, flags);
        if (!compiled.code) return nullptr;
        if (cache_.size() >= kCacheLimit) cache_.clear();
        return &cache_.emplace(std::move(key), std::move(compiled)).first->second;
    }

    pcre2_match_data* MatchDataFor(int groups) {
        const auto pairs = static_cast<std::uint32_t>(groups) + 1;
        if (!matchData_ || pcre2_get_ovector_count(matchData_.get()) < pairs)
            matchData_.reset(pcre2_match_data_create(pairs, nullptr));
        return matchData_.get();
    }

    // The match context with the run's watch as its callout; the callout is cleared again when
    // the returned guard goes, so no context ever points at a watch that is gone.
    auto Watched(Watch& watch) {
        if (matchContext_) pcre2_set_callout(matchContext_.get(), OnCallout, &watch);
        auto clear = [](pcre2_match_context* context) { pcre2_set_callout(context, nullptr, nullptr); };
        return std::unique_ptr<pcre2_match_context, decltype(clear)>(matchContext_.get(), clear);
    }

private:
    static constexpr std::size_t kCacheLimit = 64;
    static constexpr std::size_t kJitStackStart = 32 * 1024;
    static constexpr std::size_t kJitStackMax = 4 * 1024 * 1024;

    // The pattern with its start callout; the pattern as given only where the callout cannot go
    // in front of it (it then runs with a check between matches only).
    Compiled Compile(std::u16string_view pattern, std::uint32_t flags) const {
        Compiled compiled = CompileAsGiven(WithStartCallout(pattern), flags);
        return compiled.code ? std::move(compiled) : CompileAsGiven(pattern, flags);
    }

    Compiled CompileAsGiven(std::u16string_view pattern, std::uint32_t flags) const {
        int error = 0;
        PCRE2_SIZE errorOffset = 0;
        Compiled compiled;
        compiled.code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR16>(pattern.data()), pattern.size(),
                                          flags, &error, &errorOffset, compileContext_.get()));
        if (!compiled.code) return compiled;
        // Without the JIT (a platform that lacks it) the interpreter gives the same results.
        pcre2_jit_compile(compiled.code.get(), PCRE2_JIT_COMPLETE);
        std::uint32_t groups = 0;
        pcre2_pattern_info(compiled.code.get(), PCRE2_INFO_CAPTURECOUNT, &groups);
        compiled.groups = static_cast<int>(groups);
        return compiled;
    }

    CompileContext compileContext_;
    MatchContext matchContext_;
    JitStack jitStack_;
    MatchData matchData_;
    std::unordered_map<std::u16string, Compiled> cache_;
};

ThreadEngine& Engine() {
    thread_local ThreadEngine engine;
    return engine;
}

void Record(const PCRE2_SIZE* ovector, int found, int groups, std::vector<UnitSpan>& spans) {
    for (int g = 0; g <= groups; ++g) {
        if (g < found && ovector[2 * g] != PCRE2_UNSET)
            spans.push_back({ovector[2 * g], ovector[2 * g + 1]});
        else
            spans.push_back({kUnsetUnit, kUnsetUnit});
    }
}

bool IsLimitOfOnePosition(int code) {
    return code == PCRE2_ERROR_MATCHLIMIT || code == PCRE2_ERROR_DEPTHLIMIT ||
           code == PCRE2_ERROR_HEAPLIMIT || code == PCRE2_ERROR_JIT_STACKLIMIT;
}

}  // namespace

bool FindMatches(std::u16string_view pattern, const Options& options, std::u16string_view subject,
                 Matches& result) {
    result = Matches();
    ThreadEngine& engine = Engine();
    const Compiled* compiled = engine.Find(pattern, CompileOptions(options));
    if (!compiled) return false;
    pcre2_match_data* data = engine.MatchDataFor(compiled->groups);
    if (!data) return false;
    result.groups = compiled->groups;
    const auto* units = reinterpret_cast<PCRE2_SPTR16>(subject.data());
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    Watch watch(options.budget);
    const auto context = engine.Watched(watch);
    PCRE2_SIZE start = 0;
    while (start <= subject.size()) {
        if (!watch.Allows()) return false;
        const int found =
            pcre2_match(compiled->code.get(), units, subject.size(), start, 0, data, context.get());
        if (found == PCRE2_ERROR_NOMATCH) break;
        if (found < 0) {
            // A start position that trips a limit ends the run there; the matches before it are
            // as sound as any, and a caller that reads only the first must not lose it.
            if (!IsLimitOfOnePosition(found) || result.spans.empty()) return false;
            result.complete = false;
            break;
        }
        Record(ovector, found, compiled->groups, result.spans);
        if (!options.global) break;
        // Resume where the match ended; an empty match steps one unit on.
        start = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
    }
    return true;
}

}  // namespace tarvolin::platform::script_regexp
