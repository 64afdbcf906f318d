// One execute is bounded over its whole subject, not per start position, and is a safe point for
// the thread that runs it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/ScriptRegExp.h"
#include "platform/ThreadControl.h"
#include "text/Encodings.h"
#include "text/RegexMatcher.h"

namespace tarvolin {
namespace {

using namespace std::chrono_literals;
using platform::ScriptRegExp;

// Runs of "a" each ended by "c": the pattern below backtracks through about fib(run) ways at
// every start position, just under PCRE2's limit per position, so only a bound over the whole
// execute stops it. A run of 26 over 4096 units takes about a second unbounded.
std::u16string Runs(int run, std::size_t total) {
    std::u16string subject;
    while (subject.size() < total) {
        subject.append(static_cast<std::size_t>(run), u'a');
        subject += u'c';
    }
    return subject;
}

constexpr char16_t kRunaway[] = u"(a|aa)+(?:b|$)|.";
constexpr char16_t kRunawayNoFallback[] = u"(a|aa)+(?:b|$)";

ScriptRegExp Regex(std::u16string_view pattern, bool global, std::chrono::milliseconds budget) {
    ScriptRegExp regex;
    regex.SetIgnoreCase(true);
    regex.SetMultiline(true);
    regex.SetGlobal(global);
    regex.SetPattern(std::u16string(pattern));
    regex.SetBudget(budget);
    return regex;
}

TEST(ExecuteBudget, SpentBudgetFailsExecuteAndReplace) {
    // Global: every call is short, the sum is not. Not global: one call tries every position.
    // With an opening character, only the positions that pass it do the work.
    struct Case {
        const char16_t* pattern;
        bool global;
        int run;
    } cases[] = {
        {kRunaway, true, 26},
        {kRunawayNoFallback, false, 26},
        {kRunawayNoFallback, true, 26},
        {u"c(a+)+$", false, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::u16string_view(c.pattern).size());
        const auto subject = std::make_shared<const std::u16string>(Runs(c.run, 4096));
        const ScriptRegExp regex = Regex(c.pattern, c.global, 20ms);
        EXPECT_EQ(regex.Execute(subject), nullptr);
        EXPECT_FALSE(regex.Replace(*subject, u"x").has_value());
    }
}

TEST(ExecuteBudget, WorkWithinTheBudgetGivesEveryMatch) {
    // The same kind of work, small enough for the default budget, gives the pattern's own answer:
    // inside the runs only "." matches; the final run, at the end of the subject, matches whole.
    const std::u16string runs = Runs(12, 1000);
    const std::u16string last(12, u'a');
    const auto matches = Regex(kRunaway, true, platform::kDefaultExecuteBudget)
                             .Execute(std::make_shared<const std::u16string>(runs + last));
    ASSERT_NE(matches, nullptr);
    ASSERT_EQ(matches->Count(), static_cast<int>(runs.size()) + 1);
    EXPECT_EQ(matches->Item(12)->Value(), u"c");
    EXPECT_EQ(matches->Item(static_cast<int>(runs.size()))->Value(), last);
}

TEST(ExecuteBudget, TheBoundLeavesPatternsAsWritten) {
    // Settings that must open a pattern, verbs, quantifiers and alternatives at the start: each
    // reads as it would without the bound.
    const std::u16string subject = u"aab a{2}*";
    struct Case {
        const char16_t* pattern;
        int count;  // -1: rejected
    } cases[] = {
        {u"(*LF)a", 3},    {u"(*LIMIT_MATCH=50)(*NO_JIT)a", 3},
        {u"(*FAIL)|a", 3}, {u"(*MARK:x)a", 3},
        {u"*a", -1},       {u"{2}a", -1},
        {u"ab*", 3},       {u"a{2}", 1},
        {u"aab", 1},       {u"aa|b", 2},
        {u"|a", 10},       {u"\\Qa{2}", 1},
        {u"(?x)a # b", 3}, {u"b(?C1)", 1},
        {u")a", -1},       {u"(a", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern, c.pattern + std::u16string_view(c.pattern).size()));
        const auto matches = Regex(c.pattern, true, platform::kDefaultExecuteBudget)
                                 .Execute(std::make_shared<const std::u16string>(subject));
        EXPECT_EQ(matches ? matches->Count() : -1, c.count);
    }
}

TEST(ExecuteBudget, MatcherFailsAsAnyFailedExecuteAndStartsAfreshNextTime) {
    RegexMatcher matcher;
    matcher.SetExecuteBudget(20ms);
    const Text pattern = Utf16ToGbk(Bytes(kRunaway, sizeof kRunaway - 2));
    const std::u16string runs = Runs(26, 4096);
    const Text subject = Utf16ToGbk(Bytes(runs.data(), runs.size() * 2));
    ASSERT_TRUE(matcher.ExecutePattern("(b)"_t, "abc"_t));
    EXPECT_FALSE(matcher.ExecutePattern(pattern, subject));
    EXPECT_EQ(matcher.MatchCount(), 0);
    EXPECT_EQ(matcher.SubMatchCount(), 0);
    EXPECT_EQ(matcher.SubMatchText(1, 1), Text());
    EXPECT_EQ(matcher.GetPattern(), Text());
    // The budget belongs to one execute: the next one on the same matcher and thread has it whole.
    ASSERT_TRUE(matcher.ExecutePattern("(b)"_t, "abc"_t));
    EXPECT_EQ(matcher.SubMatchText(1, 1), "b"_t);
    // Copies keep the budget they were given.
    RegexMatcher copy(matcher);
    EXPECT_EQ(copy.ExecuteBudget(), 20ms);
    EXPECT_FALSE(copy.ExecutePattern(pattern, subject));
}

// Runs the pattern on a controlled thread; the result arrives when the thread has finished.
struct Background {
    std::optional<bool> executed;
    std::shared_ptr<platform::ControlledThread> thread;

    Background(std::u16string_view pattern, std::u16string subject, std::chrono::milliseconds budget) {
        thread = platform::ControlledThread::Start([this, pattern, subject = std::move(subject), budget] {
            const ScriptRegExp regex = Regex(pattern, true, budget);
            executed = regex.Execute(std::make_shared<const std::u16string>(subject)) != nullptr;
        });
    }
};

TEST(ExecuteBudget, StopEndsARunningExecute) {
    Background run(kRunaway, Runs(26, 8192), 60s);
    run.thread->Control().RequestStop();
    ASSERT_TRUE(run.thread->Join());
    EXPECT_EQ(run.executed, false);
}

TEST(ExecuteBudget, TimeHeldSuspendedDoesNotCount) {
    // A run of well under the budget, held suspended for longer than the whole budget.
    Background run(kRunaway, Runs(22, 4096), 800ms);
    run.thread->Control().Suspend();
    std::this_thread::sleep_for(1000ms);
    run.thread->Control().Resume();
    ASSERT_TRUE(run.thread->Join());
    EXPECT_EQ(run.executed, true);
}

}  // namespace
}  // namespace tarvolin
