// The library's own load of a folder, as a benchmark body the library
// benchmarks set beside their baselines.
#pragma once

#include "core/Library.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace pictova::bench {

// Loads the library of folder once per iteration; expected: how many records it holds.
inline void loadLibrary(benchmark::State& state, const QString& folder, qsizetype expected) {
    for (auto _ : state) {
        Library lib(folder);
        if (lib.docs().size() != expected) state.SkipWithError("records were left out");
        benchmark::DoNotOptimize(lib.docs().constData());
    }
}

}  // namespace pictova::bench
