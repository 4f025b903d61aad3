// The awaitable result: continuations run inside the completion, errors travel up the chain,
// and a result that can never come takes its waiting coroutines with it.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "quillmoor/Monetization/Advertisement/Awaitable.h"

namespace {

using Quillmoor::Awaitable;
using Quillmoor::CompletionSource;
using Quillmoor::FireAndForget;

// Held as a local inside a coroutine, so its note marks the moment that coroutine lets go of its
// locals, whether by finishing, by an exception or by being destroyed while suspended.
struct Guard {
    std::vector<std::string>* notes;
    std::string name;
    ~Guard() { notes->push_back(name + " gone"); }
};

Awaitable<int> AddOne(Awaitable<int> inner, std::vector<std::string>* notes) {
    Guard guard{notes, "AddOne"};
    const int value = co_await std::move(inner);
    notes->push_back("AddOne resumed");
    co_return value + 1;
}

FireAndForget Collect(Awaitable<int> inner, std::vector<std::string>* notes) {
    Guard guard{notes, "Collect"};
    try {
        notes->push_back("got " + std::to_string(co_await std::move(inner)));
    } catch (const std::exception& e) {
        notes->push_back(std::string("error ") + e.what());
    }
}

TEST(Awaitable, ContinuationsRunInsideTheCompletionAndLaterCompletionsAreIgnored) {
    std::vector<std::string> notes;
    CompletionSource<int> source;
    Collect(AddOne(source.GetAwaitable(), &notes), &notes);
    EXPECT_TRUE(notes.empty());
    source.SetResult(41);
    // AddOne's locals are gone before Collect gets 41 + 1 = 42, and all four notes exist by the
    // time SetResult returns.
    EXPECT_EQ(notes, (std::vector<std::string>{"AddOne resumed", "AddOne gone", "got 42",
                                               "Collect gone"}));
    source.SetResult(1);
    EXPECT_EQ(notes.size(), 4u);
}

TEST(Awaitable, AReadyResultDoesNotSuspend) {
    std::vector<std::string> notes;
    // Awaiting a completed result goes straight on, so the whole body runs inside this call and 1
    // + 1 is ready with nobody awaiting it.
    auto result = AddOne(Awaitable<int>::FromResult(1), &notes);
    ASSERT_TRUE(result.IsCompleted());
    EXPECT_EQ(result.Result(), 2);
}

TEST(Awaitable, ErrorsTravelUpTheChain) {
    std::vector<std::string> notes;
    CompletionSource<int> source;
    Collect(AddOne(source.GetAwaitable(), &notes), &notes);
    source.SetError(std::make_exception_ptr(std::runtime_error("offline")));
    // The co_await in AddOne throws, so its "resumed" note is missing, and unwinding drops its
    // guard before the error reaches Collect's catch.
    EXPECT_EQ(notes, (std::vector<std::string>{"AddOne gone", "error offline", "Collect gone"}));
}

TEST(Awaitable, AnAbandonedResultDestroysTheWaitersWithoutResumingThem) {
    std::vector<std::string> notes;
    {
        CompletionSource<int> source;
        Collect(AddOne(source.GetAwaitable(), &notes), &notes);
    }
    // No "error" note: the frames are destroyed where they wait, so Collect's catch block isn't
    // entered.
    EXPECT_EQ(notes, (std::vector<std::string>{"AddOne gone", "Collect gone"}));
}

}  // namespace
