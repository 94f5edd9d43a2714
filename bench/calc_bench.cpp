// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-calc fractions streaming 10,000,001 rows (phosphoric acid, pH 0 to 10 by 1e-6) to a
// stream that discards them, on one thread and on two. The rows/s counters compare the two;
// peak_rss_MB is the process's peak resident memory so far (getrusage), which bounds what
// streaming held.

#include "cli/fractions_stream.h"

#include <benchmark/benchmark.h>
#include <ostream>
#include <streambuf>
#include <sys/resource.h>

namespace {

class DiscardingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in kilobytes
}

void BM_FractionsStream(benchmark::State& state) {
    corvane::cli::FractionsRequest request;
    request.pks = {2.15, 7.2, 12.35};
    request.ini = 0;
    request.fin = 10;
    request.step = 1e-6; // ceil((10 + 1e-6) / 1e-6) = 10,000,001 rows
    request.threads = static_cast<unsigned>(state.range(0));

    DiscardingBuffer discard;
    std::ostream out(&discard);
    for (auto _ : state) {
        corvane::cli::writeFractions(request, out);
    }
    state.counters["rows"] = benchmark::Counter(
        10'000'001.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_FractionsStream)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

} // namespace
