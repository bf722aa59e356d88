/*
 * Drives the Settings class against real INI files in a temporary folder and checks what it
 * returns, stores and announces. Raw QSettings objects and plain file reads go around Settings,
 * either to plant a value before it is opened or to see what it left behind. Many tests share one
 * settings path, which is deleted before each run, while those that need untouched files or odd
 * file kinds use paths of their own. Tests with many similar inputs are table-driven, through Qt
 * Test data rows or a local list of cases.
 */
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace pictova;

// Qt Test calls the private slots in order of declaration. A slot whose name ends in _data fills
// the table for the slot it is named after, which then runs once per row. A failed QVERIFY or
// QCOMPARE returns from the function it stands in, so later lines there may rely on earlier
// checks.
class SettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // The folder lives as long as the test object, so this path is the same in each test and state
    // would carry over without init().
    QString file() const { return dir.filePath(QStringLiteral("settings.ini")); }

    // Stores raw bytes under a key, as a data value.
    void storeData(const char* key, const QByteArray& bytes) {
        // A local object, so its destructor flushes the value to disk before the caller goes on.
        // QSettings objects on one path in this process also share their data, so a Settings that
        // is already open has its stored value changed underneath it.
        QSettings s(file(), QSettings::IniFormat);
        // A QByteArray keeps its type in the INI format, which marks it as a byte array. That sets
        // it apart from the same characters stored as a QString, a difference textValuesAreNotData
        // depends on.
        s.setValue(QLatin1String(key), bytes);
    }
    // Gives an invalid QVariant when the key is absent, which converts to false, 0 or an empty
    // array.
    QVariant stored(const char* key) {
        QSettings s(file(), QSettings::IniFormat);
        return s.value(QLatin1String(key));
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and before each data row. The result is ignored
    // because the file may not exist yet.
    void init() { QFile::remove(file()); }

    void defaultsOfAnEmptyStore() {
        Settings s(file());
        QVERIFY(s.openEditor() && s.copyToClipboard() && s.playSound() && s.showMagnifier());
        QVERIFY(s.windowShadow() && s.showThumbnail() && s.hideScrollbar() && s.checkForUpdates());
        QVERIFY(!s.includeCursor());
        QCOMPARE(s.delaySeconds(), 5);
        QCOMPARE(s.quickStyles().size(), 16);
        QCOMPARE(s.quickStyles(), QuickStyle::defaults());
        QCOMPARE(s.presets().size(), 3);
        QCOMPARE(s.presets(), Preset::defaults());
        QVERIFY(s.toolStyles().isEmpty());
        QVERIFY(s.shortcuts().isEmpty());
        QVERIFY(s.recentStamps().isEmpty());
        QCOMPARE(s.lastUpdateCheck(), 0.0);
        // Reading writes nothing.
        QVERIFY(QSettings(file(), QSettings::IniFormat).allKeys().isEmpty());
    }

    // Runs one check over a table of setters: the value is held, its own signal and the general
    // one fire once, and the key reaches the file.
    void everyAssignmentIsWrittenAndAnnounced() {
        Style style;
        style.color = RGBA::bytes(10, 132, 255);
        style.lineWidth = 3;
        Preset preset;
        preset.name = QStringLiteral("Mine");
        preset.mode = CaptureMode::scrolling;
        QuickStyle quick;
        quick.tool = Tool::ellipse;
        quick.style = style;
        const KeyCombo combo{5, KeyCombo::control | KeyCombo::option};

        // The name serves twice, as the label in a failure message and as the key expected in the
        // file. Each assign has to pick a value that differs from the default, such as a delay of
        // 10 against 5, or holds would pass without anything having been stored.
        struct Case {
            const char* name;
            std::function<void(Settings&)> assign;
            std::function<bool(const Settings&)> holds;
            void (Settings::*signal)();
        };
        // Some lambdas capture style, quick, combo and preset by reference, so those locals must
        // stay declared before this list and outlive it.
        const QList<Case> cases = {
            {"openEditor", [](Settings& s) { s.setOpenEditor(false); },
             [](const Settings& s) { return !s.openEditor(); }, &Settings::openEditorChanged},
            {"copyToClipboard", [](Settings& s) { s.setCopyToClipboard(false); },
             [](const Settings& s) { return !s.copyToClipboard(); }, &Settings::copyToClipboardChanged},
            {"playSound", [](Settings& s) { s.setPlaySound(false); },
             [](const Settings& s) { return !s.playSound(); }, &Settings::playSoundChanged},
            {"delaySeconds", [](Settings& s) { s.setDelaySeconds(10); },
             [](const Settings& s) { return s.delaySeconds() == 10; }, &Settings::delaySecondsChanged},
            {"showMagnifier", [](Settings& s) { s.setShowMagnifier(false); },
             [](const Settings& s) { return !s.showMagnifier(); }, &Settings::showMagnifierChanged},
            {"windowShadow", [](Settings& s) { s.setWindowShadow(false); },
             [](const Settings& s) { return !s.windowShadow(); }, &Settings::windowShadowChanged},
            {"showThumbnail", [](Settings& s) { s.setShowThumbnail(false); },
             [](const Settings& s) { return !s.showThumbnail(); }, &Settings::showThumbnailChanged},
            {"includeCursor", [](Settings& s) { s.setIncludeCursor(true); },
             [](const Settings& s) { return s.includeCursor(); }, &Settings::includeCursorChanged},
            {"hideScrollbar", [](Settings& s) { s.setHideScrollbar(false); },
             [](const Settings& s) { return !s.hideScrollbar(); }, &Settings::hideScrollbarChanged},
            {"checkForUpdates", [](Settings& s) { s.setCheckForUpdates(false); },
             [](const Settings& s) { return !s.checkForUpdates(); }, &Settings::checkForUpdatesChanged},
            {"toolStyles", [&](Settings& s) { s.setToolStyles({{QStringLiteral("arrow"), style}}); },
             [&](const Settings& s) { return s.toolStyles() == QMap<QString, Style>{{QStringLiteral("arrow"), style}}; },
             &Settings::toolStylesChanged},
            {"quickStyles", [&](Settings& s) { s.setQuickStyles({quick}); },
             [&](const Settings& s) { return s.quickStyles() == QList<QuickStyle>{quick}; },
             &Settings::quickStylesChanged},
            {"recentStamps", [](Settings& s) { s.setRecentStamps({QStringLiteral("emoji:🎉"), QStringLiteral("sf:star")}); },
             [](const Settings& s) {
                 return s.recentStamps() == QStringList{QStringLiteral("emoji:🎉"), QStringLiteral("sf:star")};
             },
             &Settings::recentStampsChanged},
            {"shortcuts", [&](Settings& s) { s.setShortcuts({{QStringLiteral("area"), combo}}); },
             [&](const Settings& s) { return s.shortcuts() == QMap<QString, KeyCombo>{{QStringLiteral("area"), combo}}; },
             &Settings::shortcutsChanged},
            {"presets", [&](Settings& s) { s.setPresets({preset}); },
             [&](const Settings& s) { return s.presets() == QList<Preset>{preset}; }, &Settings::presetsChanged},
        };

        for (const Case& c : cases) {
            // Starts each case from an empty store, so a key found in the file can come only from
            // this case's setter.
            QFile::remove(file());
            {
                Settings s(file());
                // Both spies must exist before the assignment, since a spy counts only the signals
                // sent after it was made.
                QSignalSpy property(&s, c.signal);
                QSignalSpy any(&s, &Settings::changed);
                c.assign(s);
                QVERIFY2(c.holds(s), c.name);
                // Exactly one: a setter that announced twice would fail here as surely as a silent
                // one.
                QCOMPARE(property.count(), 1);
                QCOMPARE(any.count(), 1);
                // Written to the file at once, not only to a cache.
                QFile raw(file());
                // Reads the bytes with QFile because another QSettings could answer from the data
                // it shares with s and hide a write that is still pending.
                QVERIFY(raw.open(QIODevice::ReadOnly));
                // The leading newline and trailing equals sign tie the match to a whole key at the
                // start of a line, as in "\ndelaySeconds=", not to a part of some longer key or
                // value.
                QVERIFY2(raw.readAll().contains(QByteArray("\n") + c.name + "="), c.name);
                // A second object has to rebuild the value from the store, which tests the
                // decoding as well as the writing.
                QVERIFY2(c.holds(Settings(file())), c.name);
            }
        }
    }

    void assigningAnEqualValueStillWrites() {
        Settings s(file());
        const QMap<QString, Style> styles{{QStringLiteral("rect"), Style{}}};
        s.setToolStyles(styles);
        storeData("toolStyles", "not json");  // someone spoils the stored value
        QSignalSpy spy(&s, &Settings::toolStylesChanged);
        // The map equals the one s was given before. A setter that returned early on equal values
        // would send no signal and leave the spoiled bytes, and the reopened Settings below would
        // then give an empty map.
        s.setToolStyles(styles);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(Settings(file()).toolStyles(), styles);

        s.setOpenEditor(true);  // the default, stored all the same
        // A key that was never written would convert to false, so true proves the default really
        // was stored.
        QCOMPARE(stored("openEditor").toBool(), true);
    }

    // Each row plants one faulty JSON value under one key. Several put a valid element beside the
    // broken one, so a reader that merely dropped the bad element would fail.
    void badJsonFallsBackWhole_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("json");

        const QJsonObject goodPreset = Preset::defaults().first().toJson();
        QJsonObject badMode = goodPreset;
        badMode[QStringLiteral("mode")] = QStringLiteral("video");
        QTest::newRow("preset with an unknown mode")
            << QByteArray("presets") << QJsonDocument(QJsonArray{goodPreset, badMode}).toJson();
        QJsonObject badDelay = goodPreset;
        // The text "5" where a number belongs: it is not converted but makes the whole list fall
        // back.
        badDelay[QStringLiteral("delay")] = QStringLiteral("5");
        QTest::newRow("preset field of the wrong type")
            << QByteArray("presets") << QJsonDocument(QJsonArray{badDelay}).toJson();
        // This parses as JSON, but the outer value is an object and not an array.
        QTest::newRow("presets not a list") << QByteArray("presets") << QByteArray("{}");

        QJsonObject badTool = QuickStyle::defaults().first().toJson();
        badTool[QStringLiteral("tool")] = QStringLiteral("laser");
        QTest::newRow("quick style with an unknown tool")
            << QByteArray("quickStyles")
            << QJsonDocument(QJsonArray{QuickStyle::defaults().last().toJson(), badTool}).toJson();
        QJsonObject noId = QuickStyle::defaults().first().toJson();
        // A quick style must carry its id, unlike a preset, whose missing fields are filled in as
        // lenientPresetsAreNotRejected shows.
        noId.remove(QStringLiteral("id"));
        QTest::newRow("quick style without id")
            << QByteArray("quickStyles") << QJsonDocument(QJsonArray{noId}).toJson();

        // The arrow entry is complete, while rect has a line width and nothing else. One
        // incomplete style discards the whole map, arrow included.
        QJsonObject styles{{QStringLiteral("arrow"), Style{}.toJson()},
                           {QStringLiteral("rect"), QJsonObject{{QStringLiteral("lineWidth"), 3}}}};
        QTest::newRow("tool style missing fields") << QByteArray("toolStyles") << QJsonDocument(styles).toJson();
        QJsonObject combos{{QStringLiteral("area"), KeyCombo{0, KeyCombo::shift}.toJson()},
                           {QStringLiteral("text"), QJsonObject{{QStringLiteral("keyCode"), 3}}}};
        QTest::newRow("shortcut without modifiers") << QByteArray("shortcuts") << QJsonDocument(combos).toJson();
        QTest::newRow("recent stamp not a string")
            << QByteArray("recentStamps") << QByteArray(R"(["sf:star", 4])");
        // The closing bracket is missing, so parsing fails even though the one string in it is
        // complete.
        QTest::newRow("truncated JSON") << QByteArray("recentStamps") << QByteArray(R"(["sf:star")");
    }

    void badJsonFallsBackWhole() {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, json);
        storeData(key.constData(), json);
        Settings s(file());
        // Only the branch for the row's key applies. Presets and quick styles fall back to their
        // built-in lists, the other keys to empty, and a row for a new key needs a branch of its
        // own here.
        if (key == "presets") QCOMPARE(s.presets(), Preset::defaults());
        if (key == "quickStyles") QCOMPARE(s.quickStyles(), QuickStyle::defaults());
        if (key == "toolStyles") QVERIFY(s.toolStyles().isEmpty());
        if (key == "shortcuts") QVERIFY(s.shortcuts().isEmpty());
        if (key == "recentStamps") QVERIFY(s.recentStamps().isEmpty());
        // Nothing is written back.
        QCOMPARE(stored(key.constData()).toByteArray(), json);
    }

    // A missing preset field takes its default, whereas a present field with an unknown name or
    // wrong type rejects the list. So the empty object still counts as a preset.
    void lenientPresetsAreNotRejected() {
        storeData("presets", R"([{}, {"name": "Docs", "mode": "screen", "delay": 3}])");
        Settings s(file());
        QCOMPARE(s.presets().size(), 2);
        QCOMPARE(s.presets()[0].name, QStringLiteral("New preset"));
        QCOMPARE(s.presets()[0].mode, CaptureMode::allInOne);
        QCOMPARE(s.presets()[1].name, QStringLiteral("Docs"));
        QCOMPARE(s.presets()[1].mode, CaptureMode::screen);
        QCOMPARE(s.presets()[1].delay, 3);
        // The stored object has no such field, so this is the default filled in beside the three
        // given ones.
        QVERIFY(s.presets()[1].openEditor);
    }

    // The text is valid JSON and would decode if stored as bytes. Only its type, QString instead
    // of QByteArray, makes it be ignored.
    void textValuesAreNotData() {
        // A JSON text typed in as plain text is not a data value: defaults.
        QSettings(file(), QSettings::IniFormat).setValue(QStringLiteral("recentStamps"), QStringLiteral("[\"sf:star\"]"));
        QVERIFY(Settings(file()).recentStamps().isEmpty());
    }

    // The first two columns are raw INI text, the last two the expected readings. A value that is
    // present but unreadable does not bring back the default: "soon" gives 0, not 5, and "garbage"
    // gives false although the flag defaults to true. A plain QVariant::toBool would read
    // "garbage" as true. Negative delays pass through, so "-3" stays -3.
    void plainValuesOfAnotherKind_data() {
        QTest::addColumn<QString>("openEditor");
        QTest::addColumn<QString>("delay");
        QTest::addColumn<bool>("expectedFlag");
        QTest::addColumn<int>("expectedDelay");
        QTest::newRow("words") << "garbage" << "soon" << false << 0;
        QTest::newRow("numbers") << "1" << "12" << true << 12;
        QTest::newRow("zero") << "0" << "-3" << false << -3;
        QTest::newRow("true") << "true" << "" << true << 0;
    }

    void plainValuesOfAnotherKind() {
        QFETCH(QString, openEditor);
        QFETCH(QString, delay);
        // A file of its own: QSettings caches files it has read by path.
        const QString path = dir.filePath(QStringLiteral("plain-%1.ini").arg(QString::fromLatin1(QTest::currentDataTag())));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written by hand so that the values are bare text with no type marking. QSettings reads
        // keys in the General section as top-level keys without a prefix.
        f.write(QStringLiteral("[General]\nopenEditor=%1\ndelaySeconds=%2\n").arg(openEditor, delay).toUtf8());
        // Pushes the buffered text to disk before Settings opens the path.
        f.close();
        Settings s(path);
        QTEST(s.openEditor(), "expectedFlag");
        QTEST(s.delaySeconds(), "expectedDelay");
    }

    void valuesThatCannotBeEncodedLeaveTheStoreAlone() {
        Settings s(file());
        Style good;
        // Stores a good value first, so there is something a failed encoding could damage.
        s.setToolStyles({{QStringLiteral("arrow"), good}});
        const QByteArray before = stored("toolStyles").toByteArray();
        Style bad;
        // JSON has no way to write NaN, so this style cannot be encoded.
        bad.lineWidth = std::nan("");
        s.setToolStyles({{QStringLiteral("arrow"), bad}});
        // NaN is not equal to itself, so comparing whole styles could not confirm this.
        QVERIFY(std::isnan(s.toolStyles().value(QStringLiteral("arrow")).lineWidth));  // held in memory
        QCOMPARE(stored("toolStyles").toByteArray(), before);
        QCOMPARE(Settings(file()).toolStyles().value(QStringLiteral("arrow")), good);
    }

    void lastUpdateCheckLivesInTheStandardStore() {
        // Both stores are declared before s and are therefore destroyed after it. They are also
        // read directly below, to see which of the two received each key.
        QSettings docs(dir.filePath(QStringLiteral("docs.ini")), QSettings::IniFormat);
        QSettings standard(dir.filePath(QStringLiteral("standard.ini")), QSettings::IniFormat);
        Settings s(docs, standard);
        s.setLastUpdateCheck(1.7e9);
        // An ordinary setting for contrast: it must land in the first store and stay out of the
        // second.
        s.setPlaySound(false);
        QCOMPARE(standard.value(QStringLiteral("lastUpdateCheck")).toDouble(), 1.7e9);
        QVERIFY(!docs.contains(QStringLiteral("lastUpdateCheck")));
        QVERIFY(docs.contains(QStringLiteral("playSound")));
        QVERIFY(!standard.contains(QStringLiteral("playSound")));
        QCOMPARE(Settings(docs, standard).lastUpdateCheck(), 1.7e9);
    }

    void launchAtLogin() {
        QTemporaryDir config;
        // Points the autostart lookup at a throwaway folder, so the test does not touch the login
        // entries of whoever runs it. It has to be set before Settings is asked or told anything
        // about launching at login.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        Settings s(file());
        QSignalSpy spy(&s, &Settings::changed);
        QVERIFY(!s.launchAtLogin());

        s.setLaunchAtLogin(true);
        QVERIFY(s.launchAtLogin());
        QFile entry(config.filePath(QStringLiteral("autostart/pictova.desktop")));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // A login starts the `pictova` built beside this program, not the program itself.
        QVERIFY2(QFileInfo::exists(QStringLiteral(PICTOVA_BINARY_DIR "/pictova")), "build the program first");
        // Takes what follows the first "\nExec=" and cuts it at the next line break. From
        // "\nExec=\"/b/pictova\"\n" that leaves "/b/pictova" with its quotes.
        const QString exec = QString::fromUtf8(entry.readAll()).section(QStringLiteral("\nExec="), 1).section(u'\n', 0, 0);
        // canonicalFilePath is empty for a missing file, which is why the program's existence is
        // checked first. It also resolves links, so the entry must hold the real path, in quotes.
        QCOMPARE(exec, QStringLiteral("\"%1\"").arg(QFileInfo(QStringLiteral(PICTOVA_BINARY_DIR "/pictova")).canonicalFilePath()));
        entry.close();
        s.setLaunchAtLogin(false);
        QVERIFY(!s.launchAtLogin());
        // One signal for switching on and one for switching off.
        QCOMPARE(spy.count(), 2);

        // A file where the autostart folder should be: the change fails, one
        // line is logged, and the status stays as it was.
        QFile blocker(config.filePath(QStringLiteral("autostart")));
        // Enabling created this folder earlier, and it must go before a plain file can take its
        // name.
        QVERIFY(QDir(config.filePath(QStringLiteral("autostart"))).removeRecursively());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Must come before the call that logs. Qt Test fails the test if the expected warning does
        // not arrive.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Pictova: launch at login failed: .+")));
        s.setLaunchAtLogin(true);
        QVERIFY(!s.launchAtLogin());
        // The failed attempt is announced too, raising the count from 2 to 3, so listeners can
        // read the unchanged status again.
        QCOMPARE(spy.count(), 3);
        qunsetenv("XDG_CONFIG_HOME");
    }

    // Anything but a plain file (or a link to one) at the settings file's
    // name is never opened, written or replaced: the settings start from
    // their defaults, work for this run, and the reason is kept to be shown.
    void leavesAnythingButAPlainFileAlone_data() {
        QTest::addColumn<QString>("kind");
        // Opening a pipe can block until another process opens the other end, so code that tried
        // it could hang here instead of failing a check.
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("link to a device") << "device";
        QTest::newRow("socket") << "socket";
        QTest::newRow("folder") << "folder";
        QTest::newRow("link that leads nowhere") << "dangling";
        QTest::newRow("link to a pipe") << "pipeLink";
    }
    void leavesAnythingButAPlainFileAlone() {
        QFETCH(QString, kind);
        // A new folder for each row keeps the file kinds apart and gives each a path QSettings has
        // not seen.
        QTemporaryDir here;
        const QString path = here.filePath(QStringLiteral("Pictova.conf"));
        const QString pipe = here.filePath(QStringLiteral("pipe"));
        const QString nowhere = here.filePath(QStringLiteral("nowhere.conf"));
        // Stays -1 for the kinds that open no socket, which the final close checks.
        int listening = -1;
        if (kind == "pipe") QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (kind == "pipeLink") {
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
            QVERIFY(QFile::link(pipe, path));
        }
        if (kind == "device") QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        // The target is never created here. A write through the link would create it, and the
        // check near the end looks for that.
        if (kind == "dangling") QVERIFY(QFile::link(nowhere, path));
        if (kind == "folder") QVERIFY(QDir().mkdir(path));
        if (kind == "socket") {
            listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray native = QFile::encodeName(path);
            // Strictly less leaves room for the terminating zero, which the zeroed address
            // supplies. A temporary path that is too long fails here instead of overrunning the
            // array.
            QVERIFY(native.size() < qsizetype(sizeof address.sun_path));
            std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
            // Binding is what makes the socket appear in the folder under this name.
            QCOMPARE(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        }
        // Uses lstat so that a link is reported as a link and not as what it leads to. Returns 0,
        // which is none of the kinds made here, if nothing is at the path.
        const auto typeOf = [](const QString& p) {
            struct stat st {};
            return ::lstat(QFile::encodeName(p).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
        };
        const mode_t before = typeOf(path);
        // Empty for anything that is not a link, so the later comparison suits each row.
        const QString linkedTo = QFileInfo(path).symLinkTarget();
        {
            Settings s(path);
            QVERIFY2(s.problem().contains(QLatin1String("Pictova.conf")), qPrintable(s.problem()));
            QCOMPARE(s.delaySeconds(), 5);
            QCOMPARE(s.presets(), Preset::defaults());
            // The setters must still take effect in memory and in store(), although nothing may
            // reach the path.
            s.setDelaySeconds(9);
            s.setOpenEditor(false);
            s.setLastUpdateCheck(1234);
            QCOMPARE(s.delaySeconds(), 9);
            QVERIFY(!s.openEditor());
            QCOMPARE(s.lastUpdateCheck(), 1234.0);
            QCOMPARE(s.store().value(QStringLiteral("delaySeconds")).toInt(), 9);
            // QSettings saves later through a posted event. Running it now gives a delayed write
            // its chance to do damage while s is alive, and the second call does the same after s
            // is gone.
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        QCOMPARE(typeOf(path), before);
        QCOMPARE(QFileInfo(path).symLinkTarget(), linkedTo);
        QVERIFY(!QFile::exists(nowhere));
        // The comparison above sees only the link, so the pipe behind it is checked separately.
        if (kind == "pipeLink") QCOMPARE(typeOf(pipe), mode_t(S_IFIFO));
        if (kind == "folder") QVERIFY(QDir(path).isEmpty());
        if (listening >= 0) ::close(listening);
    }

    // A dotfile manager's link to a plain file keeps working: read through,
    // and written to the file it leads to, the link staying a link.
    void readsAndWritesThroughALinkToAPlainFile() {
        QTemporaryDir here;
        QVERIFY(QDir(here.path()).mkdir(QStringLiteral("dotfiles")));
        const QString target = here.filePath(QStringLiteral("dotfiles/Pictova.conf"));
        const QString path = here.filePath(QStringLiteral("Pictova.conf"));
        // The temporary is destroyed at the end of the statement, which puts the file on disk
        // before the link is made.
        QSettings(target, QSettings::IniFormat).setValue(QStringLiteral("delaySeconds"), 3);
        // A relative target is resolved from the folder holding the link, so it leads to the
        // target path above.
        QVERIFY(QFile::link(QStringLiteral("dotfiles/Pictova.conf"), path));
        {
            Settings s(path);
            QVERIFY(s.problem().isEmpty());
            QCOMPARE(s.delaySeconds(), 3);
            s.setDelaySeconds(8);
        }
        // Saving by putting a new file under this name would have turned the link into a plain
        // file and left the target at 3.
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(QFileInfo(path).symLinkTarget(), target);
        QCOMPARE(QSettings(target, QSettings::IniFormat).value(QStringLiteral("delaySeconds")).toInt(), 8);
        // Shows that no extra file was left beside the link. The dotfiles folder is not listed
        // because the filter does not ask for folders.
        QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Pictova.conf")});
    }

    // A file swapped for a pipe while the settings are in use is left alone
    // from then on; the settings go on for this run.
    void aFileSwappedForAPipeIsLeftAlone() {
        Settings s(file());
        // Creates the plain file, so the settings begin in the normal state with no problem
        // reported.
        s.setDelaySeconds(4);
        QVERIFY(s.problem().isEmpty());
        QCoreApplication::processEvents();  // the store's own later update, as the event loop runs it
        // The name must be free, since mkfifo fails on an existing path.
        QVERIFY(QFile::remove(file()));
        QCOMPARE(::mkfifo(QFile::encodeName(file()).constData(), 0600), 0);
        s.setDelaySeconds(6);
        s.setPlaySound(false);
        QCoreApplication::processEvents();
        QCOMPARE(s.delaySeconds(), 6);
        QVERIFY(!s.playSound());
        // The problem was empty before the swap, so it is found when writing and not just when
        // opening.
        QVERIFY(!s.problem().isEmpty());
        // Something is still there and it is not a regular file, so the pipe was not replaced by a
        // saved one.
        QVERIFY(QFileInfo(file()).exists() && !QFileInfo(file()).isFile());
        // The path is shared with other tests, so the pipe is not left behind.
        QVERIFY(QFile::remove(file()));
    }
};

// Supplies main() with an application object, which the processEvents calls above need. The moc
// output is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
