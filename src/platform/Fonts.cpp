/*
 * Makes the fonts available to Qt and builds the text font from them. registerAll compares the
 * three family names with those Qt already lists and loads files from the fixed folders when one
 * is missing. ui refers to families by name and registers nothing itself, so registerAll has to
 * come first where the system lacks them.
 */
#include "platform/Fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QStringList>

#include <mutex>

namespace pictova::Fonts {

namespace {

const char* const kFontFolders[] = {
    "/usr/share/fonts/opentype/inter",
    "/usr/share/fonts/truetype/noto",
    "/usr/share/fonts/truetype/material-design-icons-iconfont",
};

bool isWanted(const QString& file) {
    // Must precede the "Inter" test, which would also accept "InterDisplay-Bold.otf".
    if (file.startsWith(QLatin1String("InterDisplay"))) return false;  // text faces only
    return file.startsWith(QLatin1String("Inter")) || file == QLatin1String("NotoColorEmoji.ttf") ||
           file == QLatin1String("MaterialIcons-Regular.ttf");
}

}  // namespace

void registerAll() {
    static std::once_flag once;
    std::call_once(once, [] {
        const QStringList known = QFontDatabase::families();
        const bool haveAll = known.contains(uiFamily()) && known.contains(emojiFamily()) &&
                             known.contains(symbolFamily());
        // One missing family is enough to load every wanted file; a folder that doesn't exist just
        // lists no files.
        if (haveAll) return;
        for (const char* folder : kFontFolders) {
            QDir dir(QString::fromLatin1(folder));
            for (const QString& file : dir.entryList(QDir::Files)) {
                if (isWanted(file)) QFontDatabase::addApplicationFont(dir.filePath(file));
            }
        }
    });
}

QString uiFamily() { return QStringLiteral("Inter"); }
QString emojiFamily() { return QStringLiteral("Noto Color Emoji"); }
QString symbolFamily() { return QStringLiteral("Material Icons"); }

QFont ui(double pixelSize, QFont::Weight weight) {
    QFont f;
    f.setFamilies({uiFamily(), emojiFamily()});
    // Qt refuses a pixel size of zero or less, so 0.3, which rounds to 0, becomes 1.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(weight);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

}  // namespace pictova::Fonts
