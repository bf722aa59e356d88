#include "core/AppMode.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace pictova;

class AppModeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rule_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("variable");  // "<unset>" for none
        QTest::addColumn<bool>("docs");
        const QStringList plain{QStringLiteral("pictova")};
        QTest::newRow("nothing") << plain << QByteArray("<unset>") << false;
        QTest::newRow("--recipes") << QStringList{"pictova", "--recipes", "r", "--site", "s"} << QByteArray("<unset>")
                                   << true;
        QTest::newRow("--ui late, variable 0") << QStringList{"pictova", "--site", "s", "--ui"} << QByteArray("0")
                                               << true;
        QTest::newRow("variable 1") << plain << QByteArray("1") << true;
        QTest::newRow("variable true") << plain << QByteArray("true") << false;
        QTest::newRow("variable 1 and a space") << plain << QByteArray("1 ") << false;
        QTest::newRow("variable empty") << plain << QByteArray("") << false;
        QTest::newRow("look-alike argument") << QStringList{"pictova", "--recipes=r", "--UI"} << QByteArray("<unset>")
                                             << false;
    }

    void rule() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, variable);
        std::optional<QByteArray> value;
        if (variable != "<unset>") value = variable;
        QTEST(AppMode::docsFor(arguments, value), "docs");
    }

    void documentationStoreStartsEmpty() {
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QCOMPARE(AppMode::docsDefaultsFile(), config.filePath(QStringLiteral("Pictova/Pictova.docs.conf")));
        QCOMPARE(AppMode::standardDefaultsFile(), config.filePath(QStringLiteral("Pictova/Pictova.conf")));
        {
            QSettings earlierRun(AppMode::docsDefaultsFile(), QSettings::IniFormat);
            earlierRun.setValue(QStringLiteral("playSound"), false);
            QSettings standard(AppMode::standardDefaultsFile(), QSettings::IniFormat);
            standard.setValue(QStringLiteral("playSound"), false);
        }
        QSettings& docs = AppMode::docsDefaults();
        QVERIFY(docs.allKeys().isEmpty());
        QVERIFY(QSettings(AppMode::docsDefaultsFile(), QSettings::IniFormat).allKeys().isEmpty());
        QCOMPARE(&AppMode::docsDefaults(), &docs);  // one store per process

        // Emptied at first use only, and the normal store is untouched.
        docs.setValue(QStringLiteral("delaySeconds"), 3);
        QCOMPARE(AppMode::docsDefaults().value(QStringLiteral("delaySeconds")).toInt(), 3);
        QCOMPARE(QSettings(AppMode::standardDefaultsFile(), QSettings::IniFormat).value(QStringLiteral("playSound")).toBool(),
                 false);
        qunsetenv("XDG_CONFIG_HOME");
    }
};

QTEST_GUILESS_MAIN(AppModeTest)
#include "AppModeTest.moc"
