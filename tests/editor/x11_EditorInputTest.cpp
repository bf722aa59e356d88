// Needs an X server with a window manager (Xvfb and openbox). An editor
// window driven with xdotool as a person would: a click on a control of the
// style bar leaves the keys with the canvas, lifted pixels that reach past
// the picture's edge are shown while they are dragged, and common capture
// sizes open at 100 %. A picture of the window at its narrowest, with the
// style bar as full as it gets, is written beside the test program.

#include "support/XDoTool.h"
#include "app/AppCommands.h"
#include "editing/support/ModelFixture.h"
#include "editor/canvas/CanvasView.h"
#include "editor/canvas/CenteringScrollArea.h"
#include "editor/EditorRoot.h"
#include "editor/EditorWindowController.h"
#include "editor/EditorWindows.h"
#include "editor/bars/StyleBar.h"
#include "editor/controls/FineSlider.h"
#include "platform/Fonts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLayout>
#include <QProcess>
#include <QScreen>
#include <QTest>

using namespace pictova;
using namespace pictova::testing;

namespace {

QString num(int v) { return QString::number(v); }

bool clickOn(QWidget* w, QPoint local) {
    const QPoint at = w->mapToGlobal(local);
    return xdotool({QStringLiteral("mousemove"), num(at.x()), num(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

bool key(const QString& name) { return xdotool({QStringLiteral("key"), name}); }

// White, with a red block near the right edge. The frame around it is white
// up to the edge, so a hole left by lifting it takes the white around it.
QImage edgeBlockPicture() {
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    for (int y = 105; y < 155; ++y)
        for (int x = 345; x < 390; ++x) image.setPixelColor(x, y, QColor(220, 20, 30));
    return image;
}

bool reddish(QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }
bool whitish(QColor c) { return c.red() > 225 && c.green() > 225 && c.blue() > 225; }

}  // namespace

class X11EditorInputTest : public QObject {
    Q_OBJECT

    ModelFixture fixture;
    AppCommands commands;
    std::unique_ptr<EditorWindows> editors;

    EditorWindowController* open(std::unique_ptr<EditorModel> model) {
        EditorWindowController* c = editors->present(std::move(model));
        if (!c || !QTest::qWaitForWindowExposed(c->window(), pictova::testing::kStateWaitMs)) return nullptr;
        QTest::qWait(300);
        if (!QTest::qWaitFor([&] { return xdotool({QStringLiteral("windowactivate"), num(int(c->window()->winId()))}); },
                             pictova::testing::kStateWaitMs))
            return nullptr;
        if (!QTest::qWaitFor([c] { return c->window()->isActiveWindow(); }, pictova::testing::kStateWaitMs)) return nullptr;
        return c;
    }

    QPoint screenPoint(EditorWindowController* c, QPointF picture) const {
        return c->canvas()->mapToGlobal(c->canvas()->toView(picture).toPoint());
    }

    // With PICTOVA_TEST_SHOTS set to a folder, a picture of the screen goes there.
    void shoot(const QString& name) const {
        const QString shots = qEnvironmentVariable("PICTOVA_TEST_SHOTS");
        if (shots.isEmpty()) return;
        QDir().mkpath(shots);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(shots).filePath(name + QStringLiteral(".png")));
    }

    QColor onScreen(EditorWindowController* c, QPointF picture) const {
        const QPoint at = screenPoint(c, picture);
        return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
    }

private Q_SLOTS:
    void initTestCase() { Fonts::registerAll(); }

    void init() {
        fixture.reset();
        editors = std::make_unique<EditorWindows>(*fixture.library, *fixture.settings, commands,
                                                  [](EditorModel&, QWidget*) {}, AssistantServices::unavailable());
    }

    void cleanup() {
        if (editors) editors->closeAll();
        QTest::qWait(100);
        editors.reset();
    }

    // After a click on the width slider, the Fill box or the Edge picker,
    // an arrow key nudges the selected mark and a letter chooses a tool.
    void barControlsLeaveKeysWithTheCanvas_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("width slider") << QStringLiteral("width");
        QTest::newRow("fill box") << QStringLiteral("fill");
        QTest::newRow("edge picker") << QStringLiteral("edge");
    }

    void barControlsLeaveKeysWithTheCanvas() {
        QFETCH(QString, control);
        const Annotation rect = mark(Annotation::Kind::rect, QPointF(40, 40), QPointF(160, 120));
        auto model = fixture.model(docFor(solid(400, 300), {rect}), solid(400, 300));
        if (control == QStringLiteral("edge")) model->setTool(Tool::cutout);
        model->select(rect.id);
        EditorWindowController* c = open(std::move(model));
        QVERIFY(c);
        QTRY_VERIFY(c->canvas()->hasFocus());
        auto* style = qobject_cast<StyleBar*>(c->root()->styleBar());
        QVERIFY(style);
        // Wide enough for the style bar's whole row: none of its groups waits
        // in More (a window opens at the default width, where some may).
        c->window()->resize(std::max(c->window()->width(), style->widestWidth() + 40), c->window()->height());
        QTRY_VERIFY(style->shelved().isEmpty());
        QTRY_VERIFY(c->canvas()->hasFocus());

        if (control == QStringLiteral("width")) {
            QVERIFY(style->widthSlider()->isVisible());
            QVERIFY(clickOn(style->widthSlider(), QPoint(10, style->widthSlider()->height() / 2)));
        } else if (control == QStringLiteral("fill")) {
            QVERIFY(style->fillBox()->isVisible());
            QVERIFY(clickOn(style->fillBox(), QPoint(8, style->fillBox()->height() / 2)));
            QTRY_VERIFY(c->model().style().filled);
        } else {
            QComboBox* edge = style->findChild<QComboBox*>();
            QVERIFY(edge && edge->isVisible());
            QVERIFY(clickOn(edge, edge->rect().center()));
            QTRY_VERIFY(edge->view()->isVisible());
            QVERIFY(key(QStringLiteral("Escape")));
            QTRY_VERIFY(!edge->view()->isVisible());
        }
        QTest::qWait(100);
        const double width = c->model().style().lineWidth;
        const QPointF before = c->model().doc().annotations.value(0).start;
        QVERIFY(key(QStringLiteral("Right")));
        QTRY_COMPARE(c->model().doc().annotations.value(0).start, before + QPointF(1, 0));
        QCOMPARE(c->model().style().lineWidth, width);
        QVERIFY(key(QStringLiteral("a")));
        QTRY_COMPARE(c->model().tool(), Tool::arrow);
    }

    // A lifted block that reaches past the picture's right edge: while it is
    // dragged to the left, the part on the picture shows at its new place and
    // its old place shows the surrounding colour.
    void liftedPixelsPastTheEdgeShowWhileDragged() {
        auto model = fixture.model(docFor(edgeBlockPicture()), edgeBlockPicture());
        model->setTool(Tool::movePixels);
        EditorWindowController* c = open(std::move(model));
        QVERIFY(c);
        QTRY_COMPARE(c->model().view().zoom(), 1.0);

        auto drag = [&](QPointF from, QPointF to, bool release) {
            const QPoint a = screenPoint(c, from), b = screenPoint(c, to);
            QStringList args{QStringLiteral("mousemove"), num(a.x()), num(a.y()), QStringLiteral("mousedown"),
                             QStringLiteral("1")};
            for (int i = 1; i <= 5; ++i) {
                const QPoint at = a + (b - a) * i / 5;
                args << QStringLiteral("mousemove") << num(at.x()) << num(at.y()) << QStringLiteral("sleep")
                     << QStringLiteral("0.03");
            }
            if (release) args << QStringLiteral("mouseup") << QStringLiteral("1");
            return xdotool(args);
        };
        // Lift 330...460 across, 90...170 down: 60 pixels lie past the edge.
        QVERIFY(drag(QPointF(330, 90), QPointF(460, 170), true));
        QTRY_VERIFY(c->canvas()->pendingLift().has_value());
        QVERIFY(reddish(onScreen(c, QPointF(370, 130))));
        QVERIFY(whitish(onScreen(c, QPointF(220, 130))));

        // Press inside the lift and drag 150 to the left, holding the button.
        QVERIFY(drag(QPointF(360, 130), QPointF(210, 130), false));
        QTRY_VERIFY(c->canvas()->drag().has_value());
        QTest::qWait(200);
        shoot(QStringLiteral("lift-while-dragged"));
        const QList<QPointF> probes{QPointF(370, 130), QPointF(220, 130), QPointF(200, 100)};
        QList<QColor> preview;
        for (const QPointF& at : probes) preview.append(onScreen(c, at));
        QVERIFY2(whitish(preview[0]), "the hole is not shown");
        QVERIFY2(reddish(preview[1]), "the moved block is not shown");
        QVERIFY(whitish(preview[2]));
        QVERIFY(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        QTRY_VERIFY(!c->canvas()->drag().has_value());
        // The finished move looks the same as its preview.
        QTRY_COMPARE(c->model().doc().annotations.size(), qsizetype(1));
        QTest::qWait(200);
        shoot(QStringLiteral("lift-after-release"));
        for (qsizetype i = 0; i < probes.size(); ++i) QCOMPARE(onScreen(c, probes[i]), preview[i]);
    }

    void commonCapturesOpenAtFullSize_data() {
        QTest::addColumn<QSize>("picture");
        QTest::newRow("900 x 500") << QSize(900, 500);
        QTest::newRow("1280 x 720") << QSize(1280, 720);
    }

    void commonCapturesOpenAtFullSize() {
        QFETCH(QSize, picture);
        EditorWindowController* c =
            open(fixture.model(docFor(solid(picture.width(), picture.height())), solid(picture.width(), picture.height())));
        QVERIFY(c);
        QTRY_COMPARE(c->model().view().zoom(), 1.0);
        QCOMPARE(c->canvas()->size(), picture);
    }

    // The window at its narrowest with the style bar as full as it gets:
    // under the window manager, in the fonts it shows, no control of either
    // bar is squeezed or cut. The picture is written beside the test program.
    void narrowestWindowHoldsBothBars() {
        const Annotation rect = mark(Annotation::Kind::rect, QPointF(40, 40), QPointF(160, 120));
        CaptureDoc doc = docFor(solid(600, 400), {rect});
        doc.crop = QRectF(0, 0, 500, 360);
        EditorWindowController* c = open(fixture.model(doc, solid(600, 400)));
        QVERIFY(c);
        c->model().setTool(Tool::cutout);
        c->model().select(rect.id);
        c->window()->resize(c->window()->minimumSize());
        QTRY_COMPARE(c->window()->width(), c->window()->minimumWidth());
        QTest::qWait(400);
        for (QWidget* bar : {c->root()->toolBar(), c->root()->styleBar()}) {
            QLayout* row = bar->layout();
            for (int i = 0; i < row->count(); ++i) {
                QLayoutItem* item = row->itemAt(i);
                if (item->isEmpty() || item->spacerItem()) continue;
                QVERIFY2(item->geometry().width() >= item->sizeHint().width(), qPrintable(QStringLiteral("item %1 squeezed").arg(i)));
                QVERIFY2(bar->rect().contains(item->geometry()), qPrintable(QStringLiteral("item %1 cut").arg(i)));
            }
        }
        shoot(QStringLiteral("editor-narrowest"));
    }
};

QTEST_MAIN(X11EditorInputTest)
#include "x11_EditorInputTest.moc"
