/*
 * Draws symbols into images in memory and judges them by their pixels, by total ink, exact colours
 * and single points, so no reference pictures are needed. Most tests go through render(), which
 * paints one symbol on a transparent image, and then measure the result with alphaSum or
 * innerPixels. The rest call Symbols directly, to see what it returns for bad input, how it
 * behaves inside a child widget and what size its images have. Limits are kept loose where
 * smoothed edges make exact counts unreliable.
 */
#include "platform/Symbols.h"

#include <QPainter>
#include <QTest>
#include <QWidget>

using namespace pictova;

namespace {

// Leaving `secondary` out passes an invalid colour, which asks for the one-colour drawing.
QImage render(const QString& name, QFont::Weight weight, QColor primary, QColor secondary = QColor(),
              QRectF box = QRectF(0, 0, 96, 96), QSize size = {96, 96}) {
    QImage img(size, QImage::Format_RGBA8888_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    Symbols::draw(p, name, box, weight, primary, secondary);
    return img;
}

// Measures ink: a fully opaque pixel adds 255 and a half-covered edge pixel about half of that, so
// thicker strokes give a larger sum.
qint64 alphaSum(const QImage& img) {
    qint64 s = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) s += qAlpha(img.pixel(x, y));
    return s;
}

// Pixels of `two` close to `c`, and how many of them are transparent in `one`.
std::pair<int, int> innerPixels(const QImage& two, const QImage& one, QColor c) {
    int inner = 0, cut = 0;
    for (int y = 0; y < two.height(); ++y)
        for (int x = 0; x < two.width(); ++x) {
            const QColor p = two.pixelColor(x, y);
            // Only exact, opaque matches count, which leaves out the blended pixels along edges.
            // `c` must therefore be opaque, and both images the same size.
            if (p.alpha() == 255 && p.red() == c.red() && p.green() == c.green() && p.blue() == c.blue()) {
                ++inner;
                cut += qAlpha(one.pixel(x, y)) == 0;
            }
        }
    return {inner, cut};
}

}  // namespace

class SymbolsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Names used by the tool bar, messages, menus, panels and stamps.
    void knownNames_data() {
        QTest::addColumn<QString>("name");
        for (const char* n : {"checkmark.circle.fill", "exclamationmark.triangle.fill", "delete.left.fill",
                              "hand.point.up.left.fill", "character.cursor.ibeam", "cursorarrow", "1.circle",
                              "eyedropper", "text.viewfinder", "arrow.up.right", "square.grid.3x3.fill", "eraser",
                              "person.crop.rectangle.badge.xmark", "apple.intelligence", "rectangle.dashed"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void knownNames() {
        QFETCH(QString, name);
        QVERIFY(Symbols::has(name));
        QVERIFY(Symbols::names().contains(name));
    }

    void everyNameDraws() {
        const QStringList names = Symbols::names();
        QVERIFY(names.size() > 100);
        // The limit is the ink of 200 opaque pixels, out of the 9216 in a 96 x 96 image.
        for (const QString& n : names) QVERIFY2(alphaSum(render(n, QFont::Normal, Qt::black)) > 255 * 200, qPrintable(n));
    }

    void unknownNameDrawsNothing() {
        QImage img(20, 20, QImage::Format_RGBA8888_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        QVERIFY(!Symbols::draw(p, "no.such.symbol", QRectF(0, 0, 20, 20), QFont::Normal, Qt::black));
        // A known name, but a box without width: that is refused like an unknown name.
        QVERIFY(!Symbols::draw(p, "star.fill", QRectF(0, 0, 0, 20), QFont::Normal, Qt::black));
        // Painting must be finished before the pixels are read.
        p.end();
        QCOMPARE(alphaSum(img), 0);
        QVERIFY(Symbols::image("no.such.symbol", 16, QFont::Normal, Qt::black).isNull());
        QVERIFY(Symbols::image("star.fill", 0.2, QFont::Normal, Qt::black).isNull());
    }

    // Two colours: inner parts in the first colour; one colour: the same
    // pixels are cut out of the body.
    void innerParts_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("disc with glyph") << "checkmark.circle.fill";
        QTest::newRow("disc with shape") << "info.circle.fill";
        QTest::newRow("glyph over patch") << "exclamationmark.triangle.fill";
        QTest::newRow("key over patch") << "delete.left.fill";
    }
    void innerParts() {
        QFETCH(QString, name);
        const QColor body(200, 0, 0), inner(255, 255, 255);
        // The body colour changes places: it comes second when there are two colours and first
        // when it is the only one.
        const QImage two = render(name, QFont::DemiBold, inner, body);
        const QImage one = render(name, QFont::DemiBold, body);
        const auto [innerCount, cutCount] = innerPixels(two, one, inner);
        QVERIFY2(innerCount > 40, qPrintable(QString::number(innerCount)));
        // Nine tenths leaves room for edge pixels that are only partly cut. With 41 inner pixels,
        // 41 * 9 / 10 is 36, so at least 37 must be clear.
        QVERIFY(cutCount > innerCount * 9 / 10);
        QVERIFY(innerPixels(two, one, body).first > 1000);
    }

    void weightThickens() {
        const qint64 normal = alphaSum(render("xmark", QFont::Normal, Qt::black));
        const qint64 semibold = alphaSum(render("xmark", QFont::DemiBold, Qt::black));
        const qint64 heavy = alphaSum(render("xmark", QFont::Black, Qt::black));
        // At least 5% more ink per step. The multiplication comes first because 21 / 20 alone is 1
        // in whole numbers.
        QVERIFY(semibold > normal * 21 / 20);
        QVERIFY(heavy > semibold * 21 / 20);
    }

    // Overlapping parts must not be blended one over the other: two layers of alpha 128 would
    // reach about 192. The highest alpha found therefore has to stay at 128, give or take one for
    // rounding.
    void translucentColourBlendsOnce() {
        const QImage img = render("star.fill", QFont::Bold, QColor(0, 0, 255, 128));
        int top = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) top = std::max(top, qAlpha(img.pixel(x, y)));
        QVERIFY(std::abs(top - 128) <= 1);
    }

    // A child widget inside its window: the symbol lands on the child, at one
    // and at two pixels per point.
    void drawsInChildWidgets_data() {
        QTest::addColumn<double>("ratio");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }
    void drawsInChildWidgets() {
        QFETCH(double, ratio);
        struct Child : QWidget {
            using QWidget::QWidget;
            void paintEvent(QPaintEvent*) override {
                QPainter p(this);
                Symbols::draw(p, "square.grid.3x3.fill", QRectF(0, 0, 24, 24), QFont::Normal, Qt::black);
            }
        };
        QWidget window;
        window.resize(120, 100);
        auto* child = new Child(&window);
        child->setGeometry(40, 30, 24, 24);
        // The size is in device pixels, 240 x 200 at ratio 2, while the widgets keep measuring in
        // points.
        QImage img(QSize(120, 100) * ratio, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(ratio);
        img.fill(Qt::white);
        // Renders the children too, which calls the child's paintEvent with its offset in the
        // window applied.
        window.render(&img);
        // Takes points and reads the matching pixel: (46, 36) is pixel (92, 72) at ratio 2.
        auto at = [&](int x, int y) { return img.pixelColor(int(x * ratio), int(y * ratio)); };
        QVERIFY(at(46, 36).lightness() < 60);        // inside the child's grid
        QVERIFY(at(58, 48).lightness() < 60);        // its far corner too, at either ratio
        // Applying the child's offset of (40, 30) twice would start the symbol at (80, 60), and
        // (86, 66) would then be inside it.
        QCOMPARE(at(86, 66), at(10, 10));  // only background where twice the offset would put it
    }

    void fitsCentredSquare() {
        // A wide box: the symbol takes the 40 x 40 square in its middle.
        const QImage img = render("square.grid.3x3.fill", QFont::Normal, Qt::black, QColor(), QRectF(0, 0, 120, 40),
                                  {120, 40});
        // The square spans x from 40 to 80, so columns 35 and 85 lie five pixels outside it on
        // either side and must stay empty all the way down.
        for (int y = 0; y < 40; ++y) {
            QCOMPARE(qAlpha(img.pixel(35, y)), 0);
            QCOMPARE(qAlpha(img.pixel(85, y)), 0);
        }
        QVERIFY(qAlpha(img.pixel(60, 20)) > 0);
        const QImage pic = Symbols::image("star.fill", 16, QFont::Normal, Qt::black, QColor(), 2);
        // The size is given in points: 16 at ratio 2 makes 32 pixels each way.
        QCOMPARE(pic.size(), QSize(32, 32));
        QCOMPARE(pic.devicePixelRatio(), 2.0);
    }
};

QTEST_MAIN(SymbolsTest)
#include "SymbolsTest.moc"
