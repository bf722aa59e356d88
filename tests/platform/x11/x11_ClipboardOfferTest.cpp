#include "platform/x11/ClipboardOffer.h"

#include "support/ClipboardHolder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace pictova;
using namespace pictova::testing;

namespace {

// The clipboard's text as fetched, once it has come (or failed).
std::optional<QString> fetched(ClipboardOffer& offer, int timeoutMs = 3000) {
    QObject context;
    std::optional<QString> out;
    offer.fetchText(&context, [&out](const QString& text) { out = text; }, timeoutMs);
    if (!QTest::qWaitFor([&] { return out.has_value(); }, 30000)) return std::nullopt;
    return out;
}

}  // namespace

class ClipboardOfferTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(ClipboardOffer::shared().watching()); }

    // What another program offers is learned from its answer, and its text
    // fetched, whole or in pieces.
    void anotherProgramsOfferIsLearned_data() {
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("piece");
        QTest::addColumn<bool>("hasText");
        QTest::newRow("UTF-8 text") << QStringList{"UTF8_STRING", "STRING"} << QByteArray("Grüße, world") << 0 << true;
        QTest::newRow("Latin-1 only") << QStringList{"STRING"} << QByteArray("plain") << 0 << true;
        QTest::newRow("a picture only") << QStringList{"image/png"} << QByteArray() << 0 << false;
        QTest::newRow("large text in pieces")
            << QStringList{"UTF8_STRING"} << QByteArray(300000, 'x').append("end") << 65536 << true;
    }
    void anotherProgramsOfferIsLearned() {
        QFETCH(QStringList, targets);
        QFETCH(QByteArray, text);
        QFETCH(int, piece);
        QFETCH(bool, hasText);
        ClipboardOffer offer;
        QSignalSpy changed(&offer, &ClipboardOffer::changed);
        ClipboardHolder holder(ClipboardHolder::Mode::answers, targets, text, piece);
        QVERIFY(holder.take());
        QTRY_VERIFY(holder.requests().contains(QStringLiteral("PICTOVA_CLIPBOARD_TARGETS")));
        QTRY_VERIFY(offer.answered());
        QVERIFY(changed.count() >= 2);  // the new holder, then its answer
        QCOMPARE(offer.hasText(), hasText);
        QVERIFY(!offer.local());
        if (!hasText) return;
        const std::optional<QString> got = fetched(offer);
        QVERIFY(got);
        const QString expected = targets.contains("UTF8_STRING") ? QString::fromUtf8(text) : QString::fromLatin1(text);
        QCOMPARE(got->size(), expected.size());
        QCOMPARE(*got, expected);

        // When the program exits, nothing is offered.
        holder.quit();
        QTRY_VERIFY(!offer.hasText());
    }

    // A program that took the clipboard and never answers: nothing is known
    // of it, and a fetch ends empty when its time is up, never waiting.
    void aHungHolderIsNeverWaitedOn() {
        ClipboardOffer offer;
        ClipboardHolder hung(ClipboardHolder::Mode::hung, {"UTF8_STRING"}, "never sent");
        QVERIFY(hung.take());
        QTRY_VERIFY(hung.requests().contains(QStringLiteral("PICTOVA_CLIPBOARD_TARGETS")));
        QVERIFY(!offer.answered());
        QVERIFY(!offer.hasText());
        const std::optional<QString> got = fetched(offer, 200);
        QVERIFY(got);
        QVERIFY(got->isEmpty());
        // Every question came from the offer's own connection.
        for (const QString& p : hung.requests()) QVERIFY2(p.startsWith(QLatin1String("PICTOVA_CLIPBOARD_")), qPrintable(p));

        // A program that answers takes over: its text is known again.
        ClipboardHolder next(ClipboardHolder::Mode::answers, {"UTF8_STRING"}, "fresh");
        QVERIFY(next.take());
        QTRY_VERIFY(offer.hasText());
        QCOMPARE(fetched(offer).value_or(QString()), QStringLiteral("fresh"));
    }

    // The text selected elsewhere (PRIMARY) is fetched the same way; asking
    // for it ends a clipboard fetch that still waits on a hung holder.
    void theSelectedTextIsFetchedToo() {
        ClipboardOffer offer;
        ClipboardHolder hung(ClipboardHolder::Mode::hung, {"UTF8_STRING"}, "never sent");
        QVERIFY(hung.take());
        ClipboardHolder selecting(ClipboardHolder::Mode::answers, {"UTF8_STRING"}, "selected elsewhere");
        QVERIFY(selecting.take("PRIMARY"));
        QTRY_VERIFY(hung.requests().contains(QStringLiteral("PICTOVA_CLIPBOARD_TARGETS")));
        QObject context;
        std::optional<QString> clipboard, selection;
        offer.fetchText(&context, [&](const QString& text) { clipboard = text; }, 600000);
        offer.fetchSelectedText(&context, [&](const QString& text) { selection = text; }, 600000);
        QTRY_VERIFY(clipboard.has_value());
        QVERIFY(clipboard->isEmpty());
        QTRY_COMPARE(selection.value_or(QString()), QStringLiteral("selected elsewhere"));
    }

    // Our own clipboard is read in this process at once.
    void ourOwnClipboardIsReadHere() {
        ClipboardOffer offer;
        QGuiApplication::clipboard()->setText(QStringLiteral("ours"));
        QTRY_VERIFY(offer.local());
        QVERIFY(offer.hasText());
        QObject context;
        QString got;
        offer.fetchText(&context, [&got](const QString& text) { got = text; });
        QCOMPARE(got, QStringLiteral("ours"));  // handed over inside the call
    }
};

QTEST_MAIN(ClipboardOfferTest)
#include "x11_ClipboardOfferTest.moc"
