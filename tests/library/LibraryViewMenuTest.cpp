// The context menu of a library cell, acting on a temporary library: what it
// offers for one capture and for a selection, and what each action does.

#include "app/Printing.h"
#include "library/LibraryBrowser.h"
#include "library/LibraryGridModel.h"
#include "library/LibraryView.h"
#include "library/TagPrompt.h"
#include "library/TemplatePicker.h"
#include "reading/OCR.h"
#include "support/LibraryFixture.h"
#include "../editing/support/TextPicture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace pictova;
using pictova::testing::LibraryFixture;

namespace {

// Checks a capture's context menu by building it with view.menu(), finding an entry by its label,
// triggering it and looking at what changed in the library, its files, the clipboard or the view.
// Each test makes its own fixture and view, so its captures are gone before the next one starts.
// Many tests set a selection and then ask for the menu of a capture inside or outside it, because
// that decides which captures an entry acts on. The clipboard, the working folder and the print
// dialogs belong to the whole process, so tests that rely on them set them first.
const QDateTime kStart(QDate(2026, 3, 10), QTime(9, 0));

// Compares the whole label, so the ellipsis and a doubled "&" must be spelled as in the menu.
// Returns null when nothing matches: some tests check for that, but a chained
// action(...)->trigger() needs the entry to exist.
QAction* action(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// Keeps the menu's order and turns separators into "-", so one comparison covers labels, order and
// grouping. A submenu counts as its title only.
QStringList texts(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test, except cleanup(), which it calls after each of them.
// Four stands outside that section and is built inside the tests.
class LibraryViewMenuTest : public QObject {
    Q_OBJECT

    // Four captures, oldest "1" to newest "4", each a different width.
    struct Four {
        // Tests declare their Four before the view, so the view is destroyed before the library it
        // works on.
        LibraryFixture f;
        // Copies from the time of storing: the ids stay usable after a capture has gone to the
        // Trash, but later saves don't show here.
        QList<CaptureDoc> docs;  // oldest first
        Four() {
            // The number sets title, time and width together: capture 1 is from 9:01 and 110 wide,
            // capture 4 from 9:04 and 140 wide. Tests tell exported pictures apart by these
            // widths.
            for (int i = 1; i <= 4; ++i)
                docs.append(f.store(LibraryFixture::doc(QString::number(i), kStart.addSecs(60 * i)), QColor(40 * i, 90, 160),
                                    QSize(100 + 10 * i, 80)));
        }
        QUuid id(int n) const { return docs[n - 1].id; }
        // Asks the library each time, so it sees saved changes. The capture must still be listed,
        // since the result is dereferenced; for a deleted one, tests call f.lib().doc() instead.
        CaptureDoc doc(int n) const { return *f.library->doc(id(n)); }
    };

private Q_SLOTS:
    // exportAndPrintOldestFirst installs dialogs that refer to its local variables. Resetting them
    // here, which also happens after a failed test, keeps later tests from calling them.
    void cleanup() { Printing::setDialogs({}); }

    void itemsForOneCapture() {
        Four c;
        LibraryView view(c.f.lib());
        std::unique_ptr<QMenu> m(view.menu(c.doc(2)));
        // The capture has no tags, so there is no "Remove Tag" entry;
        // removeTagTouchesOnlyTheClickedCapture covers the other case.
        QCOMPARE(texts(m.get()), (QStringList{"Open in Editor", "Copy", "Add to Favorites", "Add Tag…",
                                              "Copy Text in Picture", "-", "New from Template…", "Export as PDF…",
                                              "Print…", "Show in Files", "-", "Move to Trash"}));
        QVERIFY(action(m.get(), "Export as PDF…")->isEnabled());
        QVERIFY(action(m.get(), "Print…")->isEnabled());
    }

    // A secondary click on a capture outside a selection of three acts on it
    // alone and leaves the selection as it was.
    void unselectedCaptureActsAlone() {
        Four c;
        LibraryView view(c.f.lib());
        view.browser().setSelection({c.id(1), c.id(2), c.id(3)});
        std::unique_ptr<QMenu> m(view.menu(c.doc(4)));
        // A label without a count shows that the entry aims at one capture, although three are
        // selected.
        QVERIFY(action(m.get(), "Export as PDF…"));
        QVERIFY(action(m.get(), "Print…"));
        action(m.get(), "Move to Trash")->trigger();
        QVERIFY(!c.f.lib().doc(c.id(4)));
        QVERIFY(!QFile::exists(QDir(c.f.folder()).filePath(uuidText(c.id(4)) + ".png")));
        QCOMPARE(view.browser().selection().size(), 3);
    }

    void selectedCaptureActsOnSelection() {
        Four c;
        LibraryView view(c.f.lib());
        QList<QUuid> opened;
        connect(&view, &LibraryView::editorRequested, this, [&](const QUuid& id) { opened.append(id); });
        view.browser().setSelection({c.id(3), c.id(1), c.id(2)});
        std::unique_ptr<QMenu> m(view.menu(c.doc(1)));
        QVERIFY(action(m.get(), "Export 3 as One PDF…"));
        QVERIFY(action(m.get(), "Print 3…"));
        action(m.get(), "Open in Editor")->trigger();
        // Editors open in the order of selection, 3, 1, 2, whereas export, print and templates
        // take the captures by age.
        QCOMPARE(opened, (QList<QUuid>{c.id(3), c.id(1), c.id(2)}));

        action(m.get(), "Move to Trash")->trigger();
        QCOMPARE(c.f.lib().docs().size(), 1);
        QVERIFY(view.browser().selection().isEmpty());
        // The files went to the Trash, not away.
        const QDir trash(c.f.home.filePath("data/Trash/files"));
        // Three captures with two PNG files each make six; the name filter leaves other files out
        // of the count.
        QCOMPARE(trash.entryList({"*.png"}, QDir::Files).size(), 6);  // pictures and thumbnails
    }

    // A Trash that can't take the files: the captures stay listed and
    // selected, and the message names them.
    void trashThatFailsKeepsTheCaptures() {
        Four c;
        // The Trash's files folder lies on another file system: nothing can
        // be moved there.
        QVERIFY(QDir().mkpath(c.f.home.filePath("data/Trash/info")));
        QVERIFY(QFile::link("/proc/self", c.f.home.filePath("data/Trash/files")));
        LibraryView view(c.f.lib());
        QStringList told;
        connect(&view.browser(), &LibraryBrowser::messageShown, this, [&](const QString& text) { told << text; });
        view.browser().setSelection({c.id(3), c.id(1)});
        std::unique_ptr<QMenu> m(view.menu(c.doc(1)));
        action(m.get(), "Move to Trash")->trigger();
        QCOMPARE(c.f.lib().docs().size(), 4);
        QVERIFY(QFile::exists(QDir(c.f.folder()).filePath(uuidText(c.id(1)) + ".png")));
        QCOMPARE(view.browser().selection().size(), 2);
        QCOMPARE(view.gridModel()->rowCount(), 4);
        // Capture 1 is named first although 3 was selected first.
        QCOMPARE(told, QStringList{"Couldn't move to the Trash: 1, 3"});

        // The toolbar's Delete says the same.
        told.clear();
        // The button has no clicked capture to go by, so it works from the selection alone.
        view.browser().setSelection({c.id(2)});
        view.deleteButton()->click();
        QVERIFY(c.f.lib().doc(c.id(2)));
        QCOMPARE(told, QStringList{"Couldn't move to the Trash: 2"});
    }

    // A Trash path taken by a plain file: nothing moves anywhere, neither
    // into the working folder nor beside the library; the capture keeps all
    // its files and its cell, and the message names it.
    void plainFileForTrashLeavesEverythingInPlace() {
        Four c;
        // Stands where the Trash folder would have to be. It is written before the listings below,
        // so they include it.
        QFile blocker(c.f.home.filePath("data/Trash"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
        blocker.close();
        // Hidden and system entries count too, so a stray dot file or a broken link would also be
        // noticed.
        const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        const QStringList files = QDir(c.f.folder()).entryList(everything);
        const QStringList data = QDir(c.f.home.filePath("data")).entryList(everything);
        QTemporaryDir cwd;
        const QString previous = QDir::currentPath();
        // An empty working folder would reveal files moved to a relative path.
        QVERIFY(QDir::setCurrent(cwd.path()));
        LibraryView view(c.f.lib());
        QStringList told;
        connect(&view.browser(), &LibraryBrowser::messageShown, this, [&](const QString& text) { told << text; });
        std::unique_ptr<QMenu> m(view.menu(c.doc(2)));
        action(m.get(), "Move to Trash")->trigger();
        // Restored before the first comparison: a failed check leaves the test at once, and later
        // tests would then run in a folder that is deleted along with cwd.
        QVERIFY(QDir::setCurrent(previous));

        QCOMPARE(told, QStringList{"Couldn't move to the Trash: 2"});
        QCOMPARE(c.f.lib().docs().size(), 4);
        QCOMPARE(view.gridModel()->rowCount(), 4);
        // (The view may have made thumbnails meanwhile.)
        const QStringList after = QDir(c.f.folder()).entryList(everything);
        for (const QString& name : files) QVERIFY2(after.contains(name), qPrintable(name));
        // Makes sure the first listing really held the capture's record; without it the loop above
        // could pass on an incomplete list.
        QVERIFY(files.contains(uuidText(c.id(2)) + ".json"));
        QCOMPARE(QDir(c.f.home.filePath("data")).entryList(everything), data);
        QVERIFY(QDir(cwd.path()).entryList(everything).isEmpty());
        QFile stillThere(c.f.home.filePath("data/Trash"));
        QVERIFY(stillThere.open(QIODevice::ReadOnly));
        QCOMPARE(stillThere.readAll(), QByteArray("not a folder"));
    }

    void favouritesFollowTheClickedCapture() {
        Four c;
        // One favourite and one ordinary capture make a mixed selection, which shows whose state
        // picks the label.
        CaptureDoc fav = c.doc(1);
        fav.favorite = true;
        c.f.lib().save(fav);
        LibraryView view(c.f.lib());
        view.browser().setSelection({c.id(1), c.id(2)});

        std::unique_ptr<QMenu> m(view.menu(c.doc(2)));
        // Capture 2 isn't a favourite, so the entry says "Add", and both end up as favourites.
        // Flipping each one's state would have turned capture 1 off.
        action(m.get(), "Add to Favorites")->trigger();
        QVERIFY(c.doc(1).favorite);
        QVERIFY(c.doc(2).favorite);

        m.reset(view.menu(c.doc(1)));
        // The same selection clicked on capture 1 now offers removal and clears both.
        action(m.get(), "Remove from Favorites")->trigger();
        QVERIFY(!c.doc(1).favorite);
        QVERIFY(!c.doc(2).favorite);
        QVERIFY(!c.doc(3).favorite);
    }

    void removeTagTouchesOnlyTheClickedCapture() {
        Four c;
        for (int n : {1, 2}) {
            CaptureDoc d = c.doc(n);
            // A repeated tag and an "&" are the two awkward cases for the submenu.
            d.tags = {"R&D", "draft", "R&D"};
            c.f.lib().save(d);
        }
        LibraryView view(c.f.lib());
        view.browser().setSelection({c.id(1), c.id(2)});
        std::unique_ptr<QMenu> m(view.menu(c.doc(3)));
        // Captures 1 and 2 have tags and are selected, but the entry depends on the clicked one.
        QVERIFY(!action(m.get(), "Remove Tag"));  // the clicked one has no tags

        m.reset(view.menu(c.doc(1)));
        QAction* sub = action(m.get(), "Remove Tag");
        QVERIFY(sub && sub->menu());
        // Qt reads a single "&" in an action's text as a shortcut mark, so a literal one has to be
        // doubled. The repeated tag is listed twice.
        QCOMPARE(texts(sub->menu()), (QStringList{"R&&D", "draft", "R&&D"}));
        // Removing one of the two equal entries takes out both copies: R&D, draft, R&D becomes
        // draft.
        sub->menu()->actions().first()->trigger();
        QCOMPARE(c.doc(1).tags, QStringList{"draft"});
        QCOMPARE(c.doc(2).tags, (QStringList{"R&D", "draft", "R&D"}));
    }

    void addTagThroughThePrompt() {
        Four c;
        CaptureDoc had = c.doc(2);
        had.tags = {"review"};
        // An old time to compare with at the end, where a later one proves that the capture was
        // saved again.
        had.modified = kStart;
        c.f.lib().save(had, QImage(), false, false);
        LibraryView view(c.f.lib());
        view.browser().setSelection({c.id(1), c.id(2), c.id(3)});

        // From a capture outside the selection: the selection becomes it.
        std::unique_ptr<QMenu> m(view.menu(c.doc(4)));
        action(m.get(), "Add Tag…")->trigger();
        // Unlike "Move to Trash", this entry replaces the selection, because the prompt tags
        // whatever is selected when it is confirmed.
        QCOMPARE(view.browser().selection().toList(), QList<QUuid>{c.id(4)});
        QVERIFY(view.tagPrompt());
        view.setTagPrompt(false);
        QTRY_VERIFY(!view.tagPrompt());

        // Spaces only: nothing changes and the text stays for next time.
        view.browser().setSelection({c.id(1), c.id(2), c.id(3)});
        view.setTagPrompt(true);
        view.tagPromptDialog()->field()->setText(" \t ");
        view.tagPromptDialog()->addButton()->click();
        QCOMPARE(view.newTag(), QStringLiteral(" \t "));
        QCOMPARE(c.doc(1).tags, QStringList{});

        // The prompt closes after a blank entry too, and only once the event loop has run, hence
        // the wait.
        QTRY_VERIFY(!view.tagPrompt());
        view.setTagPrompt(true);
        QCOMPARE(view.tagPromptDialog()->field()->text(), QStringLiteral(" \t "));
        view.tagPromptDialog()->field()->setText(" review\t");
        view.tagPromptDialog()->addButton()->click();
        QVERIFY(view.newTag().isEmpty());
        // The spaces around the word are trimmed, and capture 2, which had the tag, doesn't get it
        // twice.
        for (int n : {1, 2, 3}) QCOMPARE(c.doc(n).tags, QStringList{"review"});
        QCOMPARE(c.doc(4).tags, QStringList{});
        // The one that already had it was saved all the same.
        QVERIFY(c.doc(2).modified > kStart);

        view.setNewTag("later");
        // Cancelling drops the typed text, while confirming a blank one kept it.
        view.cancelTag();
        QVERIFY(view.newTag().isEmpty());
    }

    void copyPutsTheFinishedPictureOnTheClipboard() {
        Four c;
        LibraryView view(c.f.lib());
        QGuiApplication::clipboard()->setText("before");
        std::unique_ptr<QMenu> m(view.menu(c.doc(3)));
        action(m.get(), "Copy")->trigger();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data->hasFormat("image/png"));
        QImage copied;
        QVERIFY(copied.loadFromData(data->data("image/png"), "PNG"));
        // Capture 3 is 100 + 10 * 3 = 130 wide, so this is its picture and not a neighbour's.
        QCOMPARE(copied.size(), QSize(130, 80));

        // A capture whose picture is gone copies nothing.
        QGuiApplication::clipboard()->setText("kept");
        QFile::remove(QDir(c.f.folder()).filePath(uuidText(c.id(1)) + ".png"));
        m.reset(view.menu(c.doc(1)));
        action(m.get(), "Copy")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    void copyTextInPicture() {
        LibraryFixture f;
        LibraryView view(f.lib());
        CaptureDoc blank = f.store(LibraryFixture::doc("blank", kStart), Qt::white, QSize(300, 120));
        QGuiApplication::clipboard()->setText("kept");
        // Set up before the first trigger so that no result is missed. It goes on counting, so the
        // second recognition is awaited as 2.
        QSignalSpy recognised(&view, &LibraryView::textRecognised);
        std::unique_ptr<QMenu> m(view.menu(blank));
        action(m.get(), "Copy Text in Picture")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(recognised.count(), 1, 20000);
        // The signal comes even when no text is found. This part runs before the skip, so it must
        // hold without a recognition engine as well.
        QVERIFY(recognised.first().first().toString().isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));

        if (!OCR::available()) QSKIP("no text recognition engine");
        const QImage words = testing::textPicture(640, 120, {{QPointF(20, 70), "Quarterly revenue"}}, 40);
        CaptureDoc text = LibraryFixture::doc("text", kStart.addSecs(5));
        text = f.store(text, Qt::white, words.size());
        // The fixture stores a plain coloured picture, so its file is overwritten with the text
        // picture of the same size.
        Files::writeAtomically(QDir(f.folder()).filePath(uuidText(text.id) + ".png"), *Files::encodePng(words));
        m.reset(view.menu(text));
        action(m.get(), "Copy Text in Picture")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(recognised.count(), 2, 20000);
        // One word is enough, which leaves room for a misread letter elsewhere.
        QVERIFY2(QGuiApplication::clipboard()->text().contains("revenue"), qPrintable(QGuiApplication::clipboard()->text()));
    }

    // Export and print hand the captures over oldest first, whatever order
    // they were selected in.
    void exportAndPrintOldestFirst() {
        Four c;
        QTemporaryDir out;
        QStringList proposed;
        QList<QImage> printed;
        QWidget* printWindow = nullptr;
        // Starts as the opposite of the expected value, so the check at the end also shows that
        // the print function ran.
        bool printBlocks = true;
        Printing::setDialogs({.print = [&](const QList<QImage>& pictures, QWidget* window, bool blocks) {
                                  printed = pictures;
                                  printWindow = window;
                                  printBlocks = blocks;
                              },
                              .chooseFile = [&](const QString& name) -> std::optional<QString> {
                                  proposed << name;
                                  return out.filePath(QStringLiteral("out.pdf"));
                              }});
        LibraryView view(c.f.lib());
        view.browser().setSelection({c.id(4), c.id(1), c.id(3)});
        // One of them has lost its picture: printing leaves it out.
        QFile::remove(QDir(c.f.folder()).filePath(uuidText(c.id(3)) + ".png"));
        std::unique_ptr<QMenu> m(view.menu(c.doc(4)));
        // The label counts the three selected captures, though only two of them still have a
        // picture to export.
        action(m.get(), "Export 3 as One PDF…")->trigger();
        QCOMPARE(proposed, QStringList{QStringLiteral("Pictova captures.pdf")});
        QPdfDocument pdf;
        QCOMPARE(pdf.load(out.filePath(QStringLiteral("out.pdf"))), QPdfDocument::Error::None);
        QCOMPARE(pdf.pageCount(), 2);
        // Pages follow the age of the captures: 1 is 110 wide and comes first, 4 is 140 wide and
        // comes second.
        QCOMPARE(pdf.pagePointSize(0).width(), 110 * Printing::standardPointsPerPixel);
        QCOMPARE(pdf.pagePointSize(1).width(), 140 * Printing::standardPointsPerPixel);
        action(m.get(), "Print 3…")->trigger();
        QCOMPARE(printed.size(), 2);
        QCOMPARE(printed[0].width(), 110);
        QCOMPARE(printed[1].width(), 140);
        // Printed above the library, blocking no window.
        QCOMPARE(printWindow, view.window());
        QVERIFY(!printBlocks);
    }

    void newFromTemplateTakesTheTargets() {
        Four c;
        LibraryView view(c.f.lib());
        view.browser().setSelection({c.id(1), c.id(2)});
        std::unique_ptr<QMenu> m(view.menu(c.doc(3)));
        action(m.get(), "New from Template…")->trigger();
        QVERIFY(view.templateSheet());
        QCOMPARE(view.templatePicker()->ids(), QList<QUuid>{c.id(3)});
        view.templatePicker()->cancel();
        QTRY_VERIFY(!view.templateSheet());

        view.browser().setSelection({c.id(4), c.id(2)});
        m.reset(view.menu(c.doc(4)));
        action(m.get(), "New from Template…")->trigger();
        // Selected as 4, 2 but handed over as 2, 4, oldest first.
        QCOMPARE(view.templatePicker()->ids(), (QList<QUuid>{c.id(2), c.id(4)}));
    }

    void showInFilesNamesTheStoredPicture() {
        Four c;
        LibraryView view(c.f.lib());
        // Spells the name out, upper-case id without braces, instead of using uuidText(), so a
        // change to that helper would show up here.
        QCOMPARE(view.browser().storedPicturePath(c.id(2)),
                 QDir(c.f.folder()).filePath(c.id(2).toString(QUuid::WithoutBraces).toUpper() + ".png"));
    }
};

QTEST_MAIN(LibraryViewMenuTest)
#include "LibraryViewMenuTest.moc"
