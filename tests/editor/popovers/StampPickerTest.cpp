// The stamp picker: its sections, choosing with and without a selection,
// the user's own stamps added and removed in a temporary folder, and the
// stamp the button shows.

#include "support/BarsFixture.h"

#include "core/Settings.h"
#include "editor/popovers/StampPicker.h"

#include <QAction>
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include "model/StampPictures.h"

using namespace pictova;
using namespace pictova::testing;
using Kind = Annotation::Kind;

namespace {

// Keeps the order of the cells, so comparing the result with a list checks the sequence as well as
// the members.
QStringList refsOf(const QList<StampCell*>& cells) {
    QStringList refs;
    for (StampCell* c : cells) refs.append(c->ref());
    return refs;
}

// Returns the path so that a picture can be written right inside a list of files; the file format
// follows from the path's suffix.
QString writePicture(const QString& path, QColor colour) {
    QImage img(24, 24, QImage::Format_ARGB32);
    img.fill(colour);
    img.save(path);
    return path;
}

}  // namespace

// Tests of the panel alone build a StampPicker with a callback in place of a popover to close;
// tests of opening, holding and closing go through StampPickerButton. Three things outlive a
// single test and have to be put back: the files in the fixture's stamps folder, the static file
// picker hook and the environment variables.
class StampPickerTest : public QObject {
    Q_OBJECT

    BarsFixture fx;
    QTemporaryDir dataHome;  // removed stamps go to a Trash of the test's own

private Q_SLOTS:
    // Runs once, before the first test. The variable belongs to the whole process, so a test that
    // points it elsewhere must restore it.
    void initTestCase() { qputenv("XDG_DATA_HOME", dataHome.path().toUtf8()); }
    void init() {
        fx.reset();
        // Several tests count the cells of "My stamps" or the files behind them, so a picture left
        // by an earlier test would change their numbers.
        for (const QString& f : QDir(fx.stamps.path()).entryList(QDir::Files)) QFile::remove(fx.stamps.filePath(f));
    }
    // The hook is static, and some tests install lambdas that hold references to their own locals.
    // QtTest calls cleanup() after a failed test too, so no such lambda stays installed once its
    // locals are gone.
    void cleanup() { StampPicker::setFilePicker({}); }

    void sectionsAndRecent() {
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        StampPicker picker(*m, [] {});
        QStringList titles{QStringLiteral("Status"), QStringLiteral("Cursors & clicks"), QStringLiteral("Arrows & keys"),
                           QStringLiteral("Emoji"), QStringLiteral("My stamps")};
        QCOMPARE(picker.sectionTitles(), titles);
        // "My stamps" keeps its title while it has no cells, whereas "Recent" gets a title only
        // after the first choice.
        QVERIFY(picker.cells(QStringLiteral("My stamps")).isEmpty());
        const QString ref = Stamps::builtIn()[1].refs[2];
        picker.choose(ref);
        titles.prepend(QStringLiteral("Recent"));
        QCOMPARE(picker.sectionTitles(), titles);
        QCOMPARE(refsOf(picker.cells(QStringLiteral("Recent"))), QStringList{ref});
        // The current stamp is tinted in both places; built-in cells can't be removed.
        int current = 0;
        for (const QString& t : picker.sectionTitles())
            for (StampCell* c : picker.cells(t)) {
                current += c->isCurrent();
                QVERIFY(!c->removeAction());
            }
        // The chosen stamp has one cell under "Recent" and one in its own section, and each adds
        // 1.
        QCOMPARE(current, 2);
    }

    // Every cell shows its stamp in the style colour.
    void cellsShowTheirStamps() {
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        m->setStyle([](Style& s) { s.color = RGBA(1, 0, 0, 1); });
        StampPicker picker(*m, [] {});
        for (const QString& title : {QStringLiteral("Status"), QStringLiteral("Emoji")}) {
            StampCell* cell = picker.cells(title).first();
            const QImage shot = cell->grab().toImage();
            // A pixel at the left edge, outside the square sampled below, gives the bare tile
            // colour to compare with.
            const QColor tile = shot.pixelColor(1, 20);
            int inked = 0;
            for (int y = 8; y < 32; ++y)
                for (int x = 8; x < 32; ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    // Adds up the differences of the three channels, so slight shading does not
                    // count. On a tile of (240, 240, 240), a pixel of (230, 230, 230) gives 30 and
                    // is skipped, while pure red gives 15 + 240 + 240 = 495 and counts.
                    if (std::abs(c.red() - tile.red()) + std::abs(c.green() - tile.green()) + std::abs(c.blue() - tile.blue()) > 60)
                        ++inked;
                }
            // The square has 24 × 24 = 576 pixels, so more than 40 is about 7 percent: enough for
            // a thin symbol, but not for an empty tile. The title tells which section failed.
            QVERIFY2(inked > 40, qPrintable(title));
        }
    }

    // The user's pictures are read for the picker's tiles off the main
    // thread: painting the picker never waits for a file, and each tile
    // shows its picture once it is read.
    void ownStampTilesAreReadInTheBackground() {
        // Far larger than a tile, so the width check at the end can tell a picture read at tile
        // size from one kept whole.
        QImage big(3000, 3000, QImage::Format_RGB32);
        big.fill(QColor(0, 160, 0));
        QVERIFY(big.save(fx.stamps.filePath(QStringLiteral("big.png"))));
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        // Every worker of the shared pool is held until the first paint is done.
        QThreadPool* pool = QThreadPool::globalInstance();
        // Starts with no permits, so every acquire() blocks. The workers use it by reference,
        // which is why it must outlive them.
        QSemaphore held;
        // One blocked job for each thread the pool may run: with a limit of 8, eight jobs fill it
        // and a read started on the pool has to queue.
        for (int i = 0; i < pool->maxThreadCount(); ++i) pool->start([&held] { held.acquire(); });
        // Also covers a check that fails and returns early: the workers are let go and waited for
        // before the semaphore is destroyed. On the normal path this releases a second time, which
        // only leaves spare permits.
        const auto release = qScopeGuard([&] {
            held.release(pool->maxThreadCount());
            pool->waitForDone();
        });
        StampPicker picker(*m, [] {});
        const QList<StampCell*> own = picker.cells(QStringLiteral("My stamps"));
        QCOMPARE(own.size(), 1);
        const QString ref = own.first()->ref();
        const QImage first = own.first()->grab().toImage();  // paints at once, with the tile alone
        QVERIFY(!StampPictures::cached(ref, QSizeF(26, 26)));
        // The middle of the cell has the same colour as its edge, so no part of the green picture
        // has been painted yet.
        QCOMPARE(first.pixelColor(20, 20), first.pixelColor(1, 20));

        // From here the queued read can run. Releasing before the checks above would let the
        // picture arrive early and make them depend on timing.
        held.release(pool->maxThreadCount());
        QTRY_VERIFY(StampPictures::cached(ref, QSizeF(26, 26)));
        // The cell is grabbed anew on each try, since an image taken before the read finished
        // would never change.
        QTRY_COMPARE(own.first()->grab().toImage().pixelColor(20, 20), QColor(0, 160, 0));
        const std::shared_ptr<const StampPictures::Picture> read = StampPictures::cached(ref, QSizeF(26, 26));
        QVERIFY(read->raster.width() < 100);  // at the tile's size, not the picture's
    }

    // Kinds and tools travel as int, which leaves room for -1, and are cast back in the test.
    void choosing_data() {
        QTest::addColumn<int>("selectedKind");  // -1: nothing
        QTest::addColumn<int>("toolAfter");
        QTest::addColumn<QStringList>("steps");
        // The three rows are the three outcomes: with no selection the stamp tool is taken up,
        // with a stamp selected that mark changes as one step, and with another mark selected
        // neither the tool nor the document changes. The model's stamp and the recent list are
        // updated in all three.
        QTest::newRow("nothing selected") << -1 << int(Tool::stamp) << QStringList();
        QTest::newRow("stamp selected") << int(Kind::stamp) << int(Tool::select)
                                        << QStringList{QStringLiteral("Change Stamp")};
        QTest::newRow("arrow selected") << int(Kind::arrow) << int(Tool::select) << QStringList();
    }
    void choosing() {
        QFETCH(int, selectedKind);
        QFETCH(int, toolAfter);
        QFETCH(QStringList, steps);
        // With -1 the document still holds an arrow, but it is not selected, so the first row
        // differs from the third by the selection alone.
        Annotation a = mark(selectedKind >= 0 ? Kind(selectedKind) : Kind::arrow, QPointF(10, 10), QPointF(40, 40));
        if (a.kind == Kind::stamp) a.text = QStringLiteral("sf:star.fill");
        auto m = fx.model(docFor(solid(80, 60), {a}), solid(80, 60));
        m->setTool(Tool::select);
        if (selectedKind >= 0) m->select(a.id);
        int closed = 0;
        StampPicker picker(*m, [&closed] { ++closed; });
        const QString ref = Stamps::builtIn()[0].refs[3];
        // Index 3 is used here and for ref above, so the cells under "Status" must follow the
        // order of the first built-in group.
        picker.cells(QStringLiteral("Status"))[3]->click();
        QCOMPARE(m->stamp(), ref);
        QCOMPARE(closed, 1);
        QCOMPARE(m->tool(), Tool(toolAfter));
        QCOMPARE(stepNames(*m), steps);
        QCOMPARE(fx.settings->recentStamps().first(), ref);
        if (selectedKind == int(Kind::stamp)) QCOMPARE(m->doc().annotations.first().text, ref);
    }

    // The button shows a selected stamp mark's stamp; the panel tints the current one.
    void buttonShowsTheSelectedStamp() {
        Annotation s = mark(Kind::stamp, QPointF(10, 10), QPointF(40, 40));
        s.text = QStringLiteral("emoji:🎉");
        auto m = fx.model(docFor(solid(80, 60), {s}), solid(80, 60));
        // Chosen while nothing is selected, so the model's stamp becomes the star and the mark
        // keeps its emoji.
        m->chooseStamp(QStringLiteral("sf:star.fill"));
        StampPickerButton button(*m);
        QCOMPARE(button.shownStamp(), QStringLiteral("sf:star.fill"));
        m->select(s.id);
        QCOMPARE(button.shownStamp(), QStringLiteral("emoji:🎉"));
        QCOMPARE(button.toolTip(), QStringLiteral("Choose a stamp"));
        button.click();
        QVERIFY(button.picker());
        // The tint follows the model's stamp, not the selected mark: the button shows the emoji
        // while the star is the current cell.
        for (StampCell* c : button.picker()->cells(QStringLiteral("Recent")))
            QCOMPARE(c->isCurrent(), c->ref() == QStringLiteral("sf:star.fill"));
        // Restamping closes the popover.
        button.picker()->cells(QStringLiteral("Status")).first()->click();
        QVERIFY(!button.shown());
        QCOMPARE(button.shownStamp(), Stamps::builtIn()[0].refs[0]);
    }

    void ownStampsAreAddedAndRemoved() {
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        QTemporaryDir source;
        // The ampersand has to survive into the stored name, and this file has to come first, as
        // the first one becomes the current stamp.
        const QStringList files{writePicture(source.filePath(QStringLiteral("logo & mark.png")), Qt::red),
                                writePicture(source.filePath(QStringLiteral("badge.png")), Qt::blue)};
        QWidget window;
        // The window is the parent and deletes the button, so it is made with new and never
        // deleted here.
        auto& button = *new StampPickerButton(*m, &window);
        window.show();
        button.click();
        // Turns null if the panel is destroyed, so the later check on it shows that the same panel
        // lived through the visit to the chooser.
        QPointer<StampPicker> picker = button.picker();
        QVERIFY(picker);
        // The chooser belongs to the window under the popover, which stays
        // open meanwhile without taking every click.
        QString askedFilter;
        QWidget* askedParent = nullptr;
        bool heldOpen = false;
        // Stands in for the dialog and records the popover's state at the moment of asking, which
        // could not be seen once the click has returned.
        StampPicker::setFilePicker([&](QWidget* parent, const QString& message, const QString& filter) {
            askedFilter = filter;
            askedParent = parent;
            heldOpen = button.shown() && button.popover()->isVisible() && button.popover()->held() &&
                       button.popover()->windowType() != Qt::Popup;
            // Another message yields no files, so a wrong text shows up below as a missing stamp.
            return message == QStringLiteral("Choose images to use as stamps") ? files : QStringList();
        });
        QTest::mouseClick(picker->addButton(), Qt::LeftButton);
        QCOMPARE(askedFilter, StampPicker::fileFilter());
        QCOMPARE(askedParent, &window);
        QVERIFY(heldOpen);
        settle();
        QVERIFY(picker);
        QCOMPARE(button.popover()->windowType(), Qt::Popup);
        QVERIFY(button.popover()->isVisible() && !button.popover()->held());
        const QList<StampCell*> mine = picker->cells(QStringLiteral("My stamps"));
        QCOMPARE(mine.size(), 2);
        QCOMPARE(QDir(fx.stamps.path()).entryList(QDir::Files).size(), 2);
        // The first chosen file is current; the popover stays open.
        QVERIFY(m->stamp().endsWith(QStringLiteral("logo & mark.png")));
        QVERIFY(button.shown());
        StampCell* first = nullptr;
        // Looks the cell up by its ref, so the test does not depend on the order in which added
        // stamps are listed.
        for (StampCell* c : mine)
            if (c->ref() == m->stamp()) first = c;
        QVERIFY(first);
        QVERIFY(first->isCurrent());
        QVERIFY(first->removeAction());
        QCOMPARE(first->removeAction()->text(), QStringLiteral("Remove Stamp"));

        // Removing the current stamp leaves it current and recent.
        const QString removed = first->ref();
        // The ref was copied beforehand and the cells are fetched again afterwards, because the
        // removal changes the list that the old cell pointers came from.
        first->removeAction()->trigger();
        settle();
        QCOMPARE(refsOf(picker->cells(QStringLiteral("My stamps"))).contains(removed), false);
        QCOMPARE(picker->cells(QStringLiteral("My stamps")).size(), 1);
        QCOMPARE(m->stamp(), removed);
        QVERIFY(fx.settings->recentStamps().contains(removed));
    }

    // A stamp that no Trash can take stays in its folder and in the list,
    // and the editor says so.
    void removalThatCannotReachTheTrashKeepsTheStamp() {
        QTemporaryDir data;
        // A plain file sits where the Trash folder would have to be, so that folder cannot be
        // created.
        QFile blocker(data.filePath("Trash"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // This local hides the member of the same name and holds the value to restore.
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        // qgetenv() gives an empty result both for an unset variable and for one set to nothing;
        // this flag tells the two apart when restoring.
        const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        writePicture(fx.stamps.filePath("1A2B3C4D-logo.png"), Qt::red);
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        QStringList told;
        connect(m.get(), &EditorModel::messageShown, this, [&](const QString& text) { told << text; });
        StampPicker picker(*m, [] {});
        const QList<StampCell*> mine = picker.cells(QStringLiteral("My stamps"));
        QCOMPARE(mine.size(), 1);
        mine.first()->removeAction()->trigger();
        // Restored before the outcome is checked, because a failing QCOMPARE returns at once and
        // would leave later tests with the blocked Trash.
        if (hadDataHome) qputenv("XDG_DATA_HOME", dataHome);
        else qunsetenv("XDG_DATA_HOME");

        QCOMPARE(told, QStringList{"Couldn't move to the Trash: 1A2B3C4D-logo.png"});
        QVERIFY(QFile::exists(fx.stamps.filePath("1A2B3C4D-logo.png")));
        QCOMPARE(refsOf(picker.cells(QStringLiteral("My stamps"))), QStringList{"file:1A2B3C4D-logo.png"});
        // Hidden entries are listed too, so anything a failed move left beside the blocking file
        // would show.
        QCOMPARE(QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"Trash"});
    }

    void cancelledDialogChangesNothing() {
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        // An empty list is how the hook reports a cancelled dialog.
        StampPicker::setFilePicker([](QWidget*, const QString&, const QString&) { return QStringList(); });
        StampPicker picker(*m, [] {});
        const QString before = m->stamp();
        picker.addImages();
        QCOMPARE(m->stamp(), before);
        QVERIFY(picker.custom().isEmpty());
    }

    // With a stamp mark selected, an added picture restamps it as one step;
    // the tool stays and the popover stays open.
    void addedPictureRestampsTheSelectedMark() {
        Annotation s = mark(Kind::stamp, QPointF(10, 10), QPointF(40, 40));
        s.text = QStringLiteral("sf:star.fill");
        auto m = fx.model(docFor(solid(80, 60), {s}), solid(80, 60));
        m->setTool(Tool::select);
        m->select(s.id);
        QTemporaryDir source;
        // Two files are offered, but the mark can carry only one: the result must be a single step
        // with the first file's stamp.
        const QStringList files{writePicture(source.filePath(QStringLiteral("a.png")), Qt::red),
                                writePicture(source.filePath(QStringLiteral("b.png")), Qt::blue)};
        StampPicker::setFilePicker([&](QWidget*, const QString&, const QString&) { return files; });
        QWidget window;
        auto& button = *new StampPickerButton(*m, &window);
        window.show();
        button.click();
        button.picker()->addButton()->click();
        endEvent();
        QCOMPARE(stepNames(*m), QStringList{QStringLiteral("Change Stamp")});
        QVERIFY(m->doc().annotations.first().text.endsWith(QStringLiteral("a.png")));
        QCOMPARE(m->stamp(), m->doc().annotations.first().text);
        QCOMPARE(m->tool(), Tool::select);
        QVERIFY(button.shown());
    }

    // The file chooser starts in the Pictures folder, or at home without one.
    void chooserStartsInPictures() {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        // Points at a folder that does not exist, so the user's own settings for special folders
        // cannot send Pictures elsewhere.
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
        // Asked before Pictures is made and again after, so the answer must be worked out on each
        // call and not remembered.
        const QString without = StampPicker::startFolder();
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Pictures")));
        const QString with = StampPicker::startFolder();
        qputenv("HOME", oldHome);
        if (hadConfig) qputenv("XDG_CONFIG_HOME", oldConfig);
        else qunsetenv("XDG_CONFIG_HOME");
        // Canonical paths are compared because a temporary folder may be reached through a
        // symbolic link, which would make equal folders differ as text.
        QCOMPARE(QDir(without).canonicalPath(), QDir(home.path()).canonicalPath());
        QCOMPARE(QDir(with).canonicalPath(), QDir(home.filePath(QStringLiteral("Pictures"))).canonicalPath());
    }

    void heicOnlyWhereReadable() {
        const bool readable = QImageReader::supportedImageFormats().contains("heic");
        // HEIC support depends on the installed image plugins, so the filter is held to what Qt
        // reports here, in both directions.
        QCOMPARE(StampPicker::fileFilter().contains(QStringLiteral("*.heic")), readable);
        for (const char* ext : {"*.png", "*.jpg", "*.jpeg", "*.tiff", "*.pdf", "*.svg"})
            QVERIFY(StampPicker::fileFilter().contains(QLatin1String(ext)));
    }

    // A stamp's name comes from a file name and shows as it stands.
    void stampNamesShowAsTheyStand() {
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        // Qt shows a tool tip that looks like HTML as rich text, so a name with <b> in it would
        // lose its tags if passed on unchanged. The plain built-in ref checks that ordinary names
        // come through as well.
        for (const QString& ref : {QStringLiteral("file:Tom & Jerry.png"), QStringLiteral("file:<b>bold</b>.png"),
                                   QStringLiteral("sf:star.fill")}) {
            StampCell cell(*m, ref, false);
            QVERIFY(!Stamps::name(ref).isEmpty());
            QCOMPARE(shownToolTip(cell.toolTip()), Stamps::name(ref));
        }
    }
};

// Supplies main() with an application object; the include after it brings in the moc code that a
// Q_OBJECT class declared in a .cpp file needs.
QTEST_MAIN(StampPickerTest)
#include "StampPickerTest.moc"
