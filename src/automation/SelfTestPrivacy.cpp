// Private information found on an account-settings page, the masked search
// text of that page, and the text read from the tools sample.

#include "automation/SelfTestKit.h"
#include "model/Redactor.h"
#include "model/Renderer.h"
#include "reading/OCR.h"

#include <QPainter>

namespace pictova::SelfTest {

namespace {

// The page's lines: a title, one sample of each kind of private information,
// then two lines of numbers that are not private.
const QStringList& accountLines() {
    static const QStringList lines = {
        QStringLiteral("Account settings"),
        QStringLiteral("Name: Jordan Ellis"),
        QStringLiteral("Email: jordan.ellis@example.com"),
        QStringLiteral("Phone: (555) 201-4477"),
        QStringLiteral("Card: 4242 4242 4242 4242"),
        QStringLiteral("SSN: 123-45-6789"),
        QStringLiteral("Server IP: 192.168.10.24"),
        QStringLiteral("password: quartz9!"),
        QStringLiteral("AWS key AKIAIOSFODNN7EXAMPLE"),
        QStringLiteral("Token: ghp_B7dR2nQ8hT4fG9eJ3aY6dN4bH2rD8tE4gF7q"),
        QStringLiteral("Docs: https://help.example.com/docs/getting-started"),
        QStringLiteral("Order 12345 shipped on 2026-11-12, total 89.90"),
        QStringLiteral("Version 1.2.3 build 4567"),
    };
    return lines;
}

}  // namespace

QImage accountPage() {
    std::optional<QImage> page = Renderer::makeContext(1400, 922);
    if (!page) return {};
    page->fill(Qt::white);
    QPainter p(&*page);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QStringList& lines = accountLines();
    text(p, QPointF(60, 50), lines[0], font(40, QFont::Bold), Qt::black);
    for (int k = 1; k < lines.size(); ++k) text(p, QPointF(60, 114 + 64 * (k - 1)), lines[k], font(30), Qt::black);
    p.end();
    return *page;
}

void privacy(Run& run) {
    const QImage page = accountPage();
    const QList<Redactor::Finding> findings = Redactor::find(page);
    for (const Redactor::Finding& f : findings)
        log(QStringLiteral("SELFTEST redact ") + Redactor::rawValue(f.category) +
            (f.include ? QStringLiteral(" [on]: ") : QStringLiteral(" [off]: ")) + f.text);

    CaptureDoc doc;
    doc.width = page.width();
    doc.height = page.height();
    doc.annotations = Redactor::annotations(findings, false);
    write(Renderer::flatten(page, doc, std::nullopt, false), run.file(QStringLiteral("10-redacted.png")));

    QString masked = Redactor::mask(accountLines().join(QLatin1Char('\n')));
    masked.replace(QLatin1Char('\n'), QStringLiteral(" | "));
    log(QStringLiteral("SELFTEST masked search text: ") + masked);

    QString read = OCR::recognize(run.s1, false);
    read.replace(QLatin1Char('\n'), QStringLiteral(" | "));
    log(QStringLiteral("SELFTEST OCR found: ") + read);
}

}  // namespace pictova::SelfTest
