/*
 * Drives the real preview panel against a library in a temporary directory: a picture is stored,
 * shown under its id, then copied, clicked, hovered or replaced. The tests follow the preview
 * through ThumbnailPanel::current(), which is process-wide state, so cleanup closes whatever is
 * left between rows. Editor requests are gathered in a list instead of opening an editor. Closing
 * may delete the panel, so most tests hold it in a QPointer and wait for either deletion or a
 * hidden window.
 */
#include "capture/ThumbnailPanel.h"

#include "core/Library.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <sys/stat.h>

using namespace pictova;

namespace {

// Near-white with a blue top-left quarter. The painter is a temporary that ends with its
// statement, so painting is finished before the image is returned.
QImage picture(QSize size) {
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(250, 250, 250));
    QPainter(&image).fillRect(QRect(QPoint(0, 0), size / 2), QColor(10, 132, 255));
    return image;
}

}  // namespace

class ThumbnailPanelTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    // Declared after the temporary directory, so it is destroyed first, while its files still
    // exist.
    std::unique_ptr<Library> library;
    // Ids from editorRequested, in order of arrival; only previews made through show() report
    // here.
    QList<QUuid> opened;

    // Slides of 10 ms keep the waits short, and the fixed frame makes positions independent of the
    // real screen. The library stays owned by the test; the panel gets a plain pointer.
    ThumbnailPanel::Services services(int copyCloseMs = 800) {
        ThumbnailPanel::Services s;
        s.library = library.get();
        s.visibleFrame = [] { return QRectF(0, 0, 1920, 1050); };
        s.copyCloseMs = copyCloseMs;
        s.slideInMs = 10;
        s.slideOutMs = 10;
        return s;
    }

    // Shows the preview and keeps the captures it asks an editor for.
    ThumbnailPanel* show(const QUuid& id, QSize size) {
        ThumbnailPanel* preview = ThumbnailPanel::show(id, picture(size), services());
        connect(preview, &ThumbnailPanel::editorRequested, this, [this](const QUuid& asked) { opened.append(asked); });
        return preview;
    }

    // Gives a null id when the library could not add the picture.
    QUuid stored(QSize size) {
        const auto doc = library->add(picture(size), QStringLiteral("Notes"), QString(),
                                      QStringLiteral("Area"), {});
        return doc ? doc->id : QUuid();
    }

private Q_SLOTS:
    void initTestCase() {
        // The environment is redirected before the library is built, so paths looked up from these
        // variables afterwards fall inside the temporary directory.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("data"))));
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("runtime"))));
        // A runtime directory must be accessible to its owner alone; mkpath leaves the mode to the
        // umask, so it is set here.
        QVERIFY(::chmod(QFile::encodeName(home.filePath(QStringLiteral("runtime"))).constData(), 0700) == 0);
        qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toUtf8());
        library = std::make_unique<Library>(home.filePath(QStringLiteral("Pictova")));
    }

    // Runs after every data row, failed ones included, so neither an open preview nor collected
    // ids reach the next row.
    void cleanup() {
        if (ThumbnailPanel* p = ThumbnailPanel::current()) p->close(false);
        opened.clear();
    }


    // "Copied" shows only when the finished picture reached the clipboard;
    // the preview closes either way.
    void copied_data() {
        QTest::addColumn<bool>("removed");
        QTest::newRow("stored capture") << false;
        QTest::newRow("capture removed from the library") << true;
    }
    void copied() {
        QFETCH(bool, removed);
        const QUuid id = stored(QSize(64, 48));
        QVERIFY(!id.isNull());
        // A known text goes in first, so a failed copy can be recognised by the clipboard being
        // unchanged.
        QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
        ThumbnailPanel::show(id, picture(QSize(64, 48)), services(20));
        QPointer<ThumbnailPanel> preview = ThumbnailPanel::current();
        QVERIFY(preview);
        // Removed only after the preview is up: the panel still has the picture it was given, yet
        // copying must fail once the library has lost the capture.
        if (removed) library->deleteDocs({id});

        preview->copy();
        QCOMPARE(preview->state().copied(), !removed);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        if (removed) {
            QCOMPARE(data->text(), QStringLiteral("earlier"));
        } else {
            QVERIFY(data->hasImage());
            QCOMPARE(qvariant_cast<QImage>(data->imageData()).size(), QSize(64, 48));
        }
        // Fetched before the wait, because preview may become null during it. The null test comes
        // first in the condition, so window is not touched after that.
        QWidget* window = preview->panel();
        QTRY_VERIFY(!preview || !window->isVisible());
        QVERIFY(!ThumbnailPanel::current());
    }

    void clipboardCheck() {
        // A null image is refused and reported as false.
        QVERIFY(!ThumbnailPanel::copyToClipboard(QImage()));
        QVERIFY(ThumbnailPanel::copyToClipboard(picture(QSize(5, 3))));
    }

    // Slides into its corner; a newer preview replaces it at once.
    void placesAndReplaces() {
        const QUuid first = stored(QSize(2880, 1800));
        ThumbnailPanel::show(first, picture(QSize(2880, 1800)), services());
        QPointer<ThumbnailPanel> a = ThumbnailPanel::current();
        QVERIFY(a);
        // 2880 x 1800 shrinks to 240 x 150, and the panel adds 20 to each side.
        QCOMPARE(a->panel()->size(), QSize(260, 170));
        QCOMPARE(a->restingPlace(), QPointF(1920 - 260 - 16, 1050 - 16 - 170));
        // restingPlace() is known at once, but the window needs the slide to get there, hence the
        // retrying compare.
        QTRY_COMPARE(a->panel()->pos(), QPoint(1644, 864));
        QVERIFY(a->panel()->isVisible());
        QVERIFY(a->hideScheduled());

        const QUuid second = stored(QSize(100, 50));
        ThumbnailPanel::show(second, picture(QSize(100, 50)), services());
        QVERIFY(ThumbnailPanel::current() != a);
        QCOMPARE(ThumbnailPanel::current()->id(), second);
        // 100 x 50 is raised to the 120 x 70 minimum, plus 20 each way.
        QCOMPARE(ThumbnailPanel::current()->panel()->size(), QSize(140, 90));
        // Checked without a retry: the old window must already be gone when show() returns.
        QVERIFY(!a || !a->panel()->isVisible());
    }

    // A click on the picture or on Edit closes the preview at once and opens
    // the editor; Close slides it out without opening anything.
    void actions_data() {
        QTest::addColumn<int>("where");  // -1 the picture, else a button
        QTest::addColumn<bool>("opens");
        QTest::newRow("picture") << -1 << true;
        QTest::newRow("edit") << int(ThumbView::Button::edit) << true;
        QTest::newRow("close") << int(ThumbView::Button::close) << false;
    }
    void actions() {
        QFETCH(int, where);
        QFETCH(bool, opens);
        const QUuid id = stored(QSize(400, 300));
        QPointer<ThumbnailPanel> preview = show(id, QSize(400, 300));
        QCOMPARE(preview.data(), ThumbnailPanel::current());
        ThumbView* view = preview->view();
        QWidget* window = preview->panel();
        // A made-up enter event stands for the pointer. It is needed before the click, since the
        // buttons answer only while the pointer is inside; without it a click on Close would count
        // as one on the picture.
        QEnterEvent enter(QPointF(50, 50), QPointF(50, 50), QPointF(50, 50));
        QCoreApplication::sendEvent(view, &enter);
        QVERIFY(view->inside());
        QVERIFY(!preview->hideScheduled());

        const QPoint at = where < 0 ? view->pictureRect().center().toPoint()
                                    : view->buttonRect(ThumbView::Button(where)).center().toPoint();
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        QCOMPARE(opened, opens ? QList<QUuid>{id} : QList<QUuid>{});
        // current() is cleared straight away in every case, even while Close is still sliding the
        // window out.
        QVERIFY(!ThumbnailPanel::current());
        // Opening the editor must hide the window with no slide, so this check does not wait; the
        // next one allows time for Close.
        if (opens) QVERIFY(!preview || !window->isVisible());
        QTRY_VERIFY(!preview || !window->isVisible());
    }

    // Leaving the preview starts a fresh wait; resting on it stops it.
    void hover() {
        const QUuid id = stored(QSize(400, 300));
        // A plain pointer is enough here: nothing reads preview after the final click, which may
        // close it.
        ThumbnailPanel* preview = show(id, QSize(400, 300));
        QCOMPARE(preview, ThumbnailPanel::current());
        ThumbView* view = preview->view();
        QEnterEvent enter(QPointF(50, 50), QPointF(50, 50), QPointF(50, 50));
        QCoreApplication::sendEvent(view, &enter);
        QVERIFY(!preview->hideScheduled());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(view, &leave);
        QVERIFY(!view->inside());
        QVERIFY(preview->hideScheduled());
        // The buttons answer only while they show.
        QTest::mouseClick(view, Qt::LeftButton, {}, view->buttonRect(ThumbView::Button::close).center().toPoint());
        QCOMPARE(opened, QList<QUuid>{id});  // a click on the picture
    }
};

// The panel and its view are widgets, so this test needs a full application object.
QTEST_MAIN(ThumbnailPanelTest)
#include "ThumbnailPanelTest.moc"
