/*
 * Turns pictures into PDF pages and printed sheets, then reads the result back with QPdfDocument
 * to compare page counts, sizes and colours. The export at the natural size gives each picture a
 * page of its own size in points, while printing scales pictures onto the sheets of a paint
 * device. Export and naming run against a real Library in a temporary folder, with callbacks in
 * place of the file dialog and the message. The test of the print dialog opens the real one.
 */
#include "app/Printing.h"

#include "core/Library.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPageRanges>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTest>

using namespace pictova;

namespace {

// A picture whose every pixel differs from its neighbours, so that a shifted,
// scaled or re-encoded copy shows.
QImage pattern(int w, int h, bool withAlpha = false) {
    QImage img(w, h, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Runs from 40 to 255 when alpha is wanted, so no pixel vanishes altogether.
            const int a = withAlpha ? 40 + (x * 7 + y * 3) % 216 : 255;
            // The factors move the colour at each step: (0, 0) gives 0, 0, 17 and its right
            // neighbour 37, 5, 17.
            const QColor c((x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256, (x * y + 17) % 256, a);
            img.setPixelColor(x, y, c);
        }
    return img;
}

// The document reads from the buffer and the buffer from the bytes, so all three must live equally
// long. Members are destroyed in reverse order: the document goes first.
struct Loaded {
    QByteArray data;
    QBuffer buffer;
    QPdfDocument doc;
};

std::unique_ptr<Loaded> load(const QByteArray& data) {
    // On the heap because the buffer keeps a pointer to data and QObjects can't be moved; the
    // address stays the same when the result is returned.
    auto l = std::make_unique<Loaded>();
    l->data = data;
    l->buffer.setBuffer(&l->data);
    l->buffer.open(QIODevice::ReadOnly);
    l->doc.load(&l->buffer);
    return l;
}

}  // namespace

class PrintingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nothingToWrite() {
        QVERIFY(!Printing::pdf({}, 0.5));
        // One null picture among good ones spoils the whole document; it isn't skipped.
        QVERIFY(!Printing::pdf({pattern(4, 4), QImage()}, 0.5));
        // A scale of 0 would give pages without a size.
        QVERIFY(!Printing::pdf({pattern(4, 4)}, 0));
    }

    void pagesHaveExactSizes() {
        const QList<QImage> pictures{pattern(1001, 601), pattern(40, 30), pattern(7, 999), pattern(2880, 1800)};
        // 0.5 is the number of points per pixel. 1001 by 601 pixels become 500.5 by 300.5 points,
        // and the odd sizes show that pages aren't rounded to whole points.
        const std::optional<QByteArray> data = Printing::pdf(pictures, 0.5);
        QVERIFY(data);
        auto pdf = load(*data);
        QCOMPARE(pdf->doc.status(), QPdfDocument::Status::Ready);
        QCOMPARE(pdf->doc.pageCount(), 4);
        QCOMPARE(pdf->doc.pagePointSize(0), QSizeF(500.5, 300.5));
        QCOMPARE(pdf->doc.pagePointSize(1), QSizeF(20, 15));
        QCOMPARE(pdf->doc.pagePointSize(2), QSizeF(3.5, 499.5));
        QCOMPARE(pdf->doc.pagePointSize(3), QSizeF(1440, 900));
    }

    void pagesRenderBackToThePictures_data() {
        QTest::addColumn<QImage>("picture");
        QTest::newRow("odd size") << pattern(101, 61);
        QTest::newRow("even size") << pattern(64, 48);
        QTest::newRow("translucent") << pattern(33, 21, true);
    }
    void pagesRenderBackToThePictures() {
        QFETCH(QImage, picture);
        // The picture under test comes second, after a page of another size, so a page that took
        // over the first one's size would show.
        const std::optional<QByteArray> data = Printing::pdf({pattern(10, 10), picture}, 0.5);
        QVERIFY(data);
        auto pdf = load(*data);
        QCOMPARE(pdf->doc.pageCount(), 2);
        // Both over white, as on paper.
        auto onWhite = [](const QImage& img) {
            QImage out(img.size(), QImage::Format_RGBA8888);
            out.fill(Qt::white);
            QPainter p(&out);
            p.drawImage(0, 0, img);
            return out;
        };
        // Rendered at the picture's own pixel size, so each pixel of the page falls on one pixel
        // of the picture and can be compared directly.
        const QImage rendered = pdf->doc.render(1, picture.size());
        QCOMPARE(rendered.size(), picture.size());
        const QImage back = onWhite(rendered), expected = onWhite(picture);
        int worst = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor a = back.pixelColor(x, y), b = expected.pixelColor(x, y);
                // Keeps the largest difference of any channel of any pixel, so that one bad spot
                // can't hide in an average.
                worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue())});
            }
        // Two levels out of 255 leave room for rounding when translucent colours are blended; a
        // shift by one pixel changes the pattern by far more.
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("largest difference %1").arg(worst)));
    }

    void placementFitsAndCentres_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QSizeF>("first");
        QTest::addColumn<QRectF>("sheet");
        QTest::addColumn<QRectF>("expected");
        // The scale is the smaller of 800 / 200 and 800 / 100, so 4. The picture becomes 800 by
        // 400, and the 400 left over in height is split into 200 above and below.
        QTest::newRow("first picture, wide sheet") << QSizeF(200, 100) << QSizeF(200, 100) << QRectF(0, 0, 800, 800)
                                                   << QRectF(0, 200, 800, 400);
        // Scaled by 2 to 200 by 200; the left edge is the sheet's 10 plus half of the 200 to
        // spare, so 110.
        QTest::newRow("first picture, offset sheet") << QSizeF(100, 100) << QSizeF(100, 100) << QRectF(10, 20, 400, 200)
                                                     << QRectF(110, 20, 200, 200);
        // The first picture sets the box, here 400 by 200 on the sheet. The tall one fits into it
        // at scale 2 as 100 by 200 and starts at (400 - 100) / 2 = 150.
        QTest::newRow("tall picture in a wide first box") << QSizeF(50, 100) << QSizeF(200, 100)
                                                          << QRectF(0, 0, 400, 200) << QRectF(150, 0, 100, 200);
        // The box is 200 by 100, and a picture of 20 by 10 is enlarged ten times to fill it.
        QTest::newRow("small picture is enlarged") << QSizeF(20, 10) << QSizeF(200, 100) << QRectF(0, 0, 200, 100)
                                                   << QRectF(0, 0, 200, 100);
        QTest::newRow("empty picture") << QSizeF(0, 10) << QSizeF(200, 100) << QRectF(0, 0, 200, 100) << QRectF();
    }
    void placementFitsAndCentres() {
        QFETCH(QSizeF, size);
        QFETCH(QSizeF, first);
        QFETCH(QRectF, sheet);
        QFETCH(QRectF, expected);
        QCOMPARE(Printing::placement(size, first, sheet), expected);
    }

    void printingGivesOneSheetPerPicture() {
        QByteArray data;
        {
            // The block ends before data is read: QPdfWriter finishes the file when it is
            // destroyed, and being declared after the buffer it goes before it.
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter sheets(&buffer);
            sheets.setPageSize(QPageSize(QPageSize::A4));
            QList<QImage> pictures;
            for (int i = 0; i < 5; ++i) pictures.append(pattern(60 + 20 * i, 40));
            QVERIFY(Printing::paint(pictures, sheets));
        }
        auto pdf = load(data);
        QCOMPARE(pdf->doc.pageCount(), 5);
    }

    void printingKeepsToThePagesAskedFor_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("printed");  // pictures, counted from 0
        // From 0 means that no range is set. Otherwise pages count from 1 and pictures from 0, so
        // 2 to 3 prints pictures 1 and 2.
        QTest::newRow("all") << 0 << 0 << QList<int>{0, 1, 2, 3};
        QTest::newRow("2 to 3") << 2 << 3 << QList<int>{1, 2};
        QTest::newRow("only the last") << 4 << 4 << QList<int>{3};
        // A range may reach beyond the last picture; it then ends there, without blank sheets.
        QTest::newRow("past the end") << 3 << 9 << QList<int>{2, 3};
    }
    void printingKeepsToThePagesAskedFor() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, printed);
        // Each picture has one plain colour, so a single pixel tells which one was printed.
        const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::magenta};
        QList<QImage> pictures;
        for (const QColor& c : colours) {
            QImage picture(80, 40, QImage::Format_RGB32);
            picture.fill(c);
            pictures.append(picture);
        }
        QByteArray data;
        {
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter sheets(&buffer);
            sheets.setPageSize(QPageSize(QPageSize::A4));
            if (from > 0) {
                QPageRanges ranges;
                ranges.addRange(from, to);
                sheets.setPageRanges(ranges);
            }
            QVERIFY(Printing::paint(pictures, sheets));
        }
        auto pdf = load(data);
        QCOMPARE(pdf->doc.pageCount(), printed.size());
        for (int page = 0; page < printed.size(); ++page) {
            // A4 is 210 by 297 mm, so this is one pixel per millimetre. The pixel read below lies
            // in the middle of the sheet, which a centred picture covers.
            const QImage sheet = pdf->doc.render(page, QSize(210, 297));
            QCOMPARE(sheet.pixelColor(105, 148).name(), colours[printed[page]].name());
        }
    }

    void exportWritesTheFinishedPictures() {
        QTemporaryDir dir;
        Library library(dir.filePath(QStringLiteral("lib")));
        auto a = library.add(pattern(40, 20), QStringLiteral("App"), QStringLiteral("One"), QStringLiteral("Area"), {});
        auto b = library.add(pattern(30, 30), QStringLiteral("App"), QStringLiteral("Two"), QStringLiteral("Area"), {});
        auto c = library.add(pattern(10, 50), QStringLiteral("App"), QStringLiteral("Three"), QStringLiteral("Area"), {});
        QVERIFY(a && b && c);
        // The second capture loses its picture file but stays in the library. The name is compared
        // without regard to case, as toString() gives lower-case letters and the file's may be
        // capitals.
        const QString bPicture = b->id.toString(QUuid::WithoutBraces);
        const QStringList files = QDir(library.folder()).entryList({QStringLiteral("*.png")});
        auto it = std::find_if(files.begin(), files.end(), [&](const QString& f) {
            return f.compare(bPicture + QStringLiteral(".png"), Qt::CaseInsensitive) == 0;
        });
        QVERIFY(it != files.end());
        QVERIFY(QFile::remove(library.folder() + QLatin1Char('/') + *it));

        QString proposed;
        QStringList messages;
        const QString target = dir.filePath(QStringLiteral("out.pdf"));
        Printing::ExportSeams seams{.library = &library,
                                    .chooseFile = [&](const QString& name) -> std::optional<QString> {
                                        proposed = name;
                                        return target;
                                    },
                                    .message = [&](const QString& text, const QString&, double) { messages << text; }};
        Printing::exportPDF({a->id, b->id, c->id}, seams);
        QCOMPARE(proposed, QStringLiteral("Pictova captures.pdf"));
        QCOMPARE(messages, QStringList{QStringLiteral("Saved out.pdf")});
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        auto pdf = load(file.readAll());
        // Three captures were asked for and two have a picture. The one without is left out
        // quietly, and the others keep their order: 40 by 20 pixels give 20 by 10 points, 10 by 50
        // give 5 by 25.
        QCOMPARE(pdf->doc.pageCount(), 2);
        QCOMPARE(pdf->doc.pagePointSize(0), QSizeF(20, 10));
        QCOMPARE(pdf->doc.pagePointSize(1), QSizeF(5, 25));

        // Nothing left to export: no dialog, no message.
        proposed.clear();
        messages.clear();
        // The first has no picture file any more and the second was never in the library. The
        // empty proposal shows that the file dialog wasn't even asked for.
        Printing::exportPDF({b->id, QUuid::createUuid()}, seams);
        QVERIFY(proposed.isEmpty());
        QVERIFY(messages.isEmpty());

        // A file that can't be written is reported.
        seams.chooseFile = [&](const QString&) -> std::optional<QString> {
            return dir.filePath(QStringLiteral("missing/folder/out.pdf"));
        };
        Printing::exportPDF({a->id}, seams);
        QCOMPARE(messages, QStringList{QStringLiteral("Couldn't save the PDF")});

        // Cancel: nothing written, nothing said.
        messages.clear();
        seams.chooseFile = [](const QString&) -> std::optional<QString> { return std::nullopt; };
        Printing::exportPDF({a->id}, seams);
        QVERIFY(messages.isEmpty());
    }

    // The real print dialog belongs to the window it prints for, so that it
    // stays above it; it is modal to it only when asked.
    void printDialogStaysAboveItsWindow_data() {
        QTest::addColumn<bool>("blocks");
        QTest::newRow("sheet") << true;
        QTest::newRow("beside") << false;
    }
    void printDialogStaysAboveItsWindow() {
        QFETCH(bool, blocks);
        QWidget window;
        window.resize(300, 200);
        window.show();
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::white);
        Printing::print({picture}, &window, blocks);
        QPrintDialog* dialog = nullptr;
        // The dialog may appear some time after print() returns, so the search is repeated until
        // it is there and visible.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = window.findChild<QPrintDialog*>()) && dialog->isVisible(), 20000);
        // A parent alone would make it part of the window; it has to be a window of its own that
        // belongs to this one.
        QVERIFY(dialog->isWindow());
        QCOMPARE(dialog->parentWidget(), &window);
        QCOMPARE(dialog->windowModality(), blocks ? Qt::WindowModal : Qt::NonModal);
        // Turns null when the dialog is deleted. After reject() the dialog must go by itself, and
        // the plain pointer may no longer be used.
        QPointer<QPrintDialog> gone(dialog);
        dialog->reject();
        QTRY_VERIFY_WITH_TIMEOUT(!gone, 20000);
    }

    void proposedNames() {
        QTemporaryDir dir;
        Library library(dir.filePath(QStringLiteral("lib")));
        auto doc = library.add(pattern(8, 8), QString(), QStringLiteral("Q3/Q4 report"), QStringLiteral("Area"), {});
        QVERIFY(doc);
        const QString one = Printing::proposedName(library, {doc->id});
        // The slash of the title becomes a hyphen, since it would otherwise split the file name
        // into folders.
        QVERIFY2(one.startsWith(QStringLiteral("Pictova ")) && one.endsWith(QStringLiteral(" Q3-Q4 report.pdf")),
                 qPrintable(one));
        // The time is the capture's own in local time, with dots where a clock has colons.
        QVERIFY(one.contains(doc->created.toLocalTime().toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"))));

        // A copy with the same id, so saving it changes the title of the capture already in the
        // library.
        CaptureDoc longName = *doc;
        longName.title = QString(80, QLatin1Char('x'));
        QVERIFY(library.save(longName));
        // A title of 80 letters is cut to 60. An uncut name would end in 60 of them too, so the
        // next line rules out a 61st.
        QVERIFY(Printing::proposedName(library, {doc->id}).endsWith(QString(60, QLatin1Char('x')) + ".pdf"));
        QVERIFY(!Printing::proposedName(library, {doc->id}).contains(QString(61, QLatin1Char('x'))));

        // With an unknown capture there is neither title nor time to add. For two, their number
        // alone decides the name, known or not.
        QCOMPARE(Printing::proposedName(library, {QUuid::createUuid()}), QStringLiteral("Pictova.pdf"));
        QCOMPARE(Printing::proposedName(library, {QUuid::createUuid(), QUuid::createUuid()}),
                 QStringLiteral("Pictova captures.pdf"));
    }
};

QTEST_MAIN(PrintingTest)
#include "PrintingTest.moc"
