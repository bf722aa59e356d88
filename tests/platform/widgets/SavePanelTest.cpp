/*
 * Checks how the save panel turns a request into an answer, with Qt's file dialog driven from code
 * instead of by a user. The same request is run twice: over a window, where run() returns at once
 * and the callback comes later, and without one, where run() returns only after the callback.
 * Changing the format rewrites the extension in the name field, and withExtension is also tested
 * by itself. The dialog's parts are looked up by object name, so renaming them in the panel breaks
 * these tests.
 */
#include "platform/widgets/SavePanel.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace pictova;

namespace {

// The order of the lists matters, as the tests choose by index: format 1 is JPEG with "jpg", and
// size 1 is the 50% entry.
SavePanel::Request request() {
    SavePanel::Request r;
    r.title = QStringLiteral("Export");
    r.proposedName = QStringLiteral("Pictova 2026-11-12 at 09.41.05 Invoices.png");
    r.nameFilter = QStringLiteral("Pictures (*.png *.jpg *.jpeg *.pdf)");
    r.formats = {{QStringLiteral("PNG"), QStringLiteral("png")},
                 {QStringLiteral("JPEG"), QStringLiteral("jpg")},
                 {QStringLiteral("PDF"), QStringLiteral("pdf")}};
    r.sizeTitles = {QStringLiteral("100%  (40 × 20)"), QStringLiteral("50%  (20 × 10)")};
    return r;
}

// The name belongs to a line edit inside Qt's own dialog; a native system dialog has no such
// child, and the result would be null.
QLineEdit* nameField(QFileDialog* d) { return d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

}  // namespace

class SavePanelTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private Q_SLOTS:
    void extensionsAreReplacedOrAppended_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected");
        QTest::newRow("replaced") << "Shot.png" << "jpg" << "Shot.jpg";
        QTest::newRow("last dot only") << "v1.2 notes.png" << "pdf" << "v1.2 notes.pdf";
        QTest::newRow("appended") << "Shot" << "jpg" << "Shot.jpg";
        QTest::newRow("empty") << "" << "png" << ".png";
        // The text after the last dot is "05 Report", which must not be taken for an extension, so
        // ".jpg" is added and the time stays whole.
        QTest::newRow("dots of the time, no extension")
            << "Pictova 2026-11-12 at 09.41.05 Report" << "jpg" << "Pictova 2026-11-12 at 09.41.05 Report.jpg";
        QTest::newRow("dots of the time, then one")
            << "Pictova 2026-11-12 at 09.41.05 Report.jpg" << "pdf" << "Pictova 2026-11-12 at 09.41.05 Report.pdf";
    }
    void extensionsAreReplacedOrAppended() {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        QCOMPARE(SavePanel::withExtension(name, extension), expected);
    }

    void asASheetTheFormatRenamesAndTheAnswerCarriesTheSize() {
        QWidget window;
        window.show();
        std::optional<SavePanel::Answer> answer;
        // Counting the calls shows that the callback runs once, and not before the panel is
        // closed.
        int calls = 0;
        SavePanel::run(request(), &window, [&](std::optional<SavePanel::Answer> a) {
            answer = a;
            ++calls;
        });
        // Found through the window because the open panel is its child.
        auto* dialog = window.findChild<QFileDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(calls, 0);  // returns while the panel is open

        QLineEdit* name = nameField(dialog);
        QVERIFY(name);
        QCOMPARE(name->text(), request().proposedName);
        auto* formats = dialog->findChild<QComboBox*>(QStringLiteral("formatChoice"));
        auto* sizes = dialog->findChild<QComboBox*>(QStringLiteral("sizeChoice"));
        QVERIFY(formats && sizes);
        QCOMPARE(formats->count(), 3);
        QCOMPARE(sizes->itemText(1), QStringLiteral("50%  (20 × 10)"));
        QStringList labels;
        for (QLabel* l : dialog->findChild<QWidget*>(QStringLiteral("savePanelAccessory"))->findChildren<QLabel*>())
            labels << l->text();
        QCOMPARE(labels, (QStringList{QStringLiteral("Format:"), QStringLiteral("Size:")}));

        formats->setCurrentIndex(1);
        QCOMPARE(name->text(), QStringLiteral("Pictova 2026-11-12 at 09.41.05 Invoices.jpg"));
        formats->setCurrentIndex(2);
        QCOMPARE(name->text(), QStringLiteral("Pictova 2026-11-12 at 09.41.05 Invoices.pdf"));
        // The new extension goes onto what the field holds now, not onto the proposed name.
        name->setText(QStringLiteral("typed"));
        formats->setCurrentIndex(0);
        QCOMPARE(name->text(), QStringLiteral("typed.png"));

        sizes->setCurrentIndex(1);
        dialog->grab().save(QStringLiteral("/tmp/pictova-savepanel.png"));
        // The format is PNG at this point, yet the path must come back with ".JPEG" as typed:
        // accepting doesn't rewrite the extension.
        const QString target = dir.filePath(QStringLiteral("out.JPEG"));
        name->setText(target);
        // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the file
        // dialog's own version still runs through the cast.
        static_cast<QDialog*>(dialog)->accept();  // what the Save button does
        QCOMPARE(calls, 1);
        QVERIFY(answer);
        QCOMPARE(answer->path, target);
        QCOMPARE(answer->sizeIndex, 1);
    }

    void onItsOwnItIsModalAndCancelGivesNothing() {
        bool sawModal = false;
        // Has to be queued before run(), which blocks here: the timer fires inside the panel's own
        // event loop.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            sawModal = dialog && dialog->windowModality() == Qt::ApplicationModal;
            // Without this the panel would stay open and run() would never return.
            if (dialog) dialog->reject();
        });
        int calls = 0;
        // Starts out filled, so that finding it empty at the end proves the callback passed
        // nothing.
        std::optional<SavePanel::Answer> answer = SavePanel::Answer{};
        SavePanel::run(request(), nullptr, [&](std::optional<SavePanel::Answer> a) {
            answer = a;
            ++calls;
        });
        QVERIFY(sawModal);
        QCOMPARE(calls, 1);  // done before run() returned
        QVERIFY(!answer);
    }
};

QTEST_MAIN(SavePanelTest)
#include "SavePanelTest.moc"
