// Redactor::find on a 2880 x 1800 screen picture with a few dozen lines of
// text, beside one bare Tesseract pass over the same picture (the same
// English model without dictionaries, automatic page layout, single-threaded
// recognition as in the application).
// Prints the ratio; the aim is 1.5 or less.

#include "model/Redactor.h"
#include "platform/Fonts.h"
#include "reading/TesseractEngine.h"

#include <QGuiApplication>
#include <QPainter>

#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>

#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace pictova;

namespace {

// A window of a mail and settings application at twice the screen scale:
// a dark title bar, a sidebar, a list of messages and a form with private
// details, one line cut by the bottom edge.
QImage screenPicture() {
    QImage picture(2880, 1800, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(QColor(246, 246, 248));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(0, 0, 2880, 110, QColor(30, 42, 68));
    p.setFont(Fonts::ui(40, QFont::DemiBold));
    p.setPen(Qt::white);
    p.drawText(QPointF(48, 72), QStringLiteral("Mail and account settings"));
    p.fillRect(0, 110, 560, 1690, QColor(232, 234, 240));
    p.setFont(Fonts::ui(30));
    p.setPen(QColor(40, 40, 46));
    const char* folders[] = {"Inbox", "Drafts", "Sent", "Archive", "Junk", "Trash", "Receipts", "Travel"};
    for (int i = 0; i < 8; ++i) p.drawText(QPointF(56, 200 + i * 72), QString::fromLatin1(folders[i]));

    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(620, 160, 2200, 900), 24, 24);
    p.setPen(QColor(40, 40, 46));
    const char* messages[] = {
        "Your invoice for March is ready to download",
        "Meeting notes from the planning session on Tuesday",
        "Reminder: renew the domain before the end of the month",
        "Flight confirmation for the trip to Lisbon next week",
        "Weekly report: captures, exports and shared pictures",
        "Welcome to the team, here is how to get started",
        "Your package has shipped and is on its way",
        "Password reset requested for your account",
        "New comment on the design review document",
        "Quarterly results and the plan for next quarter",
        "Photos from the weekend are ready to view",
        "Security alert: new sign-in from a browser",
    };
    for (int i = 0; i < 12; ++i) p.drawText(QPointF(680, 240 + i * 68), QString::fromLatin1(messages[i]));

    const char* form[] = {
        "Name: Jane Doe",
        "Email: jane.doe@example.com",
        "Phone: +1 415 555 0132",
        "Card: 4111 1111 1111 1111",
        "Server: 192.168.10.24",
        "API token: ghp_16C7e42F292c6912E7710c838347Ae178B4a",
        "Website: https://example.com/profile",
        "Address: 1600 Amphitheatre Parkway, Mountain View, CA 94043",
    };
    for (int i = 0; i < 8; ++i) p.drawText(QPointF(680, 1140 + i * 68), QString::fromLatin1(form[i]));
    p.setBrush(QColor(10, 132, 255));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2420, 1600, 360, 90), 18, 18);
    p.setPen(Qt::white);
    p.drawText(QPointF(2480, 1656), QStringLiteral("Save changes"));
    p.setPen(QColor(40, 40, 46));
    p.drawText(QPointF(680, 1812), QStringLiteral("This last line is cut off by the bottom edge of the picture"));
    return picture;
}

const QImage& picture() {
    static const QImage image = screenPicture();
    return image;
}

void BM_Find(benchmark::State& state) {
    Redactor::find(picture());  // load this thread's engines first
    for (auto _ : state) benchmark::DoNotOptimize(Redactor::find(picture()));
}

// One bare recognition of the picture, as Tesseract does it on its own.
void BM_BareTesseract(benchmark::State& state) {
    using SetMaxActiveLevels = void (*)(int);
    if (auto set = reinterpret_cast<SetMaxActiveLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"))) set(0);
    std::vector<std::string> names{"debug_file"}, values{"/dev/null"};
    for (const char* dictionary : {"load_system_dawg", "load_freq_dawg"}) {
        names.emplace_back(dictionary);
        values.emplace_back("0");
    }
    tesseract::TessBaseAPI api;
    const QByteArray folder = TesseractEngine::dataFolder().toLocal8Bit();
    if (api.Init(folder.constData(), "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) != 0) {
        state.SkipWithError("no English recognition data");
        return;
    }
    api.SetPageSegMode(tesseract::PSM_AUTO);
    const QImage rgb = picture().convertToFormat(QImage::Format_RGB888);
    for (auto _ : state) {
        api.SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3, int(rgb.bytesPerLine()));
        api.SetSourceResolution(96);
        api.Recognize(nullptr);
        std::unique_ptr<char[]> text(api.GetUTF8Text());
        benchmark::DoNotOptimize(text.get());
    }
}

BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->MinTime(5)->UseRealTime();
BENCHMARK(BM_BareTesseract)->Unit(benchmark::kMillisecond)->MinTime(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication app(argc, argv);
    Fonts::registerAll();
    benchmark::Initialize(&argc, argv);
    pictova::bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double find = reporter.find("BM_Find"), bare = reporter.find("BM_BareTesseract");
    if (find > 0 && bare > 0) {
        std::printf("find %.0f ms, bare Tesseract pass %.0f ms, ratio %.2f (aim: 1.5 or less)\n", find, bare,
                    find / bare);
    }
    benchmark::Shutdown();
    return 0;
}
