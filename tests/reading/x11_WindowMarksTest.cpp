// Reading the marks of a real Tk window under the test's X server: the
// middle dots and small triangles that part the steps of a path, in Tk's own
// proportional face with its own hinting, at scales 1 and 2.
#include "reading/OCR.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace pictova;

namespace {

// Runs `script` in wish until it prints "READY" after a line
// "AREA x y width height" (the part of the screen to read); the picture of
// that area, and Tk's face in `family`. Empty when wish does not get there.
QImage tkShowing(const QString& script, QTemporaryDir& dir, QProcess& wish, QString& family) {
    QFile file(dir.filePath(QStringLiteral("marks.tcl")));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(script.toUtf8());
    file.close();
    wish.start(QStringLiteral("wish"), {file.fileName()});
    if (!wish.waitForStarted()) return {};
    QString out;
    if (!QTest::qWaitFor(
            [&] {
                out += QString::fromUtf8(wish.readAllStandardOutput());
                return out.contains(QLatin1String("READY"));
            },
            pictova::testing::kStateWaitMs)) {
        return {};
    }
    QRect area;
    for (const QString& row : out.split(QLatin1Char('\n'))) {
        const QStringList f = row.split(QLatin1Char('\t'));
        if (f.size() == 5 && f[0] == QLatin1String("AREA")) area = QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt());
        if (f.size() == 2 && f[0] == QLatin1String("FACE")) family = f[1];
    }
    if (area.isEmpty()) return {};
    auto grab = [&] { return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage(); };
    // Drawn once the last row shows ink: the bottom quarter holds some
    // pixel that is not the paper's.
    auto lastRowDrawn = [](const QImage& picture) {
        const QRgb paper = picture.pixel(0, picture.height() - 1);
        for (int y = picture.height() * 3 / 4; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) != paper) return true;
        return false;
    };
    if (!QTest::qWaitFor([&] { return lastRowDrawn(grab()); }, pictova::testing::kStateWaitMs)) return {};
    return grab();
}

// The rows as a Tcl list of quoted words, every character outside ASCII
// written as a \u escape so the script reads the same in any locale.
QString tclList(const QStringList& rows) {
    QString s;
    for (const QString& r : rows) {
        s += QStringLiteral(" \"");
        for (const QChar c : r) {
            if (c.unicode() > 0x7e)
                s += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else if (QStringLiteral("$[]\\\"").contains(c))
                s += QLatin1Char('\\') + c;
            else
                s += c;
        }
        s += QLatin1Char('"');
    }
    return s;
}

// Tk's labels showing `rows` one under another in `face` at `points` and
// Tk's scale `scale`: the picture of the window, and Tk's face in `family`.
QImage labelsShowing(const QStringList& rows, const QString& face, int scale, int points, QString& family) {
    const QString script = QStringLiteral(
                               "tk scaling %1\n"
                               "font configure TkDefaultFont -family {%4} -size %2\n"
                               "wm geometry . +0+0\n"
                               "set i 0\n"
                               "foreach row [list%3] {\n"
                               "  label .l$i -text $row -anchor w -padx 12\n"
                               "  grid .l$i -row $i -column 0 -sticky w -pady 6\n"
                               "  incr i\n"
                               "}\n"
                               "tkwait visibility .l[expr {$i - 1}]\n"
                               "update idletasks\nupdate\n"
                               "after idle {\n"
                               "  puts \"FACE\\t[font actual TkDefaultFont -family]\"\n"
                               "  puts \"AREA\\t[winfo rootx .]\\t[winfo rooty .]\\t[winfo width .]\\t[winfo height .]\"\n"
                               "  puts READY\n  flush stdout\n"
                               "}\n")
                               .arg(scale * 96.0 / 72.0)
                               .arg(points)
                               .arg(tclList(rows), face);
    QTemporaryDir dir;
    QProcess wish;
    const QImage picture = tkShowing(script, dir, wish, family);
    wish.kill();
    wish.waitForFinished(5000);
    return picture;
}

// The texts of the lines read from `picture`.
QStringList linesOf(const QImage& picture) {
    QStringList read;
    for (const OCR::Line& line : OCR::read(picture, false)) read << line.text;
    return read;
}

}  // namespace

class WindowMarksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every middle dot of the window is read as a middle dot and every
    // triangle as a triangle, and the rows named come back exactly as shown,
    // with the spaces around their marks.
    void pathsReadAsShown_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("points");
        QTest::addColumn<QList<int>>("exact");
        // Noto Sans is what Tk's default face resolves to on a desktop with
        // the Noto faces installed.
        for (const QString& face : {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")}) {
            QTest::newRow(qPrintable(face + QStringLiteral(", scale 1, 10 pt"))) << face << 1 << 10 << QList<int>{0, 1, 2, 3};
            QTest::newRow(qPrintable(face + QStringLiteral(", scale 2, 10 pt"))) << face << 2 << 10 << QList<int>{0, 1, 2, 3};
        }
        QTest::newRow("DejaVu Sans, scale 1, 12 pt") << QStringLiteral("DejaVu Sans") << 1 << 12 << QList<int>{0, 1, 2, 3};
        QTest::newRow("Noto Sans, scale 1, 12 pt") << QStringLiteral("Noto Sans") << 1 << 12 << QList<int>{0, 1, 2};
    }
    void pathsReadAsShown() {
        QFETCH(QString, face);
        QFETCH(int, scale);
        QFETCH(int, points);
        QFETCH(QList<int>, exact);
        const QStringList rows = {
            QString::fromUtf8("Home \u00B7 Settings \u00B7 Profile"),
            QString::fromUtf8("Orders \u00B7 March \u00B7 Paid"),
            QString::fromUtf8("Files \u25B8 Reports \u25B8 2026"),
            QString::fromUtf8("Step 1 \u25B8 Step 2 \u25B8 Done"),
        };
        QString family;
        const QImage picture = labelsShowing(rows, face, scale, points, family);
        QVERIFY(!picture.isNull());
        QCOMPARE(family, face);
        const QStringList read = linesOf(picture);
        const QString all = read.join(QLatin1Char('\n'));
        QCOMPARE(read.size(), rows.size());
        QVERIFY2(all.count(QChar(0x00B7)) == 4 && all.count(QChar(0x25B8)) == 4, qPrintable(all));
        for (int i : exact) QCOMPARE(read[i], rows[i]);
    }

    // A table whose heading is ruled off with hyphens: the rows of hyphens
    // come back as hyphens, one for each drawn, where the face draws them
    // apart. (Where its hinting joins them into one stroke, as in the
    // smaller sizes of some faces, a row is a rule like any other.)
    void rowsOfHyphens_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("points");
        QTest::addColumn<QList<int>>("exact");
        QTest::newRow("DejaVu Sans, scale 1, 10 pt") << QStringLiteral("DejaVu Sans") << 1 << 10 << QList<int>{1};
        QTest::newRow("DejaVu Sans, scale 1, 12 pt") << QStringLiteral("DejaVu Sans") << 1 << 12 << QList<int>{1, 2};
        QTest::newRow("DejaVu Sans, scale 2, 10 pt") << QStringLiteral("DejaVu Sans") << 2 << 10 << QList<int>{1, 2};
        QTest::newRow("Noto Sans, scale 1, 12 pt") << QStringLiteral("Noto Sans") << 1 << 12 << QList<int>{1};
        QTest::newRow("Noto Sans, scale 2, 10 pt") << QStringLiteral("Noto Sans") << 2 << 10 << QList<int>{1, 2};
    }
    void rowsOfHyphens() {
        QFETCH(QString, face);
        QFETCH(int, scale);
        QFETCH(int, points);
        QFETCH(QList<int>, exact);
        const QStringList rows = {QStringLiteral("orders"), QStringLiteral("-------------------------"), QStringLiteral("----  -------  ----"),
                                  QStringLiteral("paid")};
        // As read: one space between the groups.
        const QStringList expected = {rows[0], rows[1], QStringLiteral("---- ------- ----"), rows[3]};
        QString family;
        const QImage picture = labelsShowing(rows, face, scale, points, family);
        QVERIFY(!picture.isNull());
        QCOMPARE(family, face);
        const QStringList read = linesOf(picture);
        for (int i : exact) QVERIFY2(read.contains(expected[i]), qPrintable(expected[i] + QStringLiteral(" not in:\n") + read.join(QLatin1Char('\n'))));
        QVERIFY2(read.contains(rows[0]) && read.contains(rows[3]), qPrintable(read.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(WindowMarksTest)
#include "x11_WindowMarksTest.moc"
