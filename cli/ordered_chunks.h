// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text made in independent chunks on several threads and handed on strictly in chunk order,
// so the result is byte for byte that of one thread, in bounded memory however long it runs.

#include <cstddef>
#include <functional>
#include <string>

namespace corvane::cli {

// Appends the text of chunk `chunk` to `text`, which arrives empty. Called from any thread,
// concurrently for different chunks.
using ChunkMaker = std::function<void(std::size_t chunk, std::string& text)>;
// Takes the text of the next chunk in order; always called on the calling thread.
using ChunkWriter = std::function<void(const std::string& text)>;

// Makes chunks 0 ... count - 1 on `threads` threads (the calling thread alone for one) and
// hands each to `writer` in order. At most two chunks per thread are held at once. The first
// failure of a maker or the writer stops the work; it is rethrown once every thread has
// finished.
void writeChunksInOrder(std::size_t count, unsigned threads, const ChunkMaker& maker,
                        const ChunkWriter& writer);

} // namespace corvane::cli
