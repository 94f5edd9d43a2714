// SPDX-License-Identifier: GPL-3.0-or-later
// Chunks made on several threads reach the writer in order, and a failure anywhere stops the
// work without losing the failure or leaving a thread waiting.

#include "cli/ordered_chunks.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane::cli {
namespace {

// Chunk c is c's number repeated c % 7 + 1 times, so chunks take unequal time to make.
void makeNumbered(std::size_t chunk, std::string& text) {
    for (std::size_t i = 0; i <= chunk % 7; ++i) {
        text += std::to_string(chunk) + ';';
    }
}

std::string sequential(std::size_t count) {
    std::string all;
    for (std::size_t c = 0; c < count; ++c) {
        makeNumbered(c, all);
    }
    return all;
}

TEST(OrderedChunks, ArriveInOrderForAnyCountAndThreads) {
    for (std::size_t count : {0u, 1u, 2u, 3u, 17u, 2000u}) {
        for (unsigned threads : {1u, 2u, 3u, 8u}) {
            std::string written;
            writeChunksInOrder(count, threads, makeNumbered,
                               [&](const std::string& text) { written += text; });
            EXPECT_EQ(written, sequential(count)) << count << " chunks on " << threads;
        }
    }
}

struct FailingCase {
    const char* name;
    unsigned threads;
    bool makerFails; // else the writer fails
};

class OrderedChunkFailures : public ::testing::TestWithParam<FailingCase> {};

TEST_P(OrderedChunkFailures, StopTheWorkAndReachTheCaller) {
    const FailingCase& c = GetParam();
    constexpr std::size_t failingChunk = 5;
    const auto maker = [&](std::size_t chunk, std::string& text) {
        if (c.makerFails && chunk == failingChunk) {
            throw std::runtime_error("maker failed");
        }
        makeNumbered(chunk, text);
    };
    std::vector<std::string> written;
    const auto writer = [&](const std::string& text) {
        if (!c.makerFails && written.size() == failingChunk) {
            throw std::runtime_error("writer failed");
        }
        written.push_back(text);
    };
    try {
        writeChunksInOrder(10'000, c.threads, maker, writer);
        FAIL() << "expected the failure to reach the caller";
    } catch (const std::runtime_error& failure) {
        EXPECT_EQ(std::string(failure.what()), c.makerFails ? "maker failed" : "writer failed");
    }
    // Whatever was written came in order and stopped short of the failing chunk.
    ASSERT_LE(written.size(), failingChunk);
    for (std::size_t chunk = 0; chunk < written.size(); ++chunk) {
        std::string expected;
        makeNumbered(chunk, expected);
        EXPECT_EQ(written[chunk], expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OrderedChunkFailures,
                         ::testing::Values(FailingCase{"MakerOnOneThread", 1, true},
                                           FailingCase{"MakerOnThreeThreads", 3, true},
                                           FailingCase{"WriterOnOneThread", 1, false},
                                           FailingCase{"WriterOnThreeThreads", 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane::cli
