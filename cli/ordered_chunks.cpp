// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ordered_chunks.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane::cli {

namespace {

void writeOnThisThread(std::size_t count, const ChunkMaker& maker, const ChunkWriter& writer) {
    std::string text;
    for (std::size_t chunk = 0; chunk < count; ++chunk) {
        text.clear();
        maker(chunk, text);
        writer(text);
    }
}

// Chunk c lives in slot c % slots.size() from when it is made until it is written; a maker
// waits until the chunk that used its slot before has been written.
class ChunkRing {
public:
    explicit ChunkRing(std::size_t slots) : slots_(slots) {}

    // Hands the next chunk to make to the first maker that asks once its slot is free, so a
    // maker on a faster core makes more of them rather than waiting for a slower one. False
    // when the work has stopped or every chunk is taken.
    bool claim(std::size_t count, std::size_t& chunk) {
        std::unique_lock lock(mutex_);
        changed_.wait(
            lock, [&] { return stopped_ || next_ >= count || next_ < written_ + slots_.size(); });
        if (stopped_ || next_ >= count) {
            return false;
        }
        chunk = next_++;
        return true;
    }

    // Swaps `text` into the chunk's slot.
    void deliver(std::size_t chunk, std::string& text) {
        {
            const std::lock_guard lock(mutex_);
            Slot& slot = slots_[chunk % slots_.size()];
            slot.text.swap(text);
            slot.ready = true;
        }
        changed_.notify_all();
    }

    // Swaps the chunk's text into `text`; false when the work stopped first.
    bool take(std::size_t chunk, std::string& text) {
        {
            std::unique_lock lock(mutex_);
            Slot& slot = slots_[chunk % slots_.size()];
            changed_.wait(lock, [&] { return stopped_ || slot.ready; });
            if (stopped_) {
                return false;
            }
            slot.text.swap(text);
            slot.ready = false;
            written_ = chunk + 1;
        }
        changed_.notify_all();
        return true;
    }

    // Stops the work, keeping the first failure.
    void stop(std::exception_ptr failure = nullptr) {
        {
            const std::lock_guard lock(mutex_);
            if (!failure_) {
                failure_ = std::move(failure);
            }
            stopped_ = true;
        }
        changed_.notify_all();
    }

    std::exception_ptr failure() const {
        const std::lock_guard lock(mutex_);
        return failure_;
    }

private:
    struct Slot {
        std::string text;
        bool ready = false;
    };

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Slot> slots_;
    std::size_t next_ = 0; // the next chunk to make
    std::size_t written_ = 0;
    bool stopped_ = false;
    std::exception_ptr failure_;
};

// Stops the ring when it goes out of scope, so that threads still waiting wake up and end
// before they are joined, whichever way the scope is left.
class StopOnExit {
public:
    explicit StopOnExit(ChunkRing& ring) : ring_(ring) {}
    ~StopOnExit() { ring_.stop(); }
    StopOnExit(const StopOnExit&) = delete;
    StopOnExit& operator=(const StopOnExit&) = delete;

private:
    ChunkRing& ring_;
};

void makeChunks(ChunkRing& ring, std::size_t count, const ChunkMaker& maker) {
    std::string text;
    std::size_t chunk = 0;
    while (ring.claim(count, chunk)) {
        text.clear();
        try {
            maker(chunk, text);
        } catch (...) {
            ring.stop(std::current_exception());
            return;
        }
        ring.deliver(chunk, text);
    }
}

} // namespace

void writeChunksInOrder(std::size_t count, unsigned threads, const ChunkMaker& maker,
                        const ChunkWriter& writer) {
    const std::size_t workers = std::min<std::size_t>(threads, count);
    if (workers <= 1) {
        writeOnThisThread(count, maker, writer);
        return;
    }

    ChunkRing ring(2 * workers);
    {
        std::vector<std::jthread> makers;
        const StopOnExit stopOnExit(ring); // destroyed first: wakes the makers, then they join
        makers.reserve(workers);
        for (std::size_t w = 0; w < workers; ++w) {
            makers.emplace_back([&ring, &maker, count] { makeChunks(ring, count, maker); });
        }
        std::string text;
        for (std::size_t chunk = 0; chunk < count; ++chunk) {
            if (!ring.take(chunk, text)) {
                break;
            }
            try {
                writer(text);
            } catch (...) {
                ring.stop(std::current_exception());
                break;
            }
        }
    }
    if (const std::exception_ptr failure = ring.failure()) {
        std::rethrow_exception(failure);
    }
}

} // namespace corvane::cli
