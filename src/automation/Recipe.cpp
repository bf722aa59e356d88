/*
 * Turns recipe JSON into Recipe values, and reads, merges and writes the manifest of finished
 * pictures. Decoding goes through a small reader over one JSON object; nested objects get readers
 * of their own, and they share one problem string owned by the outermost function. The first
 * message put there stays, so a later failure cannot hide the original cause, and an empty string
 * means success. Reading goes on past a bad key, and the string is tested once the object is done.
 * The manifest reader works the same way but drops the message and answers with nothing.
 */
#include "automation/Recipe.h"

#include "model/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace pictova {

namespace {

// Reads the keys of one object, remembering the first problem. Every reader
// gives nothing for an absent or null key and for a value of the wrong type;
// only the latter is a problem.
class Reader {
public:
    // The problem string is borrowed and must outlive the reader. The path says where this object
    // sits in the document, is empty at the top level, and serves only the messages.
    Reader(const QJsonObject& object, QString path, QString* problem)
        : object_(object), path_(std::move(path)), problem_(problem) {}

    bool present(const char* key) const {
        const QJsonValue v = object_.value(QLatin1String(key));
        return !v.isUndefined() && !v.isNull();
    }

    std::optional<QString> text(const char* key) { return get<QString>(key, "a string", json::text); }
    std::optional<double> number(const char* key) { return get<double>(key, "a number", json::real); }
    // A whole number beyond what is read exactly is refused by naming the range.
    std::optional<qint64> whole(const char* key) {
        // The value is inspected before it is read so that the message fits the cause: if
        // json::whole refuses 1e17, which is finite and whole, the range is named, while 1.5 or a
        // text gets the plain wording. When the read succeeds the choice has no effect.
        const QJsonValue v = object_.value(QLatin1String(key));
        const bool beyond = v.isDouble() && std::isfinite(v.toDouble()) && std::trunc(v.toDouble()) == v.toDouble();
        return get<qint64>(key, beyond ? "a whole number from -9000000000000000 to 9000000000000000" : "a whole number",
                           json::whole);
    }
    std::optional<bool> flag(const char* key) { return get<bool>(key, "true or false", json::flag); }

    QString requiredText(const char* key) {
        if (!present(key)) {
            fail(QStringLiteral("missing key \"%1\"").arg(where(key)));
            return {};
        }
        // A wrong type has already been reported by text(), so the empty string is only a filler
        // and callers must test the problem instead. An empty string in the file itself counts as
        // present and passes.
        return text(key).value_or(QString());
    }

    // The elements of a list, each read by `item`; nothing when absent.
    template <class T, class F>
    std::optional<QList<T>> list(const char* key, F item) {
        if (!present(key)) return std::nullopt;
        const QJsonValue v = object_.value(QLatin1String(key));
        if (!v.isArray()) {
            wrongType(key, "a list");
            return std::nullopt;
        }
        QList<T> out;
        const QJsonArray array = v.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QString at = QStringLiteral("%1[%2]").arg(where(key)).arg(i);
            std::optional<T> one = item(array.at(i), at);
            if (!one) {
                // This general wording is for item readers that report nothing themselves, such as
                // the one for "viewport"; readAction and readMark have already named the exact
                // key.
                if (problem_->isEmpty()) fail(QStringLiteral("\"%1\" has a value of the wrong type").arg(at));
                return std::nullopt;
            }
            out << *one;
        }
        return out;
    }

    QString where(const char* key) const {
        // Key "target" in a reader with path "crop" gives "crop.target", and key "x" in the third
        // action gives "actions[2].x".
        return path_.isEmpty() ? QLatin1String(key) : path_ + QLatin1Char('.') + QLatin1String(key);
    }
    void fail(const QString& message) {
        if (problem_->isEmpty()) *problem_ = message;
    }
    QString* problem() const { return problem_; }

private:
    template <class T, class F>
    std::optional<T> get(const char* key, const char* expected, F read) {
        if (!present(key)) return std::nullopt;
        std::optional<T> value = read(object_.value(QLatin1String(key)));
        if (!value) wrongType(key, expected);
        return value;
    }
    void wrongType(const char* key, const char* expected) {
        fail(QStringLiteral("\"%1\" must be %2").arg(where(key), QLatin1String(expected)));
    }

    QJsonObject object_;
    QString path_;
    QString* problem_;
};

// Null is an error here, unlike for the keyed readers: a null list element is not an absent value.
// A caller that wants null to mean absent must test for it first, as decode does for "crop".
std::optional<QJsonObject> objectAt(const QJsonValue& v, const QString& at, QString* problem) {
    if (v.isObject()) return v.toObject();
    if (problem->isEmpty()) *problem = QStringLiteral("\"%1\" must be an object").arg(at);
    return std::nullopt;
}

std::optional<Recipe::Action> readAction(const QJsonValue& v, const QString& at, QString* problem) {
    auto object = objectAt(v, at, problem);
    if (!object) return std::nullopt;
    Reader r(*object, at, problem);
    Recipe::Action a;
    a.click = r.text("click");
    a.type = r.text("type");
    a.text = r.text("text");
    a.scroll = r.text("scroll");
    a.x = r.number("x");
    a.y = r.number("y");
    a.wait = r.whole("wait");
    a.js = r.text("js");
    // The string is shared, so a problem found earlier in the recipe also ends this action, and
    // with it the list. Nothing is lost, since decode then returns that first message and no
    // recipe.
    if (!problem->isEmpty()) return std::nullopt;
    return a;
}

std::optional<Recipe::Mark> readMark(const QJsonValue& v, const QString& at, QString* problem) {
    auto object = objectAt(v, at, problem);
    if (!object) return std::nullopt;
    Reader r(*object, at, problem);
    Recipe::Mark m;
    // Only the type must be there; it is not compared with the known names, and a mark without a
    // target still decodes. Which keys a type needs is decided when the mark is drawn.
    m.type = r.requiredText("type");
    m.target = r.text("target");
    m.all = r.flag("all");
    m.label = r.text("label");
    m.number = r.whole("number");
    m.color = r.text("color");
    m.from = r.text("from");
    m.stamp = r.text("stamp");
    m.mode = r.text("mode");
    if (!problem->isEmpty()) return std::nullopt;
    return m;
}

// The document's top-level object, or the parser's complaint.
std::optional<QJsonObject> topObject(const QByteArray& data, QString* problem) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        *problem = QStringLiteral("not valid JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset);
        return std::nullopt;
    }
    if (!document.isObject()) {
        *problem = QStringLiteral("the file must hold one JSON object");
        return std::nullopt;
    }
    return document.object();
}

}  // namespace

std::variant<Recipe, QString> Recipe::decode(const QByteArray& data) {
    QString problem;
    const std::optional<QJsonObject> top = topObject(data, &problem);
    if (!top) return problem;
    Reader r(*top, QString(), &problem);
    Recipe recipe;
    recipe.title = r.text("title");
    recipe.alt = r.text("alt");
    recipe.route = r.requiredText("route");
    recipe.theme = r.text("theme");
    recipe.viewport = r.list<qint64>("viewport", [&](const QJsonValue& v, const QString&) {
        return json::whole(v);
    });
    // An empty list has no wrong element, so list() accepts it and it is refused here. One entry
    // is enough, because the renderer supplies a height when the second is left out.
    if (recipe.viewport && recipe.viewport->isEmpty()) r.fail(QStringLiteral("\"viewport\" must hold a width"));
    recipe.scale = r.number("scale");
    recipe.fullPage = r.flag("fullPage");
    recipe.actions = r.list<Action>("actions", [&](const QJsonValue& v, const QString& at) {
        return readAction(v, at, &problem);
    });
    if (r.present("crop")) {
        if (auto object = objectAt(top->value(QStringLiteral("crop")), QStringLiteral("crop"), &problem)) {
            Reader c(*object, QStringLiteral("crop"), &problem);
            Crop crop;
            crop.target = c.requiredText("target");
            crop.pad = c.number("pad");
            recipe.crop = crop;
        }
    }
    recipe.marks = r.list<Mark>("marks", [&](const QJsonValue& v, const QString& at) {
        return readMark(v, at, &problem);
    });
    recipe.frame = r.flag("frame");
    recipe.shadow = r.flag("shadow");
    recipe.output = r.text("output");
    if (!problem.isEmpty()) return problem;
    return recipe;
}

namespace RecipeManifest {

std::optional<QList<RecipeOutput>> read(const QByteArray& data) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QList<RecipeOutput> out;
    QString problem;
    for (const QJsonValue& v : document.array()) {
        if (!v.isObject()) return std::nullopt;
        Reader r(v.toObject(), QString(), &problem);
        RecipeOutput entry;
        entry.file = r.requiredText("file");
        entry.title = r.requiredText("title");
        entry.alt = r.requiredText("alt");
        // whole() is silent about an absent key, so without this test a missing size would slip
        // through value_or as 0.
        if (!r.present("width") || !r.present("height")) return std::nullopt;
        entry.width = r.whole("width").value_or(0);
        entry.height = r.whole("height").value_or(0);
        // One incomplete entry rejects the whole manifest, so callers never receive a partial
        // list.
        if (!problem.isEmpty()) return std::nullopt;
        out << entry;
    }
    return out;
}

QByteArray write(const QList<RecipeOutput>& entries) {
    QJsonArray array;
    for (const RecipeOutput& e : entries) {
        // QJsonObject keeps its keys sorted, which is the order the file wants.
        QJsonObject object;
        object.insert(QStringLiteral("alt"), e.alt);
        object.insert(QStringLiteral("file"), e.file);
        // Sizes go in as doubles, which hold whole numbers exactly up to 2^53.
        object.insert(QStringLiteral("height"), double(e.height));
        object.insert(QStringLiteral("title"), e.title);
        object.insert(QStringLiteral("width"), double(e.width));
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QList<RecipeOutput> merged(QList<RecipeOutput> old, const QList<RecipeOutput>& made) {
    for (const RecipeOutput& entry : made) {
        // Removing before appending also settles duplicates within `made`: the later entry wins.
        // Names are matched exactly here, so two spellings that differ only in Unicode composition
        // stay separate entries, and the stable sort keeps their order.
        old.removeIf([&](const RecipeOutput& e) { return e.file == entry.file; });
        old << entry;
    }
    std::stable_sort(old.begin(), old.end(),
                     [](const RecipeOutput& a, const RecipeOutput& b) { return codePointLess(a.file, b.file); });
    return old;
}

}  // namespace RecipeManifest

bool codePointLess(const QString& a, const QString& b) {
    // QString holds UTF-16, where a character beyond the basic plane starts with a surrogate below
    // 0xE000 and would sort before U+FFFD; expanding to UCS-4 compares the real code points.
    // Composing first makes an accented letter equal whether it was stored as one code point or
    // two.
    const QList<uint> x = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> y = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

}  // namespace pictova
