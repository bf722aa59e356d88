// Export: the proposed name, the size choices, encoding by the final file
// name and the one-page PDF. What the window does with the save panel's
// answer is tested with the editor window.

#include "support/ModelFixture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPdfDocument>
#include <QTest>
#include <QTimeZone>

using namespace pictova;
using namespace pictova::testing;

namespace {

// A file that can't be opened gives an empty array, so a missing export fails the check of its
// first bytes.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The format is found from the content, not the file name: the export may put PNG data under a
// name ending in .tif. A failed read gives a null image, which then fails the size check.
QImage decoded(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

}  // namespace

// The tests follow the way of an export: the model makes a job with the finished picture and the
// save panel's request, the answer supplies path and size, and the result is read back from the
// written file. Titles and PDF data are also checked directly, without a model.
class EditorModelExportTest : public QObject {
    Q_OBJECT

    ModelFixture fx;

    std::unique_ptr<EditorModel> model(const CaptureDoc& doc, const QImage& picture) { return fx.model(doc, picture); }

    // Exports the model's finished picture as the user answered.
    static ExportJob::Message exportTo(EditorModel& m, const QString& path, int sizeIndex) {
        // Without a job nothing is written and the message stays empty, which the caller's checks
        // on file or text then catch.
        const std::optional<ExportJob> job = m.exportJob();
        if (!job) return {};
        return ExportJob::writeExport(job->picture, SavePanel::Answer{path, sizeIndex});
    }

private Q_SLOTS:
    void init() { fx.reset(); }

    // Each side is scaled and cut on its own: 75% of 1201 × 801 is 900.75 × 600.75, shown as 900 ×
    // 600. Rounding would give 901 × 601.
    void sizeTitlesTruncateEachSide_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("1201 x 801") << QSize(1201, 801)
                                    << QStringList{"100%  (1201 × 801)", "75%  (900 × 600)", "50%  (600 × 400)",
                                                   "25%  (300 × 200)"};
        QTest::newRow("1000 x 601") << QSize(1000, 601)
                                    << QStringList{"100%  (1000 × 601)", "75%  (750 × 450)", "50%  (500 × 300)",
                                                   "25%  (250 × 150)"};
    }
    void sizeTitlesTruncateEachSide() {
        QFETCH(QSize, size);
        QFETCH(QStringList, titles);
        QCOMPARE(ExportJob::sizeTitles(size), titles);
    }

    void thePanelProposesANameFormatsAndSizes() {
        const QImage picture = solid(1201, 801);
        CaptureDoc doc = docFor(picture);
        doc.title = QStringLiteral("Invoices 2024/25");
        // The system's own time zone keeps the expected 09.41.05 the same wherever the test runs.
        doc.created = QDateTime(QDate(2026, 11, 12), QTime(9, 41, 5), QTimeZone::systemTimeZone());
        auto m = model(doc, picture);
        std::optional<ExportJob> asked = m->exportJob();
        QVERIFY(asked);
        // The slash in the title would split the name into folders, so it becomes a hyphen.
        QCOMPARE(asked->request.proposedName, QStringLiteral("Pictova 2026-11-12 at 09.41.05 Invoices 2024-25.png"));
        QCOMPARE(asked->request.formats.size(), 3);
        QStringList formats;
        for (const SavePanel::Format& f : asked->request.formats) formats << f.title + QLatin1Char('=') + f.extension;
        QCOMPARE(formats, (QStringList{"PNG=png", "JPEG=jpg", "PDF=pdf"}));
        QCOMPARE(asked->request.sizeTitles, ExportJob::sizeTitles(QSize(1201, 801)));

        // A long name is cut to its first 60 characters.
        doc.title = QString(75, QLatin1Char('x'));
        // The model is a temporary and gone after this statement; the job has to stay usable
        // without it. Only the title is cut, from 75 to 60 characters; date and extension come on
        // top.
        asked = model(doc, picture)->exportJob();
        QVERIFY(asked);
        QCOMPARE(asked->request.proposedName,
                 QStringLiteral("Pictova 2026-11-12 at 09.41.05 ") + QString(60, QLatin1Char('x')) + QStringLiteral(".png"));
    }

    // The extension picks the encoding regardless of case, and one that isn't known gives PNG. The
    // size index counts 100, 75, 50 and 25 percent from 0, so index 1 turns 400 × 200 into 300 ×
    // 150. An index outside that range means full size.
    void theFinalNameDecidesTheEncoding_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("sizeIndex");
        QTest::addColumn<QByteArray>("magic");
        QTest::addColumn<QSize>("size");
        QTest::newRow("png") << "out.png" << 0 << QByteArray("\x89PNG") << QSize(400, 200);
        QTest::newRow("jpg at half size") << "out.jpg" << 2 << QByteArray("\xFF\xD8\xFF") << QSize(200, 100);
        QTest::newRow("JPEG in capitals") << "out.JPEG" << 1 << QByteArray("\xFF\xD8\xFF") << QSize(300, 150);
        QTest::newRow("tif is written as PNG") << "out.tif" << 3 << QByteArray("\x89PNG") << QSize(100, 50);
        QTest::newRow("no extension") << "out" << 0 << QByteArray("\x89PNG") << QSize(400, 200);
        QTest::newRow("index out of range: full size") << "big.png" << -1 << QByteArray("\x89PNG") << QSize(400, 200);
    }
    void theFinalNameDecidesTheEncoding() {
        QFETCH(QString, file);
        QFETCH(int, sizeIndex);
        QFETCH(QByteArray, magic);
        QFETCH(QSize, size);
        const QImage picture = solid(400, 200, QColor(255, 255, 255));
        // The filled box covers exactly the left half, so one sample from each half shows whether
        // marks were drawn and scaled along with the picture.
        Annotation box = mark(Annotation::Kind::rect, QPointF(0, 0), QPointF(200, 200));
        box.filled = true;
        box.color = RGBA(0, 0, 1, 1);
        auto m = model(docFor(picture, {box}), picture);
        const QString path = fx.dir.filePath(file);
        const ExportJob::Message said = exportTo(*m, path, sizeIndex);

        const QByteArray bytes = readAll(path);
        QVERIFY(bytes.startsWith(magic));
        const QImage written = decoded(path);
        QCOMPARE(written.size(), size);
        // The finished picture, marks drawn: blue on the left, white on the right.
        const QColor left = written.pixelColor(size.width() / 4, size.height() / 2);
        const QColor right = written.pixelColor(size.width() * 3 / 4, size.height() / 2);
        // Limits instead of exact colours, as JPEG changes values slightly. The samples lie at a
        // quarter and three quarters of the width, well away from the box's edge.
        QVERIFY2(left.blue() > 200 && left.red() < 60, qPrintable(left.name()));
        QVERIFY2(right.red() > 200 && right.blue() > 200, qPrintable(right.name()));
        // The message repeats the chosen name, even where the extension doesn't match the
        // encoding.
        QCOMPARE(said.text, QStringLiteral("Saved ") + file);
        QCOMPARE(said.symbol, QStringLiteral("checkmark.circle.fill"));
    }

    void aPdfIsOnePageOfThePicturesSize() {
        const QImage picture = solid(1440, 900, QColor(20, 120, 220));
        Annotation arrow = mark(Annotation::Kind::arrow, QPointF(1000, 700), QPointF(1300, 820));
        arrow.lineWidth = 24;
        auto m = model(docFor(picture, {arrow}), picture);
        const QString path = fx.dir.filePath(QStringLiteral("page.pdf"));
        exportTo(*m, path, 0);
        QVERIFY(readAll(path).startsWith("%PDF"));
        QPdfDocument pdf;
        QCOMPARE(pdf.load(path), QPdfDocument::Error::None);
        QCOMPARE(pdf.pageCount(), 1);
        // One pixel becomes one point, so the page has the picture's own numbers as its size.
        QCOMPARE(pdf.pagePointSize(0), QSizeF(1440, 900));
        const QImage page = pdf.render(0, QSize(144, 90));
        page.save(QStringLiteral("/tmp/pictova-export-page.png"));
        // At a tenth of the size, (72, 45) stands for (720, 450), far from the arrow: plain
        // background, compared with a little room for rendering.
        const QColor inside = page.pixelColor(72, 45);
        QVERIFY2(qAbs(inside.red() - 20) < 8 && qAbs(inside.green() - 120) < 8 && qAbs(inside.blue() - 220) < 8,
                 qPrintable(inside.name()));

        // A null picture gives no data at all rather than an empty page.
        QVERIFY(!ExportJob::pdf(QImage()));
    }

    void aPdfKeepsEveryPixel() {
        // Hard edges and single-pixel detail, where a lossy encoding shows.
        QImage picture(96, 64, QImage::Format_RGBA8888_Premultiplied);
        // A fixed start value makes the same noise on every run, so a failure can be repeated. The
        // unsigned arithmetic wraps around by definition.
        quint32 seed = 7;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                // Every second pixel is 255 and its neighbours take the top byte of the seed,
                // which puts a hard edge at almost every step. Blue climbs by 8 per column and
                // starts over after 32.
                const int v = (x + y) % 2 ? 255 : int(seed >> 24);
                picture.setPixelColor(x, y, QColor(v, 255 - v, (x * 8) % 256));
            }
        const std::optional<QByteArray> bytes = ExportJob::pdf(picture);
        QVERIFY(bytes);
        // QBuffer wants a pointer it could write through, hence the cast; it is opened for reading
        // only. The bytes and the buffer must outlive the document that reads from them.
        QBuffer buffer(const_cast<QByteArray*>(&*bytes));
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QPdfDocument pdf;
        // Loading from a device returns nothing, so success shows only in the status.
        pdf.load(&buffer);
        QCOMPARE(pdf.status(), QPdfDocument::Status::Ready);
        // Rendered at the picture's size, one pixel per point, and brought to the same format, so
        // the comparison sees no scaling.
        const QImage page = pdf.render(0, picture.size()).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        QCOMPARE(page.size(), picture.size());
        int different = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) different += page.pixel(x, y) != picture.pixel(x, y);
        QCOMPARE(different, 0);
    }
};

QTEST_MAIN(EditorModelExportTest)
#include "EditorModelExportTest.moc"
