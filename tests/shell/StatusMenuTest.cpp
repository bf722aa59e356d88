/*
 * Checks the tray picture and the status menu from outside. The picture is drawn and its pixels
 * sampled; the menu is filled from an AppDelegate that ShellRig launches, its items are looked up
 * by their text and triggered, and the effect is read from the lists and counters on the rig.
 * Settings and captures are put in place first, then the menu is built either once with
 * StatusMenu::fill or with StatusMenu::attach, which goes on following later changes. Filling the
 * menu again gives new titles, so items are looked up afresh after it. Where an effect may come
 * through the event loop the tests poll with QTRY macros instead of comparing at once.
 */
#include "shell/StatusMenu.h"
#include "shell/TrayPicture.h"
#include "app/StatusMenuItems.h"

#include "support/ShellRig.h"

#include "model/DocRecord.h"
#include "platform/x11/KeyNames.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

using namespace pictova;
using namespace pictova::testing;

namespace {

// Separators become "-", so that one list comparison checks the texts, their order and the
// grouping together.
QStringList titles(const QMenu& menu) {
    QStringList out;
    for (QAction* a : menu.actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Matches the raw action text exactly and does not look inside submenus. A literal ampersand must
// therefore be given doubled, and a key text that follows a tab is part of the title. Null means
// there is no such item, which some tests use to show that a submenu is absent.
QAction* find(const QMenu& menu, const QString& title) {
    for (QAction* a : menu.actions())
        if (a->text() == title) return a;
    return nullptr;
}

QImage picture(int w, int h) {
    QImage img(w, h, QImage::Format_RGBA8888_Premultiplied);
    img.fill(QColor(30, 120, 200));
    return img;
}

// Saving by writing a new file and renaming it over the old one changes this number, so an equal
// value before and after shows the file was not replaced that way. 0 stands for a file that can't
// be read by stat.
ino_t inode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A capture stored as an older version left it: record and picture, no
// thumbnail.
CaptureDoc store(const QString& folder, const QString& title, std::optional<QRectF> crop) {
    CaptureDoc doc;
    doc.title = title;
    doc.width = 400;
    doc.height = 100;
    doc.crop = crop;
    // Record and picture share the id as their base name. Both are written behind the library's
    // back, so it learns of them at its next load().
    QFile record(QDir(folder).filePath(uuidText(doc.id) + QStringLiteral(".json")));
    if (record.open(QIODevice::WriteOnly)) record.write(*DocRecord::write(doc));
    picture(400, 100).save(QDir(folder).filePath(uuidText(doc.id) + QStringLiteral(".png")));
    return doc;
}

}  // namespace

// QtTest runs the private slots as tests and calls a slot once per row of the slot named like it
// with _data added. Tests that need the application build their own ShellRig, so what one stores
// or counts does not reach the next.
class StatusMenuTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The icon's picture is drawn at whatever size the tray asks for: the
    // brackets' corners and the star in the ink, the gaps between the
    // brackets clear, a rim around the strokes where the tray gives no ink,
    // and the square picture centred in a wider place.
    void theTrayPictureIsDrawnAtTheAskedSize_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("advertised");
        // The sample points below are given on an 18 by 18 grid, so 18 is scale 1. The other sizes
        // scale by fractions, such as 22 / 18 = 1.22, where strokes fall between whole pixels.
        for (int side : {18, 22, 30, 64}) {
            QTest::addRow("%d, tray ink", side) << side << true;
            QTest::addRow("%d, palette ink", side) << side << false;
        }
    }
    void theTrayPictureIsDrawnAtTheAskedSize() {
        QFETCH(int, side);
        QFETCH(bool, advertised);
        QPalette palette;
        // With no ink from the tray the look falls back to this palette colour. It is set here so
        // the expected ink does not depend on the desktop's theme, and it is dark so that a light
        // rim can be told from it.
        palette.setColor(QPalette::Active, QPalette::WindowText, QColor(20, 20, 20));
        const QColor trayInk(200, 30, 40);
        const TrayPicture::Look look =
            TrayPicture::lookFor(advertised ? std::optional<QColor>(trayInk) : std::nullopt, palette);
        QCOMPARE(look.ink, advertised ? trayInk : QColor(20, 20, 20));
        // The two go together: an ink from the tray is used without an outline, while the
        // palette's ink may not suit the panel behind it and so gets one.
        QCOMPARE(look.outline.has_value(), !advertised);
        const QIcon icon = TrayPicture::icon(look);
        // ARGB32 is not premultiplied, and the copy compared further down is brought to the same
        // format, so that equal pictures compare equal.
        const QImage drawn = icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(drawn.size(), QSize(side, side));
        // Takes grid coordinates and truncates to a pixel: at side 64, x = 5.5 becomes 5.5 * 64 /
        // 18 = 19.6, so column 19.
        const auto at = [&](double x, double y) { return drawn.pixelColor(int(x * side / 18), int(y * side / 18)); };
        // Some pixel at or next to the point is the ink's own.
        const auto inkAt = [&](double x, double y) {
            // Truncation and smoothed edges can put the solid part of a stroke one pixel off the
            // computed point, hence the search of the 3 by 3 pixels around it.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QPoint p(int(x * side / 18) + dx, int(y * side / 18) + dy);
                    if (!drawn.rect().contains(p)) continue;
                    const QColor c = drawn.pixelColor(p);
                    // A nearly opaque pixel close to the ink is asked for, so a blended edge or
                    // the light rim does not pass as ink.
                    if (c.alpha() >= 240 && std::abs(c.red() - look.ink.red()) < 12 &&
                        std::abs(c.green() - look.ink.green()) < 12)
                        return true;
                }
            return false;
        };
        QVERIFY(inkAt(2, 2));    // a bracket's corner
        QVERIFY(inkAt(16, 16));  // the opposite one
        QVERIFY(inkAt(9, 9));    // the star
        QCOMPARE(at(5.5, 5.5).alpha(), 0);  // between a bracket and the star
        // The rim lies just outside a stroke.
        const QColor beside = at(3.6, 4.5);
        // One comparison covers both looks: a light pixel must be there with the palette's ink and
        // must be missing with the tray's. The point is pixel (3, 4) at side 18 and (12, 16) at
        // side 64.
        QCOMPARE(beside.alpha() > 0 && beside.lightness() > 200, !advertised);

        // Painted into a wider place, the picture keeps its shape, centred.
        QImage place(side * 2, side, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so without this the margins could not be
        // compared.
        place.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is read.
            QPainter p(&place);
            icon.paint(&p, place.rect());
        }
        // The place is twice as wide as the picture, which leaves a margin of side / 2 on the
        // left: at side 22 the picture covers columns 11 to 32. The sides are even numbers, so
        // this division is exact.
        QCOMPARE(place.copy(side / 2, 0, side, side).convertToFormat(QImage::Format_ARGB32), drawn);
        // At side 18 this would be a bracket's corner if the picture were drawn from the left edge
        // or stretched over the whole place.
        QCOMPARE(place.pixelColor(2, 2).alpha(), 0);
    }

    void withNothingStoredTheMenuHasItsFixedItems() {
        ShellRig rig;
        AppDelegate& d = rig.launch();
        QMenu menu;
        StatusMenu::fill(menu, d);
        // With no presets and no captures their submenus are left out altogether, not shown empty
        // or disabled. The delay item carries the number of seconds, 5 while none has been set.
        QCOMPARE(titles(menu), (QStringList{"Capture Area or Window", "Capture Full Screen", "Scrolling Capture",
                                            "Step Capture", "Capture in 5 Seconds", "Grab Text", "-", "Open Library",
                                            "-", "Check for Updates\u2026", "Settings\u2026", "Pictova Guides",
                                            "Quit Pictova"}));
        for (QAction* a : menu.actions()) QVERIFY(a->isEnabled());
        QCOMPARE(find(menu, "Quit Pictova")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        QCOMPARE(find(menu, "Grab Text")->property("symbol").toString(), QStringLiteral("text.viewfinder"));
    }

    void itemsRunTheDelegatesCommands() {
        ShellRig rig;
        AppDelegate& d = rig.launch();
        QMenu menu;
        StatusMenu::fill(menu, d);
        rig.updateChecks.clear();  // the launch's own
        find(menu, "Check for Updates\u2026")->trigger();
        QCOMPARE(rig.updateChecks, QList<bool>{true});
        find(menu, "Settings\u2026")->trigger();
        QCOMPARE(rig.settingsShown, 1);
        find(menu, "Pictova Guides")->trigger();
        QCOMPARE(rig.guides, 1);
        const int shown = rig.libraryShown;  // without a tray the launch shows it too
        find(menu, "Open Library")->trigger();
        QCOMPARE(rig.libraryShown, shown + 1);
        find(menu, "Capture Full Screen")->trigger();
        // Polled while events run, as a capture can start after trigger() has returned. The other
        // commands in this test are compared straight after it, so they have to take effect within
        // the call.
        QTRY_COMPARE(rig.starts.size(), 1);
        QCOMPARE(rig.starts.first().mode, CaptureMode::screen);

        // The step item follows the recording.
        find(menu, "Step Capture")->trigger();
        QCOMPARE(rig.stepsStarted, 1);
        // Titles are settled when the menu is filled, so this menu, which is not attached, needs
        // another fill before it shows the recording's state. The item is then looked up again by
        // its new title.
        StatusMenu::fill(menu, d);
        QVERIFY(find(menu, "Finish Step Capture"));
        find(menu, "Finish Step Capture")->trigger();
        QCOMPARE(rig.stepsFinished, 1);
    }

    void shortcutsShowBesideTheCaptureItems() {
        ShellRig rig;
        AppDelegate& d = rig.launch();
        // The map holds just the shortcuts that differ from the defaults. "scrolling" is not in
        // it, so the check at the end expects its default, Ctrl+Shift with the S key.
        QMap<QString, KeyCombo> shortcuts;
        // Code -1 turns a shortcut off.
        shortcuts.insert(QStringLiteral("area"), KeyCombo{-1, 0});
        // This one is a valid shortcut, yet the menu shows nothing beside the item, since such a
        // key has no key equivalent; keyEquivalents tests that rule directly.
        shortcuts.insert(QStringLiteral("screen"), KeyCombo{96, 0});  // F5
        rig.settings.setShortcuts(shortcuts);
        rig.settings.setDelaySeconds(12);
        QMenu menu;
        StatusMenu::fill(menu, d);
        QVERIFY(find(menu, "Capture Area or Window")->shortcut().isEmpty());
        QVERIFY(find(menu, "Capture Full Screen")->shortcut().isEmpty());
        QVERIFY(find(menu, "Capture in 12 Seconds"));
        // Key codes name places on the keyboard, and the letter at a place depends on the layout.
        // Code 1 is the S key; a name beginning with # means the layout gave it no letter, and
        // then there is no text to compare.
        const QString name = KeyCombo::keyName(1, KeyNames::name);
        if (!name.startsWith(QLatin1Char('#')))  // a layout names the S key
            QCOMPARE(find(menu, "Scrolling Capture")->shortcut(),
                     QKeySequence(QStringLiteral("Ctrl+Shift+") + name.toUpper()));
    }

    // The Super key reads "Super" in the menu, not Qt's "Meta".
    void theSuperKeyIsCalledSuper() {
        ShellRig rig;
        AppDelegate& d = rig.launch();
        const QString name = KeyCombo::keyName(1, KeyNames::name);
        if (name.isEmpty() || name.startsWith(QLatin1Char('#'))) QSKIP("the keyboard layout names no S key");
        QMap<QString, KeyCombo> shortcuts;
        shortcuts.insert(QStringLiteral("scrolling"), KeyCombo{1, KeyCombo::command | KeyCombo::shift});
        rig.settings.setShortcuts(shortcuts);
        QMenu menu;
        StatusMenu::fill(menu, d);
        // Qt draws what follows a tab in a menu text in the shortcut column, so the wording there
        // can differ from Qt's own. The key text is thereby part of the title that find must
        // match.
        const QString expected = QStringLiteral("Scrolling Capture\tShift+Super+") + name.toUpper();
        QVERIFY(find(menu, expected));
        // The action still holds a real key sequence beside the text, and keyText spells that
        // sequence the same way.
        QCOMPARE(StatusMenuItems::keyText(find(menu, expected)->shortcut()), QStringLiteral("Shift+Super+") + name.toUpper());
    }

    void keyEquivalents_data() {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<uint>("mods");
        QTest::addColumn<bool>("none");
        // Modifiers are given in these rows too, so an empty result comes from the key itself and
        // not from a lack of modifiers.
        QTest::newRow("off") << qint64(-1) << 0x1200u << true;
        QTest::newRow("F5") << qint64(96) << 0x1200u << true;
        QTest::newRow("Return") << qint64(36) << 0x100u << true;
        QTest::newRow("Space") << qint64(49) << 0x1000u << true;
        QTest::newRow("left arrow") << qint64(123) << 0x1000u << true;
    }
    void keyEquivalents() {
        QFETCH(qint64, code);
        QFETCH(uint, mods);
        QFETCH(bool, none);
        QCOMPARE(StatusMenu::keyEquivalent(KeyCombo{code, mods}).isEmpty(), none);
    }

    void presetsHaveTheirOwnSubmenu() {
        ShellRig rig;
        Preset docs;
        // Qt reads a single & in a menu text as the mark of a mnemonic, so the item must show it
        // doubled. The name handed on with the capture further down keeps the single one.
        docs.name = QStringLiteral("Docs & notes");
        docs.key = 2;
        docs.mode = CaptureMode::screen;
        Preset plain;
        plain.name = QStringLiteral("Plain");
        // Key 0 stands for a preset without a shortcut.
        plain.key = 0;
        rig.settings.setPresets({docs, plain});
        AppDelegate& d = rig.launch();
        QMenu menu;
        StatusMenu::fill(menu, d);
        // Skips the five capture items before "Grab Text", so the check pins the submenu between
        // that item and the separator.
        QCOMPARE(titles(menu).mid(5, 3), (QStringList{"Grab Text", "Presets", "-"}));
        QMenu* presets = find(menu, "Presets")->menu();
        QVERIFY(presets);
        QCOMPARE(titles(*presets), (QStringList{"Docs && notes", "Plain", "-", "Edit Presets\u2026"}));
        QAction* first = presets->actions().first();
        QCOMPARE(first->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+2")));
        QVERIFY(presets->actions()[1]->shortcut().isEmpty());
        QCOMPARE(first->toolTip(), docs.summary());
        // QMenu shows no tooltips unless this is switched on, and the summary is set as one.
        QVERIFY(presets->toolTipsVisible());
        QCOMPARE(first->property("symbol").toString(), QStringLiteral("display"));
        // The item carries the preset's id, which identifies it independently of the displayed
        // name with its doubled ampersand.
        QCOMPARE(first->data().toUuid(), docs.id);

        first->trigger();
        QVERIFY(rig.starts.isEmpty());  // not at once: the menu closes first
        QTRY_COMPARE(rig.starts.size(), 1);
        QCOMPARE(rig.starts.first().mode, CaptureMode::screen);
        // The options are optional in a recorded start, so they are tested before being read on
        // the next line.
        QVERIFY(rig.starts.first().options);
        QCOMPARE(rig.starts.first().options->preset, QStringLiteral("Docs & notes"));

        presets->actions().last()->trigger();
        QCOMPARE(rig.settingsShown, 1);
    }

    // Only Ctrl+Shift+1 to 9 are registered: a stored key outside them shows
    // no shortcut beside the preset, nor does key 0.
    void presetKeysOutsideOneToNineShowNone_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1") << 1 << QStringLiteral("Ctrl+Shift+1");
        QTest::newRow("9") << 9 << QStringLiteral("Ctrl+Shift+9");
        QTest::newRow("0") << 0 << QString();
        QTest::newRow("10") << 10 << QString();
        QTest::newRow("12") << 12 << QString();
        QTest::newRow("negative") << -3 << QString();
    }
    void presetKeysOutsideOneToNineShowNone() {
        QFETCH(int, key);
        QFETCH(QString, shown);
        ShellRig rig;
        Preset p;
        p.name = QStringLiteral("Stored");
        p.key = key;
        rig.settings.setPresets({p});
        AppDelegate& d = rig.launch();
        QMenu menu;
        StatusMenu::fill(menu, d);
        QMenu* presets = find(menu, "Presets")->menu();
        QVERIFY(presets);
        QAction* item = presets->actions().first();
        // Portable text does not follow the platform or the language, so the rows can spell the
        // keys out. An action without a shortcut gives an empty string, which compares equal to
        // the QString() in the rows.
        QCOMPARE(item->shortcut().toString(QKeySequence::PortableText), shown);
        QCOMPARE(item->text(), QStringLiteral("Stored"));
    }

    void recentCapturesListTheFiveNewest() {
        ShellRig rig;
        QList<QUuid> ids;
        for (int i = 0; i < 8; ++i) {
            // The last capture gets neither a title nor an application, so its item has to fall
            // back to the kind, "Area". The others have an ampersand in the title to test the
            // doubling.
            auto doc = rig.library->add(picture(400, 100), QString(), i == 7 ? QString() : QStringLiteral("Shot %1 & co").arg(i),
                                        QStringLiteral("Area"), {});
            QVERIFY(doc);
            // Prepending puts the newest first, as in the menu: ids[0] belongs to i = 7, ids[1] to
            // "Shot 6 & co", and the five expected items end with i = 3.
            ids.prepend(doc->id);
        }
        AppDelegate& d = rig.launch();
        QMenu menu;
        StatusMenu::fill(menu, d);
        QMenu* recent = find(menu, "Recent Captures")->menu();
        QVERIFY(recent);
        QCOMPARE(recent->actions().size(), 5);
        QStringList expected;
        for (int i = 0; i < 5; ++i) expected << rig.library->doc(ids[i])->displayName().replace("&", "&&");
        QCOMPARE(titles(*recent), expected);
        QCOMPARE(recent->actions().first()->text(), QStringLiteral("Area"));  // no title, no application
        QVERIFY(!recent->actions().first()->icon().isNull());
        recent->actions()[2]->trigger();
        // The third item is "Shot 5 & co"; opening exactly that id shows that the items are tied
        // to their own captures.
        QCOMPARE(rig.editors, QList<QUuid>{ids[2]});
    }

    // What the menu draws: the picture at its own size, 40 high.
    void recentPicturesShowAtTheirSize_data() {
        QTest::addColumn<QSize>("thumb");
        QTest::addColumn<QSize>("shown");
        // The picture is fitted into 80 by 40 with its shape kept. Here the height decides: 1600 *
        // 40 / 900 = 71.1, shown as 71. In the next row the width does: 400 becomes 80, a fifth,
        // so 100 becomes 20.
        QTest::newRow("16:9") << QSize(1600, 900) << QSize(71, 40);
        QTest::newRow("wide") << QSize(400, 100) << QSize(80, 20);
        QTest::newRow("square") << QSize(300, 300) << QSize(40, 40);
    }
    void recentPicturesShowAtTheirSize() {
        QFETCH(QSize, thumb);
        QFETCH(QSize, shown);
        ShellRig rig;
        QImage red(thumb, QImage::Format_RGBA8888_Premultiplied);
        // Pure red can be told from the menu's other colours, so the picture can be found in a
        // grab of the menu.
        red.fill(Qt::red);
        QVERIFY(rig.library->add(red, QString(), QStringLiteral("Red"), QStringLiteral("Area"), {}));
        AppDelegate& d = rig.launch();
        QMenu menu;
        StatusMenu::fill(menu, d);
        QMenu* recent = find(menu, "Recent Captures")->menu();
        QVERIFY(recent);
        // Lays the menu out at its full size without opening it.
        recent->adjustSize();
        const QImage drawn = recent->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Grows to enclose the red pixels found. It starts as a null rectangle, and uniting that
        // with another gives the other.
        QRect box;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 60 && c.blue() < 60) box |= QRect(x, y, 1, 1);
            }
        // The grab is in device pixels, while the expected sizes are in logical ones.
        const QSize seen = box.size() / drawn.devicePixelRatio();
        // Smoothing at the picture's edge can push border pixels past the colour limits above,
        // hence the 2 pixels of leeway.
        QVERIFY2(std::abs(seen.width() - shown.width()) <= 2 && std::abs(seen.height() - shown.height()) <= 2,
                 qPrintable(QStringLiteral("%1 x %2").arg(seen.width()).arg(seen.height())));
        // The title is not covered.
        QVERIFY(box.right() < drawn.width() - recent->fontMetrics().horizontalAdvance(QStringLiteral("Red")));
    }

    void recentPictureSizes_data() {
        QTest::addColumn<QSizeF>("thumb");
        QTest::addColumn<QSizeF>("shown");
        QTest::newRow("wide") << QSizeF(400, 100) << QSizeF(80, 20);
        // The height decides here: 400 becomes 40, a tenth, so 100 becomes 10.
        QTest::newRow("tall") << QSizeF(100, 400) << QSizeF(10, 40);
        QTest::newRow("square") << QSizeF(64, 64) << QSizeF(40, 40);
        // Exactly the shape of the limits, so width and height reach them together.
        QTest::newRow("two to one") << QSizeF(160, 80) << QSizeF(80, 40);
        // An empty picture has no shape to keep and no side to divide by. The answer is the
        // invalid default size, -1 by -1, not 0 by 0.
        QTest::newRow("empty") << QSizeF(0, 0) << QSizeF();
    }
    void recentPictureSizes() {
        QFETCH(QSizeF, thumb);
        QFETCH(QSizeF, shown);
        QCOMPARE(StatusMenu::recentPictureSize(thumb), shown);
    }

    // Among the recent captures one whose thumbnail can't be made (its crop
    // is absurd) and one whose thumbnail file is missing: the second gets its
    // picture when it is made; the first is listed without one, and however
    // often the menu is filled nothing is written or made again.
    void aThumbnailThatCantBeMadeIsNotTriedAgain() {
        ShellRig rig;
        const QString folder = rig.library->folder();
        const CaptureDoc bad = store(folder, QStringLiteral("Bad"), QRectF(0, 0, 1e9, 1e9));
        const CaptureDoc fine = store(folder, QStringLiteral("Fine"), std::nullopt);
        // The files were stored without the library's knowledge, so it has to read the folder
        // again before it lists them.
        rig.library->load();
        QCOMPARE(rig.library->docs().size(), 2);
        const QString record = QDir(folder).filePath(uuidText(bad.id) + QStringLiteral(".json"));
        const ino_t recordFile = inode(record);
        // Set up after load(), so that changes announced by loading are not counted.
        QSignalSpy docs(rig.library.get(), &Library::docsChanged);
        AppDelegate& d = rig.launch();
        QMenu menu;
        StatusMenu::attach(menu, d);
        // Looks the item up from the top on each call, because a refill may replace the actions
        // and the submenu. While there is no submenu yet it gives null, which lets the QTRY below
        // go on waiting.
        auto item = [&](const char* title) {
            QAction* recent = find(menu, "Recent Captures");
            return recent && recent->menu() ? find(*recent->menu(), title) : nullptr;
        };
        QTRY_VERIFY(item("Fine") && !item("Fine")->icon().isNull());
        // The failed attempt has to be over before the loop, or the first try could be mistaken
        // for a new one.
        QTRY_VERIFY(!rig.library->makingThumbnail(bad.id));
        for (int i = 0; i < 3; ++i) {
            StatusMenu::fill(menu, d);
            // Asked before events run, so an attempt that fill had just begun would still be under
            // way. The processEvents after it then lets anything queued by the fill take place.
            QVERIFY(!rig.library->makingThumbnail(bad.id));
            QCoreApplication::processEvents();
        }
        QVERIFY(item("Bad"));
        QVERIFY(item("Bad")->icon().isNull());
        // Still 0 although the thumbnail of "Fine" was made meanwhile: making a thumbnail, or
        // failing to, is not a change to the documents.
        QCOMPARE(docs.count(), 0);
        QCOMPARE(inode(record), recordFile);
        QVERIFY(!QFile::exists(QDir(folder).filePath(uuidText(bad.id) + QStringLiteral("-thumb.png"))));
    }

    void theMenuFollowsChangesWithoutOpening() {
        ShellRig rig;
        AppDelegate& d = rig.launch();
        QMenu menu;
        // There is no fill in this test: the menu has to be ready after attach and to rebuild
        // itself afterwards. The updates are polled for, as they may wait for the event loop.
        StatusMenu::attach(menu, d);
        QVERIFY(!find(menu, "Recent Captures"));
        rig.settings.setDelaySeconds(9);
        QTRY_VERIFY(find(menu, "Capture in 9 Seconds"));
        QVERIFY(rig.library->add(picture(40, 40), QStringLiteral("App"), QString(), QStringLiteral("Window"), {}));
        QTRY_VERIFY(find(menu, "Recent Captures"));
        Preset p;
        p.name = QStringLiteral("Fresh");
        rig.settings.setPresets({p});
        QTRY_VERIFY(find(menu, "Presets"));
    }
};

// Supplies main() with the application object that menus and pixmaps need. The moc include below
// is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(StatusMenuTest)
#include "StatusMenuTest.moc"
