// Finding private information in rendered pictures.

#include "common/Faces.h"
#include "model/Redactor.h"

#include "platform/Fonts.h"
#include "reading/OCR.h"
#include "support/Drawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtTest>

using namespace pictova;

Q_DECLARE_METATYPE(pictova::Redactor::Category)
using Redactor::Category;
using Redactor::Finding;
using testing::canvas;
using testing::drawText;
using testing::holds;
using testing::inkOf;

namespace {

QList<Finding> ofCategory(const QList<Finding>& findings, Category c) {
    QList<Finding> out;
    for (const Finding& f : findings) {
        if (f.category == c) out.append(f);
    }
    return out;
}

bool wholePixels(const QRectF& r) {
    return r.x() == std::floor(r.x()) && r.y() == std::floor(r.y()) && r.width() == std::floor(r.width()) &&
           r.height() == std::floor(r.height());
}

QString dump(const QList<Finding>& findings) {
    QStringList out;
    for (const Finding& f : findings) {
        out << QStringLiteral("%1 '%2' %3,%4 %5x%6 %7")
                   .arg(Redactor::rawValue(f.category), f.text)
                   .arg(f.rect.x()).arg(f.rect.y()).arg(f.rect.width()).arg(f.rect.height())
                   .arg(f.include);
    }
    return out.join(QLatin1String("; "));
}

// One line of small interface text on light paper, and the ink of the part
// text.mid(from, length) exactly as it was drawn.
struct ItemOnScreen {
    QImage picture;
    QRect ink;
};

ItemOnScreen drawItem(const QString& family, int px, const QString& text, qsizetype from, qsizetype length) {
    QFont font = pictova::testing::namedFont(family);
    font.setPixelSize(px);
    const QFontMetricsF metrics(font);
    const QPointF origin(24, 20 + metrics.ascent());
    ItemOnScreen out;
    out.picture = canvas(int(metrics.horizontalAdvance(text)) + 48, int(metrics.height()) + 40, QColor(250, 250, 251));
    auto draw = [&](QImage& on, const QString& t, QColor ink) {
        QPainter p(&on);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(origin, t);
    };
    draw(out.picture, text, QColor(32, 32, 36));
    // The item alone: the text up to its end, with the part before it drawn
    // over in paper (the glyphs keep their places).
    QImage alone = canvas(out.picture.width(), out.picture.height(), Qt::white);
    draw(alone, text.left(from + length), Qt::black);
    draw(alone, text.left(from), Qt::white);
    draw(alone, text.left(from), Qt::white);
    for (int y = 0; y < alone.height(); ++y) {
        for (int x = 0; x < alone.width(); ++x) {
            if (qGray(alone.pixel(x, y)) < 200) out.ink = out.ink.united(QRect(x, y, 1, 1));
        }
    }
    return out;
}

}  // namespace

class RedactorFindTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        Fonts::registerAll();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY2(OCR::available(), "the English recognition data is missing");
    }

    void findsEmailAndCardWithCoveringBoxes() {
        QImage picture = canvas(900, 260);
        const QString first = QStringLiteral("Send the invoice to billing@example.com today");
        const QString second = QStringLiteral("Card number 4111 1111 1111 1111 expires soon");
        const QPointF o1(40, 80), o2(40, 170);
        drawText(picture, first, o1, 26);
        drawText(picture, second, o2, 26);

        const QList<Finding> findings = Redactor::find(picture);
        const QList<Finding> emails = ofCategory(findings, Category::email);
        const QList<Finding> cards = ofCategory(findings, Category::card);
        QVERIFY2(emails.size() == 1 && cards.size() == 1, qPrintable(dump(findings)));
        QCOMPARE(findings.size(), 2);

        QCOMPARE(emails[0].text, QStringLiteral("billing@example.com"));
        QCOMPARE(cards[0].text, QStringLiteral("4111 1111 1111 1111"));
        const QRectF emailInk = inkOf(first, first.indexOf(QLatin1String("billing")), 19, o1, 26);
        const QRectF cardInk = inkOf(second, second.indexOf(QLatin1String("4111")), 19, o2, 26);
        // The box covers the characters' ink with at least 3 pixels to spare
        // (one pixel of slack for anti-aliasing), and not the rest of the line.
        QVERIFY2(holds(emails[0].rect, emailInk.adjusted(-2, -2, 2, 2)), qPrintable(dump(emails)));
        QVERIFY2(holds(cards[0].rect, cardInk.adjusted(-2, -2, 2, 2)), qPrintable(dump(cards)));
        QVERIFY(emails[0].rect.left() > inkOf(first, 0, 19, o1, 26).right());
        QVERIFY(cards[0].rect.right() < inkOf(second, 0, second.indexOf(QLatin1String(" expires")) + 5, o2, 26).right());
        for (const Finding& f : findings) {
            QVERIFY(wholePixels(f.rect));
            QVERIFY(f.include);
            QVERIFY(!f.id.isNull());
        }
        QVERIFY(findings[0].id != findings[1].id);
    }

    void linksAreFoundButNotProposed() {
        QImage picture = canvas(700, 140);
        drawText(picture, QStringLiteral("Docs at https://example.com/help"), QPointF(40, 80), 26);
        const QList<Finding> findings = Redactor::find(picture);
        QCOMPARE(findings.size(), 1);
        QCOMPARE(findings[0].category, Category::link);
        QVERIFY(!findings[0].include);
        QVERIFY(Redactor::annotations(findings, true).isEmpty());
    }

    void plainPicturesHoldNothing() {
        QCOMPARE(Redactor::find(QImage()).size(), 0);
        QCOMPARE(Redactor::find(canvas(640, 400, QColor(245, 245, 247))).size(), 0);
        QImage ordinary = canvas(700, 160);
        drawText(ordinary, QStringLiteral("Choose a folder for your captures"), QPointF(40, 90), 26);
        QCOMPARE(Redactor::find(ordinary).size(), 0);
    }

    // The top half of a line lies above the picture: nothing can read it, and
    // it is reported as cut-off text, inside the picture.
    void lineCutAtTheTopIsEdgeText() {
        QImage picture = canvas(800, 200);
        const double size = 30;
        const QString cut = QStringLiteral("Quarterly results and planning notes");
        // Baseline a little below the top: only the lower part of the letters shows.
        const QRectF ink = drawText(picture, cut, QPointF(40, 9), size);
        drawText(picture, QStringLiteral("Nothing private below"), QPointF(40, 140), 26);

        const QList<Finding> findings = Redactor::find(picture);
        const QList<Finding> cutOff = ofCategory(findings, Category::edgeText);
        QVERIFY2(!cutOff.isEmpty(), qPrintable(dump(findings)));
        QCOMPARE(findings.size(), cutOff.size());
        QRectF covered;
        for (const Finding& f : cutOff) {
            QCOMPARE(f.text, QStringLiteral("Cut-off text"));
            QVERIFY(f.include);
            QVERIFY(wholePixels(f.rect));
            QVERIFY(QRectF(0, 0, 800, 200).contains(f.rect));
            QCOMPARE(f.rect.top(), 0.0);
            covered = covered.united(f.rect);
        }
        // The cut line's visible ink is covered from end to end.
        const QRectF visible = ink.intersected(QRectF(0, 0, 800, 200));
        QVERIFY2(holds(covered, visible), qPrintable(dump(cutOff)));
    }

    // A line right at the edge that can be read yields its private items, and no
    // cut-off finding; the first and second readings of the address give one finding.
    void readableLineAtTheEdge() {
        QImage picture = canvas(760, 120);
        const QString line = QStringLiteral("Reply to support@example.org");
        const QRectF ink = drawText(picture, line, QPointF(40, 21), 26);
        QVERIFY2(ink.top() >= 0 && ink.top() <= 3, "the line's top lies within 3 pixels of the edge");
        const QList<Finding> findings = Redactor::find(picture);
        QVERIFY2(findings.size() == 1, qPrintable(dump(findings)));
        QCOMPARE(findings[0].category, Category::email);
        QCOMPARE(findings[0].text, QStringLiteral("support@example.org"));
    }

    // Private items in small interface text are read exactly and their boxes
    // cover every glyph from ascender to descender, with the margin to spare.
    void smallItemsAreFoundAndFullyCovered_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("px");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("item");
        QTest::addColumn<Category>("category");
        QTest::newRow("e-mail, Inter 12") << "Inter" << 12 << "Contact: jordan.ellis@example.com" << "jordan.ellis@example.com" << Category::email;
        QTest::newRow("IP, Inter 12") << "Inter" << 12 << "Gateway 192.168.40.17 online" << "192.168.40.17" << Category::ip;
        QTest::newRow("token, Inter 12") << "Inter" << 12 << "Key ghp_B7dR2nQ8hT4fG9eJ3aY6dN4bH2rD8tE4gF7q" << "ghp_B7dR2nQ8hT4fG9eJ3aY6dN4bH2rD8tE4gF7q" << Category::secret;
        QTest::newRow("e-mail, DejaVu Sans 12") << "DejaVu Sans" << 12 << "Reply to priya.sharma@acme.io" << "priya.sharma@acme.io" << Category::email;
        QTest::newRow("IP, Liberation Serif 13") << "Liberation Serif" << 13 << "Server 10.84.201.7 is up" << "10.84.201.7" << Category::ip;
        QTest::newRow("e-mail, Inter 24 (scale 2)") << "Inter" << 24 << "Owner: yuki.tanaka@example.org" << "yuki.tanaka@example.org" << Category::email;
        QTest::newRow("phone, Noto Sans 14") << "Noto Sans" << 14 << "Phone: (555) 201-4477" << "(555) 201-4477" << Category::phone;
    }
    void smallItemsAreFoundAndFullyCovered() {
        QFETCH(QString, family);
        QFETCH(int, px);
        QFETCH(QString, text);
        QFETCH(QString, item);
        QFETCH(Category, category);
        const ItemOnScreen screen = drawItem(family, px, text, text.indexOf(item), item.size());
        const QList<Finding> findings = ofCategory(Redactor::find(screen.picture), category);
        QVERIFY2(findings.size() == 1, qPrintable(dump(Redactor::find(screen.picture))));
        QCOMPARE(findings[0].text, item);
        // The ink with at least 3 pixels of margin on every side, less one
        // pixel for the faint edge of anti-aliasing.
        QVERIFY2(holds(findings[0].rect, QRectF(screen.ink).adjusted(-2, -2, 2, 2)),
                 qPrintable(dump(findings) + QStringLiteral(" ink %1,%2 %3x%4").arg(screen.ink.x()).arg(screen.ink.y())
                                .arg(screen.ink.width()).arg(screen.ink.height())));
    }

    // A table cell in small serif text on a dark page, read by the first pass
    // with a period lost and no confidence: the line is read again, larger.
    void doubtfulLineIsReadAgainLarger() {
        QFont font = pictova::testing::namedFont(QStringLiteral("Liberation Serif"));
        font.setPixelSize(11);
        const QFontMetricsF metrics(font);
        const double rowHeight = metrics.height() * 1.9;
        QImage picture = canvas(960, int(rowHeight * 3 + 20), QColor(30, 30, 34));
        {
            QPainter p(&picture);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.setFont(font);
            const QStringList middle = {"Session", "136.136.15.45", "$91,612.48", "2026-08-22"};
            const QStringList other = {"Archive display", "alice.martin@mail.example.org", "$39,714.17", "2026-03-10"};
            const double columns[] = {32, 222, 512, 712, 928};
            for (int r = 0; r < 3; ++r) {
                const double baseline = 10 + r * rowHeight + (rowHeight - metrics.height()) / 2 + metrics.ascent();
                for (int c = 0; c < 4; ++c) {
                    p.setPen(c == 3 ? QColor(150, 150, 158) : QColor(232, 232, 236));
                    p.drawText(QPointF(columns[c] + 8, baseline), (r == 1 ? middle : other).at(c));
                }
            }
            p.setPen(QColor(78, 80, 88));
            for (int r = 0; r <= 3; ++r) p.drawLine(QPointF(32, 10 + r * rowHeight), QPointF(928, 10 + r * rowHeight));
            for (double x : columns) p.drawLine(QPointF(x, 10), QPointF(x, 10 + 3 * rowHeight));
        }
        const QList<Finding> findings = Redactor::find(picture);
        const QList<Finding> ips = ofCategory(findings, Category::ip);
        QVERIFY2(ips.size() == 1, qPrintable(dump(findings)));
        QCOMPARE(ips[0].text, QStringLiteral("136.136.15.45"));
    }

    void darkModeText() {
        QImage picture = canvas(760, 140, QColor(28, 28, 32));
        drawText(picture, QStringLiteral("Server address 10.20.30.40 is online"), QPointF(40, 80), 26,
                 QColor(235, 235, 240));
        const QList<Finding> findings = Redactor::find(picture);
        QVERIFY2(findings.size() == 1, qPrintable(dump(findings)));
        QCOMPARE(findings[0].category, Category::ip);
        QCOMPARE(findings[0].text, QStringLiteral("10.20.30.40"));
    }
};

QTEST_MAIN(RedactorFindTest)
#include "RedactorFindTest.moc"
