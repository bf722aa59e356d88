// Reads the controls of another application through the accessibility
// service. The test runs its own session bus, starts a second copy of itself
// as that application (a window with a few Qt controls that publish
// themselves over AT-SPI), and looks up what lies under points of it.

#include "common/SessionBus.h"
#include "platform/x11/Accessibility.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>
#include <cstring>

using namespace pictova;

namespace {

// The other application: prints a global point inside each control, then
// waits until it is closed.
int runHelper(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Accessibility helper"));
    auto* layout = new QVBoxLayout(&window);
    auto* save = new QPushButton(QStringLiteral("Save"));
    auto* wifi = new QCheckBox(QStringLiteral("Wi-Fi"));
    auto* search = new QLineEdit;
    search->setAccessibleName(QStringLiteral("Search"));
    layout->addWidget(save);
    layout->addWidget(wifi);
    layout->addWidget(search);
    window.resize(360, 240);
    window.move(40, 40);
    window.show();
    QTimer::singleShot(500, &window, [&] {
        for (auto [name, w] : {std::pair{"save", static_cast<QWidget*>(save)},
                               std::pair{"wifi", static_cast<QWidget*>(wifi)},
                               std::pair{"search", static_cast<QWidget*>(search)}}) {
            // Near the left end: a check box reads as wide as its label only.
            const QPoint c = w->mapToGlobal(QPoint(8, w->height() / 2));
            printf("%s %d %d\n", name, c.x(), c.y());
        }
        printf("ready\n");
        fflush(stdout);
    });
    return app.exec();
}

bool sessionRunning = false;

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

    QProcess helper_;
    QHash<QString, QPoint> points_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(sessionRunning, "dbus-daemon is needed for this test (scripts/deps installs it)");
        helper_.setProgram(QCoreApplication::applicationFilePath());
        helper_.setArguments({QStringLiteral("--helper")});
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        helper_.setProcessEnvironment(env);
        helper_.start();
        QVERIFY(helper_.waitForStarted());
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += helper_.readAllStandardOutput()).contains("ready"), pictova::testing::kStateWaitMs);
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3)
                points_.insert(QString::fromLatin1(parts[0]),
                               QPoint(parts[1].toInt(), parts[2].toInt()));
        }
        QCOMPARE(points_.size(), 3);
        // Connects to the service ahead of the first lookup.
        QVERIFY(Accessibility::isTrusted());
    }

    void cleanupTestCase() {
        if (helper_.state() != QProcess::NotRunning) {
            helper_.kill();
            helper_.waitForFinished();
        }
    }


    void controlsUnderPoints_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("title");
        QTest::newRow("push button") << "save" << "AXButton" << "Save";
        QTest::newRow("checkbox") << "wifi" << "AXCheckBox" << "Wi-Fi";
        QTest::newRow("line edit") << "search" << "AXTextField" << "Search";
    }
    void controlsUnderPoints() {
        QFETCH(QString, control);
        QFETCH(QString, role);
        QFETCH(QString, title);
        const QPoint at = points_.value(control);
        std::shared_ptr<const AccessibleElement> e;
        // The helper registers with the service some time after it shows.
        QTRY_VERIFY_WITH_TIMEOUT((e = Accessibility::elementAt(at)) &&
                                     e->string(QStringLiteral("AXRole")) == role, pictova::testing::kStateWaitMs);
        QCOMPARE(e->string(QStringLiteral("AXTitle")), std::optional<QString>(title));
        QVERIFY(!e->string(QStringLiteral("AXNoSuchAttribute")).has_value());
        // Climbing up passes the window and ends at the application.
        bool window = false;
        std::shared_ptr<const AccessibleElement> up = e, top;
        for (int steps = 0; up && steps < 10; ++steps) {
            window = window || up->string(QStringLiteral("AXTitle")) == QStringLiteral("Accessibility helper");
            top = up;
            up = up->parent();
        }
        QVERIFY(window);
        QCOMPARE(top->string(QStringLiteral("AXRole")), std::optional<QString>(QStringLiteral("AXApplication")));
    }

    // One of our own windows over the other application's button hides it.
    void ownWindowOnTopGivesNothing() {
        const QPoint save = points_.value(QStringLiteral("save"));
        QTRY_VERIFY_WITH_TIMEOUT(Accessibility::elementAt(save), pictova::testing::kStateWaitMs);
        QWidget own;
        own.setWindowTitle(QStringLiteral("Own window"));
        own.setGeometry(save.x() - 60, save.y() - 40, 200, 120);
        own.show();
        QVERIFY(QTest::qWaitForWindowExposed(&own, pictova::testing::kStateWaitMs));
        own.raise();
        QTRY_VERIFY_WITH_TIMEOUT(!Accessibility::elementAt(save), pictova::testing::kStateWaitMs);
        QVERIFY(!Accessibility::elementAt(own.mapToGlobal(own.rect().center())));
        own.hide();
        QTRY_VERIFY_WITH_TIMEOUT(Accessibility::elementAt(save), pictova::testing::kStateWaitMs);
    }

    void emptyDesktopGivesNothing() {
        QVERIFY(!Accessibility::elementAt(QPointF(1000, 900)));
        QVERIFY(!Accessibility::elementAt(QPointF(qQNaN(), 10)));
    }
};

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--helper") == 0) return runHelper(argc, argv);

    // A session of our own, so the accessibility bus it starts belongs to
    // this test alone.
    SessionBus session;
    sessionRunning = session.running();

    int rc = 0;
    {
        QApplication app(argc, argv);
        AccessibilityTest test;
        rc = QTest::qExec(&test, argc, argv);
    }
    return rc;
}

#include "x11_AccessibilityTest.moc"
