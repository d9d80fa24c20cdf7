// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/ParallelFilter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace veldrin {
namespace {

TEST(KeepFlags, AnswersAndTheFirstErrorAreThoseOfALoopInOrder) {
    constexpr size_t kCount = 20000;  // more than one block
    for (unsigned threads : {1u, 2u, 5u}) {
        SCOPED_TRACE(threads);
        int blocks = 0;
        // The fourth argument counts its calls, and the predicate keeps every third index, so the
        // flags must be 1 at 0, 3, 6 and so on and 0 everywhere else.
        const std::vector<char> flags = KeepFlags(kCount, threads, [](size_t i) { return i % 3 == 0; }, [&] { ++blocks; });
        ASSERT_EQ(flags.size(), kCount);
        for (size_t i = 0; i < kCount; ++i) ASSERT_EQ(flags[i], i % 3 == 0 ? 1 : 0) << i;
        // 20000 items give three calls for every thread count; with the 8192-item blocks the next
        // test shows, ceil(20000 / 8192) = 3.
        EXPECT_EQ(blocks, 3);

        // Items 9000 and 15000 both raise; whichever thread gets there first, the earlier one is reported.
        try {
            KeepFlags(kCount, threads, [](size_t i) -> bool {
                if (i == 15000 || i == 9000) throw std::runtime_error(std::to_string(i));
                return true;
            }, [] {});
            ADD_FAILURE() << "nothing raised";
        } catch (const std::runtime_error& e) {
            // Another thread may reach 15000 before 9000, yet the error rethrown must be the one
            // from the lower index.
            EXPECT_STREQ(e.what(), "9000");
        }
    }
}

TEST(KeepFlags, TheCallBetweenBlocksEndsTheWork) {
    int looked = 0;
    int blocks = 0;
    EXPECT_THROW(KeepFlags(100000, 1, [&](size_t) { return ++looked > 0; },
                           [&] { if (++blocks == 2) throw std::runtime_error("Abbruch"); }),
                 std::runtime_error);
    // With one thread, the second call throws after only one block, so 8192 of the 100000 items
    // were checked and none after that.
    EXPECT_EQ(looked, 8192);
}

} // namespace
} // namespace veldrin
