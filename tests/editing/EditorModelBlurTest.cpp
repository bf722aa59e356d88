// Blur marks keep hiding what they cover once the background is removed: the
// finished picture, the library's copy and every export format, seen on white
// and on a checkerboard, give the text recognition nothing to read under a blur.

#include "support/ModelFixture.h"
#include "support/TextPicture.h"

#include "editing/ExportJob.h"
#include "model/Renderer.h"
#include "reading/OCR.h"

#include <QPainter>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace pictova;
using namespace pictova::testing;

namespace {

const QString kAddress = QStringLiteral("sam.lee@example.com");
const QString kOpen = QStringLiteral("Write to our office");

// The open line above, the address below it, dark on white.
QImage addressPicture() {
    return textPicture(720, 260, {{QPointF(60, 90), kOpen}, {QPointF(60, 180), kAddress}}, 40);
}

// The blur over the address line, with room around its letters.
Annotation blurOverAddress() { return mark(Annotation::Kind::blur, QPointF(40, 135), QPointF(560, 200)); }

// The picture as the user sees it over a backdrop: white paper, or the
// editor's checks of 16 pixels in light greys.
QImage over(const QImage& picture, bool checks) {
    QImage seen(picture.size(), QImage::Format_RGB32);
    seen.fill(checks ? QColor(235, 235, 235) : QColor(Qt::white));
    QPainter p(&seen);
    if (checks)
        for (int y = 0; y < seen.height(); y += 16)
            for (int x = 0; x < seen.width(); x += 16)
                if ((x / 16 + y / 16) % 2 == 0) p.fillRect(QRect(x, y, 16, 16), QColor(214, 214, 214));
    p.drawImage(0, 0, picture);
    return seen;
}

QString readText(const QImage& picture) {
    QStringList lines;
    for (const OCR::Line& line : OCR::read(picture, false)) lines << line.text;
    return lines.join(QLatin1Char('\n'));
}

// What an output gives of the model's document: the editor's finished
// picture, the library's, or an export file decoded again.
QImage output(EditorModel& m, Library& library, const QString& kind, const QString& folder) {
    if (kind == QLatin1String("editor"))
        return Renderer::flatten(m.base(), m.doc(), m.pixelated(), true).value_or(QImage());
    if (kind == QLatin1String("library")) return library.flattened(m.doc().id).value_or(QImage());
    const std::optional<ExportJob> job = m.exportJob();
    if (!job) return {};
    const QString path = folder + QStringLiteral("/export.") + kind;
    const std::optional<QByteArray> data = ExportJob::exportData(job->picture, 1, path);
    if (!data) return {};
    if (kind != QLatin1String("pdf")) return QImage::fromData(*data);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*data) != data->size()) return {};
    file.close();
    QPdfDocument pdf;
    if (pdf.load(path) != QPdfDocument::Error::None || pdf.pageCount() != 1) return {};
    return pdf.render(0, job->picture.size());
}

}  // namespace

class EditorModelBlurTest : public QObject {
    Q_OBJECT

    ModelFixture fx;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(OCR::available(), "the English recognition data is missing"); }
    void init() { fx.reset(); }

    void blurStaysUnreadableWithoutTheBackground_data() {
        QTest::addColumn<bool>("subject");
        QTest::addColumn<QString>("output");
        for (const bool subject : {false, true})
            for (const char* output : {"editor", "library", "png", "jpg", "pdf"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2")
                                             .arg(subject ? QStringLiteral("subject") : QStringLiteral("colour"),
                                                  QLatin1String(output))))
                    << subject << QString::fromLatin1(output);
    }
    void blurStaysUnreadableWithoutTheBackground() {
        QFETCH(bool, subject);
        QFETCH(QString, output);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QImage picture = addressPicture();
        // The address reads back as long as nothing hides it.
        QVERIFY2(readText(picture).contains(kAddress), qPrintable(readText(picture)));

        const std::optional<CaptureDoc> added = fx.library->add(picture, {}, {}, QStringLiteral("Window"), {});
        QVERIFY(added);
        auto m = fx.model(*added, picture);
        m->addMarks({blurOverAddress()});
        m->backgroundRemoval().setSubject(subject);
        m->backgroundRemoval().remove();
        QTRY_VERIFY_WITH_TIMEOUT(!m->backgroundRemoval().busy(), 60000);
        QVERIFY(m->doc().maskID.has_value());
        QCOMPARE(qAlpha(m->base().pixel(4, 4)), 0);  // the background is gone
        fx.library->save(m->doc(), QImage(), false, false);

        const QImage made = ::output(*m, *fx.library, output, folder.path());
        QVERIFY(!made.isNull());
        for (const bool checks : {true, false}) {
            const QString seen = readText(over(made, checks));
            // What isn't blurred still reads: the picture is legible, only the address is hidden.
            QVERIFY2(seen.contains(QStringLiteral("office")), qPrintable(seen));
            for (const QString& piece : {QStringLiteral("example"), QStringLiteral("sam"), QStringLiteral("lee")})
                QVERIFY2(!seen.contains(piece, Qt::CaseInsensitive), qPrintable(seen));
        }
    }
};

QTEST_MAIN(EditorModelBlurTest)
#include "EditorModelBlurTest.moc"
