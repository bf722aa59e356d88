// Simplify in both modes over a project-overview page, and the symbols the
// editor needs.

#include "automation/SelfTestKit.h"
#include "model/Renderer.h"
#include "model/Simplifier.h"
#include "platform/Symbols.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pictova::SelfTest {

QImage projectPage() {
    QImage page = canvas(1600, 1000);
    QPainter p(&page);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QColor whiteInk(Qt::white);

    box(p, QRectF(0, 0, 1600, 1000), 0xF2F3F7, 0);
    box(p, QRectF(0, 0, 320, 1000), 0x1E2A44, 0);
    const QStringList sidebar = {QStringLiteral("Dashboard"), QStringLiteral("Projects"), QStringLiteral("Reports"),
                                 QStringLiteral("Team"), QStringLiteral("Settings")};
    for (int j = 0; j < sidebar.size(); ++j) {
        if (j == 1) {
            QPainterPath selection;
            selection.addRoundedRect(QRectF(20, 184, 280, 50), 10, 10);
            p.fillPath(selection, QColor(52, 70, 110));
        }
        text(p, QPointF(50, 130 + 64 * j), sidebar[j], font(26), whiteInk);
    }
    box(p, QRectF(320, 0, 1280, 90), 0x0A84FF, 0);
    text(p, QPointF(360, 24), QStringLiteral("Projects"), font(34, QFont::DemiBold), whiteInk);

    const QStringList titles = {QStringLiteral("Website redesign"), QStringLiteral("Mobile app launch")};
    for (int i = 0; i < 2; ++i) {
        const double x = 360 + 610 * i;
        box(p, QRectF(x, 140, 570, 360), 0xFFFFFF, 18);
        text(p, QPointF(x + 32, 172), titles[i], font(30, QFont::DemiBold), QColor(30, 42, 68));
        text(p, QPointF(x + 32, 222), QStringLiteral("Due Friday · 12 tasks left"), font(24), QColor(109, 114, 128));
        box(p, QRectF(x + 32, 290, 506, 16), 0xE5E7EB, 8);
        box(p, QRectF(x + 32, 290, i == 0 ? 330 : 140, 16), 0x34C759, 8);
        box(p, QRectF(x + 32, 410, 170, 58), 0xFF3B30, 12);
        text(p, QPointF(x + 64, 422), QStringLiteral("Archive"), font(26, QFont::DemiBold), whiteInk);
    }
    return page;
}

void simplify(Run& run) {
    const QImage page = projectPage();
    const struct {
        bool whole;
        const char* name;
    } runs[] = {{true, "15-simplify-whole.png"}, {false, "16-simplify-text.png"}};
    for (const auto& entry : runs) {
        CaptureDoc doc;
        doc.width = 1600;
        doc.height = 1000;
        doc.annotations = Simplifier::simplify(page, {entry.whole, true});
        // Word bars are pills: rounded by half their height. Everything else
        // is a block, a line's paper or the background.
        const auto blocks = std::count_if(doc.annotations.begin(), doc.annotations.end(), [](const Annotation& a) {
            const double height = a.box().height();
            const bool pill = a.radius && *a.radius >= height / 2 - 0.5 && height <= 60;
            return !pill;
        });
        log(QStringLiteral("SELFTEST simplify %1: %2 marks (%3 blocks/background)")
                .arg(entry.whole ? QStringLiteral("whole") : QStringLiteral("text"))
                .arg(doc.annotations.size())
                .arg(blocks));
        write(Renderer::flatten(page, doc, std::nullopt, false), run.file(QString::fromLatin1(entry.name)));
    }
}

void symbols(Run&) {
    const QStringList names = {QStringLiteral("square.on.square.squareshape.controlhandles"),
                               QStringLiteral("person.and.background.dotted"), QStringLiteral("face.smiling"),
                               QStringLiteral("eye.slash"), QStringLiteral("scissors")};
    QStringList missing;
    for (const QString& name : names)
        if (!Symbols::has(name)) missing << QLatin1Char('"') + name + QLatin1Char('"');
    log(QStringLiteral("SELFTEST missing symbols: [") + missing.join(QStringLiteral(", ")) + QLatin1Char(']'));
}

}  // namespace pictova::SelfTest
