#include "model/Stamps.h"

#include "common/HugePng.h"
#include "model/StampPictures.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <cstring>

using namespace pictova;

namespace {

QImage canvas(int w = 120, int h = 120) {
    QImage img(w, h, QImage::Format_RGBA8888_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QImage drawn(const QString& ref, const RGBA& tint, QRectF box = QRectF(10, 10, 100, 100), QSize size = {120, 120}) {
    QImage img = canvas(size.width(), size.height());
    QPainter p(&img);
    Stamps::draw(p, ref, box, tint);
    return img;
}

// Opaque-ish pixels close to a colour.
int countNear(const QImage& img, QColor c, int tolerance = 40) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = QColor::fromRgba(img.pixel(x, y));
            if (p.alpha() > 200 && std::abs(p.red() - c.red()) <= tolerance &&
                std::abs(p.green() - c.green()) <= tolerance && std::abs(p.blue() - c.blue()) <= tolerance)
                ++n;
        }
    return n;
}

int inked(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += qAlpha(img.pixel(x, y)) > 0;
    return n;
}

// The most memory the process has held at once.
long peakResidentKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

const RGBA kNavy = RGBA::bytes(30, 42, 68);
const RGBA kRed = RGBA::bytes(255, 59, 48);

}  // namespace

class StampsTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    QString stampDir;

    void writePng(const QString& path, QSize size, QColor c) {
        QImage img(size, QImage::Format_RGBA8888);
        img.fill(c);
        QVERIFY(img.save(path));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        // The Trash used by removal lives in the temporary folder too.
        QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("data"))));
        qputenv("XDG_DATA_HOME", tmp.filePath(QStringLiteral("data")).toUtf8());
    }

    void init() {
        stampDir = tmp.filePath(QStringLiteral("pics/%1-%2/Stamps")
                                    .arg(QTest::currentTestFunction(), QString::fromUtf8(QTest::currentDataTag())));
        Stamps::setFolder(stampDir);
    }
    void cleanupTestCase() { Stamps::setFolder(QString()); }

    void catalogue() {
        const QList<Stamps::Group>& groups = Stamps::builtIn();
        QCOMPARE(groups.size(), 4);
        const QStringList ids{"status", "cursors", "arrows", "emoji"};
        const QList<int> counts{18, 8, 14, 16};
        QStringList all;
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(groups[i].id, ids[i]);
            QCOMPARE(groups[i].refs.size(), counts[i]);
            all << groups[i].refs;
        }
        QCOMPARE(groups[1].name, QStringLiteral("Cursors & clicks"));
        QCOMPARE(all.size(), 56);
        QCOMPARE(all.first(), QStringLiteral("sf:checkmark.circle.fill"));
        QCOMPARE(all.removeDuplicates(), 0);
        QVERIFY(groups[3].refs.contains(QStringLiteral("emoji:") + QString::fromUtf8("\u26A0\uFE0F")));
        QCOMPARE(groups[3].refs.first(), QStringLiteral("emoji:") + QString::fromUtf8("\U0001F44D"));
    }

    void names_data() {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("name");
        QTest::newRow("symbol") << "sf:hand.thumbsup.fill" << "Hand Thumbsup";
        QTest::newRow("circle fill") << "sf:checkmark.circle.fill" << "Checkmark";
        QTest::newRow(".circle inside a word") << "sf:arrow.triangle.2.circlepath" << "Arrow Triangle 2path";
        QTest::newRow("rest lower case") << "sf:EXCLAMATIONMARK.triangle.fill" << "Exclamationmark Triangle";
        QTest::newRow("cursor") << "cursor:arrow" << "Arrow pointer";
        QTest::newRow("ibeam") << "cursor:ibeam" << "Ibeam pointer";
        QTest::newRow("emoji") << QString::fromUtf8("emoji:\U0001F389") << QString::fromUtf8("\U0001F389");
        QTest::newRow("file") << "file:1A2B3C4D-logo.png" << "1A2B3C4D-logo.png";
        QTest::newRow("colon in file name") << "file:a:b.png" << "a:b.png";
        QTest::newRow("empty value") << "emoji:" << "emoji";
        QTest::newRow("no colon") << "plain" << "plain";
    }
    void names() {
        QFETCH(QString, ref);
        QFETCH(QString, name);
        QCOMPARE(Stamps::name(ref), name);
    }

    void folderIsCreated() {
        QVERIFY(!QDir(stampDir).exists());
        QCOMPARE(Stamps::folder(), stampDir);
        QVERIFY(QDir(stampDir).exists());
        QVERIFY(Stamps::custom().isEmpty());
    }

    void addListAndRemove() {
        const QString src = tmp.filePath(QStringLiteral("picked"));
        QDir().mkpath(src);
        writePng(src + "/logo.png", {4, 4}, Qt::red);
        writePng(src + "/photo.PNG", {4, 4}, Qt::blue);
        QFile notes(src + "/notes.txt");
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("hello");
        notes.close();

        const QStringList added = Stamps::addCustom(
            {src + "/logo.png", src + "/logo.png", src + "/notes.txt", src + "/photo.PNG", src + "/missing.png", src});
        QCOMPARE(added.size(), 4);
        const QRegularExpression form("^file:[0-9A-F]{8}-logo\\.png$");
        QVERIFY(form.match(added[0]).hasMatch());
        QVERIFY(form.match(added[1]).hasMatch());
        QVERIFY(added[0] != added[1]);
        QVERIFY(added[2].endsWith("-notes.txt"));

        QStringList listed = Stamps::custom();
        QCOMPARE(listed.size(), 3);  // notes.txt is not a picture type
        for (const QString& ref : {added[0], added[1], added[3]}) QVERIFY(listed.contains(ref));

        Stamps::removeCustom(added[0]);
        listed = Stamps::custom();
        QCOMPARE(listed.size(), 2);
        QVERIFY(!listed.contains(added[0]));
        QVERIFY(!QFile::exists(stampDir + "/" + added[0].mid(5)));
        const QDir trash(tmp.filePath(QStringLiteral("data/Trash/files")));
        QVERIFY(trash.exists(added[0].mid(5)));

        Stamps::removeCustom(QStringLiteral("sf:star.fill"));
        QCOMPARE(Stamps::custom().size(), 2);
    }

    // A stamp file that no Trash can take stays where it was and listed, and
    // the caller learns it; references without a file are no failure.
    void removalThatCannotReachTheTrashKeepsTheFile() {
        QTemporaryDir data;
        QFile blocker(data.filePath(QStringLiteral("Trash")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        writePng(Stamps::folder() + "/1A2B3C4D-logo.png", {4, 4}, Qt::red);
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        const bool removed = Stamps::removeCustom("file:1A2B3C4D-logo.png");
        const bool symbol = Stamps::removeCustom("sf:star.fill");
        const bool missing = Stamps::removeCustom("file:missing.png");
        qputenv("XDG_DATA_HOME", dataHome);
        QVERIFY(!removed);
        QVERIFY(symbol);
        QVERIFY(missing);
        QCOMPARE(Stamps::custom(), QStringList{"file:1A2B3C4D-logo.png"});
        QVERIFY(inked(drawn("file:1A2B3C4D-logo.png", kRed)) > 0);
        QCOMPARE(QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"Trash"});
        // With the Trash back it goes.
        QVERIFY(Stamps::removeCustom("file:1A2B3C4D-logo.png"));
        QVERIFY(Stamps::custom().isEmpty());
    }

    // References that would reach outside the stamp folder are refused.
    void unsafeReferences_data() {
        QTest::addColumn<QString>("ref");
        QTest::newRow("parent") << "file:../outside.png";
        QTest::newRow("absolute") << "file:/tmp/outside.png";
        QTest::newRow("sub path") << "file:sub/../../outside.png";
        QTest::newRow("dot dot") << "file:..";
        QTest::newRow("empty") << "file:";
        QTest::newRow("link out") << "file:link.png";
        // Links are never followed, even to a stamp of the folder: the folder
        // could be changed between a check and the open.
        QTest::newRow("link within") << "file:inner-link.png";
    }
    void unsafeReferences() {
        QFETCH(QString, ref);
        const QString outside = QFileInfo(stampDir).dir().filePath("outside.png");
        Stamps::folder();
        writePng(outside, {8, 8}, Qt::red);
        QVERIFY(QFile::link(outside, stampDir + "/link.png"));
        writePng(stampDir + "/inner.png", {8, 8}, Qt::red);
        QVERIFY(QFile::link(stampDir + "/inner.png", stampDir + "/inner-link.png"));
        QDir(stampDir).mkdir("sub");

        QCOMPARE(inked(drawn(ref, kRed)), 0);
        Stamps::removeCustom(ref);
        QVERIFY(QFile::exists(outside));
        QVERIFY(QDir(stampDir).exists());
        QVERIFY(QFileInfo(stampDir + "/link.png").isSymLink());
    }

    // A symbol far larger than the picture it is drawn into is drawn where it
    // shows; its off-screen work follows the visible area, so even one too
    // large for any off-screen picture draws. A clip gives the same pixels
    // inside it and none outside.
    void hugeSymbolsDrawWhereTheyShow_data() {
        QTest::addColumn<double>("scale");
        QTest::newRow("four times") << 4.0;
        QTest::newRow("beyond any picture") << 200000.0;
    }
    void hugeSymbolsDrawWhereTheyShow() {
        QFETCH(double, scale);
        // (750, 180) lies in the disc of a 1500 px stamp, clear of the tick.
        auto paint = [&](std::optional<QRect> clip) {
            QImage img = canvas(200, 200);
            QPainter p(&img);
            if (clip) p.setClipRect(*clip);
            p.translate(100, 100);
            p.scale(scale, scale);
            p.translate(-750, -180);
            Stamps::draw(p, "sf:checkmark.circle.fill", QRectF(0, 0, 1500, 1500), kNavy);
            return img;
        };
        const QImage whole = paint(std::nullopt);
        for (QPoint at : {QPoint(100, 100), QPoint(0, 0), QPoint(199, 199)})
            QCOMPARE(whole.pixelColor(at).rgba(), QColor(30, 42, 68).rgba());
        const QRect clip(40, 60, 90, 70);
        const QImage clipped = paint(clip);
        QCOMPARE(clipped.copy(clip), whole.copy(clip));
        QCOMPARE(inked(clipped), clip.width() * clip.height());
    }

    void symbolStamps_data() {
        QTest::addColumn<RGBA>("tint");
        QTest::addColumn<QColor>("disc");
        QTest::addColumn<QColor>("glyph");
        QTest::newRow("navy") << kNavy << QColor(30, 42, 68) << QColor(Qt::white);
        QTest::newRow("white") << RGBA(1, 1, 1) << QColor(Qt::white) << QColor(Qt::black);
    }
    void symbolStamps() {
        QFETCH(RGBA, tint);
        QFETCH(QColor, disc);
        QFETCH(QColor, glyph);
        const QImage img = drawn("sf:checkmark.circle.fill", tint);
        // The disc fills 20/24 of the box around its centre (60, 60).
        QCOMPARE(img.pixelColor(60, 60 - 38).rgba(), disc.rgba());
        QVERIFY(countNear(img, glyph, 10) > 100);  // the check
        // The glow of the glyph's colour just outside the disc.
        const QColor halo = img.pixelColor(60, 60 - 44);
        QVERIFY(halo.alpha() > 0 && halo.alpha() < 200);
        QVERIFY(std::abs(halo.red() - glyph.red()) < 30);
    }

    void oneColourSymbol() {
        const QImage img = drawn("sf:star.fill", kRed);
        QCOMPARE(img.pixelColor(60, 62).rgba(), QColor(255, 59, 48).rgba());
        QCOMPARE(countNear(img, Qt::black, 60), 0);
        QVERIFY(countNear(img, QColor(255, 59, 48), 5) > 2000);
        QCOMPARE(inked(drawn("sf:no.such.symbol", kRed)), 0);
    }

    // Every built-in stamp draws something in a 2 x 2 box and in a larger one;
    // 1 pixel across draws nothing.
    void everyBuiltInDraws() {
        for (const Stamps::Group& g : Stamps::builtIn()) {
            for (const QString& ref : g.refs) {
                QVERIFY2(inked(drawn(ref, kRed)) > 200, qPrintable(ref));
                QVERIFY2(inked(drawn(ref, kRed, QRectF(4, 4, 2, 2), {10, 10})) > 0, qPrintable(ref));
                QVERIFY2(inked(drawn(ref, kRed, QRectF(4, 4, 1, 50), {10, 60})) == 0, qPrintable(ref));
            }
        }
    }

    void cursors() {
        const QImage arrow = drawn("cursor:arrow", kRed);
        QCOMPARE(drawn("cursor:unknown", kRed), arrow);
        QCOMPARE(countNear(arrow, QColor(255, 59, 48)), 0);  // the tint is not used
        // Arrow: tip near the box's left, white body, black outline.
        QVERIFY(countNear(arrow, Qt::white, 10) > 500);
        QVERIFY(countNear(arrow, Qt::black, 30) > 100);
        const QImage click = drawn("cursor:click", kNavy);
        int redTop = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x) redTop += countNear(click.copy(x, y, 1, 1), QColor(255, 59, 48), 30);
        QVERIFY(redTop > 20);  // the rays above the tip
        for (const char* ref : {"cursor:hand", "cursor:ibeam"}) {
            const QImage img = drawn(ref, kRed);
            QVERIFY2(countNear(img, Qt::white, 10) > 200, ref);
            QVERIFY2(countNear(img, Qt::black, 30) > 100, ref);
        }
    }

    void emoji() {
        const QImage img = drawn(QString::fromUtf8("emoji:\U0001F44D"), kNavy);
        // Yellow skin of the thumb, not the tint.
        QVERIFY(countNear(img, QColor(255, 200, 60), 60) > 300);
        QCOMPARE(countNear(img, QColor(30, 42, 68), 5), 0);
        // Heart with its variation selector comes in colour, not as a black glyph.
        const QImage heart = drawn(QString::fromUtf8("emoji:\u2764\uFE0F"), kNavy);
        QVERIFY(countNear(heart, QColor(230, 30, 50), 50) > 300);
    }

    void userPictures_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("png") << "s.png";
        QTest::newRow("jpeg") << "s.jpg";
        QTest::newRow("tiff") << "s.tiff";
        QTest::newRow("svg") << "s.svg";
        QTest::newRow("pdf") << "s.pdf";
    }
    void userPictures() {
        QFETCH(QString, file);
        const QString path = Stamps::folder() + "/" + file;
        // A green picture half as wide as it is high.
        if (file.endsWith(".svg")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<svg xmlns='http://www.w3.org/2000/svg' width='50' height='100' viewBox='0 0 50 100'>"
                    "<rect width='50' height='100' fill='#00c000'/></svg>");
        } else if (file.endsWith(".pdf")) {
            QPdfWriter w(path);
            w.setPageSize(QPageSize(QSizeF(50, 100), QPageSize::Point));
            w.setPageMargins(QMarginsF());
            QPainter p(&w);
            p.fillRect(QRect(QPoint(), QSize(w.width(), w.height())), QColor(0, 192, 0));
        } else {
            QImage img(50, 100, QImage::Format_RGB32);
            img.fill(QColor(0, 192, 0));
            QVERIFY(img.save(path));
        }
        const QImage out = drawn("file:" + file, kRed);
        // Fitted into the 100 x 100 box: 50 wide, centred (x 35..85).
        QVERIFY(countNear(out.copy(40, 20, 1, 1), QColor(0, 192, 0), 20) == 1);
        QVERIFY(countNear(out.copy(80, 100, 1, 1), QColor(0, 192, 0), 20) == 1);
        QCOMPARE(qAlpha(out.pixel(20, 60)), 0);
        QCOMPARE(qAlpha(out.pixel(100, 60)), 0);
    }

    void pictureCache() {
        const QString path = Stamps::folder() + "/late.png";
        // A missing file draws nothing and is tried again next time.
        QCOMPARE(inked(drawn("file:late.png", kRed)), 0);
        writePng(path, {10, 10}, Qt::blue);
        QVERIFY(inked(drawn("file:late.png", kRed)) > 0);
        // Once read, the picture is kept even when the file changes.
        writePng(path, {10, 10}, Qt::red);
        QCOMPARE(countNear(drawn("file:late.png", kRed), Qt::blue, 5), 100 * 100);
        // Removing the stamp forgets it.
        Stamps::removeCustom("file:late.png");
        QCOMPARE(inked(drawn("file:late.png", kRed)), 0);
    }

    // A 5000 x 5000 picture in a small file is decoded at the size it is
    // drawn at, never whole; it is kept, and read again only to be drawn
    // larger than it was read.
    void bigPicturesAreReadAtTheSizeTheyAreDrawn() {
        constexpr int kSide = 5000;
        QVERIFY(QDir().mkpath(Stamps::folder()));
        // Red on the left, blue on the right.
        QVERIFY(testing::writeHugePng(Stamps::folder() + "/big.png", kSide, kSide, 3, [](int, uchar* rgb) {
            for (int x = 0; x < kSide; ++x) {
                uchar* px = rgb + size_t(x) * 3;
                px[0] = x < kSide / 2 ? 255 : 0;
                px[1] = 0;
                px[2] = x < kSide / 2 ? 0 : 255;
            }
        }));
        const QString ref = QStringLiteral("file:big.png");
        const long peak = peakResidentKiB();
        const QImage small = drawn(ref, kRed, QRectF(0, 0, 40, 40), {40, 40});
        const long grown = peakResidentKiB() - peak;
        QVERIFY2(grown < 40 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(grown)));
        QCOMPARE(small.pixelColor(8, 20), QColor(Qt::red));
        QCOMPARE(small.pixelColor(32, 20), QColor(Qt::blue));

        const std::shared_ptr<const StampPictures::Picture> read = StampPictures::cached(ref, QSizeF(40, 40));
        QVERIFY(read);
        QCOMPARE(read->size, QSizeF(kSide, kSide));
        QVERIFY(read->raster.width() <= 40 && read->raster.height() <= 40);
        // Drawn again at that size or smaller: the same picture, not read again.
        drawn(ref, kRed, QRectF(0, 0, 20, 20), {20, 20});
        QCOMPARE(StampPictures::get(ref, QSizeF(40, 40)).get(), read.get());

        // Drawn larger: read again at that size, and kept for the smaller sizes too.
        const QImage large = drawn(ref, kRed, QRectF(0, 0, 400, 400), {400, 400});
        QCOMPARE(large.pixelColor(100, 200), QColor(Qt::red));
        QCOMPARE(large.pixelColor(300, 200), QColor(Qt::blue));
        const std::shared_ptr<const StampPictures::Picture> larger = StampPictures::cached(ref, QSizeF(400, 400));
        QVERIFY(larger);
        QVERIFY(larger->raster.width() >= 400 && larger->raster.width() < kSide);
        QCOMPARE(StampPictures::get(ref, QSizeF(40, 40)).get(), larger.get());
    }

    void preview() {
        const QImage img = Stamps::preview("sf:star.fill", kRed, 30, 2);
        QCOMPARE(img.size(), QSize(60, 60));
        QCOMPARE(img.devicePixelRatio(), 2.0);
        QVERIFY(countNear(img, QColor(255, 59, 48), 5) > 200);
        // Inset by 2 points (4 pixels) on every side; the glow may reach 1 or 2.
        for (int i = 0; i < 60; ++i) {
            QCOMPARE(qAlpha(img.pixel(i, 0)), 0);
            QCOMPARE(qAlpha(img.pixel(0, i)), 0);
        }
        QVERIFY(Stamps::preview("sf:star.fill", kRed, 0).isNull());
    }
};

QTEST_MAIN(StampsTest)
#include "StampsTest.moc"
