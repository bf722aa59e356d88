// Redactor::matches on mixed screen text of 10 KB and 100 KB. A fifth of each
// text is prose with private items, the rest long runs of letters, digits,
// "_" and "-" (two runs of 20 KB in the larger text) shaped to defeat
// backtracking. The time must grow in step with the length: the program
// prints both times and their ratio (10 for linear growth), and beside each
// the ratio to a baseline pass over the same text (one simple expression).

#include "model/Redactor.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace pictova;

namespace {

QString run(const QString& unit, qsizetype length) {
    QString s;
    s.reserve(length + unit.size());
    while (s.size() < length) s += unit;
    s.truncate(length);
    return s;
}

// n characters: prose with private items, then runs that would make a naive
// pattern quadratic, each run a fifth of the text.
QString mixedText(qsizetype n) {
    const QString prose = QStringLiteral(
        "Open the capture library and choose Export. Contact jane.doe@example.com or call +1 415 555 0132. "
        "The card 4111 1111 1111 1111 was declined; password: hunter2 token=abcdefgh12 at 10.0.0.12. "
        "See https://example.com/help for more, or visit 221B Baker Street, London. ");
    const qsizetype runLength = n / 5;
    QString text;
    text += run(prose, n - 4 * runLength);
    text += QLatin1Char(' ') + run(QStringLiteral("a-b_c-"), runLength - 1);         // boundaries everywhere
    text += QLatin1Char(' ') + run(QStringLiteral("abcdefghij"), runLength - 1);     // letters only
    text += QLatin1Char(' ') + run(QStringLiteral("eyJ-sk_x"), runLength - 1);       // token heads
    text += QLatin1Char(' ') + run(QStringLiteral("x.y-"), runLength - 1);           // dotted
    return text;
}

const QString& text(qsizetype n) {
    static std::map<qsizetype, QString> texts;
    auto it = texts.find(n);
    if (it == texts.end()) it = texts.emplace(n, mixedText(n)).first;
    return it->second;
}

void BM_Matches(benchmark::State& state) {
    const QString& t = text(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(Redactor::matches(t));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// Baseline: one pass of one simple expression over the same text.
void BM_Baseline(benchmark::State& state) {
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QString& t = text(state.range(0));
    for (auto _ : state) {
        int count = 0;
        auto it = digits.globalMatch(t);
        while (it.hasNext()) {
            it.next();
            ++count;
        }
        benchmark::DoNotOptimize(count);
    }
}

BENCHMARK(BM_Matches)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Remembers the time per iteration of each run, to print ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double small = reporter.times["BM_Matches/10000"];
    const double large = reporter.times["BM_Matches/100000"];
    const double baseSmall = reporter.times["BM_Baseline/10000"];
    const double baseLarge = reporter.times["BM_Baseline/100000"];
    if (small > 0 && large > 0) {
        std::printf("matches: 10 KB %.3f ms, 100 KB %.3f ms, growth %.1fx for 10x the text (linear: 10)\n",
                    small, large, large / small);
    }
    if (baseSmall > 0 && baseLarge > 0) {
        std::printf("against the baseline pass: %.1fx at 10 KB, %.1fx at 100 KB\n", small / baseSmall,
                    large / baseLarge);
    }
    benchmark::Shutdown();
    return 0;
}
