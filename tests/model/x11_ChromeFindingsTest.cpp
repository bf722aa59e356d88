// Smart Redact on a real window captured with its frame: xterm under the
// test's window manager (openbox), title bar, icon and buttons and all.
#include "common/XWindows.h"
#include "model/Redactor.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace pictova;
using namespace pictova::testing;

namespace {

// The window manager's frame around a window: left, top, right, bottom; nothing before it framed it.
std::optional<QMargins> frameOf(const QString& id) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"))
                                          .match(outputOf(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")}));
    if (!m.hasMatch()) return std::nullopt;
    return QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
}

QString windowNamed(const QString& title) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Window id: (0x[0-9a-f]+)"))
                                          .match(outputOf(QStringLiteral("xwininfo"), {QStringLiteral("-name"), title}));
    return m.hasMatch() ? m.captured(1) : QString();
}

}  // namespace

class ChromeFindingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A narrow terminal, its title and buttons close to the picture's edges:
    // the frame, title bar and buttons are whole, nothing is "cut off".
    void noCutOffTextOnWindowChrome_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("scroll bar") << QStringList{QStringLiteral("-sb")};
        QTest::newRow("no scroll bar") << QStringList();
    }
    void noCutOffTextOnWindowChrome() {
        QFETCH(QStringList, options);
        QTemporaryDir dir;
        const QString done = dir.filePath(QStringLiteral("done"));
        static int windows = 0;
        const QString title = QStringLiteral("deploy@build: ~/orders (%1)").arg(++windows);
        QProcess xterm;
        xterm.start(QStringLiteral("xterm"),
                    QStringList{QStringLiteral("-title"), title, QStringLiteral("-geometry"), QStringLiteral("20x39+0+0")} + options +
                        QStringList{QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                                    QStringLiteral("printf '\\033[?25l'; seq 39 76 | sed \"s/^/log line /\"; touch '%1'; exec sleep 600").arg(done)});
        QVERIFY(xterm.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(done), 20000);
        QString id;
        QTRY_VERIFY_WITH_TIMEOUT(!(id = windowNamed(title)).isEmpty() && frameOf(id), 20000);
        const QRect framed = xWindow(id).rect.marginsAdded(*frameOf(id));
        QImage picture;
        QTRY_VERIFY_WITH_TIMEOUT((picture = QGuiApplication::primaryScreen()->grabWindow(0, framed.x(), framed.y(), framed.width(), framed.height()).toImage(),
                                  picture.size() == framed.size()), 20000);
        const QList<Redactor::Finding> findings = Redactor::find(picture);
        xterm.kill();
        xterm.waitForFinished(5000);
        for (const Redactor::Finding& f : findings)
            QVERIFY2(f.category != Redactor::Category::edgeText,
                     qPrintable(QStringLiteral("cut off at %1,%2 %3x%4").arg(f.rect.x()).arg(f.rect.y()).arg(f.rect.width()).arg(f.rect.height())));
    }
};

QTEST_MAIN(ChromeFindingsTest)
#include "x11_ChromeFindingsTest.moc"
