/*
 * Checks the names of planned marks, the services an EditorModel holds before and after
 * setAssistant, and the way AssistantReply hands an answer over. Answers arrive through the event
 * loop, so a test first triggers the call, then runs drainEvents, and only then looks at what the
 * callback stored. Both the describe filled in for a missing one and a reply called from another
 * thread are checked this way.
 */
#include "core/AssistantServices.h"
#include "editing/AssistantRequests.h"
#include "editing/EditorModel.h"
#include "core/Library.h"
#include "core/Settings.h"

#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace pictova;

namespace {

// Posts a call to the application object and spins the event loop until it has run. Posted events
// of one thread are delivered in order, so answers queued before this call have been handed over
// when it returns.
void drainEvents() {
    bool reached = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { reached = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(reached);
}

}  // namespace

class AssistantServicesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plannedMarkActionNames() {
        QStringList names;
        for (PlannedMark::Action a : PlannedMark::allActions()) {
            names << PlannedMark::actionName(a);
            QCOMPARE(PlannedMark::actionFromName(PlannedMark::actionName(a)), a);
        }
        QCOMPARE(names, (QStringList{"arrow", "box", "highlight", "blur", "circle", "step", "callout"}));
        QVERIFY(!PlannedMark::actionFromName(QStringLiteral("Blur")));
        QVERIFY(!PlannedMark::actionFromName(QString()));
        QVERIFY(PlannedMark{} != (PlannedMark{PlannedMark::Action::arrow, 0, QStringLiteral("x")}));
    }

    // Until a model is given an assistant, and for members it leaves out, no
    // model answers and the rules find nothing.
    void defaultsAndPartialServices() {
        QTemporaryDir dir;
        Settings settings(dir.filePath(QStringLiteral("settings.ini")));
        Library library(dir.filePath(QStringLiteral("library")));
        QImage picture(40, 30, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(Qt::white);
        CaptureDoc doc;
        doc.width = picture.width();
        doc.height = picture.height();
        EditorModel model(doc, picture, library, settings);
        const AssistantServices& before = model.requests().assistant();
        QVERIFY(!before.modelReady());
        QVERIFY(before.plan(QStringLiteral("box Save"), {QStringLiteral("Save")}).isEmpty());
        QCOMPARE(before.describeByRule(PictureFacts{}), QStringLiteral("Screenshot."));

        AssistantServices partial;
        partial.plan = [](const QString&, const QStringList& lines) {
            return QList<PlannedMark>{{PlannedMark::Action::box, int(lines.size()) - 1, {}}};
        };
        model.requests().setAssistant(partial);
        const AssistantServices& now = model.requests().assistant();
        // The plan given names the last line, so two lines yield index 1.
        QCOMPARE(now.plan(QString(), {"a", "b"}).value(0).line, 1);

        bool called = false;
        // Preset so that an answer without a value can be told from a callback that left the
        // variable alone.
        std::optional<QString> answer = QStringLiteral("not replaced");
        now.describe(PictureFacts{}, nullptr, [&](std::optional<QString> v) {
            called = true;
            answer = v;
        });
        QVERIFY(!called);
        drainEvents();
        QVERIFY(called);
        QVERIFY(!answer);
    }

    void replyRunsOnTheMainThreadWhileItsContextLives() {
        auto* context = new QObject;
        QList<int> got;
        QThread* ranOn = nullptr;
        AssistantReply<int> kept(context, [&](std::optional<int> v) {
            got << v.value_or(-1);
            ranOn = QThread::currentThread();
        });
        // Joining first guarantees the answer is already queued when drainEvents posts its own
        // call.
        std::thread([kept] { kept(7); }).join();
        drainEvents();
        QCOMPARE(got, QList<int>{7});
        QCOMPARE(ranOn, QThread::currentThread());

        // Queued but not yet delivered: deleting the context drops it, so 8 never joins the list.
        kept(8);
        delete context;
        drainEvents();
        QCOMPARE(got, QList<int>{7});  // context gone before the answer was handed over
    }
};

QTEST_GUILESS_MAIN(AssistantServicesTest)
#include "AssistantServicesTest.moc"
