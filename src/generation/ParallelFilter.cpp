// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/ParallelFilter.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace veldrin {
namespace {

// Large enough that starting threads costs nothing next to the work, small enough for a quick cancel.
constexpr size_t kBlock = 8192;

struct TPart {
    size_t Begin = 0, End = 0;
    size_t FailedAt = 0;
    std::exception_ptr Failure;
};

// Each flag is written only at its own index, so the threads fill separate elements of AFlags
// without a lock; a part stops at its first failing item and leaves the flags after it at 0.
void RunPart(TPart& APart, std::vector<char>& AFlags, const std::function<char(size_t)>& AKeep) {
    for (size_t i = APart.Begin; i < APart.End; ++i) {
        try {
            AFlags[i] = AKeep(i);
        } catch (...) {
            APart.FailedAt = i;
            APart.Failure = std::current_exception();
            return;
        }
    }
}

} // namespace

std::vector<char> KeepFlags(size_t ACount, unsigned AThreads, const std::function<char(size_t)>& AKeep,
                            const std::function<void()>& ABetween) {
    std::vector<char> flags(ACount, 0);
    const size_t threads = std::max(1u, AThreads);
    // ABetween runs before each block on this thread, so a cancel takes effect at most one block
    // of work later, and an exception from it leaves this function with no flags returned.
    for (size_t begin = 0; begin < ACount; begin += kBlock) {
        ABetween();
        const size_t end = std::min(ACount, begin + kBlock);
        // Rounded-up share, e.g. a block of 10 items on 4 threads gives share 3 and parts [0,3),
        // [3,6), [6,9), [9,10).
        const size_t share = (end - begin + threads - 1) / threads;
        std::vector<TPart> parts;
        for (size_t from = begin; from < end; from += share) {
            TPart& part = parts.emplace_back();
            part.Begin = from;
            part.End = std::min(end, from + share);
        }
        {
            // The jthreads join when this scope ends, so every part has finished before failures
            // are read; the calling thread runs part 0 itself.
            std::vector<std::jthread> helpers;
            for (size_t p = 1; p < parts.size(); ++p)
                helpers.emplace_back([&, p] { RunPart(parts[p], flags, AKeep); });
            RunPart(parts[0], flags, AKeep);
        }
        // Parts lie in list order and earlier blocks raised nothing, so the first part with a
        // failure holds the earliest failing item.
        for (const TPart& part : parts)
            if (part.Failure) std::rethrow_exception(part.Failure);
    }
    return flags;
}

} // namespace veldrin
