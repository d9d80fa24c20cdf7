// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/PageInspectionPool.h"

#include <algorithm>

namespace veldrin {
namespace {

// How far the workers may run ahead of the run: enough to ride over a slow page or URL test,
// small enough that the waiting results cost little memory.
constexpr size_t kWindow = 256;
// Workers that wait for room are woken once this many results were taken, not for every one: waking them
// costs system calls, and they are far enough ahead not to run dry in the meantime.
constexpr size_t kWakeEvery = 32;
// Files a worker takes at once and hands over under one lock: a handover per file cost the run's thread a wait
// and a wake-up for most pages.
constexpr size_t kBatch = 16;

} // namespace

TPageInspectionPool::TPageInspectionPool(const TSiteFolder& ASite, const std::vector<std::string>& AFiles,
                                         bool AUseMetaDate, unsigned AThreads, const TListMemory* AMemory)
    : FSite(ASite), FFiles(AFiles), FUseMetaDate(AUseMetaDate), FMemory(AMemory), FSlots(std::min(kWindow, std::max<size_t>(AFiles.size(), 1))) {
    unsigned threads = static_cast<unsigned>(std::min<size_t>(std::max(AThreads, 1u), FSlots.size()));
    FThreads.reserve(threads);
    try {
        for (unsigned i = 0; i < threads; ++i) FThreads.emplace_back([this] { Work(); });
    } catch (...) {
        Stop();  // the threads that did start
        throw;
    }
}

TPageInspectionPool::~TPageInspectionPool() { Stop(); }

void TPageInspectionPool::Stop() {
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FRoom.notify_all();
    for (std::thread& thread : FThreads)
        if (thread.joinable()) thread.join();
}

unsigned TPageInspectionPool::ThreadsFor(int ASetting) {
    if (ASetting > 0) return static_cast<unsigned>(ASetting);
    return std::max(1u, std::thread::hardware_concurrency());
}

void TPageInspectionPool::Work() {
    std::vector<TSlot> results;
    std::unique_lock lock(FMutex);
    while (true) {
        FRoom.wait(lock, [this] { return FStop || FNext >= FFiles.size() || FNext < FTaken + FSlots.size(); });
        if (FStop || FNext >= FFiles.size()) return;
        const size_t first = FNext;
        FNext = std::min({first + kBatch, FFiles.size(), FTaken + FSlots.size()});
        const size_t end = FNext;
        lock.unlock();
        results.assign(end - first, TSlot{});
        for (size_t index = first; index < end; ++index) {
            if (FStop) return;  // a stopped run waits for one page at most, not for the rest of a batch
            TSlot& result = results[index - first];
            try {
                result.Info = GetPageInfo(FSite, FFiles[index], FUseMetaDate, kPageReadChunkSize,
                                          FMemory ? FMemory->For(index) : TInspectionMemory{});
            } catch (...) {
                result.Failure = std::current_exception();
            }
            result.Ready = true;
        }
        lock.lock();
        for (size_t index = first; index < end; ++index) FSlots[index % FSlots.size()] = std::move(results[index - first]);
        FReady.notify_one();
    }
}

TPageInfo TPageInspectionPool::Take(size_t AIndex) {
    std::unique_lock lock(FMutex);
    TSlot& slot = FSlots[AIndex % FSlots.size()];
    FReady.wait(lock, [&] { return slot.Ready; });
    TSlot result = std::move(slot);
    slot = TSlot{};
    FTaken = AIndex + 1;
    const bool wake = FTaken % std::min(kWakeEvery, FSlots.size()) == 0;
    lock.unlock();
    if (wake) FRoom.notify_all();
    if (result.Failure) std::rethrow_exception(result.Failure);
    return std::move(result.Info);
}

} // namespace veldrin
