#include "common/Faces.h"
#include "platform/Fonts.h"
#include "reading/OCR.h"
#include "reading/TesseractEngine.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtConcurrent/QtConcurrent>
#include <QtTest>

#include <atomic>
#include <numeric>

using namespace pictova;

namespace {

struct Drawn {
    QImage picture;
    QList<QRectF> lineRects;  // where each line's ink was drawn
};

// Lines of text drawn in Inter, one below the other, with a margin around them.
Drawn draw(const QStringList& lines, double pixelSize, QColor ink = QColor(28, 28, 30),
           QColor paper = Qt::white, QImage::Format format = QImage::Format_RGBA8888_Premultiplied) {
    const QFont font = Fonts::ui(pixelSize);
    const QFontMetricsF metrics(font);
    double width = 0;
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    const double lineStep = metrics.height() * 1.8;
    Drawn d;
    d.picture = QImage(int(width) + 80, int(lineStep * lines.size()) + 60, format);
    d.picture.fill(paper);
    QPainter p(&d.picture);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(ink);
    for (int i = 0; i < lines.size(); ++i) {
        const QPointF origin(40, 30 + metrics.ascent() + i * lineStep);
        p.drawText(origin, lines[i]);
        d.lineRects.append(metrics.tightBoundingRect(lines[i]).translated(origin));
    }
    return d;
}

}  // namespace

class OCRTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        Fonts::registerAll();
        QVERIFY2(OCR::available(), "the English recognition data is missing");
    }

    void readsUiTextExactly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("fast");
        QTest::newRow("button label, fast") << "Export as PDF" << 26.0 << true;
        QTest::newRow("sentence, accurate") << "Choose where to save your capture" << 28.0 << false;
        QTest::newRow("settings row") << "Show the thumbnail after each capture" << 24.0 << true;
    }
    void readsUiTextExactly() {
        QFETCH(QString, text);
        QFETCH(double, size);
        QFETCH(bool, fast);
        QCOMPARE(OCR::recognize(draw({text}, size).picture, fast), text);
    }

    void joinsLinesWithOneLineFeed() {
        const Drawn d = draw({"Library", "Recent captures"}, 28);
        QCOMPARE(OCR::recognize(d.picture, false), QStringLiteral("Library\nRecent captures"));
    }

    void nothingToReadGivesEmptyText() {
        QImage blank(300, 120, QImage::Format_RGBA8888_Premultiplied);
        blank.fill(QColor(240, 240, 240));
        QCOMPARE(OCR::recognize(blank, true), QString());
        QCOMPARE(OCR::recognize(QImage(), false), QString());
        QVERIFY(OCR::read(QImage(), false).isEmpty());
        QVERIFY(OCR::textRectangles(QImage()).isEmpty());
    }

    void transparentPaperReadsAsWhite() {
        const Drawn d = draw({"Transparent background"}, 28, Qt::black, Qt::transparent);
        QCOMPARE(OCR::recognize(d.picture, false), QStringLiteral("Transparent background"));
    }

    void lightTextOnDarkPaper() {
        const Drawn d = draw({"Dark appearance"}, 28, QColor(235, 235, 240), QColor(30, 30, 34));
        QCOMPARE(OCR::recognize(d.picture, false), QStringLiteral("Dark appearance"));
    }

    // A light page with a dark title bar and a coloured button, both with
    // white text, and a dark page with a light panel: every line is read, in
    // order from the top, with its box where it was drawn.
    void mixedPolarityOnOnePage_data() {
        QTest::addColumn<QColor>("page");
        QTest::addColumn<QColor>("pageInk");
        QTest::addColumn<QColor>("panel");
        QTest::addColumn<QColor>("panelInk");
        QTest::newRow("dark bars on a light page") << QColor(246, 246, 248) << QColor(30, 30, 34)
                                                   << QColor(30, 42, 68) << QColor(Qt::white);
        QTest::newRow("blue bars on a light page") << QColor(Qt::white) << QColor(40, 40, 46)
                                                   << QColor(10, 132, 255) << QColor(Qt::white);
        QTest::newRow("light bars on a dark page") << QColor(28, 28, 32) << QColor(230, 230, 235)
                                                   << QColor(236, 236, 240) << QColor(20, 20, 24);
    }
    void mixedPolarityOnOnePage() {
        QFETCH(QColor, page);
        QFETCH(QColor, pageInk);
        QFETCH(QColor, panel);
        QFETCH(QColor, panelInk);
        QImage picture(900, 400, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(page);
        QPainter p(&picture);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(Fonts::ui(26));
        p.fillRect(0, 0, 900, 70, panel);
        p.setPen(panelInk);
        p.drawText(QPointF(30, 45), QStringLiteral("Capture settings"));
        p.setPen(pageInk);
        p.drawText(QPointF(30, 150), QStringLiteral("Save pictures to the library"));
        p.fillRect(QRect(30, 230, 260, 60), panel);
        p.setPen(panelInk);
        p.drawText(QPointF(52, 270), QStringLiteral("Open folder"));
        p.setPen(pageInk);
        p.drawText(QPointF(30, 360), QStringLiteral("Copy after capture"));
        p.end();

        const QList<OCR::Line> lines = OCR::read(picture, false);
        QStringList texts;
        for (const OCR::Line& line : lines) texts << line.text;
        QCOMPARE(texts, QStringList({"Capture settings", "Save pictures to the library", "Open folder",
                                     "Copy after capture"}));
        QVERIFY(QRectF(30, 230, 260, 60).contains(lines[2].box));
        QVERIFY(QRectF(0, 0, 900, 70).contains(lines[0].box));
    }

    // Status chips in a row on a white page, small as interface text is:
    // each word is read, on a saturated pill with white words and on a pale
    // grey one with dark words alike.
    void chipsInARow_data() {
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("white on green") << QColor(46, 125, 50) << QColor(Qt::white);
        QTest::newRow("dark on pale grey") << QColor(207, 216, 220) << QColor(30, 30, 35);
    }
    void chipsInARow() {
        QFETCH(QColor, fill);
        QFETCH(QColor, ink);
        QImage picture(420, 80, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(QColor(250, 250, 251));
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QFont font = Fonts::ui(12);
        const QFontMetricsF m(font);
        p.setFont(font);
        double x = 24;
        for (const QString& word : {QStringLiteral("Open"), QStringLiteral("Billing"), QStringLiteral("Refunded")}) {
            const QRectF pill(x, 24, m.horizontalAdvance(word) + m.height(), m.height() * 1.5);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
            p.setPen(ink);
            p.drawText(QPointF(x + m.height() / 2, 24 + m.height() * 0.25 + m.ascent()), word);
            x = pill.right() + 8;
        }
        p.end();
        QStringList words;
        for (const OCR::Line& line : OCR::read(picture, false)) words += line.text.split(QLatin1Char(' '));
        QCOMPARE(words, QStringList({"Open", "Billing", "Refunded"}));
    }

    // Bold letters that touch each other in a table's header are words, not
    // a chip: they are read as they are.
    void boldHeaderLettersAreNoChip() {
        QImage picture(520, 90, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(QColor(250, 250, 251));
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.fillRect(QRect(20, 20, 480, 50), QColor(236, 238, 242));
        QFont font = pictova::testing::namedFont(QStringLiteral("Noto Sans"));
        font.setPixelSize(30);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(QColor(30, 30, 35));
        p.drawText(QPointF(40, 56), QStringLiteral("Member"));
        p.drawText(QPointF(280, 56), QStringLiteral("Amount"));
        p.end();
        QStringList words;
        for (const OCR::Line& line : OCR::read(picture, false)) words += line.text.split(QLatin1Char(' '));
        QCOMPARE(words, QStringList({"Member", "Amount"}));
    }

    // Labels far apart on one row are separate lines, as they are to a reader.
    void separateLabelsOnOneRow() {
        QImage picture(1000, 120, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(Qt::white);
        QPainter p(&picture);
        p.setFont(Fonts::ui(26));
        p.setPen(QColor(30, 30, 34));
        p.drawText(QPointF(30, 70), QStringLiteral("Favourites"));
        p.drawText(QPointF(400, 70), QStringLiteral("Account settings"));
        p.end();
        const QList<OCR::Line> lines = OCR::read(picture, false);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].text, QStringLiteral("Favourites"));
        QCOMPARE(lines[1].text, QStringLiteral("Account settings"));
        QVERIFY(lines[0].box.right() < 400 && lines[1].box.left() >= 398);
        QCOMPARE(lines[1].words.size(), 2);
        QCOMPARE(lines[1].words[0].start, 0);
        QCOMPARE(lines[1].text.mid(lines[1].words[1].start, lines[1].words[1].length), QStringLiteral("settings"));
    }

    // Long monospace log lines come back one line each, left to right, though
    // page layout takes them for several side by side.
    void longLogLinesComeBackWhole() {
        const QStringList logs = {
            QStringLiteral("2026-03-16 05:56:48.442 level=ERROR request_id=bf93127263e3 method=POST path=/api/v1/payments phone=\"+49 151 53102223\" country=FR status=393"),
            QStringLiteral("2026-03-19 05:13:32.369 level=DEBUG request_id=453bc6cf6c0e method=POST path=/api/v1/payments status=204 amount=12.62 currency=EUR"),
            QStringLiteral("2026-03-21 14:29:42.765 level=ERROR request_id=eaa1122b3556 method=POST path=/api/v2/refunds client_ip=95.163.166.148 latency_ms=415"),
            QStringLiteral("2026-03-22 11:14:01.809 level=DEBUG request_id=3c4a69d4a9bd method=POST path=/api/v2/refunds scope=payments_write expires_at=2026-06-10"),
        };
        QFont font = pictova::testing::namedFont(QStringLiteral("Liberation Mono"));
        font.setPixelSize(12);
        const QFontMetricsF m(font);
        QImage picture(1200, 140, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(QColor(250, 250, 251));
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.setFont(font);
        p.setPen(QColor(30, 30, 35));
        for (int i = 0; i < logs.size(); ++i) p.drawText(QPointF(16, 20 + i * 25 + m.ascent()), logs[i]);
        p.end();
        const QList<OCR::Line> lines = OCR::read(picture, false);
        QCOMPARE(lines.size(), logs.size());
        for (int i = 0; i < logs.size(); ++i) {
            QVERIFY2(lines[i].text.startsWith(logs[i].left(24)), qPrintable(lines[i].text));
            QVERIFY2(lines[i].text.endsWith(logs[i].right(9)), qPrintable(lines[i].text));
        }
        QVERIFY2(lines[0].text.contains(QStringLiteral("phone=\"+49 151 53102223\"")), qPrintable(lines[0].text));
    }

    // A symbol before a line's text (the handset before a number, the pin
    // before a town) is no part of what the line says.
    void symbolsBesideTextAreLeftOut_data() {
        QTest::addColumn<int>("symbol");
        QTest::addColumn<QString>("text");
        QTest::newRow("handset") << 0xe0cd << "+44 7700 900355";
        QTest::newRow("pin") << 0xe0c8 << "Madrid, Spain";
        QTest::newRow("envelope") << 0xe0be << "n.mensah@acme.io";
    }
    void symbolsBesideTextAreLeftOut() {
        QFETCH(int, symbol);
        QFETCH(QString, text);
        QImage picture(360, 60, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(QColor(250, 250, 251));
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        QFont icons = pictova::testing::namedFont(Fonts::symbolFamily());
        icons.setPixelSize(18);
        p.setFont(icons);
        p.setPen(QColor(110, 110, 118));
        p.drawText(QPointF(24, 18 + QFontMetricsF(icons).ascent()), QString(QChar(char16_t(symbol))));
        const QFont font = Fonts::ui(14);
        p.setFont(font);
        p.setPen(QColor(30, 30, 35));
        p.drawText(QPointF(50, 20 + QFontMetricsF(font).ascent()), text);
        p.end();
        const QList<OCR::Line> lines = OCR::read(picture, false);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().text, text);
    }

    // A short bold word at the start of a row ("Q4 launch" in a table of
    // projects) is thick where its strokes cross, yet it is no symbol.
    void shortBoldWordsStay_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("dark");
        for (int size : {13, 14, 15}) {
            for (bool dark : {false, true}) {
                const QByteArray tag = QByteArray::number(size) + (dark ? " px dark" : " px light");
                QTest::newRow("Q4 launch, " + tag) << "Q4 launch" << size << dark;
                QTest::newRow("H2 goals, " + tag) << "H2 goals" << size << dark;
                QTest::newRow("owner first, " + tag) << "Budget Q4" << size << dark;
            }
        }
    }
    void shortBoldWordsStay() {
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(bool, dark);
        QImage picture(320, 60, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(dark ? QColor(30, 30, 34) : QColor(255, 255, 255));
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        QFont font = Fonts::ui(size);
        font.setWeight(QFont::Bold);
        p.setFont(font);
        p.setPen(dark ? QColor(232, 232, 236) : QColor(17, 24, 39));
        p.drawText(QPointF(24, 20 + QFontMetricsF(font).ascent()), text);
        p.end();
        const QList<OCR::Line> lines = OCR::read(picture, false);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().text, text);
    }

    // Large text keeps the short words at its ends, though a crossing in a
    // large "+" or "f" is as thick as a small symbol's fill.
    void shortWordsOfLargeTextStay_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("dark");
        for (double size : {28.0, 32.0, 36.0}) {
            for (bool dark : {false, true}) {
                const QByteArray tag = QByteArray::number(size) + (dark ? " dark" : " light");
                QTest::newRow("a country code, " + tag) << "+1 415 555 2630" << size << dark;
                QTest::newRow("a keyword, " + tag) << "if (user.email) {" << size << dark;
            }
        }
    }
    void shortWordsOfLargeTextStay() {
        QFETCH(QString, text);
        QFETCH(double, size);
        QFETCH(bool, dark);
        const Drawn d = dark ? draw({text}, size, QColor(232, 232, 236), QColor(30, 30, 34)) : draw({text}, size);
        const QList<OCR::Line> lines = OCR::read(d.picture, false);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().text, text);
    }

    // Boxes are in pixels of the picture, origin top left: each line's box
    // and each glyph's box lie on the ink that was drawn there.
    void boxesAreTopLeftPixels() {
        const Drawn d = draw({"First line here", "Second line below"}, 28);
        const QList<OCR::Line> lines = OCR::read(d.picture, false);
        QCOMPARE(lines.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const OCR::Line& line = lines[i];
            const QRectF drawn = d.lineRects[i];
            QVERIFY2(line.box.adjusted(-3, -3, 3, 3).contains(drawn) && drawn.adjusted(-3, -3, 3, 3).contains(line.box),
                     qPrintable(QStringLiteral("line %1: read %2,%3 %4x%5").arg(i).arg(line.box.x()).arg(line.box.y())
                                    .arg(line.box.width()).arg(line.box.height())));
            QVERIFY(line.confidence > 0.7 && line.confidence <= 1.0);
            QCOMPARE(line.words.size(), line.text.count(QLatin1Char(' ')) + 1);
            for (const OCR::Word& w : line.words) {
                QVERIFY(w.length > 0);
                QVERIFY(line.box.contains(w.box));
                QVERIFY(w.confidence >= 0 && w.confidence <= 1);
            }
            int glyphUnits = 0;
            for (const OCR::Glyph& g : line.glyphs) {
                QVERIFY(line.box.contains(g.box));
                glyphUnits += int(g.length);
            }
            QCOMPARE(glyphUnits, int(line.text.size() - line.text.count(QLatin1Char(' '))));
        }
        // The first word's glyphs begin where the text was drawn.
        const std::optional<QRectF> first = lines[0].boxFor(0, 5);
        QVERIFY(first);
        QVERIFY(std::abs(first->left() - d.lineRects[0].left()) <= 3);
        QVERIFY(first->right() < lines[0].box.center().x());
    }

    void boxForJoinsTheGlyphsOfARange() {
        OCR::Line line;
        line.text = QStringLiteral("ab cd");
        line.glyphs = {{0, 1, QRectF(0, 0, 10, 20)}, {1, 1, QRectF(10, 2, 10, 18)},
                       {3, 1, QRectF(30, 0, 10, 20)}, {4, 1, QRectF(40, 5, 10, 20)}};
        QCOMPARE(*line.boxFor(0, 2), QRectF(0, 0, 20, 20));
        QCOMPARE(*line.boxFor(1, 3), QRectF(10, 0, 30, 20));  // the space has no glyph
        QCOMPARE(*line.boxFor(4, 1), QRectF(40, 5, 10, 20));
        QVERIFY(!line.boxFor(2, 1));  // only the space
        QVERIFY(!line.boxFor(1, 0));
        QVERIFY(!line.boxFor(9, 3));
    }

    // Layout analysis gives one rectangle per stretch of a line, also for a
    // picture that was not read before, and labels far apart stay apart.
    void textRectanglesFindTheLines() {
        const Drawn d = draw({"Account settings", "Sign out"}, 28);
        QImage picture = d.picture;
        QPainter(&picture).fillRect(QRect(0, 0, 1, 1), Qt::white);  // a picture of its own
        const QList<QRectF> rects = OCR::textRectangles(picture);
        QCOMPARE(rects.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(rects[i].adjusted(-3, -3, 3, 3).contains(d.lineRects[i]));
            QVERIFY(d.lineRects[i].adjusted(-3, -3, 3, 3).contains(rects[i]));
        }
        // Reading first gives the same rectangles from that reading.
        QVERIFY(!OCR::read(d.picture, false).isEmpty());
        QCOMPARE(OCR::textRectangles(d.picture), rects);

        QImage row(1000, 120, QImage::Format_RGBA8888_Premultiplied);
        row.fill(Qt::white);
        QPainter p(&row);
        p.setFont(Fonts::ui(26));
        p.setPen(QColor(30, 30, 34));
        p.drawText(QPointF(30, 70), QStringLiteral("Favourites"));
        p.drawText(QPointF(400, 70), QStringLiteral("Account settings"));
        p.end();
        QCOMPARE(OCR::textRectangles(row).size(), 2);
    }

    // Small grey text (a contrast of about 3:1) in a bordered input field,
    // on either theme, is read exactly and the border is not read as text.
    void greyTextInAFormField_data() {
        QTest::addColumn<QColor>("page");
        QTest::addColumn<QColor>("field");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<int>("px");
        QTest::newRow("light, 12 px") << QColor(250, 250, 251) << QColor(Qt::white) << QColor(196, 198, 204)
                                      << QColor(150, 150, 156) << 12;
        QTest::newRow("light, 11 px") << QColor(250, 250, 251) << QColor(Qt::white) << QColor(196, 198, 204)
                                      << QColor(150, 150, 156) << 11;
        QTest::newRow("dark, 12 px") << QColor(30, 30, 34) << QColor(42, 42, 48) << QColor(78, 80, 88)
                                     << QColor(112, 112, 118) << 12;
    }
    void greyTextInAFormField() {
        QFETCH(QColor, page);
        QFETCH(QColor, field);
        QFETCH(QColor, border);
        QFETCH(QColor, ink);
        QFETCH(int, px);
        const QString value = QStringLiteral("jordan.ellis@example.com");
        QImage picture(420, 90, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(page);
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.setPen(QPen(border, 1));
        p.setBrush(field);
        p.drawRoundedRect(QRectF(20.5, 30.5, 360, 28), 5, 5);
        p.setFont(Fonts::ui(px));
        p.setPen(ink);
        p.drawText(QPointF(30, 49), value);
        p.end();
        QCOMPARE(OCR::recognize(picture, true), value);
    }

    // Tesseract reads at most 32,767 pixels a side: a taller picture is read
    // in overlapping bands, and a line on the seam between two bands is read
    // once, whole.
    void picturesTallerThanTheEngineTakes() {
        QImage picture(360, 40000, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(Qt::white);
        QPainter p(&picture);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(Fonts::ui(24));
        p.setPen(QColor(30, 30, 34));
        const QList<std::pair<int, QString>> lines = {
            {80, "First line on top"}, {16392, "Across the seam"}, {20000, "Somewhere below"}, {39950, "The last line"}};
        for (const auto& [baseline, text] : lines) p.drawText(QPointF(24, baseline), text);
        p.end();
        const QList<OCR::Line> read = OCR::read(picture, false);
        QStringList texts;
        for (const OCR::Line& line : read) texts << line.text;
        QCOMPARE(texts, QStringList({"First line on top", "Across the seam", "Somewhere below", "The last line"}));
        QVERIFY(read[1].box.top() < 16384 && read[1].box.bottom() > 16384);
        QCOMPARE(OCR::textRectangles(picture).size(), 4);
    }

    // Each worker thread has engines of its own; concurrent readings agree.
    void threadsReadAtTheSameTime() {
        const QImage picture = draw({"Parallel reading works"}, 28).picture;
        QList<int> jobs(6);
        const QList<QString> texts = QtConcurrent::blockingMapped(jobs, [&](int) {
            return OCR::recognize(picture, false);
        });
        for (const QString& t : texts) QCOMPARE(t, QStringLiteral("Parallel reading works"));
    }

    // However many threads ask at once, the engines are only those of the
    // recognition threads, each used by one thread at a time, and every
    // reading gives what a reading on its own gives; so does a reading at the
    // background pace, line for line and box for box.
    void manyCallersShareTheRecognitionEngines() {
        const Drawn d = draw({"Quarterly revenue report", "Sign in with your account", "Export as PDF",
                              "Show the thumbnail after each capture"},
                             24);
        const QList<OCR::Line> alone = OCR::read(d.picture, false);
        QCOMPARE(alone.size(), 4);
        auto same = [](const QList<OCR::Line>& a, const QList<OCR::Line>& b) {
            if (a.size() != b.size()) return false;
            for (qsizetype i = 0; i < a.size(); ++i) {
                if (a[i].text != b[i].text || a[i].box != b[i].box || a[i].words.size() != b[i].words.size() ||
                    a[i].glyphs.size() != b[i].glyphs.size())
                    return false;
                for (qsizetype g = 0; g < a[i].glyphs.size(); ++g)
                    if (a[i].glyphs[g].box != b[i].glyphs[g].box) return false;
            }
            return true;
        };

        const int callers = 3 * QThread::idealThreadCount();
        QThreadPool askers;
        askers.setMaxThreadCount(callers);
        QList<int> jobs(callers);
        std::iota(jobs.begin(), jobs.end(), 0);
        std::atomic<int> mostEngines{0};
        const QList<QList<OCR::Line>> read = QtConcurrent::blockingMapped(&askers, jobs, [&](int i) {
            const QList<OCR::Line> lines =
                OCR::read(d.picture, false, i % 2 ? OCR::Pace::background : OCR::Pace::now);
            int seen = mostEngines;
            const int now = TesseractEngine::liveEngines();
            while (now > seen && !mostEngines.compare_exchange_weak(seen, now)) {}
            return lines;
        });
        for (int i = 0; i < callers; ++i) QVERIFY2(same(read[i], alone), qPrintable(QString::number(i)));
        // At most one engine with word lists and one without per recognition
        // thread: one per core, and one for the background pace.
        QVERIFY(mostEngines <= 2 * (QThread::idealThreadCount() + 1));
    }

    // Callers that fill Qt's global thread pool, all waiting for the one
    // background reader, still get their text: the reader's own picture work
    // (a conversion large enough to be split up) runs on that pool too.
    void aFullGlobalPoolStillGetsItsReadings() {
        const Drawn d = draw({"Quarterly revenue report", "Export as PDF"}, 24);
        QImage big(900, 400, QImage::Format_RGB32);  // converted in pieces
        big.fill(Qt::white);
        QPainter(&big).drawImage(0, 0, d.picture);
        QThreadPool* global = QThreadPool::globalInstance();
        const int callers = global->maxThreadCount() + 1;
        std::atomic<int> done{0};
        for (int i = 0; i < callers; ++i)
            global->start([&] {
                if (OCR::read(big, false, OCR::Pace::background).size() == 2) ++done;
            });
        QVERIFY(global->waitForDone(120000));
        QCOMPARE(done.load(), callers);
    }

    // Last: there is no way back. Readings queued behind others, as a
    // process ends, give nothing; a reading somebody waits for still reads.
    void stoppingTheBackgroundDropsItsReadings() {
        const Drawn d = draw({"Quarterly revenue report", "Export as PDF"}, 24);
        QCOMPARE(OCR::read(d.picture, false, OCR::Pace::background).size(), 2);
        QThreadPool* global = QThreadPool::globalInstance();
        std::atomic<int> read{0}, empty{0};
        for (int i = 0; i < 6; ++i)
            global->start([&] {
                (OCR::read(d.picture, false, OCR::Pace::background).isEmpty() ? empty : read)++;
            });
        OCR::stopBackground();
        QVERIFY(global->waitForDone(120000));
        QCOMPARE(read.load() + empty.load(), 6);
        QVERIFY(empty.load() >= 5);  // at most the one under way finishes
        QVERIFY(OCR::read(d.picture, false, OCR::Pace::background).isEmpty());
        QCOMPARE(OCR::read(d.picture, false, OCR::Pace::now).size(), 2);
    }
};

QTEST_MAIN(OCRTest)
#include "OCRTest.moc"
