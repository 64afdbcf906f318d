#include "platform/ScriptRegExpEngine.h"

// Both code unit widths: 16 bits for the dialect's subjects, 8 bits for a subject of ASCII only,
// which is matched as its own bytes rather than as a UTF-16 copy twice its size.
#define PCRE2_CODE_UNIT_WIDTH 0
#include <pcre2.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/ThreadControl.h"

namespace tarvolin::platform::script_regexp {

namespace {

static_assert(sizeof(PCRE2_UCHAR16) == sizeof(char16_t));
static_assert(kUnsetUnit == PCRE2_UNSET);

// The library's calls for one code unit width, under one set of names.
#define TARVOLIN_PCRE2_NAMES(width)                                                     \
    using Code = pcre2_code_##width;                                                    \
    using MatchData = pcre2_match_data_##width;                                         \
    using CompileContext = pcre2_compile_context_##width;                               \
    using MatchContext = pcre2_match_context_##width;                                   \
    using JitStack = pcre2_jit_stack_##width;                                           \
    using CalloutBlock = pcre2_callout_block_##width;                                   \
    using Subject = PCRE2_SPTR##width;                                                  \
    static constexpr auto kCodeFree = pcre2_code_free_##width;                          \
    static constexpr auto kMatchDataFree = pcre2_match_data_free_##width;               \
    static constexpr auto kCompileContextFree = pcre2_compile_context_free_##width;     \
    static constexpr auto kMatchContextFree = pcre2_match_context_free_##width;         \
    static constexpr auto kJitStackFree = pcre2_jit_stack_free_##width;                 \
    static constexpr auto kCompileContextCreate = pcre2_compile_context_create_##width; \
    static constexpr auto kMatchContextCreate = pcre2_match_context_create_##width;     \
    static constexpr auto kJitStackCreate = pcre2_jit_stack_create_##width;             \
    static constexpr auto kJitStackAssign = pcre2_jit_stack_assign_##width;             \
    static constexpr auto kSetNewline = pcre2_set_newline_##width;                      \
    static constexpr auto kSetCallout = pcre2_set_callout_##width;                      \
    static constexpr auto kCompile = pcre2_compile_##width;                             \
    static constexpr auto kJitCompile = pcre2_jit_compile_##width;                      \
    static constexpr auto kPatternInfo = pcre2_pattern_info_##width;                    \
    static constexpr auto kMatchDataCreate = pcre2_match_data_create_##width;           \
    static constexpr auto kOvectorCount = pcre2_get_ovector_count_##width;              \
    static constexpr auto kOvectorPointer = pcre2_get_ovector_pointer_##width;          \
    static constexpr auto kMatch = pcre2_match_##width;

struct Units16 {
    TARVOLIN_PCRE2_NAMES(16)
    using Unit = char16_t;
    // The pattern as this width compiles it.
    static std::u16string Pattern(std::u16string_view pattern) { return std::u16string(pattern); }
};

struct Units8 {
    TARVOLIN_PCRE2_NAMES(8)
    using Unit = char;
    // Each unit becomes one byte, so the pattern keeps its shape (a quantifier still follows what
    // it followed, a range keeps its ends in order). A unit past 0xFF becomes 0xFF: neither can
    // be in a subject of ASCII, and without UTF or UCP mode neither has a case, so each matches
    // exactly the ASCII characters the other matches, inside classes and ranges too.
    static std::string Pattern(std::u16string_view pattern) {
        std::string bytes(pattern.size(), '\0');
        std::transform(pattern.begin(), pattern.end(), bytes.begin(),
                       [](char16_t unit) { return static_cast<char>(std::min<char16_t>(unit, 0xFF)); });
        return bytes;
    }
};

#undef TARVOLIN_PCRE2_NAMES

template <auto Release>
struct Freed {
    template <typename T>
    void operator()(T* p) const {
        Release(p);
    }
};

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

template <typename CalloutBlock>
int OnCallout(CalloutBlock* /*block*/, void* watch) {
    return static_cast<Watch*>(watch)->Allows() ? 0 : PCRE2_ERROR_CALLOUT;
}

template <typename W>
struct Compiled {
    std::unique_ptr<typename W::Code, Freed<W::kCodeFree>> code;
    int groups = 0;
};

// Everything one thread needs to match in one width: its compiled patterns, contexts, JIT stack,
// match data.
template <typename W>
class ThreadEngine {
public:
    ThreadEngine()
        : compileContext_(W::kCompileContextCreate(nullptr)),
          matchContext_(W::kMatchContextCreate(nullptr)),
          jitStack_(W::kJitStackCreate(kJitStackStart, kJitStackMax, nullptr)) {
        if (compileContext_) W::kSetNewline(compileContext_.get(), PCRE2_NEWLINE_LF);
        if (matchContext_ && jitStack_) W::kJitStackAssign(matchContext_.get(), nullptr, jitStack_.get());
    }

    const Compiled<W>* Find(std::u16string_view pattern, std::uint32_t flags) {
        std::u16string key(1, static_cast<char16_t>(flags & 0xFFFF));
        key += static_cast<char16_t>(flags >> 16);
        key += pattern;
        auto found = cache_.find(key);
        if (found == cache_.end()) {
            // A pattern the library rejects is kept too, so that it is not compiled again each time.
            if (cache_.size() >= kCacheLimit) cache_.clear();
            found = cache_.emplace(std::move(key), Compile(pattern, flags)).first;
        }
        return found->second.code ? &found->second : nullptr;
    }

    typename W::MatchData* MatchDataFor(int groups) {
        const auto pairs = static_cast<std::uint32_t>(groups) + 1;
        if (!matchData_ || W::kOvectorCount(matchData_.get()) < pairs)
            matchData_.reset(W::kMatchDataCreate(pairs, nullptr));
        return matchData_.get();
    }

    // The match context with the run's watch as its callout; the callout is cleared again when
    // the returned guard goes, so no context ever points at a watch that is gone.
    auto Watched(Watch& watch) {
        if (matchContext_) W::kSetCallout(matchContext_.get(), OnCallout<typename W::CalloutBlock>, &watch);
        auto clear = [](typename W::MatchContext* context) { W::kSetCallout(context, nullptr, nullptr); };
        return std::unique_ptr<typename W::MatchContext, decltype(clear)>(matchContext_.get(), clear);
    }

private:
    static constexpr std::size_t kCacheLimit = 64;
    static constexpr std::size_t kJitStackStart = 32 * 1024;
    static constexpr std::size_t kJitStackMax = 4 * 1024 * 1024;

    // The pattern with its start callout; the pattern as given only where the callout cannot go
    // in front of it (it then runs with a check between matches only).
    Compiled<W> Compile(std::u16string_view pattern, std::uint32_t flags) const {
        Compiled<W> compiled = CompileAsGiven(WithStartCallout(pattern), flags);
        return compiled.code ? std::move(compiled) : CompileAsGiven(pattern, flags);
    }

    Compiled<W> CompileAsGiven(std::u16string_view pattern, std::uint32_t flags) const {
        const auto units = W::Pattern(pattern);
        int error = 0;
        PCRE2_SIZE errorOffset = 0;
        Compiled<W> compiled;
        compiled.code.reset(W::kCompile(reinterpret_cast<typename W::Subject>(units.data()), units.size(),
                                        flags, &error, &errorOffset, compileContext_.get()));
        if (!compiled.code) return compiled;
        // Without the JIT (a platform that lacks it) the interpreter gives the same results.
        W::kJitCompile(compiled.code.get(), PCRE2_JIT_COMPLETE);
        std::uint32_t groups = 0;
        W::kPatternInfo(compiled.code.get(), PCRE2_INFO_CAPTURECOUNT, &groups);
        compiled.groups = static_cast<int>(groups);
        return compiled;
    }

    std::unique_ptr<typename W::CompileContext, Freed<W::kCompileContextFree>> compileContext_;
    std::unique_ptr<typename W::MatchContext, Freed<W::kMatchContextFree>> matchContext_;
    std::unique_ptr<typename W::JitStack, Freed<W::kJitStackFree>> jitStack_;
    std::unique_ptr<typename W::MatchData, Freed<W::kMatchDataFree>> matchData_;
    std::unordered_map<std::u16string, Compiled<W>> cache_;
};

template <typename W>
ThreadEngine<W>& Engine() {
    thread_local ThreadEngine<W> engine;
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

template <typename W>
bool Run(const Compiled<W>& compiled, const Options& options,
         std::basic_string_view<typename W::Unit> subject, Matches& result) {
    ThreadEngine<W>& engine = Engine<W>();
    typename W::MatchData* data = engine.MatchDataFor(compiled.groups);
    if (!data) return false;
    result.groups = compiled.groups;
    const auto units = reinterpret_cast<typename W::Subject>(subject.data());
    const PCRE2_SIZE* ovector = W::kOvectorPointer(data);
    Watch watch(options.budget);
    const auto context = engine.Watched(watch);
    PCRE2_SIZE start = 0;
    while (start <= subject.size()) {
        if (!watch.Allows()) return false;
        const int found =
            W::kMatch(compiled.code.get(), units, subject.size(), start, 0, data, context.get());
        if (found == PCRE2_ERROR_NOMATCH) break;
        if (found < 0) {
            // A start position that trips a limit ends the run there; the matches before it are
            // as sound as any, and a caller that reads only the first must not lose it.
            if (!IsLimitOfOnePosition(found) || result.spans.empty()) return false;
            result.complete = false;
            break;
        }
        Record(ovector, found, compiled.groups, result.spans);
        if (!options.global) break;
        // Resume where the match ended; an empty match steps one unit on.
        start = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
    }
    return true;
}

// Where turning units past 0xFF into 0xFF changes what a pattern does: pattern white space, which
// extended mode skips, and line separators, which can end a comment, would become characters; and
// names that (*SKIP:NAME) compares with (*MARK:NAME) could become equal (0xFF itself included).
// Such a pattern is matched in 16 bits.
bool NarrowsFaithfully(std::u16string_view pattern) {
    const bool separators = std::any_of(pattern.begin(), pattern.end(), [](char16_t unit) {
        return unit == 0x200E || unit == 0x200F || unit == 0x2028 || unit == 0x2029;
    });
    const bool namesMayMeet =
        pattern.find(u"(*SKIP:") != std::u16string_view::npos &&
        std::any_of(pattern.begin(), pattern.end(), [](char16_t unit) { return unit >= 0xFF; });
    return !separators && !namesMayMeet;
}

}  // namespace

bool FindMatches(std::u16string_view pattern, const Options& options, std::u16string_view subject,
                 Matches& result) {
    result = Matches();
    const Compiled<Units16>* compiled = Engine<Units16>().Find(pattern, CompileOptions(options));
    return compiled && Run(*compiled, options, subject, result);
}

bool FindAsciiMatches(std::u16string_view pattern, const Options& options, std::string_view subject,
                      Matches& result) {
    result = Matches();
    const std::uint32_t flags = CompileOptions(options);
    // The pattern is the dialect's as it reads in 16 bits: one it rejects is rejected here too.
    const Compiled<Units16>* wide = Engine<Units16>().Find(pattern, flags);
    if (!wide) return false;
    // UTF and UCP mode (which a pattern can ask for) read units past 0x7F differently in the two
    // widths; such a pattern is matched in 16 bits, as is one the 8-bit library rejects (a
    // character past 0xFF written as an escape, for one).
    const Compiled<Units8>* narrow =
        NarrowsFaithfully(pattern) ? Engine<Units8>().Find(pattern, flags | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP)
                                   : nullptr;
    if (narrow) return Run(*narrow, options, subject, result);
    const std::u16string units(subject.begin(), subject.end());
    return Run(*wide, options, std::u16string_view(units), result);
}

}  // namespace tarvolin::platform::script_regexp
