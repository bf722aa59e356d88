/*
 * Pins the small value types that are stored as JSON or looked up by name, from tools and styles
 * to presets and key combinations. The usual pattern is a round trip through toJson() and
 * fromJson(), or rawValue() and fromRawValue(), followed by bad input that must give an empty
 * result. Strictness differs: a preset fills in absent keys, while the other JSON types refuse an
 * object that lacks a required one. Several checks index into the default lists, so the order of
 * those lists matters.
 */
#include "core/CaptureMode.h"
#include "core/KeyCombo.h"
#include "core/Preset.h"
#include "core/QuickStyle.h"
#include "core/Tool.h"
#include "model/Json.h"

#include <QJsonDocument>
#include <QSet>
#include <QTest>

using namespace pictova;

namespace {
// Text that does not parse gives an empty object, not an error, so a typo in a test string would
// be read as an object without keys.
QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }
}  // namespace

class ValueTypesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toolTable() {
        QCOMPARE(Tools::allCases().size(), size_t(21));
        QSet<QString> keys;
        for (Tool t : Tools::allCases()) {
            QCOMPARE(Tools::fromRawValue(Tools::rawValue(t)), t);
            keys.insert(Tools::key(t));
            QCOMPARE(Tools::key(t), Tools::key(t).toLower());
        }
        // The set drops repeats, so 21 entries mean that no two tools share a key.
        QCOMPARE(keys.size(), 21);
        QCOMPARE(Tools::fromRawValue(QStringLiteral("movePixels")), Tool::movePixels);
        // Pins the number behind the tool, so a new tool inserted before it makes this check fail.
        QCOMPARE(int(*Tools::fromRawValue(QStringLiteral("movePixels"))), 19);
        QVERIFY(!Tools::fromRawValue(QString()));
        QVERIFY(!Tools::fromRawValue(QStringLiteral("Arrow")));
        QCOMPARE(Tools::annotationKind(Tool::eraser), Annotation::Kind::erase);
        QCOMPARE(Tools::annotationKind(Tool::callout), Annotation::Kind::text);
        // These tools have no annotation kind, so a caller must be ready for an empty result.
        for (Tool t : {Tool::crop, Tool::cutout, Tool::eyedropper, Tool::movePixels, Tool::editText, Tool::select})
            QVERIFY(!Tools::annotationKind(t));
        QCOMPARE(Tools::name(Tool::editText), QStringLiteral("Edit Text in Picture"));
        QCOMPARE(Tools::symbol(Tool::step), QStringLiteral("1.circle"));
    }

    void defaultStyles() {
        // The tool decides colour and fill, while the line width and font size come from the
        // arguments: 5 and 30 reach the callout unchanged.
        const Style callout = defaultStyle(Tool::callout, 5, 30);
        QVERIFY(callout.filled);
        QCOMPARE(callout.color, RGBA::bytes(30, 42, 68));
        QCOMPARE(callout.lineWidth, 5.0);
        QCOMPARE(callout.fontSize, 30.0);
        QVERIFY(!defaultStyle(Tool::text, 5, 30).filled);
        QCOMPARE(defaultStyle(Tool::pen, 5, 30).color, RGBA::bytes(255, 59, 48));
        QCOMPARE(defaultStyle(Tool::magnify, 5, 30).color, RGBA::bytes(255, 255, 255));
    }

    void styleJson() {
        Style s{RGBA(0.1, 0.2, 0.3, 0.5), 7, 19, true};
        QCOMPARE(Style::fromJson(s.toJson()), s);
        // A missing field and a number written as a string both refuse the whole style; nothing is
        // filled in or converted.
        QJsonObject o = s.toJson();
        o.remove(QStringLiteral("filled"));
        QVERIFY(!Style::fromJson(o));
        o = s.toJson();
        o[QStringLiteral("lineWidth")] = QStringLiteral("7");
        QVERIFY(!Style::fromJson(o));
        Style t = s;
        // Alpha takes part in equality, so 0.5 against 0.6 is enough to make two styles differ.
        t.color.a = 0.6;
        QVERIFY(!(s == t));
    }

    void captureModes() {
        for (auto m : CaptureModes::allCases()) QCOMPARE(CaptureModes::fromRawValue(CaptureModes::rawValue(m)), m);
        QVERIFY(!CaptureModes::fromRawValue(QStringLiteral("Screen")));
        QVERIFY(!CaptureModes::fromRawValue(QString()));
    }

    void presetReading() {
        // An object without keys is a valid preset: each checked field takes its default, and the
        // id is made up instead of staying null.
        auto empty = Preset::fromJson(QJsonObject());
        QVERIFY(empty);
        QCOMPARE(empty->name, QStringLiteral("New preset"));
        QCOMPARE(empty->mode, CaptureMode::allInOne);
        QVERIFY(empty->openEditor && empty->copy && !empty->border && !empty->shadow && !empty->redact);
        QCOMPARE(empty->key, 0);
        QCOMPARE(empty->saveFormat, QStringLiteral("png"));
        QVERIFY(!empty->id.isNull());
        // A null counts as an absent key. An unknown mode or a value of the wrong type refuses the
        // whole preset, and 1 is not taken for true.
        QVERIFY(Preset::fromJson(object("{\"name\": null, \"delay\": null}")));
        QVERIFY(!Preset::fromJson(object("{\"mode\": \"video\"}")));
        QVERIFY(!Preset::fromJson(object("{\"delay\": \"5\"}")));
        QVERIFY(!Preset::fromJson(object("{\"copy\": 1}")));

        const Preset p = Preset::defaults()[2];
        QCOMPARE(Preset::fromJson(p.toJson()), p);
    }

    void presetSummaryAndOptions() {
        const auto& d = Preset::defaults();
        QCOMPARE(d.size(), 3);
        QCOMPARE(d[0].summary(), QString::fromUtf8("Area or window · copy · shadow"));
        QCOMPARE(d[2].summary(), QString::fromUtf8("Area or window · 5 s delay · editor · copy"));
        QCOMPARE(d[1].summary(), QString::fromUtf8("Scrolling · editor"));

        Preset text;
        text.mode = CaptureMode::grabText;
        text.delay = 3;
        text.saveFolder = QStringLiteral("/tmp/shots");
        // Grabbing text leaves the editor, copy and save parts out of the summary although they
        // are set: the same preset lists them once its mode changes below.
        QCOMPARE(text.summary(), QString::fromUtf8("Grab text · 3 s delay"));
        text.mode = CaptureMode::screen;
        QCOMPARE(text.summary(), QString::fromUtf8("Full screen · 3 s delay · editor · copy · save to shots"));

        CaptureOptions o = text.options();
        QVERIFY(o.saveFolder);
        // The trailing slash marks the URL as a folder. Without it, QUrl would replace "shots"
        // when a file name is resolved against it.
        QCOMPARE(o.saveFolder->toLocalFile(), QStringLiteral("/tmp/shots/"));
        QCOMPARE(o.preset, text.name);
        text.saveFolder.clear();
        QVERIFY(!text.options().saveFolder);
        QCOMPARE(Preset::digitKeyCodes()[5], 22);
    }

    void quickStyles() {
        const auto& q = QuickStyle::defaults();
        QCOMPARE(q.size(), 16);
        QCOMPARE(q[1].style.lineWidth, 12.0);
        QCOMPARE(q[8].style.fontSize, 40.0);
        QVERIFY(q[6].style.filled && q[6].tool == Tool::rect);
        QCOMPARE(QuickStyle::fromJson(q[9].toJson()), q[9]);
        QJsonObject o = q[0].toJson();
        // Unlike a preset, a quick style without an id is refused and does not get a new one.
        o.remove(QStringLiteral("id"));
        QVERIFY(!QuickStyle::fromJson(o));
        o = q[0].toJson();
        o[QStringLiteral("tool")] = QStringLiteral("lasso");
        QVERIFY(!QuickStyle::fromJson(o));
    }

    void keyCombos() {
        // 4608 is 0x1200, the same modifiers as in the library shortcut below. The unknown key is
        // ignored.
        QCOMPARE(KeyCombo::fromJson(object("{\"keyCode\": 1, \"modifiers\": 4608, \"extra\": true}")),
                 ShortcutActions::defaultCombo(ShortcutAction::scrolling));
        QVERIFY(!KeyCombo::fromJson(object("{\"keyCode\": 1}")));
        // The modifiers must fit an unsigned 32-bit number: -1 lies below that range, and
        // 4294967296, 2 to the power of 32, is one above it. A fractional key code is refused, not
        // rounded.
        QVERIFY(!KeyCombo::fromJson(object("{\"keyCode\": 1, \"modifiers\": -1}")));
        QVERIFY(!KeyCombo::fromJson(object("{\"keyCode\": 1, \"modifiers\": 4294967296}")));
        QVERIFY(!KeyCombo::fromJson(object("{\"keyCode\": 1.5, \"modifiers\": 0}")));
        KeyCombo off;
        QVERIFY(off.isOff());
        // A combination made without values is off, and that state survives being saved and read.
        QCOMPARE(KeyCombo::fromJson(off.toJson()), off);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(ShortcutActions::defaultCombo(ShortcutAction::library), (KeyCombo{37, 0x1200}));
        QCOMPARE(ShortcutActions::fromRawValue(QStringLiteral("library")), ShortcutAction::library);
        QVERIFY(!ShortcutActions::fromRawValue(QStringLiteral("Area")));
    }
};

QTEST_GUILESS_MAIN(ValueTypesTest)
#include "ValueTypesTest.moc"
