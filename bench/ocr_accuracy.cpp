// How well text recognition reads screen pictures. The benchmark draws its
// own screens with known text (support/OcrScreens.h): settings pages with
// rows, fields, a table and code in six fonts, 11 to 16 px, at scale 1 and 2;
// and at scale 1 log viewers with long monospace key=value lines, support
// tickets and chats with avatar initials and status chips, password manager
// lists with icons and bullets, contact cards with international numbers,
// dense data grids, terminals, code editors, admin tables of users, pull
// request diffs and profile pages (support/OcrWorkScreens.h), directories of
// people's phone numbers (support/OcrDirectoryScreens.h); every kind in
// light and dark themes, with private items.
//
// The screens fall into two halves fixed by their names: the tuning half,
// on which the reader may be tuned, and the checking half, which is only
// measured. A screen is in the tuning half when the position of its font in
// its kind's list of fonts plus 1 for a dark theme is even; so each half holds
// every kind, both themes and every font.
//
// It reads them with OCR::read and, as the baseline, with one bare Tesseract
// pass (automatic page layout, no dictionaries, the picture as it is), and
// prints for both, per half: the character error rate and the share of items
// read exactly by kind of screen (scale 1), the words read twice (a second
// reading over the ink of a first), and the private items read exactly: of the items
// that Redactor::matches finds in the drawn text, the share that it finds in
// the text read, of the same category and the same characters (spaces
// aside). Then the settings pages by scale and by kind of text, and the times.
//
// Then Smart Redact as the editor runs it, Redactor::find on each screen of
// scale 1, judged by where its findings lie rather than by the characters
// read: of the same private items, the share found (a finding of the item's
// category lies over at least half of the item's ink) and the share hidden
// (the findings proposed for hiding cover at least 99 % of its ink; links,
// which are found but not proposed for hiding, count only as found). A key
// with one character misread is found and hidden all the same; an address
// whose "@" is lost is neither. And the false findings: of the findings
// (text cut off at the edges aside), the share whose rectangle holds no ink
// of any private item, such as a date taken for a phone number.
//
// OCR_BENCH_EVERY=n reads only every n-th screen, OCR_BENCH_ONLY=i only the
// i-th, OCR_BENCH_KIND=name only that kind, OCR_BENCH_HALF=tuning or checking
// only that half (a quick look while working); OCR_BENCH_MISREADS=1 lists what
// was misread, the private items missed and the false findings, OCR_BENCH_SAVE=folder writes the
// screens there. OCR_BENCH_SEED=n draws every screen with other texts, from
// seeds moved on by n: fresh screens to tune on, with the fonts and themes of
// their half, that neither half's figures come from.

#include "model/Redactor.h"
#include "platform/Fonts.h"
#include "reading/OCR.h"
#include "reading/TesseractEngine.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include "support/BareReading.h"
#include "support/OcrScreens.h"
#include "support/OcrWorkScreens.h"
#include "support/OcrDirectoryScreens.h"

#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace pictova;
using pictova::bench::BareReader;
using pictova::bench::ReadWord;
using pictova::bench::editDistance;
using pictova::bench::wordsOf;
using namespace pictova::bench::ocr;

namespace {

struct Set {
    std::vector<Screen> screens;
    std::vector<bool> tuning;  // per screen: in the tuning half
};

QString slug(const QString& family) { return family.toLower().remove(QLatin1Char(' ')); }

const Set& theSet() {
    static const Set set = [] {
        Set s;
        const int every = std::max(1, qEnvironmentVariableIntValue("OCR_BENCH_EVERY"));
        const QString onlyKind = qEnvironmentVariable("OCR_BENCH_KIND");
        const QString onlyHalf = qEnvironmentVariable("OCR_BENCH_HALF");
        int n = 0;
        const unsigned seedShift = unsigned(qEnvironmentVariableIntValue("OCR_BENCH_SEED"));
        // position: the font's place in its kind's list, which with the theme
        // puts the screen in its half.
        auto add = [&](ScreenKind kind, const QString& family, int position, bool dark, int scale, auto draw,
                       const QString& variant = QString()) {
            const int index = n++;
            const bool tuning = (position + (dark ? 1 : 0)) % 2 == 0;
            if (index % every != 0) return;
            if (qEnvironmentVariableIsSet("OCR_BENCH_ONLY") && index != qEnvironmentVariableIntValue("OCR_BENCH_ONLY")) return;
            if (!onlyKind.isEmpty() && onlyKind != QLatin1String(kScreenKindNames[kind])) return;
            if (!onlyHalf.isEmpty() && onlyHalf != (tuning ? QLatin1String("tuning") : QLatin1String("checking"))) return;
            s.screens.push_back(draw());
            Screen& screen = s.screens.back();
            screen.index = index;
            screen.screenKind = kind;
            screen.name = QStringLiteral("%1%2-%3-%4-x%5").arg(QLatin1String(kScreenKindNames[kind]), variant, slug(family),
                                                            dark ? QStringLiteral("dark") : QStringLiteral("light"))
                              .arg(scale);
            s.tuning.push_back(tuning);
        };
        const QStringList families = {QStringLiteral("Inter"), QStringLiteral("DejaVu Sans"),
                                      QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Serif"),
                                      QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans Mono")};
        const QStringList monos = {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                                   QStringLiteral("Nimbus Mono PS")};
        for (int scale : {1, 2}) {
            for (int f = 0; f < families.size(); ++f) {
                for (int dark = 0; dark < 2; ++dark) {
                    const int px = 11 + (f + dark * 3) % 6;  // 11 to 16
                    add(settings, families[f], f, dark, scale, [&] {
                        return drawSettings(families[f], monos[(f + dark) % 2], px, dark, scale, unsigned(100 + f * 2 + dark) + seedShift);
                    });
                }
            }
        }
        for (int f = 0; f < monos.size(); ++f) {
            for (int dark = 0; dark < 2; ++dark) {
                add(logs, monos[f], f, dark, 1, [&] { return drawLogs(monos[f], 12 + (f + dark) % 2, dark, unsigned(300 + f * 2 + dark) + seedShift); });
            }
        }
        const QStringList ui = {QStringLiteral("Inter"), QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("Noto Sans")};
        using Draw = Screen (*)(const QString&, int, bool, unsigned);
        const std::array<std::pair<ScreenKind, Draw>, 5> kinds = {
            std::pair<ScreenKind, Draw>{ticket, drawTicket}, {chat, drawChat}, {vault, drawVault},
            {contacts, drawContacts}, {grid, drawGrid}};
        for (const auto& [kind, draw] : kinds) {
            for (int j = 0; j < 3; ++j) {
                const QString family = ui[(int(kind) + j) % ui.size()];
                for (int dark = 0; dark < 2; ++dark) {
                    const int px = kind == grid ? 12 : 13 + (j + dark) % 2;
                    add(kind, family, j, dark, 1, [&] { return draw(family, px, dark, unsigned(400 + int(kind) * 16 + j * 2 + dark) + seedShift); });
                }
            }
        }
        // Screens of work: monospace ones in the three monospace fonts, the
        // others in three of the interface fonts; terminals and profile pages
        // hold 13 px text.
        const std::array<std::pair<ScreenKind, Draw>, 5> work = {
            std::pair<ScreenKind, Draw>{terminal, drawTerminal}, {editor, drawEditor}, {admin, drawAdmin},
            {diff, drawDiff}, {profile, drawProfile}};
        for (const auto& [kind, draw] : work) {
            const bool mono = kind == terminal || kind == editor || kind == diff;
            for (int j = 0; j < 3; ++j) {
                const QString family = mono ? monos[j] : ui[(int(kind) + j) % ui.size()];
                for (int dark = 0; dark < 2; ++dark) {
                    const int px = kind == terminal || kind == profile ? 13 : 12 + (j + dark) % 3;
                    add(kind, family, j, dark, 1, [&] { return draw(family, px, dark, unsigned(700 + int(kind) * 16 + j * 2 + dark) + seedShift); });
                }
            }
        }
        // Directories of people's numbers, in the four interface fonts.
        for (int j = 0; j < ui.size(); ++j) {
            for (int dark = 0; dark < 2; ++dark) {
                const int px = 12 + (j + dark) % 3;
                add(directory, ui[j], j, dark, 1, [&] { return drawDirectory(ui[j], px, dark, unsigned(900 + j * 2 + dark) + seedShift); });
            }
        }
        // Added later, after all the others so that those keep their
        // places: diffs of a deployment workflow.
        for (int j = 0; j < 3; ++j) {
            for (int dark = 0; dark < 2; ++dark) {
                add(diff, monos[j], j, dark, 1, [&] { return drawWorkflowDiff(monos[j], 12 + (j + dark + 1) % 3, dark, unsigned(950 + j * 2 + dark) + seedShift); },
                    QStringLiteral("-workflow"));
            }
        }
        return s;
    }();
    return set;
}

struct Tally {
    qint64 chars = 0, errors = 0;
    int items = 0, exact = 0;
    void add(const QString& truth, const QString& read) {
        chars += truth.size();
        const int e = editDistance(truth, read);
        errors += e;
        ++items;
        if (e == 0) ++exact;
    }
    double cer() const { return chars ? 100.0 * double(errors) / double(chars) : 0; }
    double exactShare() const { return items ? 100.0 * exact / items : 0; }
};

// Private items: those that Redactor::matches finds in the drawn text, and
// of them those that it finds, the same characters and category, in the text read.
struct Private {
    int reachable = 0, found = 0;
    double share() const { return reachable ? 100.0 * found / reachable : 100.0; }
};

// One half of the set.
struct Half {
    std::array<Tally, kScreenKinds> byScreenKind;  // scale 1
    std::array<Private, kScreenKinds> privateByKind;
    std::array<int, kScreenKinds> doubledByKind{};  // words read twice
    Tally all;  // scale 1
    Private privateItems;
    int doubled = 0;
};

struct Score {
    std::array<Half, 2> halves;  // [0] tuning, [1] checking
    std::array<Tally, 3> byScale;  // settings pages; [1], [2]; [0] unused
    std::array<Tally, kKinds> byKind;  // settings pages
    Tally sensitive;
    qint64 stray = 0;  // characters read where nothing was drawn
    double seconds = 0;     // wall-clock time
    double cpuSeconds = 0;  // processor time of every thread
    QStringList misreads;
};

// A word is read twice when its box lies mostly (over half of the smaller
// box) over the box of a word read before it.
int doubledWords(const std::vector<ReadWord>& words) {
    int doubled = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        const QRectF& b = words[i].box;
        for (size_t j = 0; j < i; ++j) {
            const QRectF overlap = b.intersected(words[j].box);
            const double smaller = std::min(b.width() * b.height(), words[j].box.width() * words[j].box.height());
            if (!overlap.isEmpty() && smaller > 0 && overlap.width() * overlap.height() > 0.5 * smaller) {
                ++doubled;
                break;
            }
        }
    }
    return doubled;
}

// The private items that OCR::read misses, for OCR_BENCH_MISREADS.
QStringList missedPrivate;
bool recordMisses = false;

void countPrivate(const QString& truth, const QString& read, Private& a, Private& b) {
    const QList<Redactor::Match> read_ = Redactor::matches(read);
    for (const Redactor::Match& m : Redactor::matches(truth)) {
        const QString text = truth.mid(m.start, m.length);
        // Spacing aside: "+33 661 13 26 18" is the number "+33 6 61 13 26 18" found.
        auto bare = [](QString t) { return t.remove(QLatin1Char(' ')); };
        const bool found = std::any_of(read_.begin(), read_.end(), [&](const Redactor::Match& r) {
            return r.category == m.category && bare(read.mid(r.start, r.length)) == bare(text);
        });
        if (!found && recordMisses && missedPrivate.size() < 400) {
            missedPrivate << QStringLiteral("  %1: [%2] in [%3]").arg(Redactor::rawValue(m.category), text, read);
        }
        ++a.reachable;
        ++b.reachable;
        a.found += found;
        b.found += found;
    }
}

// Smart Redact's findings on the screens, judged by the ink they cover.
// Links are found but by design not proposed for hiding, so they count
// only towards the share found.
struct Hiding {
    int reachable = 0, found = 0, hideable = 0, hidden = 0;
    int findings = 0, strayFindings = 0;  // text cut off at the edges aside
    double foundShare() const { return reachable ? 100.0 * found / reachable : 100.0; }
    double hiddenShare() const { return hideable ? 100.0 * hidden / hideable : 100.0; }
    double strayShare() const { return findings ? 100.0 * strayFindings / findings : 0.0; }
    void add(bool f, bool toHide, bool h) {
        ++reachable;
        found += f;
        hideable += toHide;
        hidden += toHide && h;
    }
};

struct RedactScore {
    std::array<std::array<Hiding, kScreenKinds>, 2> byKind;  // [0] tuning, [1] checking
    std::array<Hiding, 2> all;
    double seconds = 0;
    QStringList missed, stray;
} redact;

void scoreFindings(const Screen& screen, bool tuning, const QList<Redactor::Finding>& findings) {
    const size_t h = tuning ? 0 : 1;
    std::vector<bool> touches(size_t(findings.size()), false);  // the ink of some private item
    for (const Item& item : screen.items) {
        for (const Redactor::Match& m : Redactor::matches(item.text)) {
            const std::vector<QPoint> ink = inkOf(screen, item, m.start, m.length);
            if (ink.empty()) continue;  // drawn beyond the screen's edge
            int covered = 0, bestOfCategory = 0;
            std::vector<int> inside(size_t(findings.size()), 0);
            for (const QPoint& pixel : ink) {
                const QPointF centre = QPointF(pixel) + QPointF(0.5, 0.5);
                bool hiddenHere = false;
                for (qsizetype i = 0; i < findings.size(); ++i) {
                    if (!findings[i].rect.contains(centre)) continue;
                    ++inside[size_t(i)];
                    hiddenHere = hiddenHere || findings[i].include;
                }
                covered += hiddenHere;
            }
            for (qsizetype i = 0; i < findings.size(); ++i) {
                if (inside[size_t(i)] > 0) touches[size_t(i)] = true;
                if (findings[i].category == m.category) bestOfCategory = std::max(bestOfCategory, inside[size_t(i)]);
            }
            const double n = double(ink.size());
            const bool found = bestOfCategory >= 0.5 * n, hidden = covered >= 0.99 * n;
            const bool toHide = m.category != Redactor::Category::link;
            redact.byKind[h][screen.screenKind].add(found, toHide, hidden);
            redact.all[h].add(found, toHide, hidden);
            if ((!found || (toHide && !hidden)) && redact.missed.size() < 400) {
                QStringList near;
                for (qsizetype i = 0; i < findings.size(); ++i)
                    if (inside[size_t(i)] > 0)
                        near << QStringLiteral("%1 \"%2\"").arg(Redactor::rawValue(findings[i].category), findings[i].text);
                redact.missed << QStringLiteral("  %1%2 %3 [%4]%5, %6 % hidden; findings over it: %7")
                                     .arg(tuning ? QStringLiteral("T ") : QStringLiteral("C "), screen.name,
                                          Redactor::rawValue(m.category), item.text.mid(m.start, m.length),
                                          found ? QString() : QStringLiteral(" not found"))
                                     .arg(100.0 * covered / n, 0, 'f', 0)
                                     .arg(near.isEmpty() ? QStringLiteral("none") : near.join(QStringLiteral(", ")));
            }
        }
    }
    for (qsizetype i = 0; i < findings.size(); ++i) {
        if (findings[i].category == Redactor::Category::edgeText) continue;
        const bool stray = !touches[size_t(i)];
        for (Hiding* tally : {&redact.byKind[h][screen.screenKind], &redact.all[h]}) {
            ++tally->findings;
            tally->strayFindings += stray;
        }
        if (stray && redact.stray.size() < 400) {
            redact.stray << QStringLiteral("  %1%2 %3 \"%4\"").arg(tuning ? QStringLiteral("T ") : QStringLiteral("C "), screen.name,
                                                                Redactor::rawValue(findings[i].category), findings[i].text);
        }
    }
}

// Gives every read word to the item whose ink holds its middle; what is read
// for an item is its words from left to right. Words on no item are stray.
void score(const Screen& screen, bool tuning, const std::vector<ReadWord>& words, Score& out) {
    Half& half = out.halves[tuning ? 0 : 1];
    if (screen.scale == 1) {
        const int d = doubledWords(words);
        half.doubled += d;
        half.doubledByKind[screen.screenKind] += d;
    }
    std::vector<std::vector<const ReadWord*>> taken(screen.items.size());
    for (const ReadWord& w : words) {
        const QPointF c = w.box.center();
        bool placed = false;
        for (size_t i = 0; i < screen.items.size(); ++i) {
            const QRectF& r = screen.items[i].rect;
            const double slack = r.height() * 0.3;
            if (r.adjusted(-slack, 0, slack, 0).contains(c)) {
                taken[i].push_back(&w);
                placed = true;
                break;
            }
        }
        if (!placed) out.stray += w.text.size();
    }
    for (size_t i = 0; i < screen.items.size(); ++i) {
        auto& list = taken[i];
        std::sort(list.begin(), list.end(), [](const ReadWord* a, const ReadWord* b) { return a->box.left() < b->box.left(); });
        QStringList parts;
        for (const ReadWord* w : list) parts << w->text;
        // Spacing is compared as a reader sees it: no indentation, single spaces.
        const QString read = parts.join(QLatin1Char(' ')).simplified();
        Item item = screen.items[i];
        item.text = item.text.simplified();
        if (screen.screenKind == settings) {
            out.byScale[size_t(screen.scale)].add(item.text, read);
            out.byKind[item.kind].add(item.text, read);
            if (item.sensitive) out.sensitive.add(item.text, read);
        }
        if (screen.scale == 1) {
            half.byScreenKind[screen.screenKind].add(item.text, read);
            half.all.add(item.text, read);
            countPrivate(item.text, read, half.privateByKind[screen.screenKind], half.privateItems);
        }
        if (read != item.text && out.misreads.size() < 600) {
            out.misreads << QStringLiteral("  %1%2 [%3] -> [%4]").arg(tuning ? QStringLiteral("T ") : QStringLiteral("C "), screen.name,
                                                                   item.text, read);
        }
    }
}

Score ours, bare;

void report(const char* name, const Score& s) {
    std::printf("%s\n", name);
    for (int h = 0; h < 2; ++h) {
        const Half& half = s.halves[size_t(h)];
        if (half.all.items == 0) continue;
        std::printf("  %-8s half, scale 1: CER %5.2f %%, exact %5.1f %% of %d, words read twice %d, private items read exactly %.1f %% of %d\n",
                    h == 0 ? "tuning" : "checking", half.all.cer(), half.all.exactShare(), half.all.items, half.doubled,
                    half.privateItems.share(), half.privateItems.reachable);
        for (int k = 0; k < kScreenKinds; ++k) {
            const Tally& t = half.byScreenKind[size_t(k)];
            if (t.items == 0) continue;
            const Private& p = half.privateByKind[size_t(k)];
            std::printf("    %-9s CER %5.2f %%  exact %5.1f %% of %3d  twice %3d  private %5.1f %% of %d\n", kScreenKindNames[k],
                        t.cer(), t.exactShare(), t.items, half.doubledByKind[size_t(k)], p.share(), p.reachable);
        }
    }
    std::printf("  settings pages:");
    for (int scale : {1, 2}) {
        const Tally& t = s.byScale[size_t(scale)];
        std::printf("  scale %d: CER %5.2f %%, exact %5.1f %% of %d", scale, t.cer(), t.exactShare(), t.items);
    }
    std::printf("\n  settings pages by text:");
    for (int k = 0; k < kKinds; ++k) std::printf("  %s %.2f %%", kKindNames[k], s.byKind[size_t(k)].cer());
    std::printf("  private items: CER %.2f %%, exact %.1f %%\n", s.sensitive.cer(), s.sensitive.exactShare());
    std::printf("  stray chars %lld  time %.1f s (processor %.1f s)\n", (long long)s.stray, s.seconds, s.cpuSeconds);
}

void BM_OurReading(benchmark::State& state) {
    OCR::read(theSet().screens.front().picture, false);  // load this thread's engine
    for (auto _ : state) {
        ours = Score{};
        QElapsedTimer timer;
        timer.start();
        const std::clock_t cpu = std::clock();
        std::vector<std::vector<ReadWord>> words;
        for (const Screen& s : theSet().screens) words.push_back(wordsOf(OCR::read(s.picture, false)));
        ours.seconds = double(timer.nsecsElapsed()) / 1e9;
        ours.cpuSeconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
        recordMisses = true;
        for (size_t i = 0; i < words.size(); ++i) score(theSet().screens[i], theSet().tuning[i], words[i], ours);
        recordMisses = false;
    }
}

void BM_SmartRedact(benchmark::State& state) {
    for (auto _ : state) {
        redact = RedactScore{};
        QElapsedTimer timer;
        timer.start();
        for (size_t i = 0; i < theSet().screens.size(); ++i) {
            const Screen& s = theSet().screens[i];
            if (s.scale != 1) continue;
            const QList<Redactor::Finding> findings = Redactor::find(s.picture);
            redact.seconds += double(timer.nsecsElapsed()) / 1e9;
            scoreFindings(s, theSet().tuning[i], findings);
            timer.restart();
        }
    }
}

void reportRedact() {
    if (redact.all[0].reachable + redact.all[1].reachable == 0) return;
    std::printf("Smart Redact (Redactor::find on each screen), scale 1\n");
    for (size_t h = 0; h < 2; ++h) {
        const Hiding& a = redact.all[h];
        if (a.reachable == 0) continue;
        std::printf("  %-8s half: private items found %5.1f %% of %d, hidden %5.1f %% of %d, false findings %4.1f %% of %d\n",
                    h == 0 ? "tuning" : "checking", a.foundShare(), a.reachable, a.hiddenShare(), a.hideable, a.strayShare(),
                    a.findings);
        for (int k = 0; k < kScreenKinds; ++k) {
            const Hiding& p = redact.byKind[h][size_t(k)];
            if (p.reachable == 0 && p.findings == 0) continue;
            std::printf("    %-9s found %5.1f %% of %3d  hidden %5.1f %% of %3d  false %4.1f %% of %d\n", kScreenKindNames[k],
                        p.foundShare(), p.reachable, p.hiddenShare(), p.hideable, p.strayShare(), p.findings);
        }
    }
    std::printf("  time %.1f s\n", redact.seconds);
}

void BM_BareTesseract(benchmark::State& state) {
    BareReader engine;
    if (!engine.ok()) {
        state.SkipWithError("no English recognition data");
        return;
    }
    for (auto _ : state) {
        bare = Score{};
        QElapsedTimer timer;
        timer.start();
        const std::clock_t cpu = std::clock();
        std::vector<std::vector<ReadWord>> words;
        for (const Screen& s : theSet().screens) words.push_back(engine.read(s.picture));
        bare.seconds = double(timer.nsecsElapsed()) / 1e9;
        bare.cpuSeconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
        for (size_t i = 0; i < words.size(); ++i) score(theSet().screens[i], theSet().tuning[i], words[i], bare);
    }
}

BENCHMARK(BM_OurReading)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SmartRedact)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_BareTesseract)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication app(argc, argv);
    Fonts::registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    int items = 0;
    for (const Screen& s : theSet().screens) items += int(s.items.size());
    std::printf("\n%d screens, %d items\n", int(theSet().screens.size()), items);
    for (int h = 0; h < 2; ++h) {
        std::printf("%s half:", h == 0 ? "tuning" : "checking");
        for (size_t i = 0; i < theSet().screens.size(); ++i)
            if (theSet().tuning[i] == (h == 0)) std::printf(" %s", qPrintable(theSet().screens[i].name));
        std::printf("\n");
    }
    if (qEnvironmentVariableIsSet("OCR_BENCH_SAVE")) {
        for (size_t i = 0; i < theSet().screens.size(); ++i)
            theSet().screens[i].picture.save(qEnvironmentVariable("OCR_BENCH_SAVE") + QLatin1Char('/') + theSet().screens[i].name + QStringLiteral(".png"));
    }
    report("OCR::read", ours);
    reportRedact();
    report("bare Tesseract", bare);
    if (ours.seconds > 0 && bare.seconds > 0) {
        std::printf("time ratio %.2f (wall clock), %.2f (processor time)\n", ours.seconds / bare.seconds,
                    ours.cpuSeconds / std::max(1e-9, bare.cpuSeconds));
    }
    if (qEnvironmentVariableIsSet("OCR_BENCH_MISREADS")) {
        for (const QString& m : ours.misreads) std::printf("%s\n", qPrintable(m));
        std::printf("private items missed:\n");
        for (const QString& m : missedPrivate) std::printf("%s\n", qPrintable(m));
        std::printf("private items Smart Redact missed or left partly visible:\n");
        for (const QString& m : redact.missed) std::printf("%s\n", qPrintable(m));
        std::printf("findings over no private item:\n");
        for (const QString& m : redact.stray) std::printf("%s\n", qPrintable(m));
    }
    benchmark::Shutdown();
    return 0;
}
