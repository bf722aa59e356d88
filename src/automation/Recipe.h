#pragma once
// A documentation picture described as data: which page of the sample web
// application to open, what to do on it, what to crop to, which marks to
// draw and how to finish the picture. One recipe per JSON file; the run
// records every picture it writes in "manifest.json".
//
// A recipe keeps the absence of a value apart from every value: defaults are
// applied where the value is used, so a recipe built in code behaves exactly
// like the same recipe read from a file.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace pictova {

struct Recipe {
    struct Action {
        std::optional<QString> click;
        std::optional<QString> type;
        std::optional<QString> text;
        std::optional<QString> scroll;
        std::optional<double> x;
        std::optional<double> y;
        std::optional<qint64> wait;
        std::optional<QString> js;
        bool operator==(const Action&) const = default;
    };
    struct Crop {
        QString target;
        std::optional<double> pad;
        bool operator==(const Crop&) const = default;
    };
    struct Mark {
        QString type;
        std::optional<QString> target;
        std::optional<bool> all;
        std::optional<QString> label;
        std::optional<qint64> number;
        std::optional<QString> color;
        std::optional<QString> from;
        std::optional<QString> stamp;
        std::optional<QString> mode;
        bool operator==(const Mark&) const = default;
    };

    std::optional<QString> title;
    std::optional<QString> alt;
    QString route;
    std::optional<QString> theme;
    std::optional<QList<qint64>> viewport;
    std::optional<double> scale;
    std::optional<bool> fullPage;
    std::optional<QList<Action>> actions;
    std::optional<Crop> crop;
    std::optional<QList<Mark>> marks;
    std::optional<bool> frame;
    std::optional<bool> shadow;
    std::optional<QString> output;

    bool operator==(const Recipe&) const = default;

    // Reads one recipe file strictly: malformed JSON, a missing required key
    // or a value of the wrong type gives the problem as a message. Unknown
    // keys are ignored; null counts as absent.
    static std::variant<Recipe, QString> decode(const QByteArray& data);
};

// One picture written by a run, as the manifest lists it.
struct RecipeOutput {
    QString file;
    QString title;
    QString alt;
    qint64 width = 0;
    qint64 height = 0;
    bool operator==(const RecipeOutput&) const = default;
};

namespace RecipeManifest {

// The entries of a manifest file; nothing when it is not an array of
// complete entries.
std::optional<QList<RecipeOutput>> read(const QByteArray& data);
// Pretty-printed, keys sorted, entries in the order given.
QByteArray write(const QList<RecipeOutput>& entries);
// The manifest after a run: each new entry replaces those with the same file
// and is appended, then everything is ordered by file (stable).
QList<RecipeOutput> merged(QList<RecipeOutput> old, const QList<RecipeOutput>& made);

}  // namespace RecipeManifest

// Orders texts by Unicode code points after canonical composition, case
// sensitive and independent of the locale: "B" < "a", "10" < "2", and a
// character beyond the basic plane after U+FFFD.
bool codePointLess(const QString& a, const QString& b);

}  // namespace pictova
