// Which captures the library browser shows for a filter and a search, how
// clicks change the selection, and the order several captures are handed on.

#include "library/LibraryBrowser.h"
#include "support/LibraryFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace pictova;
using pictova::testing::LibraryFixture;

// Lets a filter be a column of the test data table, as filters_data and QFETCH need.
Q_DECLARE_METATYPE(pictova::LibraryFilter)

namespace {

// Noon, local time: an hour either way stays on the same day.
const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0));

}  // namespace

class LibraryBrowserTest : public QObject {
    Q_OBJECT

    // Stored oldest first, so the library lists them newest first:
    // Today, Edge+1, Edge, Old.
    void fillForFilters(LibraryFixture& f) {
        // Serves three rows: the kind for templates, the age for captures outside the week, and
        // the capital "Release", which must be kept apart from the lower-case tag of Edge.
        CaptureDoc old = LibraryFixture::doc("Old", kNow.addDays(-30), "Terminal", {"Release"});
        old.kind = "Template";
        f.store(old);
        // 604800 seconds are 7 days of 86400, so Edge lies exactly on the limit of the week and
        // Edge+1 one second inside it.
        f.store(LibraryFixture::doc("Edge", kNow.addSecs(-604800), "Safari", {"release"}));
        CaptureDoc edge1 = LibraryFixture::doc("Edge+1", kNow.addSecs(-604799), "safari");
        edge1.favorite = true;
        f.store(edge1);
        // 13 hours before noon is 23:00 on the day before. That is less than 24 hours ago, so a
        // filter for the last 24 hours in place of the calendar day would wrongly include it.
        CaptureDoc yesterday = LibraryFixture::doc("Yesterday", kNow.addSecs(-13 * 3600), "Mail");
        f.store(yesterday);
        CaptureDoc today = LibraryFixture::doc("Today", kNow.addSecs(-3600), "Safari", {"docs"});
        today.kind = "Window";
        f.store(today);
    }

private Q_SLOTS:
    // The expected lists are in the order shown, newest first, so each row checks the order along
    // with the filter. Edge and Edge+1 differ in the case of their application name too, which is
    // why the "Safari" row leaves Edge+1 out.
    void filters_data() {
        QTest::addColumn<LibraryFilter>("filter");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all") << LibraryFilter::all() << QStringList{"Today", "Yesterday", "Edge+1", "Edge", "Old"};
        QTest::newRow("favorites") << LibraryFilter::favorites() << QStringList{"Edge+1"};
        QTest::newRow("today: the local calendar day") << LibraryFilter::today() << QStringList{"Today"};
        QTest::newRow("week: exactly 7 days ago is out")
            << LibraryFilter::week() << QStringList{"Today", "Yesterday", "Edge+1"};
        QTest::newRow("app: exact case") << LibraryFilter::app("Safari") << QStringList{"Today", "Edge"};
        QTest::newRow("tag: capital payload misses lower-case tag")
            << LibraryFilter::tag("Release") << QStringList{"Old"};
        QTest::newRow("templates") << LibraryFilter::templates() << QStringList{"Old"};
        QTest::newRow("unknown app") << LibraryFilter::app("Finder") << QStringList{};
    }
    void filters() {
        QFETCH(LibraryFilter, filter);
        QFETCH(QStringList, shown);
        LibraryFixture f;
        fillForFilters(f);
        LibraryBrowser browser(f.lib());
        // Fixes the present to noon on a set day. With the real clock, the today and week rows
        // would depend on when the test runs.
        browser.setClock([] { return kNow; });
        browser.setFilter(filter);
        QCOMPARE(LibraryFixture::titles(browser.shown()), shown);
    }

    // The captures are made so that most words occur in one field of one capture, and a row that
    // fails points to the field that was not searched. "safari" is the exception: it is the
    // application of Mixed and the title of another capture, so both appear.
    void search_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{"Scan", "Mixed", "Marked", "Described", "safari notes"};
        QTest::newRow("empty") << "" << all;
        QTest::newRow("spaces only") << "   " << all;
        QTest::newRow("app in capitals, padded") << "  SAFARI \t" << QStringList{"Mixed", "safari notes"};
        QTest::newRow("title") << "notes" << QStringList{"safari notes"};
        QTest::newRow("application") << "mail" << QStringList{"safari notes"};
        QTest::newRow("tag") << "draft" << QStringList{"Mixed"};
        QTest::newRow("recognised text") << "invoice" << QStringList{"Scan"};
        QTest::newRow("description") << "diagram" << QStringList{"Described"};
        QTest::newRow("only in a mark's text") << "checkout" << QStringList{"Marked"};
        // The scan holds "invoice" followed by a space, so the search fails only because its line
        // break is kept. If that were trimmed, Scan would be found.
        QTest::newRow("line break is not trimmed") << "invoice\n" << QStringList{};
        QTest::newRow("no folding of accents") << "ecran" << QStringList{};
        QTest::newRow("capital accented letters") << "ÉCRAN" << QStringList{"Described"};
        // One capture has the application "Mail" and the title "safari notes". Joining the fields
        // with nothing between them would produce this word and a false match.
        QTest::newRow("no match across fields") << "mailsafari" << QStringList{};
    }
    void search() {
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        LibraryFixture f;
        f.store(LibraryFixture::doc("safari notes", kNow.addSecs(-50), "Mail"));
        CaptureDoc described = LibraryFixture::doc("Described", kNow.addSecs(-40));
        described.altText = "A diagram of the Écran settings";
        f.store(described);
        CaptureDoc marked = LibraryFixture::doc("Marked", kNow.addSecs(-30));
        Annotation label;
        label.kind = Annotation::Kind::text;
        label.text = "Click Checkout";
        // The first mark has no text, so the search must go on past it to find the label.
        marked.annotations = {Annotation(), label};
        f.store(marked);
        f.store(LibraryFixture::doc("Mixed", kNow.addSecs(-20), "SaFaRi", {"Draft"}));
        CaptureDoc scan = LibraryFixture::doc("Scan", kNow.addSecs(-10));
        scan.text = "Total\nInvoice 42";
        f.store(scan);

        LibraryBrowser browser(f.lib());
        browser.setSearch(search);
        QCOMPARE(LibraryFixture::titles(browser.shown()), shown);
        // Asking again gives the same answer from the kept lower-cased texts.
        QCOMPARE(LibraryFixture::titles(browser.shown()), shown);
    }

    // A capture whose text changes is searched by its new text at once.
    void searchFollowsEdits() {
        LibraryFixture f;
        CaptureDoc d = f.store(LibraryFixture::doc("Shot", kNow, "Mail", {"alpha"}));
        LibraryBrowser browser(f.lib());
        // The spy is attached before the first search so that it counts that change as well as the
        // one caused by the save.
        QSignalSpy shownChanged(&browser, &LibraryBrowser::shownChanged);
        browser.setSearch("beta");
        QVERIFY(browser.shown().isEmpty());
        d.tags.append("beta");
        // The search is not set again after this: the save alone must make the browser drop its
        // kept text for the capture and look anew.
        f.lib().save(d);
        QCOMPARE(LibraryFixture::titles(browser.shown()), QStringList{"Shot"});
        // At least one signal for the new search and one for the edit. More are accepted, as the
        // test doesn't fix how many a save gives.
        QVERIFY(shownChanged.count() >= 2);
        // Only the padding changed: the result can't have.
        const int before = shownChanged.count();
        browser.setSearch("beta  ");
        QCOMPARE(shownChanged.count(), before);
    }

    // The captures are shown as A B C D E. The selection remembers the order in which captures
    // were added, and its first member is the anchor for Shift. In "+A ^E _C" the anchor is still
    // A, not the E clicked last, so the range A to C adds B and C behind A and E: "AEBC". In "+C
    // _E _A" the range from C to A adds A and B, giving "CDEAB".
    void taps_data() {
        QTest::addColumn<QString>("steps");     // "+C" plain, "^C" Ctrl, "_C" Shift, "%C" Ctrl+Shift, "?c" search
        QTest::addColumn<QString>("selected");  // in the set's order
        QTest::newRow("plain click selects only it") << "+A +C" << "C";
        QTest::newRow("ctrl toggles") << "+A ^C ^A" << "C";
        QTest::newRow("shift with nothing selected") << "_D" << "D";
        QTest::newRow("shift extends from the anchor") << "+C _E" << "CDE";
        QTest::newRow("further shift extends from the first") << "+C _E _A" << "CDEAB";
        QTest::newRow("shift keeps what lies outside") << "+A ^E _C" << "AEBC";
        QTest::newRow("ctrl-shift deselects") << "+B ^C %B" << "C";
        // The search hides A, so no range can start from it. The Shift click then acts as a plain
        // one, and A is dropped from the selection.
        QTest::newRow("hidden anchor: plain click") << "+A ?c _C" << "C";
        QTest::newRow("search keeps hidden ones selected") << "+A ^B ?c" << "AB";
    }
    void taps() {
        QFETCH(QString, steps);
        QFETCH(QString, selected);
        LibraryFixture f;
        QHash<QChar, QUuid> ids;
        for (QChar c : QStringLiteral("EDCBA"))  // stored oldest first: A is the newest
            ids.insert(c, f.store(LibraryFixture::doc(QStringLiteral("Shot ") + c, kNow.addSecs(-int(c.unicode())))).id);
        // The reverse map turns selected ids back into letters, so that a failure prints a
        // readable string.
        QHash<QUuid, QChar> names;
        for (auto it = ids.cbegin(); it != ids.cend(); ++it) names.insert(it.value(), it.key());

        LibraryBrowser browser(f.lib());
        for (const QString& step : steps.split(' ')) {
            // A search step takes the rest of the word as its text. The titles are "Shot A" to
            // "Shot E", so "c" leaves just C on show.
            if (step[0] == '?') {
                browser.setSearch(step.mid(1));
                continue;
            }
            // A step starting with "+" matches none of the tests below and keeps the empty
            // modifiers of a plain click.
            Qt::KeyboardModifiers m;
            if (step[0] == '^') m = Qt::ControlModifier;
            if (step[0] == '_') m = Qt::ShiftModifier;
            if (step[0] == '%') m = Qt::ControlModifier | Qt::ShiftModifier;
            browser.tap(ids[step[1]], m);
        }
        QString got;
        for (const QUuid& id : browser.selection().toList()) got += names[id];
        QCOMPARE(got, selected);
    }

    void orderedIDsAreOldestFirst() {
        LibraryFixture f;
        const QUuid oldest = f.store(LibraryFixture::doc("1", kNow.addSecs(-30))).id;
        const QUuid middle = f.store(LibraryFixture::doc("2", kNow.addSecs(-20))).id;
        const QUuid newest = f.store(LibraryFixture::doc("3", kNow.addSecs(-10))).id;
        LibraryBrowser browser(f.lib());
        QCOMPARE(browser.orderedIDs({newest, oldest}), (QList<QUuid>{oldest, newest}));
        // An id the library doesn't hold is left out of the result without disturbing the order of
        // the others.
        QCOMPARE(browser.orderedIDs({newest, QUuid::createUuid(), middle}), (QList<QUuid>{middle, newest}));
        browser.setSelection({newest, middle, oldest});
        // Deleting a selected capture must also take it out of what is handed on: of three
        // selected, the oldest and the newest remain.
        f.lib().deleteDocs({middle});
        QCOMPARE(browser.orderedSelection(), (QList<QUuid>{oldest, newest}));
    }

    // Hidden captures stay selected; menus act on the selection only when the
    // clicked capture is part of it.
    void selectionSurvivesFiltersAndGivesTargets() {
        LibraryFixture f;
        CaptureDoc fav = LibraryFixture::doc("Fav", kNow.addSecs(-20));
        fav.favorite = true;
        const QUuid a = f.store(fav).id;
        const QUuid b = f.store(LibraryFixture::doc("Plain", kNow.addSecs(-10))).id;
        const QUuid c = f.store(LibraryFixture::doc("Other", kNow)).id;
        LibraryBrowser browser(f.lib());
        // Selected newest first on purpose. The checks below expect this same order, so targets
        // keeps the order of the selection and doesn't sort by age as orderedIDs does.
        browser.setSelection({b, a});
        browser.setFilter(LibraryFilter::favorites());
        QCOMPARE(browser.selection().toList(), (QList<QUuid>{b, a}));
        // The plain capture is hidden by the favorites filter and is still a target, because the
        // clicked one belongs to the same selection.
        QCOMPARE(browser.targets(a), (QList<QUuid>{b, a}));
        // This capture isn't selected, so it is the only target and the selection is left out.
        QCOMPARE(browser.targets(c), QList<QUuid>{c});
    }

    void queryTrimsSpacesAndTabsOnly() {
        QCOMPARE(LibraryBrowser::query(" \tSafari\t "), QStringLiteral("safari"));
        // The outer characters are line breaks, which stop the trimming at both ends. The space
        // before the last one therefore stays, while the letters are still lower-cased.
        QCOMPARE(LibraryBrowser::query("\nSafari \n"), QStringLiteral("\nsafari \n"));
        QCOMPARE(LibraryBrowser::trimBlanks(" a b\t"), QStringLiteral("a b"));
    }
};

QTEST_MAIN(LibraryBrowserTest)
#include "LibraryBrowserTest.moc"
