// How well text recognition reads screen pictures. The benchmark draws its
// own screens with known text: settings rows with grey hints, labelled input
// fields with borders, a table with grid lines, a code block and a footer, in
// six fonts, 11 to 16 px, light and dark themes, at scale 1 and 2, with
// e-mail addresses, IP addresses, long tokens and numbers with separators.
// It reads them with OCR::read and, as the baseline, with one bare Tesseract
// pass (automatic page layout, no dictionaries, the picture as it is), and
// prints for both the character error rate, the share of items read exactly
// and the time, by scale and by kind of text.
//
// OCR_BENCH_EVERY=n reads only every n-th screen, OCR_BENCH_ONLY=i only the
// i-th (a quick look while working); OCR_BENCH_MISREADS=1 lists what was
// misread, OCR_BENCH_SAVE=folder writes the screens there.

#include "platform/Fonts.h"
#include "platform/OCR.h"
#include "platform/TesseractEngine.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace pictova;

namespace {

enum Kind { plain, grey, field, table, code, kKinds };
const char* const kKindNames[] = {"plain", "grey", "field", "table", "code"};

// One piece of text drawn on a screen: what it says and where its ink lies.
struct Item {
    QString text;
    QRectF rect;
    Kind kind = plain;
    bool sensitive = false;  // an address, a key or a number
};

struct Screen {
    QImage picture;
    int scale = 1;
    int index = 0;  // in the whole set
    std::vector<Item> items;
};

struct Theme {
    QColor page, text, grey, faint, border, fieldPaper, codePaper, header;
};

const Theme kLight{QColor(250, 250, 251), QColor(30, 30, 35),    QColor(110, 110, 118), QColor(160, 160, 166),
                   QColor(196, 198, 204), QColor(255, 255, 255), QColor(243, 244, 246), QColor(236, 238, 242)};
// On the dark page the faint grey keeps a contrast of about 2.5:1.
const Theme kDark{QColor(30, 30, 34),  QColor(232, 232, 236), QColor(150, 150, 158), QColor(98, 98, 104),
                  QColor(78, 80, 88),  QColor(42, 42, 48),    QColor(22, 22, 26),    QColor(44, 46, 52)};

// Words and values of made-up screens.
class Writer {
public:
    explicit Writer(unsigned seed) : random_(seed) {}

    int number(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }
    template <typename T, size_t N>
    const T& pick(const std::array<T, N>& list) {
        return list[size_t(number(0, int(N) - 1))];
    }

    QString words(int from, int to) {
        static const std::array<const char*, 48> list = {
            "account", "settings", "capture", "library", "export", "window", "shared", "folder", "members",
            "billing", "invoice", "project", "review", "pending", "archive", "storage", "network", "security",
            "updates", "profile", "notifications", "display", "privacy", "session", "history", "devices",
            "recent", "default", "schedule", "backup", "quota", "region", "language", "keyboard", "payment",
            "workspace", "report", "status", "changes", "access", "owner", "viewer", "editor", "team",
            "released", "monthly", "weekly", "template"};
        QStringList out;
        for (int i = number(from, to); i > 0; --i) out << QString::fromLatin1(pick(list));
        QString s = out.join(QLatin1Char(' '));
        if (!s.isEmpty()) s[0] = s[0].toUpper();
        return s;
    }
    QString name() {
        static const std::array<const char*, 12> first = {"jane", "omar", "lena", "marco", "priya", "tomas",
                                                          "alice", "yuki", "noah", "sofia", "ravi", "emma"};
        static const std::array<const char*, 12> last = {"doe", "haddad", "fischer", "rossi", "sharma", "novak",
                                                         "martin", "tanaka", "brown", "garcia", "iyer", "wilson"};
        return QString::fromLatin1(pick(first)) + QLatin1Char('.') + QString::fromLatin1(pick(last));
    }
    QString email() {
        static const std::array<const char*, 6> domains = {"example.com", "mail.example.org", "acme.io",
                                                           "corp.example.net", "studio.dev", "example.co.uk"};
        return name() + QLatin1Char('@') + QString::fromLatin1(pick(domains));
    }
    QString ip() {
        return QStringLiteral("%1.%2.%3.%4").arg(number(10, 223)).arg(number(0, 255)).arg(number(0, 255)).arg(number(1, 254));
    }
    // Base62 without the capital I and small l, which many interface fonts draw alike.
    QString token(int length) {
        static const QString alphabet =
            QStringLiteral("ABCDEFGHJKLMNOPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz0123456789");
        QString s;
        for (int i = 0; i < length; ++i) s += alphabet.at(number(0, int(alphabet.size()) - 1));
        return s;
    }
    QString amount() {
        return QStringLiteral("%1,%2.%3").arg(number(1, 99)).arg(number(0, 999), 3, 10, QLatin1Char('0'))
            .arg(number(0, 99), 2, 10, QLatin1Char('0'));
    }
    QString date() {
        return QStringLiteral("2026-%1-%2").arg(number(1, 12), 2, 10, QLatin1Char('0')).arg(number(1, 28), 2, 10, QLatin1Char('0'));
    }
    QString value() {
        switch (number(0, 4)) {
        case 0: return email();
        case 1: return ip();
        case 2: return QStringLiteral("sk_live_") + token(number(16, 24));
        case 3: return amount();
        default: return QStringLiteral("+1 415 555 %1").arg(number(100, 999) * 10 + number(0, 9));
        }
    }

private:
    std::mt19937 random_;
};

// Draws one screen in logical pixels; `scale` multiplies everything.
class Painter {
public:
    Painter(Screen& screen, QPainter& p, const Theme& theme) : s_(screen), p_(p), theme_(theme) {}

    // Draws text with its top-left corner at `at`; records it as an item.
    QRectF text(const QString& t, QPointF at, const QFont& font, QColor ink, Kind kind, bool sensitive = false) {
        const QFontMetricsF m(font);
        p_.setFont(font);
        p_.setPen(ink);
        p_.drawText(at + QPointF(0, m.ascent()), t);
        const QRectF logical(at.x(), at.y(), m.horizontalAdvance(t), m.ascent() + m.descent());
        const double k = s_.scale;
        s_.items.push_back(Item{t, QRectF(logical.x() * k, logical.y() * k, logical.width() * k, logical.height() * k),
                                kind, sensitive});
        return logical;
    }

private:
    Screen& s_;
    QPainter& p_;
    const Theme& theme_;
};

QFont fontOf(const QString& family, double px, QFont::Weight weight = QFont::Normal) {
    QFont f(family);
    f.setPixelSize(int(px));
    f.setWeight(weight);
    return f;
}

Screen drawScreen(const QString& family, const QString& mono, int px, bool dark, int scale, unsigned seed) {
    const Theme& th = dark ? kDark : kLight;
    Writer w(seed);
    constexpr int kWidth = 960;
    const QFont body = fontOf(family, px), bold = fontOf(family, px, QFont::DemiBold);
    const QFont title = fontOf(family, px + 5, QFont::DemiBold), small = fontOf(family, std::max(11, px - 1));
    const QFont codeFont = fontOf(mono, px);
    const double lh = QFontMetricsF(body).height();

    Screen screen;
    screen.scale = scale;
    const int height = int(40 * lh + 160);
    screen.picture = QImage(kWidth * scale, height * scale, QImage::Format_RGBA8888_Premultiplied);
    screen.picture.fill(th.page);
    QPainter p(&screen.picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.scale(scale, scale);
    Painter d(screen, p, th);
    double y = 24;

    d.text(w.words(2, 3), QPointF(32, y), title, th.text, plain);
    y += lh * 2.4;

    // Settings rows: a label with a grey hint below, a value at the right.
    for (int i = 0; i < 4; ++i) {
        d.text(w.words(1, 3), QPointF(32, y), body, th.text, plain);
        const QString value = w.value();
        d.text(value, QPointF(kWidth - 32 - QFontMetricsF(body).horizontalAdvance(value), y), body, th.text, plain, true);
        d.text(w.words(4, 8), QPointF(32, y + lh * 1.25), small, i % 2 ? th.faint : th.grey, grey);
        y += lh * 3;
        p.setPen(th.border);
        p.drawLine(QPointF(32, y - lh * 0.5), QPointF(kWidth - 32, y - lh * 0.5));
    }

    // A form: labels above bordered fields, two fields a row.
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            const double x = 32 + col * 460;
            d.text(w.words(1, 2), QPointF(x, y), small, th.grey, grey);
            const QRectF box(x, y + lh * 1.3, 420, lh * 2.1);
            p.setPen(QPen(th.border, 1));
            p.setBrush(th.fieldPaper);
            p.drawRoundedRect(box, 5, 5);
            const bool hint = (row + col) % 3 == 2;
            const QString value = hint ? w.words(2, 3) : w.value();
            d.text(value, QPointF(x + 10, box.center().y() - lh / 2), body, hint ? th.faint : th.text, field, !hint);
        }
        y += lh * 4.4;
    }

    // A table with a header row and grid lines.
    const std::array<double, 5> columns = {32, 222, 512, 712, kWidth - 32};
    const double rowHeight = lh * 1.9;
    p.setBrush(Qt::NoBrush);
    p.fillRect(QRectF(32, y, kWidth - 64, rowHeight), th.header);
    const std::array<const char*, 4> heads = {"Member", "Address", "Amount", "Date"};
    for (int c = 0; c < 4; ++c) d.text(QString::fromLatin1(heads[size_t(c)]), QPointF(columns[size_t(c)] + 8, y + (rowHeight - lh) / 2), bold, th.text, table);
    for (int r = 1; r <= 5; ++r) {
        const double top = y + r * rowHeight;
        const double ty = top + (rowHeight - lh) / 2;
        const bool alt = r % 2 == 0;
        d.text(w.words(1, 2), QPointF(columns[0] + 8, ty), body, th.text, table);
        d.text(r % 2 ? w.email() : w.ip(), QPointF(columns[1] + 8, ty), body, th.text, table, true);
        d.text(alt ? w.amount() : QStringLiteral("$") + w.amount(), QPointF(columns[2] + 8, ty), body, th.text, table, true);
        d.text(w.date(), QPointF(columns[3] + 8, ty), body, r == 3 ? th.faint : th.grey, table);
    }
    p.setPen(QPen(th.border, 1));
    for (int r = 0; r <= 6; ++r) p.drawLine(QPointF(32, y + r * rowHeight), QPointF(kWidth - 32, y + r * rowHeight));
    for (double x : columns) p.drawLine(QPointF(x, y), QPointF(x, y + 6 * rowHeight));
    y += 6 * rowHeight + lh * 1.5;

    // Code.
    const double codeLine = QFontMetricsF(codeFont).height() * 1.35;
    p.fillRect(QRectF(32, y, kWidth - 64, codeLine * 5 + 24), th.codePaper);
    const QStringList codeLines = {
        QStringLiteral("const token = \"ghp_%1\";").arg(w.token(30)),
        QStringLiteral("if (user.email == \"%1\") {").arg(w.email()),
        QStringLiteral("    connect(\"%1\", %2);").arg(w.ip()).arg(w.number(1024, 65535)),
        QStringLiteral("    retries += %1; // %2").arg(w.number(2, 9)).arg(w.words(2, 4).toLower()),
        QStringLiteral("}"),
    };
    for (int i = 0; i < codeLines.size(); ++i) d.text(codeLines[i], QPointF(44, y + 12 + i * codeLine), codeFont, th.text, code, i < 3);
    y += codeLine * 5 + 24 + lh;

    // Footer in faint grey.
    d.text(w.words(5, 8), QPointF(32, y), small, th.faint, grey);
    d.text(QStringLiteral("Build %1.%2.%3").arg(w.number(1, 9)).arg(w.number(0, 30)).arg(w.number(100, 9999)),
           QPointF(kWidth - 200, y), small, th.faint, grey);
    p.end();
    return screen;
}

struct Set {
    std::vector<Screen> screens;
};

const Set& theSet() {
    static const Set set = [] {
        Set s;
        const QStringList families = {QStringLiteral("Inter"), QStringLiteral("DejaVu Sans"),
                                      QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Serif"),
                                      QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans Mono")};
        const QStringList monos = {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono")};
        const int every = std::max(1, qEnvironmentVariableIntValue("OCR_BENCH_EVERY"));
        int n = 0;
        for (int scale : {1, 2}) {
            for (int f = 0; f < families.size(); ++f) {
                for (int dark = 0; dark < 2; ++dark) {
                    const int px = 11 + (f + dark * 3) % 6;  // 11 to 16
                    const int index = n++;
                    if (index % every != 0) continue;
                    if (qEnvironmentVariableIsSet("OCR_BENCH_ONLY") && index != qEnvironmentVariableIntValue("OCR_BENCH_ONLY")) continue;
                    s.screens.push_back(drawScreen(families[f], monos[(f + dark) % 2], px, dark, scale,
                                                   unsigned(100 + f * 2 + dark)));
                    s.screens.back().index = index;
                }
            }
        }
        return s;
    }();
    return set;
}

// A word read from a screen.
struct ReadWord {
    QString text;
    QRectF box;
};

int editDistance(const QString& a, const QString& b) {
    std::vector<int> row(size_t(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j) row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int up = row[size_t(j)];
            row[size_t(j)] = std::min({up + 1, row[size_t(j) - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row.back();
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

struct Score {
    std::array<Tally, 3> byScale;  // [1], [2]; [0] unused
    std::array<Tally, kKinds> byKind;
    Tally sensitive;
    qint64 stray = 0;  // characters read where nothing was drawn
    double seconds = 0;     // wall-clock time
    double cpuSeconds = 0;  // processor time of every thread
    QStringList misreads;
};

// Gives every read word to the item whose ink holds its middle; what is read
// for an item is its words from left to right. Words on no item are stray.
void score(const Screen& screen, const std::vector<ReadWord>& words, Score& out) {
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
        out.byScale[size_t(screen.scale)].add(item.text, read);
        out.byKind[item.kind].add(item.text, read);
        if (item.sensitive) out.sensitive.add(item.text, read);
        if (read != item.text && out.misreads.size() < 400) {
            out.misreads << QStringLiteral("  x%1 #%2 %3 [%4] -> [%5]").arg(screen.scale).arg(screen.index)
                                .arg(QLatin1String(kKindNames[item.kind]), item.text, read);
        }
    }
}

std::vector<ReadWord> wordsOf(const QList<OCR::Line>& lines) {
    std::vector<ReadWord> out;
    for (const OCR::Line& line : lines) {
        for (const OCR::Word& w : line.words) out.push_back(ReadWord{line.text.mid(w.start, w.length), w.box});
    }
    return out;
}

// One bare Tesseract pass: the English model without dictionaries, automatic
// page layout, the picture as it is, recognition on this thread.
class Bare {
public:
    Bare() {
        using SetMaxActiveLevels = void (*)(int);
        if (auto set = reinterpret_cast<SetMaxActiveLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"))) set(0);
        std::vector<std::string> names{"debug_file"}, values{"/dev/null"};
        for (const char* dictionary : {"load_system_dawg", "load_freq_dawg"}) {
            names.emplace_back(dictionary);
            values.emplace_back("0");
        }
        const QByteArray folder = TesseractEngine::dataFolder().toLocal8Bit();
        ok_ = api_.Init(folder.constData(), "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) == 0;
        api_.SetPageSegMode(tesseract::PSM_AUTO);
    }
    bool ok() const { return ok_; }
    std::vector<ReadWord> read(const QImage& picture) {
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
        api_.SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3, int(rgb.bytesPerLine()));
        api_.SetSourceResolution(96);
        std::vector<ReadWord> out;
        if (api_.Recognize(nullptr) != 0) return out;
        std::unique_ptr<tesseract::ResultIterator> it(api_.GetIterator());
        if (!it || it->Empty(tesseract::RIL_WORD)) return out;
        do {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
            int l = 0, t = 0, r = 0, b = 0;
            if (!text || !it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b)) continue;
            out.push_back(ReadWord{QString::fromUtf8(text.get()).trimmed(), QRectF(l, t, r - l, b - t)});
        } while (it->Next(tesseract::RIL_WORD));
        return out;
    }

private:
    tesseract::TessBaseAPI api_;
    bool ok_ = false;
};

Score ours, bare;

void report(const char* name, const Score& s) {
    std::printf("%-18s", name);
    for (int scale : {1, 2}) {
        const Tally& t = s.byScale[size_t(scale)];
        std::printf("  scale %d: CER %5.2f %%, exact %5.1f %% of %d", scale, t.cer(), t.exactShare(), t.items);
    }
    std::printf("  stray chars %lld  time %.1f s (processor %.1f s)\n", (long long)s.stray, s.seconds, s.cpuSeconds);
    std::printf("%-18s", "");
    for (int k = 0; k < kKinds; ++k) std::printf("  %s %.2f %%", kKindNames[k], s.byKind[size_t(k)].cer());
    std::printf("  private items: CER %.2f %%, exact %.1f %%\n", s.sensitive.cer(), s.sensitive.exactShare());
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
        for (size_t i = 0; i < words.size(); ++i) score(theSet().screens[i], words[i], ours);
    }
}

void BM_BareTesseract(benchmark::State& state) {
    Bare engine;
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
        for (size_t i = 0; i < words.size(); ++i) score(theSet().screens[i], words[i], bare);
    }
}

BENCHMARK(BM_OurReading)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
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
    if (qEnvironmentVariableIsSet("OCR_BENCH_SAVE")) {
        for (size_t i = 0; i < theSet().screens.size(); ++i)
            theSet().screens[i].picture.save(qEnvironmentVariable("OCR_BENCH_SAVE") + QStringLiteral("/screen-%1.png").arg(i));
    }
    report("OCR::read", ours);
    report("bare Tesseract", bare);
    if (ours.seconds > 0 && bare.seconds > 0) {
        std::printf("time ratio %.2f (wall clock), %.2f (processor time)\n", ours.seconds / bare.seconds,
                    ours.cpuSeconds / std::max(1e-9, bare.cpuSeconds));
    }
    if (qEnvironmentVariableIsSet("OCR_BENCH_MISREADS")) {
        for (const QString& m : ours.misreads) std::printf("%s\n", qPrintable(m));
    }
    benchmark::Shutdown();
    return 0;
}
