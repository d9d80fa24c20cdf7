// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads and scans the pages of a run on a few worker threads, ahead of the run's own loop.
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "generation/PageInspection.h"

namespace veldrin {

// GetPageInfo for every file of a list, in any order on the workers, handed out strictly in list
// order, so a run that takes them one by one sees exactly what a run on one thread sees, errors
// included: a page that cannot be read raises its error when its turn comes. Workers stay at most
// a fixed number of files ahead, so memory does not grow with the list.
class TPageInspectionPool {
public:
    // ASite and AFiles must outlive the pool and stay unchanged. AThreads >= 1.
    // AMemory: what the run remembers of the files (must outlive the pool too).
    TPageInspectionPool(const TSiteFolder& ASite, const std::vector<std::string>& AFiles, bool AUseMetaDate,
                        unsigned AThreads, const TListMemory* AMemory = nullptr);
    // Stops the workers; files not taken yet are dropped.
    ~TPageInspectionPool();
    TPageInspectionPool(const TPageInspectionPool&) = delete;
    TPageInspectionPool& operator=(const TPageInspectionPool&) = delete;

    // The page information of file AIndex; AIndex counts up from 0 by one per call.
    TPageInfo Take(size_t AIndex);

    // Threads for a setting: 0 means one per core.
    static unsigned ThreadsFor(int ASetting);

private:
    struct TSlot {
        bool Ready = false;
        TPageInfo Info;
        std::exception_ptr Failure;
    };
    void Work();
    void Stop();

    const TSiteFolder& FSite;
    const std::vector<std::string>& FFiles;
    const bool FUseMetaDate;
    const TListMemory* FMemory;
    std::mutex FMutex;
    std::condition_variable FReady;  // a slot was filled
    std::condition_variable FRoom;   // a slot was taken, or the pool stops
    std::vector<TSlot> FSlots;       // file i lives in slot i % size
    size_t FNext = 0;                // the next file a worker starts
    size_t FTaken = 0;               // files below this were handed out
    std::atomic<bool> FStop = false; // read without the lock between the files of a batch
    std::vector<std::thread> FThreads;
};

} // namespace veldrin
