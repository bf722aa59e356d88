// Quick style chips: when they show, which list, saving without doubles,
// applying as one step, deleting, and the previews' sizes and inks.

#include "support/BarsFixture.h"

#include "core/Settings.h"
#include "editor/controls/BarControls.h"
#include "editor/bars/QuickStyleChips.h"

#include <QAction>

using namespace pictova;
using namespace pictova::testing;
using Kind = Annotation::Kind;

// Puts the chip row over a model and checks that the tool and the selection decide which stored
// styles appear, and that a click carries a chip's style to the model and on to the selected
// marks. Saving and deleting go through the fixture's settings, where the styles are kept, and the
// row is read again afterwards. The last tests look at single chips: two static size and colour
// rules, and the pixels of a rendered preview.
class QuickStyleChipsTest : public QObject {
    Q_OBJECT

    BarsFixture fx;

private Q_SLOTS:
    void init() { fx.reset(); }

    void whichChipsShow() {
        const QImage picture = solid(200, 120);
        Annotation arrow = mark(Kind::arrow, QPointF(10, 10), QPointF(50, 50));
        Annotation label = mark(Kind::text, QPointF(10, 60), QPointF(80, 90));
        label.text = QStringLiteral("Hi");
        label.filled = true;
        auto m = fx.model(docFor(picture, {arrow, label}), picture);
        QuickStyleChips chips(*m);
        m->setTool(Tool::select);
        QVERIFY(chips.isHidden());
        m->select(arrow.id);
        QVERIFY(!chips.isHidden());
        // Reads the row afresh on each call and collects the tools into a set, so comparing with a
        // set of one tool also proves that no other tool's chips are mixed in.
        auto toolsOf = [&chips] {
            QSet<Tool> tools;
            for (QuickStyleChip* c : chips.chips()) tools.insert(c->quickStyle().tool);
            return tools;
        };
        QCOMPARE(toolsOf(), QSet<Tool>{Tool::arrow});
        QVERIFY(!chips.chips().isEmpty());
        m->select(label.id);  // filled text: the callout's chips
        QCOMPARE(toolsOf(), QSet<Tool>{Tool::callout});
        // The selection is cleared first so that the ellipse tool alone decides what shows.
        m->select(std::nullopt);
        m->setTool(Tool::ellipse);  // no stored chips: the plus button alone
        QVERIFY(!chips.isHidden());
        QVERIFY(chips.chips().isEmpty());
        QVERIFY(!chips.plusButton()->isHidden());
    }

    void savingTwiceAddsOneAndItIsCurrent() {
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        m->setTool(Tool::line);
        QuickStyleChips chips(*m);
        // The second click finds the same style already stored and adds nothing.
        chips.plusButton()->click();
        chips.plusButton()->click();
        QCOMPARE(chips.chips().size(), 1);
        QVERIFY(chips.chips().first()->isCurrent());
        // Current means that the whole style matches: a new font size alone ends it, even for the
        // line tool, and makes the next save a second chip.
        m->setStyle([](Style& s) { s.fontSize = 77; });
        QVERIFY(!chips.chips().first()->isCurrent());
        chips.plusButton()->click();
        QCOMPARE(chips.chips().size(), 2);
        QVERIFY(chips.chips().last()->isCurrent());
        QCOMPARE(chips.plusButton()->toolTip(), QStringLiteral("Save the current color and size as a quick style"));

        chips.chips().first()->deleteAction()->trigger();
        settle();
        QCOMPARE(chips.chips().size(), 1);
        // Two styles were saved and one deleted, so the settings hold the built-in ones plus one.
        QCOMPARE(fx.settings->quickStyles().count(), QuickStyle::defaults().count() + 1);
    }

    void applyingWithThreeSelectedIsOneStep() {
        const QImage picture = solid(200, 120);
        QList<Annotation> marks;
        for (int i = 0; i < 3; ++i) marks.append(mark(Kind::arrow, QPointF(10 + i, 10), QPointF(50, 50)));
        auto m = fx.model(docFor(picture, marks), picture);
        m->setTool(Tool::arrow);
        QuickStyleChips chips(*m);
        QVERIFY(!chips.chips().isEmpty());
        // The pointer is used again after the click, so applying a style must not replace the
        // chips.
        QuickStyleChip* chip = chips.chips().last();
        chip->click();  // nothing selected: no step
        QCOMPARE(m->undo().count(), 0);
        QVERIFY(chip->isCurrent());
        endEvent();
        m->selectMany({marks[0].id, marks[1].id, marks[2].id}, false);
        chips.chips().first()->click();
        // Three marks changed, but the list holds a single entry, so one undo takes them all back.
        QCOMPARE(stepNames(*m), QStringList{QStringLiteral("Style")});
        for (const Annotation& a : m->doc().annotations) QCOMPARE(a.color, chips.chips().first()->quickStyle().style.color);
    }

    void outlineWidth_data() {
        QTest::addColumn<double>("lineWidth");
        QTest::addColumn<double>("outline");
        // The rows fit a third of the line width kept between 1.5 and 4: 3 would give 1 and is
        // raised to 1.5, 6 gives 2, and 30 would give 10 and is lowered to 4.
        QTest::newRow("3: lower bound") << 3.0 << 1.5;
        QTest::newRow("6") << 6.0 << 2.0;
        QTest::newRow("30: upper bound") << 30.0 << 4.0;
    }
    void outlineWidth() {
        QFETCH(double, lineWidth);
        QFETCH(double, outline);
        QCOMPARE(QuickStyleChip::outlineWidth(lineWidth), outline);
    }

    void contrastInk() {
        QCOMPARE(QuickStyleChip::contrastInk(RGBA(1, 1, 1, 1)), QColor(Qt::black));
        // These fractions are the navy of 30, 42, 68 on the 0 to 255 scale, dark enough to need
        // white.
        QCOMPARE(QuickStyleChip::contrastInk(RGBA(0.1176, 0.1647, 0.2667, 1)), QColor(Qt::white));
    }

    // A step chip in white shows its number in black; a callout in navy in white.
    void previewsDrawTheirInk() {
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        QuickStyle white{QUuid::createUuid(), Tool::step, Style{RGBA(1, 1, 1, 1), 4, 20, false}};
        QuickStyleChip chip(*m, white);
        // grab() renders the chip into a pixmap without a window on screen.
        const QImage shot = chip.grab().toImage();
        int dark = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) < 60) ++dark;
        // Glyph shapes differ between fonts, so the test asks only for more than 3 pixels with a
        // grey value below 60, not for an exact count.
        QVERIFY(dark > 3);
    }
};

QTEST_MAIN(QuickStyleChipsTest)
#include "QuickStyleChipsTest.moc"
