// The assistant panel on a real X server, driven as a person would with
// xdotool: open it from its button, type a request and press Return, use a
// chip, write a description, look at Translate, close it from its button and
// with Escape. Set PICTOVA_TEST_SHOTS to a folder to keep pictures of each tab.

#include "assistant/AIPanel.h"
#include "assistant/AIPopover.h"
#include "assistant/Assistant.h"
#include "assistant/AskSection.h"
#include "assistant/DescribeSection.h"
#include "assistant/RequestField.h"
#include "assistant/SegmentedControl.h"
#include "assistant/TranslateSection.h"
#include "platform/Fonts.h"
#include "support/PanelFixture.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace pictova;
using test::PanelFixture;
using test::textMark;

namespace {

bool xdotool(const QStringList& args) { return QProcess::execute(QStringLiteral("xdotool"), args) == 0; }

bool clickAt(const QWidget* widget, QPoint at) {
    const QPoint p = widget->mapToGlobal(at);
    return xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"});
}
bool click(const QWidget* widget) { return clickAt(widget, widget->rect().center()); }

// Lets a popover that just changed its content lay itself out before it is clicked.
void settle(const QWidget* content) {
    QTRY_VERIFY(content->isVisible());
    QTest::qWait(100);
}

// A picture of the screen around the button and its popover, when asked for.
void shoot(const QWidget* button, const QString& name) {
    const QString folder = qEnvironmentVariable("PICTOVA_TEST_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    QTest::qWait(150);
    QRect area(button->mapToGlobal(QPoint(0, 0)), button->size());
    if (AIPopover* popover = AIPopover::shownAt(const_cast<QWidget*>(button))) area |= popover->geometry();
    area.adjust(-24, -24, 24, 24);
    QScreen* screen = button->screen();
    screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Translates by upper-casing, to look at the Translate section with a result.
class UpperCase : public Translator {
public:
    void translate(const QList<Request>& requests, const QString&, QObject*,
                   std::function<void(Outcome)> done) override {
        QList<Response> responses;
        for (const Request& r : requests) responses.append({r.sourceText.toUpper(), r.clientIdentifier});
        done(responses);
    }
};

// A window with the assistant button in its tool bar.
struct Editor {
    QWidget window;
    QToolButton* button;
    AIPanel::Services services;

    Editor(EditorModel& model, AIPanel::Services s) : services(std::move(s)) {
        window.setWindowTitle(QStringLiteral("Inbox"));
        window.resize(900, 560);
        auto* column = new QVBoxLayout(&window);
        auto* bar = new QHBoxLayout;
        bar->addStretch(1);
        button = new QToolButton(&window);
        button->setText(AIPanel::buttonTitle());
        button->setToolTip(AIPanel::buttonToolTip());
        button->setAutoRaise(true);
        button->setFixedSize(110, 30);
        bar->addWidget(button);
        bar->addStretch(1);
        column->addLayout(bar);
        column->addStretch(1);
        QObject::connect(button, &QToolButton::clicked, &window,
                         [this, &model] { AIPanel::open(model, button, services); });
        window.show();
    }
    AIPanel* panel() const {
        AIPopover* popover = AIPopover::shownAt(button);
        return popover ? qobject_cast<AIPanel*>(popover->content()) : nullptr;
    }
};

}  // namespace

class X11AIPanelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        Fonts::registerAll();
    }

    void drivenByMouseAndKeys() {
        PanelFixture f({textMark(QStringLiteral("Save"))});
        f.model->requests().setAssistant(Assistant::services(AIEngine(AIEngine::unavailableBackend(), false)));
        Editor editor(*f.model, {AIEngine(AIEngine::unavailableBackend(), false), nullptr});
        QVERIFY(QTest::qWaitForWindowExposed(&editor.window, pictova::testing::kStateWaitMs));

        QVERIFY(click(editor.button));
        QTRY_VERIFY(editor.panel());
        AIPanel* panel = editor.panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel->window(), pictova::testing::kStateWaitMs));
        QCOMPARE(panel->tab(), AIPanel::Tab::ask);
        QTRY_VERIFY(panel->askSection()->requestField()->hasFocus());

        // Type a request and press Return: one mark, one step, the message.
        QVERIFY(xdotool({"type", "--delay", "10", "box Export"}));
        QTRY_COMPARE(panel->askSection()->request(), QStringLiteral("box Export"));
        QVERIFY(xdotool({"key", "Return"}));
        QTRY_COMPARE(panel->askSection()->resultLabel()->text(), QStringLiteral("Added 1 mark. Ctrl+Z to undo."));
        QCOMPARE(f.model->doc().annotations.size(), 2);
        QCOMPARE(f.model->undo().count(), 1);
        QCOMPARE(panel->askSection()->request(), QStringLiteral("box Export"));
        shoot(editor.button, QStringLiteral("ask"));

        // A chip adds its example to the request.
        QVERIFY(click(panel->askSection()->chips().at(2)));
        QTRY_COMPARE(panel->askSection()->request(), QStringLiteral("box Export, highlight the total"));
        QCOMPARE(f.model->undo().count(), 1);

        // Describe.
        QVERIFY(clickAt(panel->segments(), panel->segments()->segmentRect(1).center()));
        QTRY_VERIFY(panel->describeSection());
        settle(panel->describeSection()->describeButton());
        QVERIFY(click(panel->describeSection()->describeButton()));
        QTRY_COMPARE(panel->describeSection()->describeButton()->text(), QStringLiteral("Describe Again"));
        QVERIFY(f.model->doc().altText.has_value());
        QCOMPARE(panel->describeSection()->descriptionLabel()->text(), *f.model->doc().altText);
        QTRY_VERIFY(panel->describeSection()->noteLabel()->isVisible());
        // The focus stays in the section while the button is disabled, so Return describes again.
        QVERIFY(panel->describeSection()->isAncestorOf(QApplication::focusWidget()) ||
                panel->describeSection()->hasFocus());
        shoot(editor.button, QStringLiteral("describe"));

        // Translate: this system has no translation service.
        QVERIFY(clickAt(panel->segments(), panel->segments()->segmentRect(2).center()));
        QTRY_COMPARE(panel->tab(), AIPanel::Tab::translate);
        QCOMPARE(qobject_cast<QLabel*>(panel->section())->text(),
                 QStringLiteral("Translation isn't available on this system."));
        shoot(editor.button, QStringLiteral("translate"));

        // The button closes its popover, and does not open it again.
        QPointer<QWidget> popover = panel->window();
        QVERIFY(click(editor.button));
        QTRY_VERIFY(popover.isNull());
        QTest::qWait(200);
        QVERIFY(!editor.panel());

        // Opened again: the Ask tab, empty. Escape closes it.
        QVERIFY(click(editor.button));
        QTRY_VERIFY(editor.panel());
        QCOMPARE(editor.panel()->tab(), AIPanel::Tab::ask);
        QCOMPARE(editor.panel()->askSection()->request(), QString());
        QVERIFY(QTest::qWaitForWindowExposed(editor.panel()->window(), pictova::testing::kStateWaitMs));
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_VERIFY(!editor.panel());
        QCOMPARE(f.model->undo().count(), 2);
    }

    // The Translate section as it shows with a translation service.
    void translateWithAService() {
        PanelFixture f({textMark(QStringLiteral("Save")), textMark(QStringLiteral("Open the menu"))});
        f.model->requests().setAssistant(Assistant::services(AIEngine(AIEngine::unavailableBackend(), false)));
        Editor editor(*f.model, {AIEngine(AIEngine::unavailableBackend(), false), std::make_shared<UpperCase>()});
        QVERIFY(QTest::qWaitForWindowExposed(&editor.window, pictova::testing::kStateWaitMs));
        QVERIFY(click(editor.button));
        QTRY_VERIFY(editor.panel());
        AIPanel* panel = editor.panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel->window(), pictova::testing::kStateWaitMs));
        QVERIFY(clickAt(panel->segments(), panel->segments()->segmentRect(2).center()));
        QTRY_VERIFY(panel->translateSection());
        QCOMPARE(panel->translateSection()->translateButton()->text(), QStringLiteral("Translate 2 Labels"));
        QVERIFY(xdotool({"key", "Return"}));
        QTRY_COMPARE(panel->translateSection()->statusLabel()->text(),
                     QStringLiteral("Translated 2. Ctrl+Z to undo."));
        QCOMPARE(f.model->doc().annotations[1].text, QStringLiteral("OPEN THE MENU"));
        shoot(editor.button, QStringLiteral("translate-service"));
        panel->window()->close();
    }
};

QTEST_MAIN(X11AIPanelTest)
#include "x11_AIPanelTest.moc"
