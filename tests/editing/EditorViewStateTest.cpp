// The editor's view state: its starting values, and that each setter
// announces a value that really changes, once, and nothing else.

#include "editing/EditorViewState.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace pictova;

// Checks the view state on its own, without a model or a picture. One data-driven test calls a
// chosen setter twice while spies listen to all three change signals, then compares the signal
// counts and the values with what that row allows.
class EditorViewStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsAtFullSizeCuttingRowsWithAZigzag() {
        const EditorViewState state;
        QCOMPARE(state.zoom(), 1.0);
        QVERIFY(!state.cutVertical());
        QCOMPARE(state.cutEdge(), Cut::Edge::zigzag);
    }

    void setters_data() {
        QTest::addColumn<int>("which");  // 0 zoom, 1 cut direction, 2 cut edge
        QTest::addColumn<bool>("changes");
        QTest::newRow("zoom changed") << 0 << true;
        QTest::newRow("zoom kept") << 0 << false;
        QTest::newRow("direction changed") << 1 << true;
        QTest::newRow("direction kept") << 1 << false;
        QTest::newRow("edge changed") << 2 << true;
        QTest::newRow("edge kept") << 2 << false;
    }
    void setters() {
        QFETCH(int, which);
        QFETCH(bool, changes);
        EditorViewState state;
        QSignalSpy zoom(&state, &EditorViewState::zoomChanged);
        QSignalSpy vertical(&state, &EditorViewState::cutVerticalChanged);
        QSignalSpy edge(&state, &EditorViewState::cutEdgeChanged);
        // Indexed by the row's number, so the order must match the codes in setters_data. A row
        // that keeps its value passes the starting one: 1.0, false or zigzag.
        const std::function<void()> set[] = {
            [&] { state.setZoom(changes ? 0.5 : 1.0); },
            [&] { state.setCutVertical(changes); },
            [&] { state.setCutEdge(changes ? Cut::Edge::line : Cut::Edge::zigzag); },
        };
        set[which]();
        set[which]();  // the same value again announces nothing
        // For "zoom changed", 0.5 is set twice: the first call announces it, the second finds it
        // in place, so zoom counts 1 and the other two spies 0.
        QCOMPARE(zoom.count(), which == 0 && changes ? 1 : 0);
        QCOMPARE(vertical.count(), which == 1 && changes ? 1 : 0);
        QCOMPARE(edge.count(), which == 2 && changes ? 1 : 0);
        QCOMPARE(state.zoom(), which == 0 && changes ? 0.5 : 1.0);
        QCOMPARE(state.cutVertical(), which == 1 && changes);
        QCOMPARE(state.cutEdge(), which == 2 && changes ? Cut::Edge::line : Cut::Edge::zigzag);
    }
};

// Signals and plain values need no window system, so a core application is enough.
QTEST_GUILESS_MAIN(EditorViewStateTest)
#include "EditorViewStateTest.moc"
