/*
 * Tests the update check from its parts up to a whole run against a local HTTPS server. Version
 * comparison and feed reading are tested as plain functions; check() is then run with an
 * Environment whose feed address, clock value, network, dialog and browser are supplied by the
 * test, so that the outcome can be read from captured variables. initTestCase has to come first,
 * as it makes the certificate, has the process trust it and starts the server. The server and the
 * network manager are shared by the tests, so requests are counted as a difference from the number
 * before.
 */
#include "shell/Product.h"
#include "shell/UpdateChecker.h"

#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QPushButton>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace pictova;
using UpdateChecker::Alert;

namespace {

// A loopback HTTPS server that answers every request alike, or never.
class FeedServer : public QTcpServer {
public:
    // Certificate and key must be set before the first connection, as each new socket takes them
    // for its handshake.
    QSslCertificate certificate;
    QSslKey key;
    // Status, body and headers are read when a request has arrived in full, so a test can change
    // them between checks without restarting the server.
    int status = 200;
    QByteArray body;
    QByteArray headers;  // extra header lines, each ending in \r\n
    // The request is still read and counted, but the connection stays open without an answer,
    // which leaves the client to its timeout.
    bool silent = false;
    int requests = 0;

protected:
    // Overridden because the base class would make a plain QTcpSocket. The socket is not queued as
    // a pending connection; it is a child of the server and serves itself through its readyRead
    // handler.
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(certificate);
        socket->setPrivateKey(key);
        // A request may arrive in several pieces. The buffer is shared with the handler, which
        // keeps it after this function has returned.
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, received] {
            *received += socket->readAll();
            // The empty line ends the request's headers. A GET has no body, so the request is
            // complete here.
            if (!received->contains("\r\n\r\n")) return;
            ++requests;
            if (silent) return;
            // The length is counted in bytes of the body. As each extra header brings its own line
            // end, the single \r\n after them makes the empty line before the body, with or
            // without extra headers.
            socket->write("HTTP/1.1 " + QByteArray::number(status) + " Answer\r\nContent-Type: application/json\r\n" +
                          "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" +
                          headers + "\r\n" + body);
            // Closes after the pending bytes have been written, so the answer is not cut short.
            socket->disconnectFromHost();
        });
        // Takes the server's side of the handshake, and so must follow the certificate and key set
        // above.
        socket->startServerEncryption();
    }
};

// JSON written with single quotes, for legibility.
QString quoted(const char* json) { return QString::fromUtf8(json).replace(QLatin1Char('\''), QLatin1Char('"')); }

// The single quotes are replaced before the values go in, so an apostrophe in a value survives.
// The three values are put in by one arg call, so a percent sign in one, such as %zz, is not taken
// for a placeholder. They are not escaped for JSON: a double quote or backslash in them would
// break the feed.
QByteArray feedJson(const QString& version, const QString& url = QStringLiteral("https://example.org/download"),
                    const QString& notes = QString()) {
    return quoted("{'version': '%1', 'released': '2026-12-01', 'url': '%2', 'notes': '%3'}")
        .arg(version, url, notes)
        .toUtf8();
}

}  // namespace

class UpdateCheckerTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    FeedServer server_;
    // Shared by the checks. Its finished signal tells a test when a request is over, even if
    // nothing is shown.
    QNetworkAccessManager network_;

private Q_SLOTS:
    // QtTest calls this once before the other tests; if it fails, they are not run.
    void initTestCase() {
        // A certificate for 127.0.0.1 made for this run, trusted by this process only.
        const QString cert = dir_.filePath(QStringLiteral("cert.pem")), key = dir_.filePath(QStringLiteral("key.pem"));
        // Needs the openssl program on the path. The feed address names the server by its IP
        // number, so the certificate carries that number as an alternative name for the client's
        // host check.
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        QVERIFY2(openssl.waitForFinished(30000) && openssl.exitCode() == 0, openssl.readAllStandardError().constData());
        const QList<QSslCertificate> certs = QSslCertificate::fromPath(cert);
        QCOMPARE(certs.size(), 1);
        server_.certificate = certs.first();
        QFile keyFile(key);
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        // The algorithm must match the ec key asked of openssl above; otherwise the key comes out
        // null, which the next line catches.
        server_.key = QSslKey(keyFile.readAll(), QSsl::Ec);
        QVERIFY(!server_.key.isNull());
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.addCaCertificate(server_.certificate);
        // Requests without a configuration of their own use this default, so it has to be in place
        // before the first check connects.
        QSslConfiguration::setDefaultConfiguration(conf);
        // No port is given, so the system picks a free one; the tests build their addresses from
        // serverPort().
        QVERIFY(server_.listen(QHostAddress::LocalHost));
    }

    void versionsCompare_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("newer");
        // Parts are compared as numbers: 10 is above 9, though as text "1.10" would sort before
        // "1.9".
        QTest::newRow("1.10 > 1.9") << "1.10" << "1.9" << true;
        // A missing part counts as 0, so these two are equal and neither is newer, whichever way
        // round they are asked.
        QTest::newRow("1.2 vs 1.2.0") << "1.2" << "1.2.0" << false;
        QTest::newRow("1.2.0 vs 1.2") << "1.2.0" << "1.2" << false;
        QTest::newRow("1.2.1 > 1.2") << "1.2.1" << "1.2" << true;
        QTest::newRow("2 vs 10") << "2" << "10" << false;
        // A part that is not wholly a number counts as 0. This reads as 1.2.0 and is below 1.2.3;
        // likewise "2a" below reads as 0, not 2.
        QTest::newRow("beta part is 0") << "1.2.3-beta" << "1.2.3" << false;
        QTest::newRow("empty") << "" << "0.0.0" << false;
        QTest::newRow("2a is 0") << "2a" << "1" << false;
        // Reads as 1.3, which is above 1.2. Were the empty parts kept as zeros, it would begin
        // with 0 and be older.
        QTest::newRow("empty parts dropped") << ".1..3." << "1.2" << true;
        // A sign is accepted as part of the number, so this is 1.2 against 1.1.
        QTest::newRow("signed part") << "1.+2" << "1.1" << true;
        QTest::newRow("equal") << "3.4.5" << "3.4.5" << false;
    }
    void versionsCompare() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, newer);
        QCOMPARE(UpdateChecker::isNewer(a, b), newer);
    }

    void feedsAreRead_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("notes");
        QTest::newRow("full") << feedJson("2.0", "https://example.org/d", "Faster.") << true << "Faster.";
        // Notes may be null or missing and are then empty, but notes of another type make the
        // whole feed unreadable. The release date must be there, though any text will do: "x"
        // passes.
        QTest::newRow("null notes")
            << quoted("{'version':'2','released':'x','url':'https://a.org/','notes':null}").toUtf8() << true << "";
        QTest::newRow("no notes") << quoted("{'version':'2','released':'x','url':'https://a.org/'}").toUtf8() << true << "";
        QTest::newRow("no released") << quoted("{'version':'2','url':'https://a.org/'}").toUtf8() << false << "";
        // The version has to be a string; a JSON number is not converted.
        QTest::newRow("number version") << quoted("{'version':2,'released':'x','url':'https://a.org/'}").toUtf8() << false
                                        << "";
        QTest::newRow("notes not text")
            << quoted("{'version':'2','released':'x','url':'https://a.org/','notes':5}").toUtf8() << false << "";
        // The page is what the browser is given to open, so an address with a scheme other than
        // https spoils the whole feed, not just its link.
        QTest::newRow("http page") << feedJson("2.0", "http://example.org/d") << false << "";
        QTest::newRow("script page") << feedJson("2.0", "javascript:alert(1)") << false << "";
        QTest::newRow("not a url") << feedJson("2.0", "https://exa mple.org/%zz") << false << "";
        QTest::newRow("array") << QByteArray("[1]") << false << "";
        QTest::newRow("broken") << QByteArray("{\"version\":") << false << "";
    }
    void feedsAreRead() {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QFETCH(QString, notes);
        const auto feed = UpdateChecker::readFeed(json);
        QCOMPARE(bool(feed), readable);
        if (feed) QCOMPARE(feed->notes, notes);
    }

    void checksAgainstTheServer_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("userInitiated");
        QTest::addColumn<QStringList>("alerts");  // message and informative text of each
        QTest::addColumn<QString>("opened");
        // One text serves the different failures below. It is shown when the user asked for the
        // check; the automatic run that fails stays silent.
        const QString failed = QStringLiteral("Couldn't check for updates|Try again later.");
        const QByteArray none;
        QTest::newRow("newer, asked") << 200 << feedJson("1.3.0", "https://example.org/get", "Sharper & <b>faster</b>")
                                      << none << false << true
                                      << QStringList{"Pictova 1.3.0 is available|Sharper & <b>faster</b>"}
                                      << "https://example.org/get";
        // A newer version is announced even by an automatic check. Without notes the alert names
        // the running version instead, 1.2.0 as set in the test.
        QTest::newRow("newer, automatic, no notes")
            << 200 << feedJson("2") << none << false << false
            << QStringList{"Pictova 2 is available|You have 1.2.0."} << "https://example.org/download";
        // "1.2" equals the running 1.2.0, and the message names the running version, not the
        // feed's spelling of it.
        QTest::newRow("same, asked") << 200 << feedJson("1.2") << none << false << true
                                     << QStringList{"You're up to date|Pictova 1.2.0 is the newest version."} << "";
        QTest::newRow("same, automatic") << 200 << feedJson("1.2.0") << none << false << false << QStringList{} << "";
        // This row and the two after it send a readable feed with a newer version, so the status
        // alone makes them fail.
        QTest::newRow("304") << 304 << feedJson("9") << none << false << true << QStringList{failed} << "";
        QTest::newRow("500") << 500 << feedJson("9") << none << false << true << QStringList{failed} << "";
        QTest::newRow("500, automatic") << 500 << feedJson("9") << none << false << false << QStringList{} << "";
        QTest::newRow("bad json") << 200 << QByteArray("{oops") << none << false << true << QStringList{failed} << "";
        QTest::newRow("http download page")
            << 200 << feedJson("9", "http://example.org/get") << none << false << true << QStringList{failed} << "";
        // Valid JSON with a newer version and an https page: the size of the notes alone makes the
        // check fail.
        QTest::newRow("too large") << 200 << feedJson("9", "https://example.org/get", QString(70000, QLatin1Char('n')))
                                   << none << false << true << QStringList{failed} << "";
        // The test also expects one request at the server, the one that was answered with the
        // redirect.
        QTest::newRow("redirect to http")
            << 302 << QByteArray() << QByteArray("Location: http://127.0.0.1:9/feed.json\r\n") << false << true
            << QStringList{failed} << "";
        QTest::newRow("no answer") << 200 << feedJson("9") << none << true << true << QStringList{failed} << "";
    }
    void checksAgainstTheServer() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, headers);
        QFETCH(bool, silent);
        QFETCH(bool, userInitiated);
        QFETCH(QStringList, alerts);
        QFETCH(QString, opened);
        server_.status = status;
        server_.body = body;
        server_.headers = headers;
        server_.silent = silent;
        const int before = server_.requests;

        QStringList shown;
        QString openedUrl;
        // Starts at a value that differs from the clock's, so a recorded check can be told from
        // none.
        double recorded = -1;
        bool finished = false;
        // An automatic check may end without an alert, so the alerts can't show that it is over;
        // the manager's signal can.
        auto connection = connect(&network_, &QNetworkAccessManager::finished, this, [&] { finished = true; });
        UpdateChecker::Environment env;
        env.feed = QUrl(QStringLiteral("https://127.0.0.1:%1/products/pictova/updates.json").arg(server_.serverPort()));
        env.version = QStringLiteral("1.2.0");
        env.now = 1234.5;
        env.recordCheck = [&](double t) { recorded = t; };
        env.network = &network_;
        // Short, so that the row without an answer ends soon by timeout. The wait below is far
        // longer and leaves room for slow handshakes.
        env.timeoutMs = 400;
        env.ask = [&](const Alert& a) {
            shown << a.message + QLatin1Char('|') + a.informative;
            // The answer is the index of the chosen button. 0 is "Download" when a newer version
            // is offered, so those rows expect the page to be opened.
            return 0;
        };
        env.open = [&](const QUrl& url) { openedUrl = url.toString(); };
        UpdateChecker::check(userInitiated, env);
        QCOMPARE(recorded, 1234.5);  // at once, whatever comes
        QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
        // The slot's receiver is the test object, which outlives this function, while the lambda
        // refers to the local variable finished.
        disconnect(connection);
        // Exactly one request per row: a failed check is not repeated within the run.
        QCOMPARE(server_.requests, before + 1);
        QCOMPARE(shown, alerts);
        QCOMPARE(openedUrl, opened);
    }

    void laterOpensNothing() {
        QString opened;
        UpdateChecker::Environment env;
        env.version = QStringLiteral("1.0");
        // Answers "Later", index 1, just when the buttons are these two in this order. Otherwise
        // it answers 0, which would open the page and fail the test, so the order is checked as
        // well.
        env.ask = [](const Alert& a) {
            return a.buttons == QStringList{QStringLiteral("Download"), QStringLiteral("Later")} ? 1 : 0;
        };
        env.open = [&](const QUrl& url) { opened = url.toString(); };
        // Offered directly from a feed that was read, so neither a server nor a network manager is
        // needed.
        UpdateChecker::offer(*UpdateChecker::readFeed(feedJson("2.0")), env);
        QVERIFY(opened.isEmpty());
    }

    void aFeedAddressThatIsNotHttpsIsNoFeed() {
        QStringList shown;
        bool recorded = false;
        UpdateChecker::Environment env;
        env.feed = QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(server_.serverPort()));
        env.network = &network_;
        // The check is recorded even though the address is turned down, just as it is recorded
        // before a fetch has had a result.
        env.recordCheck = [&](double) { recorded = true; };
        env.ask = [&](const Alert& a) {
            shown << a.message;
            return 0;
        };
        const int before = server_.requests;
        UpdateChecker::check(true, env);
        QVERIFY(recorded);
        // The user asked for this check, so the refusal is reported with the same message as a
        // failed fetch. It may come through the event loop, hence the polling.
        QTRY_COMPARE(shown, QStringList{QStringLiteral("Couldn't check for updates")});
        QCOMPARE(server_.requests, before);
    }

    void alertsShowPlainText() {
        // The box is built but not run, so its contents can be examined without blocking. The
        // caller owns it.
        std::unique_ptr<QMessageBox> box(UpdateChecker::makeAlert(
            {QStringLiteral("Pictova <i>9</i> is available"), QStringLiteral("<b>bold</b> & <a href=x>link</a>"),
             {QStringLiteral("Download"), QStringLiteral("Later")}}));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        // The informative text has a label of its own inside QMessageBox, reachable by the object
        // name Qt gives it. Its format is checked apart from the box's, because this is where the
        // feed's notes appear and tags in them must show as typed.
        auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(informative);
        QCOMPARE(informative->textFormat(), Qt::PlainText);
        QCOMPARE(informative->text(), QStringLiteral("<b>bold</b> & <a href=x>link</a>"));
        QCOMPARE(box->buttons().size(), 2);
        QCOMPARE(box->defaultButton()->text(), QStringLiteral("Download"));
    }

    void productLocationsAreHttps() {
        // An address with another scheme would make each check fail, as check() accepts just https
        // feeds.
        QCOMPARE(Product::updatesFeed().scheme(), QStringLiteral("https"));
        QCOMPARE(Product::updatesFeed().path(), QStringLiteral("/products/pictova/updates.json"));
        QCOMPARE(Product::guides().path(), QStringLiteral("/products/pictova/learn"));
        QVERIFY(!Product::version().isEmpty());
    }
};

QTEST_MAIN(UpdateCheckerTest)
#include "UpdateCheckerTest.moc"
