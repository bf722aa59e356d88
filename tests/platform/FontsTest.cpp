// The faces the application, its tests and its benchmarks draw with are the
// faces they get: each resolves to itself, and scripts/deps installs the
// package that holds it, so a fresh machine reads and draws as this one does.

#include "common/Faces.h"
#include "platform/Fonts.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace pictova;
using namespace pictova::testing;

namespace {

// Every word of scripts/deps' package list (comments left out).
QSet<QString> depsPackages() {
    QFile file(QStringLiteral(PICTOVA_SOURCE_DIR "/scripts/deps"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QSet<QString> words;
    for (QString line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        line = line.section(QLatin1Char('#'), 0, 0);
        for (const QString& word : line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            words.insert(word);
    }
    return words;
}

}  // namespace

class FontsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Fonts::registerAll(); }

    void everyFaceResolvesFromDeps_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("package");
        for (const Face& face : kFaces) QTest::newRow(face.family) << face.family << face.package;
    }

    void everyFaceResolvesFromDeps() {
        QFETCH(QString, family);
        QFETCH(QString, package);
        const QString problem = faceProblem(family);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY2(depsPackages().contains(package),
                 qPrintable(QStringLiteral("scripts/deps does not install %1, which holds \"%2\"").arg(package, family)));
    }

    // The application's own faces are among the checked ones.
    void applicationFacesAreListed() {
        for (const QString& family : {Fonts::uiFamily(), Fonts::emojiFamily(), Fonts::symbolFamily()})
            QVERIFY2(!packageOf(family).isEmpty(), qPrintable(family));
    }

    // A face that is not installed is reported with what to do, not drawn
    // with a substitute.
    void missingFaceIsNamed() {
        const QString problem = faceProblem(QStringLiteral("No Such Face Sans"));
        QVERIFY(problem.contains(QLatin1String("No Such Face Sans")));
        QVERIFY(problem.contains(QLatin1String("Faces.h")));
    }
};

QTEST_MAIN(FontsTest)
#include "FontsTest.moc"
