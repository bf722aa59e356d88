// The table of what each mark kind has, held against what drawing a mark of
// the kind does: the style bar offers a field only where it changes the mark
// and hides the font size and the Fill box only where they change nothing,
// and the marks said to see solid ones show them, in the stated order.

#include "model/MarkTraits.h"
#include "model/Renderer.h"
#include "model/Stamps.h"

#include "support/Pictures.h"

#include <QPainter>
#include <QTest>

using namespace pictova;
using namespace pictova::test;
using Kind = Annotation::Kind;

Q_DECLARE_METATYPE(pictova::Annotation::Kind)

namespace {

// A mark of the kind across the middle of a 200 x 200 picture.
Annotation sample(Kind kind) {
    Annotation a;
    a.kind = kind;
    a.start = QPointF(60, 60);
    a.end = QPointF(140, 140);
    a.color = RGBA::bytes(255, 59, 48);
    a.lineWidth = 4;
    a.fontSize = 24;
    a.number = 3;
    switch (kind) {
    case Kind::pen:
    case Kind::erase: a.points = {QPointF(60, 60), QPointF(100, 120), QPointF(140, 140)}; break;
    case Kind::text: a.text = QStringLiteral("Ab"); break;
    case Kind::stamp: a.text = Stamps::builtIn().first().refs.first(); break;
    case Kind::patch: a.points = {QPointF(20, 0)}; break;
    case Kind::fill:
        a.start = QPointF(100, 100);
        a.lineWidth = 12;
        break;
    default: break;
    }
    return a;
}

// An opaque filled box over the middle, where fills and lenses read.
Annotation solidBox() {
    Annotation a = sample(Kind::rect);
    a.start = QPointF(90, 90);
    a.end = QPointF(110, 110);
    a.filled = true;
    a.color = RGBA::bytes(10, 132, 255);
    return a;
}

QImage render(const Annotation& a, const QList<Annotation>& solids = {}) {
    static const QImage base = coded(200, 200);
    static const std::optional<QImage> pixelated = Renderer::pixelated(base);
    QImage canvas = base.copy();
    QPainter p(&canvas);
    Renderer::draw(a, base, pixelated, {a.box()}, p, solids);
    p.end();
    return canvas;
}

}  // namespace

class MarkTraitsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void traitsMatchDrawing_data() {
        QTest::addColumn<Kind>("kind");
        for (Kind k : Annotation::allKinds()) QTest::newRow(qPrintable(Annotation::kindName(k))) << k;
    }

    void traitsMatchDrawing() {
        QFETCH(Kind, kind);
        const MarkTraits& traits = traitsOf(kind);
        const Annotation a = sample(kind);
        const QImage plain = render(a);

        if (traits.lineWidth) {
            Annotation wider = a;
            wider.lineWidth = 14;
            QVERIFY(render(wider) != plain);
        }
        Annotation bigger = a;
        bigger.fontSize = 48;
        QCOMPARE(render(bigger) != plain, traits.fontSize);
        Annotation filled = a;
        filled.filled = !a.filled;
        QCOMPARE(render(filled) != plain, traits.fill != MarkFill::none);

        // A solid box drawn before the mark, then after it.
        QVERIFY(Renderer::isSolid(solidBox()));
        const QList<Annotation> boxFirst{solidBox(), a}, boxLast{a, solidBox()};
        QCOMPARE(render(a, Renderer::solidsSeenBy(boxFirst, 1)) != plain, traits.sees != MarkSees::nothing);
        QCOMPARE(render(a, Renderer::solidsSeenBy(boxLast, 0)) != plain, traits.sees == MarkSees::all);
    }
};

QTEST_MAIN(MarkTraitsTest)
#include "MarkTraitsTest.moc"
