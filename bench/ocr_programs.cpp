// How well text recognition reads real programs' windows, beside the screens
// that bench/ocr_accuracy draws itself. The benchmark starts its own Xvfb
// server with a window manager and runs on it (support/ProgramScreens.h):
//   xterm        pages of "log line N" (lines 1 to 300) and a page of shell
//                work with keys, addresses and numbers, in xterm's default
//                bitmap font ("fixed") and in DejaVu Sans Mono through -fa,
//                without and with its scroll bar (-sb), light and dark;
//   xterm-tall   the pages of one terminal stacked into one tall picture, as
//                a scrolling capture makes it;
//   tk-form      a Tk form of labels and entries;
//   tk-list      a Tk list of people, addresses and numbers;
//   tk-editor    a Tk text editor with a line-number gutter beside the code;
//   tk-table     a Tk table of labels;
// each in its window manager's frame (title bar, icon, buttons), at scale 1
// and 2 (a bitmap font twice the size, faces and Tk's scaling doubled).
//
// The screens fall into two halves fixed by their names: the tuning half,
// on which the reader may be tuned, and the checking half, which is only
// measured. Pages alternate between the halves; of the other screens the
// light ones with an even seed and the dark ones with an odd seed are tuning.
//
// It reads them with OCR::read and, as the baseline, with one bare Tesseract
// pass, and prints for both, per half and per kind: the character error rate,
// the share of lines read exactly and the private items read exactly (what
// Redactor::matches finds in a line's text, found in the text read). Then Smart
// Redact (Redactor::find) on every screen: the private items found and hidden,
// judged by the ink they cover, the false findings, and the findings that lie
// on the window manager's frame (none should).
//
// OCR_PROGRAMS_KIND=name reads only that kind, OCR_PROGRAMS_SCALE=1 or 2 only
// that scale, OCR_PROGRAMS_FRESH=n puts other text on the terminals' pages of
// shell work (neither half's, to try a mend on), OCR_PROGRAMS_MISREADS=1 lists
// what was misread, OCR_PROGRAMS_SAVE=folder writes the screens there.

#include "model/Redactor.h"
#include "platform/Fonts.h"
#include "reading/OCR.h"
#include "reading/TesseractEngine.h"

#include "support/BareReading.h"
#include "support/BenchSupport.h"
#include "support/ProgramScreens.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace pictova;
using pictova::bench::BareReader;
using pictova::bench::ReadWord;
using pictova::bench::editDistance;
using pictova::bench::wordsOf;
using namespace pictova::bench::programs;
using pictova::bench::ocr::Writer;

namespace {

// Both reports walk this list, so it sets the order of their rows. A kind made in theScreens but
// absent here would be read and scored, yet it would get no row and be left out of the "all" line,
// while the per-scale rows would still count it.
const QStringList kKinds = {QStringLiteral("xterm"),   QStringLiteral("xterm-sb"),  QStringLiteral("xterm-tall"),
                            QStringLiteral("tk-form"), QStringLiteral("tk-list"),   QStringLiteral("tk-editor"),
                            QStringLiteral("tk-table")};

// OCR_PROGRAMS_FRESH=n writes other text on the terminals' pages of shell
// work, neither half's: fresh screens to try a mend on.
unsigned freshSeeds() { return unsigned(qEnvironmentVariableIntValue("OCR_PROGRAMS_FRESH")) * 10000u; }

QString faceName(TermFace f) { return f == TermFace::fixed ? QStringLiteral("fixed") : QStringLiteral("dejavumono"); }

// A terminal's page of shell work: keys, addresses and numbers among commands.
QStringList shellWork(unsigned seed) {
    Writer w(seed);
    // The host is drawn once so that all three prompts on the page show the same machine.
    const QString host = QStringLiteral("deploy@build-%1:~/orders$").arg(w.number(10, 99));
    QStringList t;
    t << host + QStringLiteral(" cat .env.production");
    t << QStringLiteral("DATABASE_URL=postgres://orders:%1@%2:5432/orders").arg(w.token(14), w.ip());
    t << QStringLiteral("STRIPE_KEY=sk_live_%1").arg(w.token(24));
    t << QStringLiteral("WEBHOOK_SECRET=\"%1\"").arg(w.hex(40));
    t << QStringLiteral("SUPPORT_PHONE=\"%1\"").arg(w.internationalPhone());
    t << QStringLiteral("ADMIN_EMAIL=%1").arg(w.email());
    t << QStringLiteral("# rotated %1 %2 by %3").arg(w.date(), w.time(), w.name());
    t << host + QStringLiteral(" ls -l releases/");
    // The second number is padded to five places, so a four-digit size such as 4096 gets one extra
    // space before it. That lines up the column and costs nothing in the score, because score
    // folds runs of spaces on both sides.
    for (int i = 0; i < 4; ++i)
        t << QStringLiteral("drwxr-xr-x  %1 deploy deploy  %2 %3 %4 v2.%5.%6")
                 .arg(w.number(2, 9)).arg(w.number(1024, 8192), 5).arg(w.date(), w.time())
                 .arg(w.number(0, 40)).arg(w.number(0, 9));
    // Six log entries take the three forms in turn, so each form comes twice. With the eight lines
    // before the listing, its four rows and the two lines that follow, a page of shell work has 20
    // lines.
    for (int i = 0; i < 6; ++i) {
        const QString stamp = QStringLiteral("[%1 %2]").arg(w.date(), w.time());
        switch (i % 3) {
        case 0: t << stamp + QStringLiteral(" uploading build %1 to %2").arg(w.hex(12), w.ip()); break;
        case 1: t << stamp + QStringLiteral(" health check passed in %1 ms").arg(w.number(20, 900)); break;
        default: t << stamp + QStringLiteral(" notified %1").arg(w.email()); break;
        }
    }
    t << host + QStringLiteral(" export GITHUB_TOKEN=ghp_%1").arg(w.token(36));
    t << QStringLiteral("{\"status\":\"ok\",\"uptime\":%1,\"region\":\"eu-west-1\"}").arg(w.number(1000, 999999));
    return t;
}

// Builds the form as one Tcl script: prologue, fonts, widgets, then the epilogue. Each label and
// entry gets a matching command in items, and tkEpilogue receives these last, when the widgets
// they name have been created and gridded.
QString tkForm(const QString& name, int scale, bool dark, unsigned seed) {
    Writer w(seed);
    const QString person = w.person();
    const QStringList labels = {QStringLiteral("Full name"), QStringLiteral("Email address"), QStringLiteral("Phone"),
                                QStringLiteral("Server address"), QStringLiteral("API key"), QStringLiteral("Amount due"),
                                QStringLiteral("Notes")};
    // Values pair with labels by index, so both lists must keep the same length and order. The
    // person is drawn beforehand because the address in the second row is made from that name.
    const QStringList values = {person, w.emailOf(person), w.internationalPhone(), w.ip(),
                                QStringLiteral("sk_live_") + w.token(24), w.amount(), w.words(3, 5)};
    QString s = tkPrologue(name, scale, dark);
    s += QStringLiteral("font configure TkDefaultFont -size 10\nfont configure TkTextFont -size 10\n");
    s += QStringLiteral("label .title -text %1 -anchor w -padx 0 -font {TkDefaultFont 12 bold}\n"
                        "grid .title -row 0 -column 0 -columnspan 2 -sticky w -padx 12 -pady {10 6}\n")
             .arg(tclQuote(w.words(2, 3)));
    QString items = QStringLiteral("label_item .title\n");
    // The title holds grid row 0, so pair i goes to row i + 1. Names such as .l3 and .e3 tie the
    // widgets to their commands in items, and one arg call fills every place where its number
    // stands in the template.
    for (int i = 0; i < labels.size(); ++i) {
        s += QStringLiteral("label .l%1 -text %2 -anchor w -padx 0\nentry .e%1 -width 44\n.e%1 insert 0 %3\n"
                            "grid .l%1 -row %4 -column 0 -sticky w -padx 12 -pady 4\ngrid .e%1 -row %4 -column 1 -sticky w -padx 12\n")
                 .arg(i).arg(tclQuote(labels[i]), tclQuote(values[i])).arg(i + 1);
        items += QStringLiteral("label_item .l%1\nentry_item .e%1\n").arg(i);
    }
    // Row 20 lies well below the last pair in row 7. Tk gives empty grid rows no height, so the
    // button still sits right under the form. It gets no command in items.
    s += QStringLiteral("button .ok -text Save\ngrid .ok -row 20 -column 1 -sticky e -padx 12 -pady 10\n");
    return s + tkEpilogue(items);
}

QString tkList(const QString& name, int scale, bool dark, unsigned seed) {
    Writer w(seed);
    QString s = tkPrologue(name, scale, dark);
    s += QStringLiteral("font configure TkDefaultFont -size 10\nfont configure TkTextFont -size 10\n");
    // The list is 16 rows high and gets exactly 16 entries, so all of them show without scrolling.
    // Change both numbers together, or some rows would be out of sight in the picture.
    s += QStringLiteral("listbox .l -width 70 -height 16 -borderwidth 1 -activestyle none\npack .l -padx 8 -pady 8\n");
    for (int i = 0; i < 16; ++i) {
        const QString person = w.person();
        QString row;
        // The three row forms alternate, which gives six rows with an e-mail address, five with a
        // phone number and five with a date and a server address.
        switch (i % 3) {
        case 0: row = QStringLiteral("%1   %2").arg(person, w.emailOf(person)); break;
        case 1: row = QStringLiteral("%1   %2").arg(person, w.internationalPhone()); break;
        default: row = QStringLiteral("%1   last seen %2 from %3").arg(person, w.date(), w.ip()); break;
        }
        s += QStringLiteral(".l insert end %1\n").arg(tclQuote(row));
    }
    return s + tkEpilogue(QStringLiteral("list_items .l"));
}

// Builds the editor from two text widgets side by side, one for the numbers and one for the code.
// The epilogue lists them separately, so a number and the code beside it are not joined into one
// line of truth, although they stand at the same height.
QString tkEditor(const QString& name, int scale, bool dark, unsigned seed) {
    Writer w(seed);
    QStringList code;
    code << QStringLiteral("import os") << QStringLiteral("import requests") << QString()
         << QStringLiteral("API_KEY = \"sk_live_%1\"").arg(w.token(24))
         << QStringLiteral("ENDPOINT = \"https://api.example.com/v2/orders\"")
         << QStringLiteral("ADMIN = \"%1\"").arg(w.email()) << QString()
         << QStringLiteral("def fetch(order_id, retries=3):")
         << QStringLiteral("    headers = {\"Authorization\": f\"Bearer {API_KEY}\"}")
         << QStringLiteral("    for attempt in range(retries):")
         << QStringLiteral("        r = requests.get(f\"{ENDPOINT}/{order_id}\", headers=headers)")
         << QStringLiteral("        if r.status_code == 200:") << QStringLiteral("            return r.json()")
         << QStringLiteral("    raise RuntimeError(\"order %s not found\" % order_id)") << QString()
         << QStringLiteral("# host %1, checksum %2").arg(w.ip(), w.hex(32))
         << QStringLiteral("print(fetch(%1))").arg(w.number(1000, 99999));
    QString s = tkPrologue(name, scale, dark);
    s += QStringLiteral("font configure TkFixedFont -size 10\n");
    // Both widgets take their height from the number of code lines, here 17, so neither has to
    // scroll and row n of the gutter stays level with row n of the code.
    s += QStringLiteral("text .g -width 3 -height %1 -font TkFixedFont -borderwidth 0 -padx 6 -foreground #888890\n"
                        "text .t -width 72 -height %1 -font TkFixedFont -borderwidth 0 -padx 6\n"
                        "pack .g -side left -fill y\npack .t -side left -fill both\n")
             .arg(code.size());
    // The last line gets no newline, as it would add an empty row beyond the height set above.
    // Numbers are padded to three characters to fill the gutter's width, so 7 becomes two spaces
    // and a 7.
    for (int i = 0; i < code.size(); ++i) {
        s += QStringLiteral(".g insert end %1\n").arg(tclQuote(QString::number(i + 1).rightJustified(3) + (i + 1 < code.size() ? QStringLiteral("\n") : QString())));
        s += QStringLiteral(".t insert end %1\n").arg(tclQuote(code[i] + (i + 1 < code.size() ? QStringLiteral("\n") : QString())));
    }
    return s + tkEpilogue(QStringLiteral("text_items .g\ntext_items .t"));
}

QString tkTable(const QString& name, int scale, bool dark, unsigned seed) {
    Writer w(seed);
    QString s = tkPrologue(name, scale, dark);
    s += QStringLiteral("font configure TkDefaultFont -size 10\n");
    const QStringList head = {QStringLiteral("Name"), QStringLiteral("Email"), QStringLiteral("Phone"),
                              QStringLiteral("Last login"), QStringLiteral("Address")};
    QString items;
    // One call adds both the label and its item command under the same name, built from row and
    // column, so a cell cannot be shown without being listed. Row 0 is the heading; with 12 rows
    // of people the table has 13 by 5, or 65, labels.
    auto cell = [&](int r, int c, const QString& t, bool bold) {
        s += QStringLiteral("label .c%1_%2 -text %3 -anchor w -padx 0%4\ngrid .c%1_%2 -row %1 -column %2 -sticky w -padx 10 -pady 3\n")
                 .arg(r).arg(c).arg(tclQuote(t), bold ? QStringLiteral(" -font {TkDefaultFont 10 bold}") : QString());
        items += QStringLiteral("label_item .c%1_%2\n").arg(r).arg(c);
    };
    for (int c = 0; c < head.size(); ++c) cell(0, c, head[c], true);
    for (int r = 1; r <= 12; ++r) {
        const QString person = w.person();
        cell(r, 0, person, false);
        cell(r, 1, w.emailOf(person), false);
        // Odd rows take whatever form the writer gives a phone number, even rows a fixed American
        // grouping, so the column mixes the two.
        cell(r, 2, r % 2 ? w.internationalPhone() : QStringLiteral("+1 415 555 %1").arg(w.number(1000, 9999)), false);
        cell(r, 3, w.date() + QLatin1Char(' ') + w.time(), false);
        cell(r, 4, w.ip(), false);
    }
    return s + tkEpilogue(items);
}

// Every screen, made once on the benchmark's X server.
std::vector<Screen>& theScreens() {
    // The first call runs this lambda and later calls return the same vector. It starts programs
    // on the X server, so that call must come after the server and the window manager are up; main
    // makes it before the benchmarks so that none of them times it.
    static std::vector<Screen> screens = [] {
        std::vector<Screen> out;
        // The folder goes when the lambda returns, since the screens hold their pictures in
        // memory. OCR_PROGRAMS_KEEP leaves it in place for a look at the files.
        QTemporaryDir dir;
        if (qEnvironmentVariableIsSet("OCR_PROGRAMS_KEEP")) {
            dir.setAutoRemove(false);
            std::fprintf(stderr, "programs' files in %s\n", qPrintable(dir.path()));
        }
        const QString onlyKind = qEnvironmentVariable("OCR_PROGRAMS_KIND");
        const int onlyScale = qEnvironmentVariableIntValue("OCR_PROGRAMS_SCALE");
        // An unset kind or scale lets everything through, as does a scale that is not a number,
        // which reads as 0. Asking for xterm-tall also lets through xterm and xterm-sb, because
        // the tall pictures are cut from their pages.
        auto wanted = [&](const QString& kind, int scale) {
            return (onlyKind.isEmpty() || onlyKind == kind || (onlyKind == QLatin1String("xterm-tall") && kind.startsWith(QLatin1String("xterm"))))
                && (onlyScale == 0 || onlyScale == scale);
        };
        QStringList logLines;
        for (int i = 1; i <= 300; ++i) logLines << QStringLiteral("log line %1").arg(i);
        // 300 lines at 38 a page make eight pages: seven full ones hold 266 lines and the last has
        // 34.
        constexpr int kPage = 38;
        for (int scale : {1, 2}) {
            for (TermFace face : {TermFace::fixed, TermFace::dejavu}) {
                if (!wanted(QStringLiteral("xterm"), scale) && !wanted(QStringLiteral("xterm-sb"), scale)) continue;
                int cellWidth = 0;  // learnt from the first window, which has no scroll bar
                for (bool bar : {false, true}) {
                    const QString kind = bar ? QStringLiteral("xterm-sb") : QStringLiteral("xterm");
                    // An unwanted kind is skipped only once the cell width is known. If xterm-sb
                    // alone is asked for, the windows without a bar are still opened first,
                    // because they supply cellWidth for those with one; their pages are dropped
                    // further down.
                    if (!wanted(kind, scale) && cellWidth != 0) continue;
                    // Colour follows the face: the bitmap font is always light and DejaVu always
                    // dark, so the two are not crossed.
                    const bool dark = face == TermFace::dejavu;
                    std::vector<Screen> pages;
                    for (int p = 0; p * kPage < logLines.size(); ++p) {
                        const QString name = QStringLiteral("%1-%2-%3-x%4-p%5").arg(kind, faceName(face), dark ? QStringLiteral("dark") : QStringLiteral("light")).arg(scale).arg(p + 1);
                        Screen s = xterm(logLines.mid(p * kPage, kPage), face, bar, dark, scale, name, dir, &cellWidth);
                        s.kind = kind;
                        // Page names count from 1, so p1, p3, p5 and p7 are tuning and the
                        // even-numbered pages are checking.
                        s.tuning = p % 2 == 0;
                        pages.push_back(s);
                    }
                    for (unsigned seed : {1u, 2u}) {
                        const QString name = QStringLiteral("%1-%2-%3-x%4-work%5").arg(kind, faceName(face), dark ? QStringLiteral("dark") : QStringLiteral("light")).arg(scale).arg(seed);
                        // Each setting adds its own amount, so no two windows share a seed: seed 2
                        // at scale 2 with a bar and in dark gives 2 + 20 + 100 + 1000 = 1122, the
                        // highest. OCR_PROGRAMS_FRESH=1 adds 10000 and so lands clear of all the
                        // usual seeds, while unset it adds 0.
                        Screen s = xterm(shellWork(seed + unsigned(scale) * 10 + (bar ? 100 : 0) + (dark ? 1000 : 0) + freshSeeds()), face, bar, dark, scale, name, dir, &cellWidth);
                        s.kind = kind;
                        // For these pages the seed alone decides, whatever the colours: work2 is
                        // tuning and work1 is checking.
                        s.tuning = seed % 2 == 0;
                        pages.push_back(s);
                    }
                    if (!wanted(kind, scale) && !wanted(QStringLiteral("xterm-tall"), scale)) continue;
                    // The log pages' text areas stacked into one tall picture,
                    // each page's frame cut away but the scroll bar kept.
                    if (scale == 1 && wanted(QStringLiteral("xterm-tall"), scale)) {
                        // One tall picture is made for each face with and without the bar, at
                        // scale 1 only. Those without a bar belong to the tuning half and those
                        // with it to the checking half.
                        Screen tall;
                        tall.kind = QStringLiteral("xterm-tall");
                        tall.scale = 1;
                        tall.name = QStringLiteral("xterm-tall%1-%2-x1").arg(bar ? QStringLiteral("-sb") : QString(), faceName(face));
                        tall.tuning = !bar;
                        int height = 0, width = 0;
                        // A first pass measures the parts, since the picture's size must be known
                        // before anything is painted; the second pass paints them. Both passes
                        // must skip the same pages, because the second takes its parts by running
                        // index.
                        std::vector<QRect> parts;
                        for (const Screen& page : pages) {
                            if (page.name.contains(QLatin1String("work")) || page.lines.empty()) continue;
                            // The part spans the client area's full width, from the top of the
                            // first line to the bottom of the last. QRect::bottom() is the last
                            // row inside the rectangle, hence the + 1: lines from row 30 to row
                            // 523 give 523 + 1 - 30 = 494 rows.
                            const QRect part(page.client.left(), page.lines.front().rect.top(), page.client.width(),
                                             page.lines.back().rect.bottom() + 1 - page.lines.front().rect.top());
                            parts.push_back(part);
                            height += part.height();
                            width = std::max(width, part.width());
                        }
                        // A new QImage holds undefined pixels, so it is filled first; white stays
                        // visible beside a part narrower than the widest. With no usable page the
                        // size is 0 by 0, which makes a null picture, and the sweep at the end of
                        // the lambda drops it.
                        tall.picture = QImage(width, height, QImage::Format_RGB32);
                        tall.picture.fill(Qt::white);
                        tall.client = tall.picture.rect();
                        QPainter painter(&tall.picture);
                        int y = 0, i = 0;
                        for (const Screen& page : pages) {
                            if (page.name.contains(QLatin1String("work")) || page.lines.empty()) continue;
                            const QRect part = parts[size_t(i++)];
                            painter.drawImage(QPoint(0, y), page.picture, part);
                            // The line is copied because the page itself may still go into the
                            // output. Its rectangle moves both ways, but the edges are x positions
                            // and move only by the part's left side. If the two were shifted
                            // differently, inkOf would look in the wrong columns.
                            for (Line line : page.lines) {
                                line.rect.translate(-part.left(), y - part.top());
                                for (int& e : line.edges) e -= part.left();
                                tall.lines.push_back(line);
                            }
                            y += part.height();
                        }
                        painter.end();
                        out.push_back(tall);
                    }
                    // The pages are moved out only here, after the tall picture has been cut from
                    // them.
                    if (wanted(kind, scale))
                        for (Screen& s : pages) out.push_back(std::move(s));
                }
            }
            using Script = QString (*)(const QString&, int, bool, unsigned);
            const std::vector<std::pair<QString, Script>> tks = {{QStringLiteral("tk-form"), tkForm},
                                                                 {QStringLiteral("tk-list"), tkList},
                                                                 {QStringLiteral("tk-editor"), tkEditor},
                                                                 {QStringLiteral("tk-table"), tkTable}};
            for (const auto& [kind, script] : tks) {
                if (!wanted(kind, scale)) continue;
                for (unsigned seed : {1u, 2u, 3u, 4u}) {
                    const bool dark = seed >= 3;
                    const QString name = QStringLiteral("%1-%2-x%3-%4").arg(kind, dark ? QStringLiteral("dark") : QStringLiteral("light")).arg(scale).arg(seed);
                    // The seed is multiplied by 7 before the scale is added, so the eight
                    // combinations all differ: seed 1 gives 8 and 9, seed 4 gives 29 and 30. The
                    // same screen at the two scales therefore gets different seeds.
                    Screen s = tk(script(name, scale, dark, seed * 7 + unsigned(scale)), name, scale, dir);
                    s.kind = kind;
                    // Light seed 2 and dark seed 3 are tuning, light seed 1 and dark seed 4 are
                    // checking, so each half gets one light and one dark screen per kind and
                    // scale.
                    s.tuning = (seed % 2 == 0) != dark;
                    out.push_back(s);
                }
            }
        }
        // A program that failed to show costs its screen and a message, not the run. After this
        // sweep every screen has a picture and at least one line, which the scoring and the
        // warm-up read count on.
        out.erase(std::remove_if(out.begin(), out.end(), [](const Screen& s) {
                      if (s.picture.isNull() || s.lines.empty()) std::fprintf(stderr, "could not make %s\n", qPrintable(s.name));
                      return s.picture.isNull() || s.lines.empty();
                  }),
                  out.end());
        return out;
    }();
    return screens;
}

// Counts for one group of lines. An item is a line of truth; reachable counts the private items in
// the truth and found those that were also read. Only raw counts are kept, so groups can be summed
// before any rate is worked out.
struct Tally {
    qint64 chars = 0, errors = 0;
    int items = 0, exact = 0, reachable = 0, found = 0;
    int logLines = 0, logWhole = 0;  // "log line N"
    void add(const QString& truth, const QString& read) {
        chars += truth.size();
        const int e = editDistance(truth, read);
        errors += e;
        ++items;
        exact += e == 0;
        if (truth.startsWith(QLatin1String("log line "))) {
            ++logLines;
            logWhole += e == 0;
        }
    }
    double cer() const { return chars ? 100.0 * double(errors) / double(chars) : 0; }
    double exactShare() const { return items ? 100.0 * exact / items : 0; }
    // With nothing to find the share is 100, not 0, so a group without private items does not look
    // like a failure.
    double privateShare() const { return reachable ? 100.0 * found / reachable : 100; }
};

struct Score {
    std::map<QString, std::array<Tally, 2>> byKind;  // [0] tuning, [1] checking
    std::map<QString, std::array<Tally, 2>> byScale;
    QStringList misreads;
    double seconds = 0;
};

// Gives each word to a line of truth by the place of its centre, joins each line's words from left
// to right and compares the result with the truth. Words outside all lines, such as those in a
// title bar, are dropped and cost nothing. The pointers in taken refer to words and hold only
// during this call.
void score(const Screen& screen, const std::vector<ReadWord>& words, Score& out) {
    std::vector<std::vector<const ReadWord*>> taken(screen.lines.size());
    for (const ReadWord& w : words) {
        const QPointF c = w.box.center();
        for (size_t i = 0; i < screen.lines.size(); ++i) {
            const QRect& r = screen.lines[i].rect;
            const double slack = r.height() * 0.3;
            if (QRectF(r).adjusted(-slack, 0, slack, 0).contains(c)) {
                taken[i].push_back(&w);
                break;
            }
        }
    }
    const size_t h = screen.tuning ? 0 : 1;
    Tally& kind = out.byKind[screen.kind][h];
    Tally& scale = out.byScale[QStringLiteral("scale %1").arg(screen.scale)][h];
    for (size_t i = 0; i < screen.lines.size(); ++i) {
        auto& list = taken[i];
        std::sort(list.begin(), list.end(), [](const ReadWord* a, const ReadWord* b) { return a->box.left() < b->box.left(); });
        QStringList parts;
        for (const ReadWord* w : list) parts << w->text;
        // Both texts are trimmed and their runs of spaces folded, so code indentation and the gaps
        // between list columns are not scored.
        const QString read = parts.join(QLatin1Char(' ')).simplified();
        const QString truth = screen.lines[i].text.simplified();
        kind.add(truth, read);
        scale.add(truth, read);
        const QList<Redactor::Match> readMatches = Redactor::matches(read);
        // An item counts as read when the text read has a match of the same category with the same
        // characters, wherever it stands in the line. Spaces are ignored, so a phone number read
        // with its groups run together still counts, but one wrong digit fails it.
        for (const Redactor::Match& m : Redactor::matches(truth)) {
            auto bare = [](QString t) { return t.remove(QLatin1Char(' ')); };
            const bool found = std::any_of(readMatches.begin(), readMatches.end(), [&](const Redactor::Match& r) {
                return r.category == m.category && bare(read.mid(r.start, r.length)) == bare(truth.mid(m.start, m.length));
            });
            ++kind.reachable;
            kind.found += found;
        }
        if (read != truth && out.misreads.size() < 600)
            out.misreads << QStringLiteral("  %1%2 [%3] -> [%4]").arg(screen.tuning ? QStringLiteral("T ") : QStringLiteral("C "), screen.name, truth, read);
    }
}

Score ours, bare;

// Smart Redact's findings, judged by the ink of the private items.
struct Hiding {
    // Private items without visible ink are in none of these counts. Links count as reachable but
    // not as hideable. Findings and stray leave out edge text, while chrome includes it, and a
    // finding on the frame is never counted as stray as well.
    int reachable = 0, found = 0, hideable = 0, hidden = 0, findings = 0, stray = 0, chrome = 0;
};
std::map<QString, std::array<Hiding, 2>> redactByKind;
QStringList redactMisses;

// The pixels of a line's characters [start, start + length) that differ
// from the line's background (its most common colour).
std::vector<QPoint> inkOf(const Screen& s, const Line& line, qsizetype start, qsizetype length) {
    // Edges holds the x position where each character starts and, after the last, where it ends,
    // so start + length must be a valid index. QRect includes its second corner, hence the - 1,
    // which keeps the next character's first column out.
    const QRect area = QRect(QPoint(line.edges[size_t(start)], line.rect.top()),
                             QPoint(line.edges[size_t(start + length)] - 1, line.rect.bottom()))
                           .intersected(s.picture.rect());
    std::vector<QPoint> ink;
    if (area.isEmpty()) return ink;
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[s.picture.pixel(x, y) & 0xffffff];
    // Paper is taken from the item's own box, not the whole line, so a line with several
    // backgrounds is judged locally. The early return above matters here: with an empty map,
    // max_element would return end().
    const QRgb paper = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = s.picture.pixel(x, y);
            // The difference works both ways, so light text on dark counts as well. Faint smoothed
            // edges do not: on white paper a grey of 200 differs by 55 and is skipped, while 190
            // differs by 65 and is ink.
            if (std::abs(qGray(c) - qGray(paper)) > 60) ink.push_back(QPoint(x, y));
        }
    return ink;
}

// Works in two passes. The first takes each private item and measures how much of its ink the
// findings cover, noting in touches which findings met any item. The second takes each finding and
// needs those notes to tell a false one from a useful one.
void scoreFindings(const Screen& s, const QList<Redactor::Finding>& findings) {
    Hiding& tally = redactByKind[s.kind][s.tuning ? 0 : 1];
    std::vector<bool> touches(size_t(findings.size()), false);
    for (const Line& line : s.lines) {
        for (const Redactor::Match& m : Redactor::matches(line.text)) {
            const std::vector<QPoint> ink = inkOf(s, line, m.start, m.length);
            // An item with no ink in the picture cannot be seen, so it is not counted; this also
            // keeps n above zero in the shares below.
            if (ink.empty()) continue;
            int covered = 0, best = 0;
            std::vector<int> inside(size_t(findings.size()), 0);
            for (const QPoint& pixel : ink) {
                // Pixel (10, 4) covers the square from 10 to 11 and 4 to 5, so its centre (10.5,
                // 4.5) is tested against the finding's fractional rectangle.
                const QPointF centre = QPointF(pixel) + QPointF(0.5, 0.5);
                bool hiddenHere = false;
                // A pixel under several findings adds to each one's own count but only once to
                // covered. Only findings marked include hide anything; the others can still count
                // towards found.
                for (qsizetype i = 0; i < findings.size(); ++i) {
                    if (!findings[i].rect.contains(centre)) continue;
                    ++inside[size_t(i)];
                    hiddenHere = hiddenHere || findings[i].include;
                }
                covered += hiddenHere;
            }
            for (qsizetype i = 0; i < findings.size(); ++i) {
                // Any overlap clears a finding of being false, even under another category, but
                // only one of the item's own category can make the item found.
                if (inside[size_t(i)] > 0) touches[size_t(i)] = true;
                if (findings[i].category == m.category) best = std::max(best, inside[size_t(i)]);
            }
            const double n = double(ink.size());
            // Of 200 ink pixels, found needs 100 inside a single finding of the right category,
            // while hidden needs 198 under included findings of any category together. An item can
            // thus be hidden without being found, or found but not hidden.
            const bool found = best >= 0.5 * n, hidden = covered >= 0.99 * n;
            const bool toHide = m.category != Redactor::Category::link;
            ++tally.reachable;
            tally.found += found;
            tally.hideable += toHide;
            tally.hidden += toHide && hidden;
            if ((!found || (toHide && !hidden)) && redactMisses.size() < 300)
                redactMisses << QStringLiteral("  %1%2 %3 [%4]%5 %6 % hidden").arg(s.tuning ? QStringLiteral("T ") : QStringLiteral("C "), s.name,
                                                                                    Redactor::rawValue(m.category), line.text.mid(m.start, m.length),
                                                                                    found ? QString() : QStringLiteral(" not found"))
                                    .arg(100.0 * covered / n, 0, 'f', 0);
        }
    }
    for (qsizetype i = 0; i < findings.size(); ++i) {
        const QRectF r = findings[i].rect;
        const QRectF inClient = r.intersected(QRectF(s.client));
        // A finding is on the frame when less than half its area lies in the client area: one of
        // 100 by 20 with 900 of its 2000 square pixels inside counts as on the frame.
        const bool onChrome = inClient.width() * inClient.height() < 0.5 * r.width() * r.height();
        if (onChrome) {
            ++tally.chrome;
            if (redactMisses.size() < 300)
                redactMisses << QStringLiteral("  %1%2 on the frame: %3 \"%4\"").arg(s.tuning ? QStringLiteral("T ") : QStringLiteral("C "), s.name,
                                                                                     Redactor::rawValue(findings[i].category), findings[i].text);
        }
        // Edge text is checked against the frame above but goes no further, so it is counted
        // neither as a finding nor as a false one.
        if (findings[i].category == Redactor::Category::edgeText) continue;
        ++tally.findings;
        const bool stray = !touches[size_t(i)] && !onChrome;
        tally.stray += stray;
        if (stray && redactMisses.size() < 300)
            redactMisses << QStringLiteral("  %1%2 false finding: %3 \"%4\"").arg(s.tuning ? QStringLiteral("T ") : QStringLiteral("C "), s.name,
                                                                                 Redactor::rawValue(findings[i].category), findings[i].text);
    }
}

void BM_OurReading(benchmark::State& state) {
    if (theScreens().empty()) {
        state.SkipWithError("no program screens");
        return;
    }
    // One reading is thrown away before the clock starts, so that any cost of the first call alone
    // stays out of the time.
    OCR::read(theScreens().front().picture, false);
    for (auto _ : state) {
        // Starting from an empty score keeps a repeated pass from adding its lines to those of the
        // last one.
        ours = Score{};
        QElapsedTimer timer;
        timer.start();
        std::vector<std::vector<ReadWord>> words;
        // All screens are read before any is scored, so the seconds in the report cover reading
        // alone. The time the benchmark library prints covers the whole loop body and includes the
        // scoring.
        for (const Screen& s : theScreens()) words.push_back(wordsOf(OCR::read(s.picture, false)));
        ours.seconds = double(timer.nsecsElapsed()) / 1e9;
        for (size_t i = 0; i < words.size(); ++i) score(theScreens()[i], words[i], ours);
    }
}

void BM_SmartRedact(benchmark::State& state) {
    for (auto _ : state) {
        // Both results are refilled on each pass. If this benchmark does not run, the map stays
        // empty and reportRedact prints nothing.
        redactByKind.clear();
        redactMisses.clear();
        for (const Screen& s : theScreens()) scoreFindings(s, Redactor::find(s.picture));
    }
}

void BM_BareTesseract(benchmark::State& state) {
    // One engine serves all screens and is built outside the timed loop, so the baseline's time
    // leaves out its start-up, as the other reading does with its warm-up.
    BareReader engine;
    if (!engine.ok() || theScreens().empty()) {
        state.SkipWithError("no English recognition data or no screens");
        return;
    }
    for (auto _ : state) {
        bare = Score{};
        QElapsedTimer timer;
        timer.start();
        std::vector<std::vector<ReadWord>> words;
        for (const Screen& s : theScreens()) words.push_back(engine.read(s.picture));
        bare.seconds = double(timer.nsecsElapsed()) / 1e9;
        for (size_t i = 0; i < words.size(); ++i) score(theScreens()[i], words[i], bare);
    }
}

// One pass reads every screen, so a single iteration is enough. Real time is used because
// processor time of the main thread would miss work done on other threads.
BENCHMARK(BM_OurReading)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SmartRedact)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_BareTesseract)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void report(const char* name, const Score& s) {
    std::printf("%s (%.1f s)\n", name, s.seconds);
    for (int h = 0; h < 2; ++h) {
        std::printf("  %s half\n", h == 0 ? "tuning" : "checking");
        Tally all;
        for (const QString& kind : kKinds) {
            auto it = s.byKind.find(kind);
            if (it == s.byKind.end()) continue;
            const Tally& t = it->second[size_t(h)];
            if (t.items == 0) continue;
            std::printf("    %-10s CER %6.2f %%  lines exact %5.1f %% of %4d", qPrintable(kind), t.cer(), t.exactShare(), t.items);
            if (t.logLines) std::printf("  log lines whole %4d of %4d", t.logWhole, t.logLines);
            if (t.reachable) std::printf("  private read %5.1f %% of %d", t.privateShare(), t.reachable);
            std::printf("\n");
            all.chars += t.chars;
            all.errors += t.errors;
            all.items += t.items;
            all.exact += t.exact;
        }
        // The total comes from summed counts, not from averaged percentages, so a kind with many
        // characters weighs more in the error rate. Log lines and private items are shown only in
        // the rows per kind.
        std::printf("    %-10s CER %6.2f %%  lines exact %5.1f %% of %4d\n", "all", all.cer(), all.exactShare(), all.items);
        for (const auto& [scale, tallies] : s.byScale) {
            const Tally& t = tallies[size_t(h)];
            if (t.items) std::printf("    %-10s CER %6.2f %%  lines exact %5.1f %% of %4d\n", qPrintable(scale), t.cer(), t.exactShare(), t.items);
        }
    }
}

void reportRedact() {
    if (redactByKind.empty()) return;
    std::printf("Smart Redact (Redactor::find on each screen)\n");
    for (int h = 0; h < 2; ++h) {
        std::printf("  %s half\n", h == 0 ? "tuning" : "checking");
        Hiding all;
        for (const QString& kind : kKinds) {
            auto it = redactByKind.find(kind);
            if (it == redactByKind.end()) continue;
            const Hiding& t = it->second[size_t(h)];
            if (t.reachable == 0 && t.findings == 0 && t.chrome == 0) continue;
            // As in Tally, a share with nothing to count prints as 100 %. The false count is set
            // against all findings except edge text, and the frame count stands apart.
            std::printf("    %-10s found %5.1f %% of %3d  hidden %5.1f %% of %3d  false %3d of %3d  on the frame %d\n", qPrintable(kind),
                        t.reachable ? 100.0 * t.found / t.reachable : 100.0, t.reachable,
                        t.hideable ? 100.0 * t.hidden / t.hideable : 100.0, t.hideable, t.stray, t.findings, t.chrome);
            all.reachable += t.reachable;
            all.found += t.found;
            all.hideable += t.hideable;
            all.hidden += t.hidden;
            all.stray += t.stray;
            all.findings += t.findings;
            all.chrome += t.chrome;
        }
        std::printf("    %-10s found %5.1f %% of %3d  hidden %5.1f %% of %3d  false %3d of %3d  on the frame %d\n", "all",
                    all.reachable ? 100.0 * all.found / all.reachable : 100.0, all.reachable,
                    all.hideable ? 100.0 * all.hidden / all.hideable : 100.0, all.hideable, all.stray, all.findings, all.chrome);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Outside the private X server the work is handed to runOnXvfb and its result becomes the exit
    // code. This must come before QGuiApplication, which connects to whatever display is set when
    // it is created.
    if (!pictova::bench::insideXvfb()) return pictova::bench::runOnXvfb(argc, argv);
    // A window manager frames the programs' windows as on a desktop.
    QProcess wm;
    wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QGuiApplication app(argc, argv);
    Fonts::registerAll();
    // A window manager that follows the desktop standard sets this property on the root window
    // once it is running. Windows opened before that would have no frame, so up to 100 tries are
    // made; after the last one the run goes on regardless.
    for (int i = 0; i < 100 && !run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}).contains(QLatin1String("window id")); ++i)
        pause(50);
    theScreens();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%d screens\n", int(theScreens().size()));
    // The folder must already exist, since QImage::save does not create one. The file names are
    // the screen names, which also appear in the list of misreads.
    if (qEnvironmentVariableIsSet("OCR_PROGRAMS_SAVE"))
        for (const Screen& s : theScreens()) s.picture.save(qEnvironmentVariable("OCR_PROGRAMS_SAVE") + QLatin1Char('/') + s.name + QStringLiteral(".png"));
    report("OCR::read", ours);
    reportRedact();
    report("bare Tesseract", bare);
    if (qEnvironmentVariableIsSet("OCR_PROGRAMS_MISREADS")) {
        for (const QString& m : ours.misreads) std::printf("%s\n", qPrintable(m));
        std::printf("Smart Redact's misses, false findings and findings on the frame:\n");
        for (const QString& m : redactMisses) std::printf("%s\n", qPrintable(m));
    }
    benchmark::Shutdown();
    // The window manager is asked to quit and given up to three seconds, because destroying a
    // QProcess that is still running kills it.
    wm.terminate();
    wm.waitForFinished(3000);
    return 0;
}
