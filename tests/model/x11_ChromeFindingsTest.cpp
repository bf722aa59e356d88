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
    // the frame, title bar and buttons are whole, nothing is "cut off", and a
    // title the window manager shortened is no e-mail address.
    void nothingFoundOnWindowChrome_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("scroll bar") << QStringList{QStringLiteral("-sb")};
        QTest::newRow("no scroll bar") << QStringList();
        // Twice the size: the window manager shortens the title in its middle.
        QTest::newRow("large font") << QStringList{QStringLiteral("-fn"), QStringLiteral("12x24")};
        QTest::newRow("large font, scroll bar") << QStringList{QStringLiteral("-fn"), QStringLiteral("12x24"), QStringLiteral("-sb")};
    }
    void nothingFoundOnWindowChrome() {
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
        // The window's own area in the picture: nothing found may lie mostly outside it.
        const QRectF client = QRectF(xWindow(id).rect.translated(-framed.topLeft()));
        QImage picture;
        QTRY_VERIFY_WITH_TIMEOUT((picture = QGuiApplication::primaryScreen()->grabWindow(0, framed.x(), framed.y(), framed.width(), framed.height()).toImage(),
                                  picture.size() == framed.size()), 20000);
        const QList<Redactor::Finding> findings = Redactor::find(picture);
        xterm.kill();
        xterm.waitForFinished(5000);
        for (const Redactor::Finding& f : findings) {
            const QString where = QStringLiteral("%1 \"%2\" at %3,%4 %5x%6").arg(Redactor::rawValue(f.category), f.text)
                                      .arg(f.rect.x()).arg(f.rect.y()).arg(f.rect.width()).arg(f.rect.height());
            QVERIFY2(f.category != Redactor::Category::edgeText, qPrintable(where));
            const QRectF inside = f.rect.intersected(client);
            QVERIFY2(inside.width() * inside.height() >= 0.5 * f.rect.width() * f.rect.height(), qPrintable(QStringLiteral("on the frame: ") + where));
        }
    }
};

QTEST_MAIN(ChromeFindingsTest)
#include "x11_ChromeFindingsTest.moc"
