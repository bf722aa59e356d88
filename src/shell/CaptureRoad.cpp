#include "shell/CaptureRoad.h"

#include <QLocale>
#include <QTextBoundaryFinder>

namespace pictova::CaptureRoad {

QString uncheckedNote() { return QStringLiteral(" · private details not checked"); }

QString summary(bool copied, const QString& kind, QSize size, PrivacyCheck check, int hidden,
                const std::optional<QString>& savedName) {
    QString text = copied ? QStringLiteral("Captured and copied") : QStringLiteral("Captured");
    if (kind == QLatin1String("Scrolling"))
        text += QStringLiteral(" (%1 × %2)").arg(size.width()).arg(size.height());
    if (check == PrivacyCheck::done) text += QStringLiteral(" · %1 hidden").arg(hidden);
    if (check == PrivacyCheck::couldNotRun) text += uncheckedNote();
    if (savedName) text += QStringLiteral(" · saved to ") + *savedName;
    return text;
}

QString copyName(const CaptureDoc& doc, const QString& format, int number) {
    const QString date = QLocale().toString(doc.created.toLocalTime(), QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
    QString name = doc.displayName();
    name.replace(QLatin1Char('/'), QLatin1Char('-'));

    // At most 60 characters, never splitting one.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    int count = 0;
    while (count < 60 && graphemes.toNextBoundary() > 0) ++count;
    if (count == 60 && graphemes.position() > 0) name.truncate(graphemes.position());

    const QString prefix = QStringLiteral("Pictova ") + date + QLatin1Char(' ');
    const QString suffix = (number > 1 ? QStringLiteral(" %1").arg(number) : QString()) +
                           (format == QLatin1String("jpg") ? QStringLiteral(".jpg") : QStringLiteral(".png"));
    while (!name.isEmpty() && (prefix + name + suffix).toUtf8().size() > 255) {
        QTextBoundaryFinder back(QTextBoundaryFinder::Grapheme, name);
        back.toEnd();
        name.truncate(std::max<qsizetype>(0, back.toPreviousBoundary()));
    }
    return prefix + name + suffix;
}

int lineCount(const QString& text) { return int(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()); }

}  // namespace pictova::CaptureRoad
