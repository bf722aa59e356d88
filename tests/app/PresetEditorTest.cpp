/*
 * Opens the preset sheet without a real folder dialog and checks what it hands back. The editor
 * gets two callbacks, one for its result and one that asks for a folder; the helper below records
 * both and supplies the folder's answer. Edits show at once in the editor's preset(), while the
 * tidying of name and number is done by finished(), which some tests call directly. Saving reports
 * a preset, cancelling reports nullopt, and either may happen once per sheet.
 */
#include "app/FormLook.h"
#include "app/PresetEditor.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace pictova;

namespace {

// Holds an editor together with what it reported. The callbacks capture this object's address, so
// a Sheet must stay where it was built. The editor is declared last and therefore destroyed first,
// while the lists its callbacks write to still exist.
struct Sheet {
    QList<std::optional<Preset>> closes;
    QStringList asked;
    // The folder the user would choose; nullopt means cancelled. It is read when the question is
    // asked, so a test can change it between two clicks.
    std::optional<QString> answer;
    std::unique_ptr<PresetEditor> editor;

    explicit Sheet(const Preset& p, QSet<int> taken = {}) {
        editor = std::make_unique<PresetEditor>(
            p, std::move(taken), [this](std::optional<Preset> r) { closes.append(r); },
            [this](const QString& message) {
                asked << message;
                return answer;
            });
    }
    template <class T>
    T* find(const char* name) const {
        return editor->findChild<T*>(QLatin1String(name));
    }
    // Looks for the hidden mark on the widget and on each of its parents, since a row is hidden as
    // a whole. Unlike isVisible() this doesn't need the window on screen. A widget that isn't
    // found counts as hidden, one without the mark as shown.
    bool rowShown(const char* name) const {
        QWidget* w = find<QWidget>(name);
        if (!w) return false;
        for (QWidget* up = w; up; up = up->parentWidget())
            if (up->property("formRowHidden").toBool()) return false;
        return true;
    }
};

}  // namespace

class PresetEditorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saveTidiesTheName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("saved");
        // A tab and a no-break space at the ends go as well as blanks; the two blanks inside the
        // name stay.
        QTest::newRow("blanks around") << " \tMy  shot \u00A0" << int(CaptureMode::allInOne) << "My  shot";
        QTest::newRow("only spaces, scrolling") << "   " << int(CaptureMode::scrolling) << "Scrolling";
        QTest::newRow("empty, area") << "" << int(CaptureMode::allInOne) << "Area or window";
        QTest::newRow("empty, text") << "" << int(CaptureMode::grabText) << "Grab text";
        // Line breaks aren't trimmed, so the blank before the last one isn't at the end of the
        // name and stays too.
        QTest::newRow("line breaks stay") << "\nDocs \n" << int(CaptureMode::screen) << "\nDocs \n";
    }
    void saveTidiesTheName() {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(QString, saved);
        Preset p;
        p.name = name;
        p.mode = CaptureMode(mode);
        QCOMPARE(PresetEditor::finished(p, {}).name, saved);
    }

    void aTakenNumberIsDroppedOnSave() {
        Preset p;
        p.key = 3;
        // 3 is taken, so the preset falls back to 0, which stands for no shortcut.
        QCOMPARE(PresetEditor::finished(p, {1, 3}).key, 0);
        QCOMPARE(PresetEditor::finished(p, {0, 1, 2}).key, 3);
        p.key = 0;
        // 0 is no number that could be taken: even when the set contains it, the result is 0.
        QCOMPARE(PresetEditor::finished(p, {0}).key, 0);

        Sheet sheet(p, {2, 5});
        auto* keys = sheet.find<QComboBox>("presetKey");
        // "None" and the numbers 1 to 9, so an entry's index is also its number. Taken numbers
        // stay in the list with a note, which keeps that true.
        QCOMPARE(keys->count(), 10);
        QCOMPARE(keys->itemText(0), QStringLiteral("None"));
        QCOMPARE(keys->itemText(1), QStringLiteral("Ctrl+Shift+1"));
        QCOMPARE(keys->itemText(2), QStringLiteral("Ctrl+Shift+2 (in use)"));
        QCOMPARE(keys->itemText(5), QStringLiteral("Ctrl+Shift+5 (in use)"));
    }

    void saveAndCancelCloseOnce() {
        Preset p;
        p.name = QStringLiteral("Docs");
        {
            Sheet sheet(p);
            sheet.editor->show();
            auto* name = sheet.find<QLineEdit>("presetName");
            // Typing then replaces "Docs" instead of adding to it.
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("  Release notes "));
            QTest::keyClick(name, Qt::Key_Return);
            QCOMPARE(sheet.closes.size(), 1);
            QVERIFY(sheet.closes.first());
            QCOMPARE(sheet.closes.first()->name, QStringLiteral("Release notes"));
            QCOMPARE(sheet.closes.first()->id, p.id);
            QCOMPARE(sheet.editor->preset().name, QStringLiteral("  Release notes "));  // its own copy unchanged
            // The sheet has already reported its result, so a late cancel must not add a second
            // one.
            sheet.editor->reject();
            QCOMPARE(sheet.closes.size(), 1);
        }
        {
            Sheet sheet(p);
            sheet.editor->show();
            sheet.find<QLineEdit>("presetName")->setText(QStringLiteral("Changed"));
            QTest::keyClick(sheet.editor.get(), Qt::Key_Escape);
            // One entry that is nullopt: the cancel was reported, which differs from an empty
            // list, and the changed name went nowhere.
            QCOMPARE(sheet.closes, (QList<std::optional<Preset>>{std::nullopt}));
        }
        {
            Sheet sheet(p);
            sheet.find<QPushButton>("presetCancel")->click();
            // Closing the window counts as cancelling too, but here the button came first, so one
            // report is all there is.
            sheet.editor->close();
            QCOMPARE(sheet.closes, (QList<std::optional<Preset>>{std::nullopt}));
        }
    }

    void delayStepperStopsAtItsLimits() {
        Preset p;
        Sheet sheet(p);
        auto* delay = sheet.find<FormLook::Stepper>("presetDelay");
        QCOMPARE(delay->label()->text(), QStringLiteral("No delay"));
        QVERIFY(!delay->down()->isEnabled());
        delay->up()->click();
        QCOMPARE(delay->label()->text(), QStringLiteral("Delay: 1 s"));
        QCOMPARE(sheet.editor->preset().delay, 1);
        // Starts from 1 and would reach 41. The value is read again each time, so from 30 on the
        // loop keeps asking for 31 and stays at 30.
        for (int i = 0; i < 40; ++i) delay->setValue(delay->value() + 1);
        QCOMPARE(sheet.editor->preset().delay, 30);
        QVERIFY(!delay->up()->isEnabled());
    }

    // The sheet is as wide as it is meant to be, whatever its rows need, and
    // stays so as rows show and hide.
    void sheetIs420Wide() {
        Preset p;
        Sheet sheet(p);
        sheet.editor->show();
        QTRY_VERIFY_WITH_TIMEOUT(sheet.editor->isVisible(), 10000);
        QCOMPARE(sheet.editor->width(), 420);
        auto* mode = sheet.find<QComboBox>("presetMode");
        mode->setCurrentIndex(3);
        // setCurrentIndex() doesn't emit activated(), which Qt keeps for a choice by the user, so
        // the test sends it itself.
        Q_EMIT mode->activated(3);
        // Lets layout work that was put off run before the width is measured.
        QCoreApplication::processEvents();
        QCOMPARE(sheet.editor->width(), 420);
    }

    void grabTextHidesAfterwardsAndKeepsIt() {
        Preset p;
        // Belongs to the part that is about to be hidden; it has to survive the way to "Grab text"
        // and back.
        p.border = true;
        Sheet sheet(p);
        sheet.editor->show();
        auto* afterwards = sheet.find<QWidget>("presetAfterwards");
        QVERIFY(afterwards->isVisible());
        auto* mode = sheet.find<QComboBox>("presetMode");
        QCOMPARE(mode->count(), 4);
        QCOMPARE(mode->itemText(3), QStringLiteral("Grab text"));
        mode->setCurrentIndex(3);
        Q_EMIT mode->activated(3);
        QVERIFY(!afterwards->isVisible());
        QCOMPARE(sheet.editor->preset().mode, CaptureMode::grabText);
        mode->setCurrentIndex(1);
        Q_EMIT mode->activated(1);
        QVERIFY(afterwards->isVisible());
        QVERIFY(sheet.editor->preset().border);
    }

    void saveFolderFollowsItsSwitch() {
        Preset p;
        p.name = QStringLiteral("Docs & more");
        Sheet sheet(p);
        sheet.editor->show();
        auto* toggle = sheet.find<FormLook::Switch>("presetSaveCopy");
        QVERIFY(!toggle->isChecked());
        QVERIFY(!sheet.rowShown("presetFolder"));

        // Cancelled: stays off and empty.
        toggle->click();
        // The answer is still nullopt here, so the question was asked and cancelled. The name's
        // "&" stands as it is, not doubled as in a menu title.
        QCOMPARE(sheet.asked, QStringList{QStringLiteral("Captures made with \"Docs & more\" will also be saved here.")});
        QVERIFY(!toggle->isChecked());
        QVERIFY(sheet.editor->preset().saveFolder.isEmpty());

        // Lies inside the home folder so that the tooltip can show it with "~", while the preset
        // keeps the full path.
        sheet.answer = QDir::homePath() + QStringLiteral("/Shots");
        toggle->click();
        QVERIFY(toggle->isChecked());
        QCOMPARE(sheet.editor->preset().saveFolder, *sheet.answer);
        QVERIFY(sheet.rowShown("presetFolder"));
        QVERIFY(sheet.rowShown("presetPng"));
        QCOMPARE(sheet.find<QPushButton>("presetFolder")->toolTip(), QStringLiteral("~/Shots"));
        QVERIFY(sheet.find<QPushButton>("presetPng")->isChecked());
        sheet.find<QPushButton>("presetJpeg")->click();
        // The stored format is "jpg", whatever the button is called.
        QCOMPARE(sheet.editor->preset().saveFormat, QStringLiteral("jpg"));

        // An empty folder is what "off" means in the preset, so switching off has to clear it and
        // not just hide the rows.
        toggle->click();
        QVERIFY(sheet.editor->preset().saveFolder.isEmpty());
        QVERIFY(!sheet.rowShown("presetFolder"));
        QVERIFY(!sheet.rowShown("presetPng"));
    }

    void homeShowsAsTildeOnlyAtTheStart_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("inside home") << "/home/ann/Pictures/Pictova" << "~/Pictures/Pictova";
        QTest::newRow("home itself") << "/home/ann" << "~";
        QTest::newRow("home later in the path") << "/mnt/home/ann/x" << "/mnt/home/ann/x";
        // "/home/anna" begins with the letters of "/home/ann", so a bare comparison of prefixes
        // would turn it into "~a/x".
        QTest::newRow("same prefix, other user") << "/home/anna/x" << "/home/anna/x";
        QTest::newRow("twice") << "/home/ann/home/ann" << "~/home/ann";
    }
    void homeShowsAsTildeOnlyAtTheStart() {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        // The home folder is given with a slash at its end, and "/home/ann" without one must still
        // come out as "~".
        QCOMPARE(FormLook::tildePath(path, QStringLiteral("/home/ann/")), shown);
    }
};

QTEST_MAIN(PresetEditorTest)
#include "PresetEditorTest.moc"
