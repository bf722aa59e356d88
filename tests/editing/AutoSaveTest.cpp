// The autosave of an editor: a save that can't be written is told to the
// editor, or by the library once the editor has gone.

#include "editing/AutoSave.h"

#include "core/Library.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pictova;

namespace {

QImage picture(int w, int h) {
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(250, 250, 250));
    return image;
}

}  // namespace

class AutoSaveTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString folder() const { return dir.filePath(QStringLiteral("Pictova")); }
    QString file(const QUuid& id, const char* suffix) const {
        return folder() + QLatin1Char('/') + uuidText(id) + QLatin1String(suffix);
    }

private Q_SLOTS:
    // A save that can't be written is told to the editor that handed it
    // over, or, when that editor has closed meanwhile, by the library.
    void failedSaveIsReportedAfterItsEditorCloses_data() {
        QTest::addColumn<bool>("editorOpen");
        QTest::newRow("editor open") << true;
        QTest::newRow("editor closed") << false;
    }
    void failedSaveIsReportedAfterItsEditorCloses() {
        QFETCH(bool, editorOpen);
        QVERIFY(dir.isValid());
        QDir(folder()).removeRecursively();
        Library lib(folder());
        CaptureDoc doc = *lib.add(picture(20, 20), QStringLiteral("A"), QString(), QStringLiteral("Area"), {});
        // A folder where the record goes: the record can't replace it.
        QVERIFY(QFile::remove(file(doc.id, ".json")));
        QVERIFY(QDir().mkdir(file(doc.id, ".json")));
        doc.tags = {QStringLiteral("edited")};
        const QImage working = picture(20, 20);
        QSignalSpy failed(&lib, &Library::saveFailed);
        auto* autoSave = new AutoSave(lib, [&doc]() -> const CaptureDoc& { return doc; },
                                      [&working]() -> const QImage& { return working; });
        QSignalSpy saved(autoSave, &AutoSave::saved);
        QVERIFY(autoSave->saveNow());
        if (editorOpen) {
            QTRY_COMPARE(saved.count(), 1);
            QCOMPARE(saved.first().first().toBool(), false);
            QCOMPARE(failed.count(), 0);
            delete autoSave;
        } else {
            delete autoSave;
            QTRY_COMPARE(failed.count(), 1);
            QCOMPARE(failed.first().first().toUuid(), doc.id);
        }
        // The edit is kept in the list for the next save.
        QCOMPARE(lib.doc(doc.id)->tags, doc.tags);
    }
};

QTEST_MAIN(AutoSaveTest)
#include "AutoSaveTest.moc"
