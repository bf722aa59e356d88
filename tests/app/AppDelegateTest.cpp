/*
 * Runs the delegate in a real event loop and tells the outcomes apart by exit code: 0 when a
 * self-test that returned true ends the application, 7 when the test's own timer does.
 */
#include "app/AppDelegate.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

using namespace pictova;

class AppDelegateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSelfTestThatRanEndsTheApplication() {
        int runs = 0;
        AppDelegate* sharedDuringRun = nullptr;
        AppDelegate delegate({.selfTest = [&] {
            ++runs;
            sharedDuringRun = AppDelegate::shared();
            return true;
        }});
        QCOMPARE(runs, 0);  // not before the event loop turns
        // Ends the loop with 7 should the delegate not end it.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        guard.start(60 * 1000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(runs, 1);
        QCOMPARE(sharedDuringRun, &delegate);
    }

    void withoutASelfTestTheLaunchGoesOn() {
        int runs = 0;
        AppDelegate delegate({.selfTest = [&] {
            ++runs;
            return false;
        }});
        // Queued after the delegate is built: the self-test is expected to have had its turn
        // before this ends the loop, and 7 shows that its false answer didn't.
        QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
        QCOMPARE(QCoreApplication::exec(), 7);
        QCOMPARE(runs, 1);
        QCOMPARE(AppDelegate::shared(), &delegate);
    }
};

QTEST_GUILESS_MAIN(AppDelegateTest)
#include "AppDelegateTest.moc"
