// The template picker: which cards fit how many captures, the guide title
// field, and what Create, Cancel, Return and Escape do.

#include "library/TemplateCard.h"
#include "library/TemplatePicker.h"
#include "support/LibraryFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace pictova;
using pictova::testing::LibraryFixture;

// Drives a TemplatePicker with chosen capture ids and watches its three outputs: the close
// callback, the templateMade signal and the documents in the library. The number of ids alone
// decides which cards are valid and whether Create is enabled, so the card tests use random ids.
// Building needs captures that are really stored, so the creation test stores its own first. A
// successful create() builds a document, emits its id through templateMade and runs the close
// callback. The declaration below lets a Template be carried in a QVariant.
Q_DECLARE_METATYPE(pictova::Template)

class TemplatePickerTest : public QObject {
    Q_OBJECT

    static QList<QUuid> someIds(int n) {
        // Random ids belong to no stored capture. They are enough where just the count matters,
        // and they also provide the case where there is nothing to build from.
        QList<QUuid> ids;
        for (int i = 0; i < n; ++i) ids.append(QUuid::createUuid());
        return ids;
    }

private Q_SLOTS:
    void cardsForCounts_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("lines");  // one per card, in template order; "~" marks a faded card
        QTest::newRow("none") << 0
                              << "~Needs 1 captures|~Needs 1 captures|~Needs 1 captures|~Needs 1 captures|~Needs 2 captures";
        QTest::newRow("one") << 1
                             << "Pictures in one row|Pictures in one column|Rows of two or three|"
                                "Title, numbered steps and a caption for each|~Needs 2 captures";
        // Two is the one count in this table at which the last card is valid, so here no line
        // carries the "~".
        QTest::newRow("two") << 2
                             << "Pictures in one row|Pictures in one column|Rows of two or three|"
                                "Title, numbered steps and a caption for each|Two pictures, labeled";
        QTest::newRow("three") << 3
                               << "Pictures in one row|Pictures in one column|Rows of two or three|"
                                  "Title, numbered steps and a caption for each|~Needs 2 captures";
        // 24 is the inclusive upper limit for the first four cards; the next row steps just past
        // it.
        QTest::newRow("twenty-four") << 24
                                     << "Pictures in one row|Pictures in one column|Rows of two or three|"
                                        "Title, numbered steps and a caption for each|~Needs 2 captures";
        // The last card keeps its "Needs 2" line here instead of the maximum, because it takes
        // exactly two captures.
        QTest::newRow("twenty-five") << 25
                                     << "~Takes at most 24 captures|~Takes at most 24 captures|~Takes at most 24 "
                                        "captures|~Takes at most 24 captures|~Needs 2 captures";
    }
    void cardsForCounts() {
        QFETCH(int, count);
        QFETCH(QString, lines);
        LibraryFixture f;
        TemplatePicker picker(f.lib(), someIds(count), [] {});
        QStringList got;
        for (Template t : Templates::allCases()) {
            const TemplateCard* card = picker.card(t);
            got.append((card->isValid() ? QString() : QStringLiteral("~")) + card->line());
            // The card and the static accepts() must agree, so a rule changed in one place and not
            // the other fails here.
            QCOMPARE(card->isValid(), TemplatePicker::accepts(t, count));
        }
        QCOMPARE(got.join('|'), lines);
        // The step guide starts chosen; Create works only when it fits.
        QCOMPARE(picker.choice(), Template::stepGuide);
        // The initial choice does not move to a card that fits: with 0 or 25 captures it is still
        // the step guide, and the button is disabled instead.
        QCOMPARE(picker.createButton()->isEnabled(), count >= 1 && count <= 24);
    }

    void countLine() {
        // The singular is used for 1 alone; 0 takes the plural.
        QCOMPARE(TemplatePicker::countText(1), QStringLiteral("1 capture selected"));
        QCOMPARE(TemplatePicker::countText(0), QStringLiteral("0 captures selected"));
        QCOMPARE(TemplatePicker::countText(3), QStringLiteral("3 captures selected"));
    }

    void choosingCardsAndTheTitleField() {
        LibraryFixture f;
        TemplatePicker picker(f.lib(), someIds(3), [] {});
        // isVisible() is false for a child of a hidden parent, so the picker has to be shown
        // before the title field can be checked.
        picker.show();
        QVERIFY(picker.titleField()->isVisible());
        // The trailing spaces are deliberate: the text must come back untrimmed after the field
        // has been hidden and shown again.
        picker.titleField()->setText("Set up  ");
        QTest::mouseClick(picker.card(Template::grid), Qt::LeftButton);
        QCOMPARE(picker.choice(), Template::grid);
        QVERIFY(!picker.titleField()->isVisible());
        QVERIFY(picker.card(Template::grid)->isChosen());
        QVERIFY(!picker.card(Template::stepGuide)->isChosen());
        // A faded card takes no tap.
        QTest::mouseClick(picker.card(Template::beforeAfter), Qt::LeftButton);
        // Three captures do not suit the before/after card, so the click leaves the earlier choice
        // in place.
        QCOMPARE(picker.choice(), Template::grid);
        picker.choose(Template::stepGuide);
        QVERIFY(picker.titleField()->isVisible());
        QCOMPARE(picker.title(), QStringLiteral("Set up  "));
    }

    // With 25 captures nothing fits until... nothing: only Cancel ends it.
    void returnOnlyWhileCreateIsEnabled() {
        LibraryFixture f;
        int closed = 0;
        TemplatePicker picker(f.lib(), someIds(25), [&] { ++closed; });
        // Sent to the picker itself, not the title field. 25 is one over the limit, so Create is
        // disabled and Return must neither build nor close.
        QTest::keyClick(&picker, Qt::Key_Return);
        QCOMPARE(closed, 0);
        QTest::keyClick(&picker, Qt::Key_Escape);
        QCOMPARE(closed, 1);
        QCOMPARE(f.lib().docs().size(), 0);
    }

    void createBuildsAndOpens() {
        LibraryFixture f;
        const QDateTime t(QDate(2026, 3, 10), QTime(9, 0));
        // Real captures with images of different sizes, taken a minute apart, give the template
        // something to build from.
        const QUuid a = f.store(LibraryFixture::doc("a", t), Qt::red, QSize(300, 200)).id;
        const QUuid b = f.store(LibraryFixture::doc("b", t.addSecs(60)), Qt::blue, QSize(600, 400)).id;
        QList<QUuid> opened;
        // The lambdas below hold opened and closed by reference, so both are declared before the
        // pickers and outlive them.
        int closed = 0;
        TemplatePicker picker(f.lib(), {a, b}, [&] { ++closed; });
        connect(&picker, &TemplatePicker::templateMade, this, [&](const QUuid& id) { opened.append(id); });
        picker.show();
        QTest::keyClick(picker.titleField(), Qt::Key_Return);  // Return in the field creates
        QCOMPARE(closed, 1);
        QCOMPARE(opened.size(), 1);
        // doc() returns an optional; the QVERIFY after it ends the test before an empty one could
        // be dereferenced.
        const std::optional<CaptureDoc> made = f.lib().doc(opened.first());
        QVERIFY(made);
        QCOMPARE(made->kind, QStringLiteral("Template"));
        QCOMPARE(made->title, QStringLiteral("Step-by-step guide"));
        // The title field was left untouched, so the guide's heading falls back to this text. The
        // heading is the first annotation and is separate from the document's own title, which
        // names the template.
        QCOMPARE(made->annotations.first().text, QStringLiteral("How to…"));

        // Before / after with the title typed: the title is not used.
        TemplatePicker second(f.lib(), {a, b}, [&] { ++closed; });
        connect(&second, &TemplatePicker::templateMade, this, [&](const QUuid& id) { opened.append(id); });
        second.titleField()->setText("Ignored");
        second.choose(Template::beforeAfter);
        // click() does nothing on a disabled button, so this also proves that Create is enabled
        // for two captures. The ids accumulate in opened: 2 is the total so far, and last() is the
        // new document.
        second.createButton()->click();
        QCOMPARE(opened.size(), 2);
        QCOMPARE(f.lib().doc(opened.last())->title, QStringLiteral("Before / after"));

        // A title of spaces stays as typed.
        TemplatePicker third(f.lib(), {b}, [&] { ++closed; });
        connect(&third, &TemplatePicker::templateMade, this, [&](const QUuid& id) { opened.append(id); });
        third.titleField()->setText("  ");
        // Calls create() directly with a single capture, which the step guide accepts. The two
        // spaces count as a title, so the fallback heading is not used.
        third.create();
        QCOMPARE(f.lib().doc(opened.last())->annotations.first().text, QStringLiteral("  "));
    }

    void nothingToBuildClosesQuietly() {
        LibraryFixture f;
        int opened = 0, closed = 0;
        TemplatePicker picker(f.lib(), someIds(2), [&] { ++closed; });
        connect(&picker, &TemplatePicker::templateMade, this, [&](const QUuid&) { ++opened; });
        // Two ids satisfy the count rule, but neither is in the library, so no document results.
        // The picker still closes, and templateMade stays silent.
        picker.create();
        QCOMPARE(closed, 1);
        QCOMPARE(opened, 0);
        QCOMPARE(f.lib().docs().size(), 0);

        TemplatePicker cancelled(f.lib(), someIds(2), [&] { ++closed; });
        cancelled.cancelButton()->click();
        // The counter is shared with the first picker, so 2 means that Cancel closed this one
        // exactly once.
        QCOMPARE(closed, 2);
        QCOMPARE(opened, 0);
    }
};

QTEST_MAIN(TemplatePickerTest)
#include "TemplatePickerTest.moc"
