#pragma once
// The font faces that tests and benchmarks draw text with, each beside the
// Debian package that installs it (scripts/deps names every one). A reading
// test tuned on one face says nothing about another, so a face that does not
// resolve to itself stops the program with a message naming the package,
// instead of quietly drawing with whatever fontconfig substitutes.

#include <QFont>
#include <QFontInfo>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace pictova::testing {

struct Face {
    const char* family;
    const char* package;
};

inline constexpr std::array kFaces{
    Face{"Inter", "fonts-inter"},
    Face{"DejaVu Sans", "fonts-dejavu-core"},
    Face{"DejaVu Sans Mono", "fonts-dejavu-core"},
    Face{"Liberation Sans", "fonts-liberation2"},
    Face{"Liberation Serif", "fonts-liberation2"},
    Face{"Liberation Mono", "fonts-liberation2"},
    Face{"Nimbus Mono PS", "fonts-urw-base35"},
    Face{"Noto Sans", "fonts-noto-core"},
    Face{"Noto Color Emoji", "fonts-noto-color-emoji"},
    Face{"Material Icons", "fonts-material-design-icons-iconfont"},
};

// The package that installs `family`, or an empty string for a face this
// table does not know (which is itself a fault: add it here and to deps).
inline QString packageOf(const QString& family) {
    for (const Face& face : kFaces)
        if (family == QLatin1String(face.family)) return QLatin1String(face.package);
    return {};
}

// Empty when `family` resolves to itself, else what is wrong and what to install.
inline QString faceProblem(const QString& family) {
    const QString package = packageOf(family);
    if (package.isEmpty())
        return QStringLiteral("the face \"%1\" is not in tests/common/Faces.h; add it with its package").arg(family);
    const QString got = QFontInfo(QFont(family)).family();
    // Qt names the foundry when two of them publish the family ("Nimbus
    // Mono PS [urw]"): still the face asked for.
    if (got == family || got.startsWith(family + QStringLiteral(" ["))) return {};
    return QStringLiteral("the face \"%1\" resolves to \"%2\": install %3 (scripts/deps installs it)")
        .arg(family, got, package);
}

// A font of `family`, checked: a test that would draw with a substitute ends
// here with the reason. Call it after the application object exists.
inline QFont namedFont(const QString& family) {
    static QMutex mutex;
    static QSet<QString> checked;
    const QMutexLocker lock(&mutex);
    if (checked.contains(family)) return QFont(family);
    const QString problem = faceProblem(family);
    if (problem.isEmpty()) {
        checked.insert(family);
    } else {
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(problem));
        std::fflush(stderr);
        qFatal("%s", qPrintable(problem));
    }
    return QFont(family);
}

}  // namespace pictova::testing
