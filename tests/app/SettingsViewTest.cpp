/*
 * Drives the real settings view and its window through their widgets, then checks the Settings
 * object, the widgets or both. Each test makes Settings on a file path of its own, wraps it with
 * services() and looks up controls by object name, so renaming a control breaks the lookup here.
 * The temporary folder, the file counter and the two fakes are shared by the tests, and services()
 * resets the screen access fake on each call. Settings is declared before the view or window that
 * points to it, so that it is destroyed after it.
 */
#include "app/FormLook.h"
#include "app/SettingsWindow.h"
#include "app/ShortcutRecorder.h"
#include "common/FakeScreenAccess.h"
#include "common/ChildProcess.h"

#include "core/Settings.h"
#include "platform/widgets/ScreenPermission.h"

#include <QComboBox>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace pictova;
using namespace pictova::testing;

namespace {

Preset preset(const QString& name, int key) {
    Preset p;
    p.name = name;
    p.key = key;
    return p;
}

// Tests isHidden() and not isVisible(): the tests that count rows never show the view, and
// isVisible() is false for any widget whose window isn't shown.
QList<QWidget*> presetRows(SettingsView& view) {
    QList<QWidget*> rows;
    for (QWidget* w : view.findChildren<QWidget*>(QStringLiteral("presetRow")))
        if (!w->isHidden()) rows.append(w);
    return rows;
}

QStringList rowNames(SettingsView& view) {
    QStringList names;
    for (QWidget* row : presetRows(view)) names << row->findChild<QLabel*>(QStringLiteral("presetName"))->text();
    return names;
}

}  // namespace

class SettingsViewTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    int files_ = 0;

    // Hot keys that are always there and never refused.
    struct Keys final : ShortcutRecorder::HotKeyControl {
        // A member because failedShortcuts() returns a reference, which would dangle if it named a
        // list made inside the call.
        QStringList none;
        void holdShortcuts() override {}
        void releaseShortcuts() override {}
        const QStringList& failedShortcuts() const override { return none; }
    };
    Keys keys_;
    // The screen access the forms see: asking grants it.
    pictova::testing::FakeScreenAccess access_;

    // Only builds a path and creates no file, so Settings made on it starts from its defaults. The
    // counter is raised first and lives as long as the test object: the first call gives
    // settings-1.ini, the next settings-2.ini, across tests as well.
    QString freshFile() { return dir_.filePath(QStringLiteral("settings-%1.ini").arg(++files_)); }

    // Keeps pointers to the given settings and to access_, so both must outlive whatever uses the
    // result. The hot keys aren't set here; tests that make the window controller add them.
    // Opening a folder does nothing unless a test puts in its own function.
    SettingsServices services(Settings& settings, bool permitted = true) {
        SettingsServices s;
        s.settings = &settings;
        s.libraryFolder = QStringLiteral("/home/ann/Pictures/Pictova");
        s.home = QStringLiteral("/home/ann");
        s.documentationMode = false;
        s.modelStatus = [] { return QStringLiteral("The on-device model isn't available on this system."); };
        access_.allowed = permitted;
        access_.asks = 0;
        s.screenAccess = &access_;
        s.openFolder = [](const QString&) {};
        return s;
    }

private Q_SLOTS:
    // Runs once before the other tests. The login switch works below this folder, so the redirect
    // keeps the tests away from the autostart entries of whoever runs them.
    void initTestCase() {
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8());
    }

    // The window made without the model's status or the hot keys its
    // shortcut recorders hold and release stops the program, in every build.
    void aMissingServiceIsRefused_data() {
        QTest::addColumn<QString>("member");
        for (const char* member : {"modelStatus", "hotKeys"})
            QTest::newRow(member) << QString::fromLatin1(member);
    }
    void aMissingServiceIsRefused() {
        QFETCH(QString, member);
        // The outer run stops here and only checks the outcome; the lines below run in the child
        // process, where making the window should end the program.
        if (!inChild()) return expectRefused(QStringLiteral("SettingsWindowController"), member);
        Settings settings(freshFile());
        SettingsServices s = services(settings);
        // Both services are present before one is taken away, so a refusal can only come from the
        // member the row names.
        s.hotKeys = &keys_;
        if (member == QLatin1String("modelStatus")) s.modelStatus = nullptr;
        if (member == QLatin1String("hotKeys")) s.hotKeys = nullptr;
        SettingsWindowController window(std::move(s));
    }

    void firstFreeKey_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("expected");
        QTest::newRow("none") << QList<int>{} << 1;
        QTest::newRow("1 and 3") << QList<int>{1, 3} << 2;
        // A preset with key 0 has no number and so takes none: 2, 0 and 1 leave 3 as the lowest
        // free one. The order of the presets doesn't matter.
        QTest::newRow("unordered") << QList<int>{2, 0, 1} << 3;
        // 0 is the answer when 1 to 9 are all taken, the same value a preset without a number
        // carries.
        QTest::newRow("all nine") << QList<int>{9, 8, 7, 6, 5, 4, 3, 2, 1} << 0;
    }
    void firstFreeKey() {
        QFETCH(QList<int>, keys);
        QFETCH(int, expected);
        QList<Preset> presets;
        for (int k : keys) presets.append(preset(QStringLiteral("p"), k));
        QCOMPARE(SettingsView::firstFreeKey(presets), expected);
    }

    void libraryTitle() {
        QCOMPARE(SettingsView::libraryTitle("/home/ann/Pictures/Pictova", "/home/ann", false), "~/Pictures/Pictova");
        // The home folder is shortened only at the start of the path; here it stands in the
        // middle, so the path stays whole.
        QCOMPARE(SettingsView::libraryTitle("/data/home/ann/Pictova", "/home/ann", false), "/data/home/ann/Pictova");
        // With the last argument true the title shows the usual place, though the folder is under
        // /tmp.
        QCOMPARE(SettingsView::libraryTitle("/tmp/x/Pictova-docs", "/home/ann", true), "~/Pictures/Pictova");
    }

    void everySwitchWritesThroughAndSurvivesARestart() {
        const QString file = freshFile();
        Settings settings(file);
        SettingsView view(services(settings));
        const QList<FormLook::Switch*> switches = view.findChildren<FormLook::Switch*>();
        QStringList texts;
        // Each switch is clicked once, so the values expected below are the opposites of the
        // defaults: only the cursor starts off. The login switch is left out because it works on
        // an autostart entry and has its own test.
        for (auto* s : switches)
            if (s->objectName() != QLatin1String("settingsLogin")) {
                texts << s->text();
                s->click();
            }
        // Matches the nine values read back below; a new switch fails here until a check is added
        // for it.
        QCOMPARE(texts.size(), 9);
        auto* delay = view.findChild<FormLook::Stepper*>(QStringLiteral("settingsDelay"));
        QCOMPARE(delay->label()->text(), QStringLiteral("Delay for delayed captures: 5 s"));
        delay->up()->click();

        // A second object on the same file stands for a restart. It sees only what the first has
        // already written, so a change kept in memory would fail here.
        Settings reread(file);
        QCOMPARE(reread.openEditor(), false);
        QCOMPARE(reread.copyToClipboard(), false);
        QCOMPARE(reread.playSound(), false);
        QCOMPARE(reread.showThumbnail(), false);
        QCOMPARE(reread.showMagnifier(), false);
        QCOMPARE(reread.windowShadow(), false);
        QCOMPARE(reread.includeCursor(), true);
        QCOMPARE(reread.hideScrollbar(), false);
        QCOMPARE(reread.checkForUpdates(), false);
        QCOMPARE(reread.delaySeconds(), 6);

        // A change made elsewhere shows at once.
        settings.setPlaySound(true);
        // The click above turned the sound off and the setter turned it on again without touching
        // the switch, so a checked switch proves that the view follows the settings. The switch is
        // found by its exact label.
        auto* sound = *std::find_if(switches.begin(), switches.end(),
                                    [](auto* s) { return s->text() == QLatin1String("Play a sound"); });
        QVERIFY(sound->isChecked());
    }

    void delayStopsAtOneAndThirty() {
        Settings settings(freshFile());
        SettingsView view(services(settings));
        auto* delay = view.findChild<FormLook::Stepper*>(QStringLiteral("settingsDelay"));
        // Starts from 5, so four clicks reach 1. The button is then disabled, and click() on a
        // disabled button does nothing.
        for (int i = 0; i < 10; ++i) delay->down()->click();
        QCOMPARE(settings.delaySeconds(), 1);
        QVERIFY(!delay->down()->isEnabled());
        // Sets values directly instead of using the button, so the upper bound has to hold for
        // them too: 40 steps up from 1 would give 41.
        for (int i = 0; i < 40; ++i) delay->setValue(delay->value() + 1);
        QCOMPARE(settings.delaySeconds(), 30);
    }

    void addEditAndDeletePresets() {
        Settings settings(freshFile());
        settings.setPresets({preset(QStringLiteral("One & two"), 1), preset(QStringLiteral("Three"), 3)});
        SettingsView view(services(settings));
        // The ampersand must come through as typed, neither doubled nor taken as a mnemonic mark.
        QCOMPARE(rowNames(view), (QStringList{"One & two", "Three"}));
        QCOMPARE(presetRows(view)[1]->findChild<QLabel*>(QStringLiteral("presetKey"))->text(),
                 QStringLiteral("Ctrl+Shift+3"));

        // Add, then Cancel: nothing stored.
        view.findChild<QPushButton*>(QStringLiteral("presetAdd"))->click();
        QVERIFY(view.editing());
        // Keys 1 and 3 are in use, so the draft gets 2. It lives in editing() until it is saved;
        // cancelling drops it without touching the stored list.
        QCOMPARE(view.editing()->key, 2);
        QCOMPARE(view.editing()->name, QStringLiteral("New preset"));
        QVERIFY(view.editor());
        view.editor()->cancel();
        QVERIFY(!view.editing());
        QCOMPARE(settings.presets().size(), 2);

        // Add, then Save: appended.
        view.addPreset();
        view.editor()->save();
        QCOMPARE(settings.presets().size(), 3);
        QCOMPARE(settings.presets().last().key, 2);
        // The stored list is checked at once, but the rows are waited for with the event loop
        // running, as the view may rebuild them later.
        QTRY_COMPARE(rowNames(view), (QStringList{"One & two", "Three", "New preset"}));

        // Edit the first: keeps its place; a taken number turns into none.
        presetRows(view)[0]->findChild<QPushButton*>(QStringLiteral("presetEdit"))->click();
        QCOMPARE(view.editing()->name, QStringLiteral("One & two"));
        auto* name = view.editor()->findChild<QLineEdit*>(QStringLiteral("presetName"));
        name->setText(QStringLiteral("Renamed"));
        // setText() doesn't emit textEdited, which Qt keeps for typing, so the signal is sent by
        // hand. The same goes for activated after setCurrentIndex() below.
        Q_EMIT name->textEdited(name->text());
        auto* keys = view.editor()->findChild<QComboBox*>(QStringLiteral("presetKey"));
        QCOMPARE(keys->itemText(3), QStringLiteral("Ctrl+Shift+3 (in use)"));
        QCOMPARE(keys->itemText(1), QStringLiteral("Ctrl+Shift+1"));  // its own number is free
        // The index equals the number in the item's text. Number 3 belongs to "Three", so the save
        // keeps the choice out and stores 0.
        keys->setCurrentIndex(3);
        Q_EMIT keys->activated(3);
        view.editor()->save();
        QTRY_COMPARE(rowNames(view), (QStringList{"Renamed", "Three", "New preset"}));
        QCOMPARE(settings.presets().first().key, 0);
        // A preset without a number has no key label at all, rather than an empty one.
        QVERIFY(!presetRows(view)[0]->findChild<QLabel*>(QStringLiteral("presetKey")));

        // Delete at once, no question.
        presetRows(view)[1]->findChild<QPushButton*>(QStringLiteral("presetDelete"))->click();
        QTRY_COMPARE(rowNames(view), (QStringList{"Renamed", "New preset"}));
        QCOMPARE(settings.presets().size(), 2);
        view.deletePreset(settings.presets()[0].id);
        // The same call again, with the list read anew: the first deletion moved the remaining
        // preset to index 0, and its id is needed now.
        view.deletePreset(settings.presets()[0].id);
        QTRY_VERIFY(presetRows(view).isEmpty());
        QVERIFY(view.findChild<QPushButton*>(QStringLiteral("presetAdd")));
    }

    void allNineNumbersUsedGivesNone() {
        Settings settings(freshFile());
        QList<Preset> all;
        for (int k = 1; k <= 9; ++k) all.append(preset(QStringLiteral("P%1").arg(k), k));
        settings.setPresets(all);
        SettingsView view(services(settings));
        view.addPreset();
        // With no number left the draft starts at 0, and saving must still be possible and keep
        // that 0.
        QCOMPARE(view.editing()->key, 0);
        view.editor()->save();
        QCOMPARE(settings.presets().last().key, 0);
    }

    void generalRows() {
        Settings settings(freshFile());
        QString opened;
        // Access starts refused, so the view offers the button that asks. The fake grants on
        // asking, and the click must swap the button for the "allowed" widget without the view
        // being made again.
        SettingsServices s = services(settings, false);
        s.openFolder = [&](const QString& f) { opened = f; };
        SettingsView view(s);
        auto* library = view.findChild<QPushButton*>(QStringLiteral("settingsLibrary"));
        QCOMPARE(library->text(), QStringLiteral("~/Pictures/Pictova"));
        library->click();
        QCOMPARE(opened, QStringLiteral("/home/ann/Pictures/Pictova"));
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("settingsModel"))->text(),
                 QStringLiteral("The on-device model isn't available on this system."));
        auto* allow = view.findChild<QPushButton*>(QStringLiteral("settingsAllow"));
        QVERIFY(!allow->isHidden());
        QVERIFY(view.findChild<QWidget*>(QStringLiteral("settingsAllowed"))->isHidden());
        allow->click();
        QCOMPARE(access_.asks, 1);
        QVERIFY(allow->isHidden());
        QVERIFY(!view.findChild<QWidget*>(QStringLiteral("settingsAllowed"))->isHidden());
        QCOMPARE(view.findChildren<ShortcutRecorder*>().size(), 7);
    }

    // Escape and Ctrl+W close the window when the key reaches it (from a
    // control that doesn't take it); other keys don't, and a shortcut being
    // recorded takes its Escape itself.
    void windowKeysClose_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false << true;
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier) << false << true;
        QTest::newRow("W") << int(Qt::Key_W) << int(Qt::NoModifier) << false << false;
        // Modifiers must match exactly: Shift makes Escape another key, just as W without Ctrl
        // doesn't close.
        QTest::newRow("Shift+Escape") << int(Qt::Key_Escape) << int(Qt::ShiftModifier) << false << false;
        QTest::newRow("Escape while recording") << int(Qt::Key_Escape) << int(Qt::NoModifier) << true << false;
    }
    void windowKeysClose() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, recording);
        QFETCH(bool, closes);
        Settings settings(freshFile());
        SettingsServices s = services(settings);
        s.hotKeys = &keys_;
        SettingsWindowController controller(s);
        controller.show();
        QVERIFY(QTest::qWaitForWindowExposed(controller.window(), pictova::testing::kStateWaitMs));
        auto* login = controller.view()->findChild<FormLook::Switch*>(QStringLiteral("settingsLogin"));
        QVERIFY(login);
        // The login switch serves as a control that leaves these keys alone. The event is sent to
        // it, not to the window, so closing depends on the key travelling up through its parents.
        login->setFocus();
        ShortcutRecorder* recorder = controller.view()->findChildren<ShortcutRecorder*>().value(0);
        QVERIFY(recorder);
        if (recording) recorder->start();
        // As the X server delivers it, with its key code (Escape 9, W 25).
        const quint32 xCode = key == Qt::Key_Escape ? 9 : 25;
        QKeyEvent down(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), xCode, 0, 0);
        QApplication::sendEvent(login, &down);
        QCOMPARE(controller.window()->isVisible(), !closes);
        // In the recording row the Escape must have ended the recording while the window stayed
        // open: one key press, one effect.
        if (recording) QVERIFY2(!recorder->recording(), qPrintable(recorder->message()));
        QCOMPARE(settings.launchAtLogin(), false);  // the switch took no key
    }

    void presetsFooterNamesTheTrayMenu() {
        Settings settings(freshFile());
        SettingsView view(services(settings));
        QStringList texts;
        for (QLabel* l : view.findChildren<QLabel*>()) texts << l->text();
        QVERIFY(texts.contains(QStringLiteral(
            "A preset remembers what to capture and what to do with it. Run one from the tray menu or with its "
            "shortcut.")));
        // The texts are joined with line breaks, so the phrase can't arise by chance from the end
        // of one label and the start of the next.
        QVERIFY(!texts.join(QLatin1Char('\n')).contains(QStringLiteral("menu bar")));
    }

    void loginSwitchShowsTheAutostartEntry() {
        Settings settings(freshFile());
        SettingsView view(services(settings));
        auto* login = view.findChild<FormLook::Switch*>(QStringLiteral("settingsLogin"));
        QVERIFY(!login->isChecked());
        login->click();
        QVERIFY(login->isChecked());
        QVERIFY(settings.launchAtLogin());
        login->click();
        QVERIFY(!login->isChecked());

        // A folder that can't be made: the switch goes back off by itself.
        const QString blocked = dir_.filePath(QStringLiteral("blocked"));
        // A plain file takes the place of the config folder, so no folder can be made below it,
        // whatever rights the user running the tests has.
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QByteArray before = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", blocked.toUtf8());
        // Must be set before the click. The test also fails if the warning never comes, so the
        // failure has to be reported as well as undone.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("launch at login failed")));
        login->click();
        QVERIFY(!login->isChecked());
        // The environment belongs to the whole process, so the temporary folder is put back for
        // whatever runs later.
        qputenv("XDG_CONFIG_HOME", before);
    }
};

QTEST_MAIN(SettingsViewTest)
#include "SettingsViewTest.moc"
