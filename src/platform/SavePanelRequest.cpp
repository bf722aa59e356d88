#include "platform/SavePanelRequest.h"

#include <algorithm>

namespace pictova::SavePanel {

QString withExtension(const QString& name, const QString& extension) {
    // An extension holds no blank: in "… at 09.41.05 Report" the dots belong
    // to the time, and the name has no extension yet.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension =
        dot >= 0 && std::none_of(name.cbegin() + dot + 1, name.cend(), [](QChar c) { return c.isSpace(); });
    const QString stem = hasExtension ? name.left(dot) : name;
    return stem + QLatin1Char('.') + extension;
}

}  // namespace pictova::SavePanel
