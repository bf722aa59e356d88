#pragma once
// Translation of short texts on this computer, as the Translate tab of the
// assistant panel uses it. This system has no translation service, so
// system() gives none and the tab says that translation isn't available; a
// back-end that translates would implement this interface.

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace pictova {

class Translator {
public:
    struct Request {
        QString sourceText;
        QString clientIdentifier;  // handed back with the text's translation
    };
    struct Response {
        QString targetText;
        std::optional<QString> clientIdentifier;  // that of the request, when the service keeps it
    };
    // The responses, or the description of the error that stopped the translation.
    using Outcome = std::variant<QList<Response>, QString>;

    virtual ~Translator() = default;

    // Translates every request into the language `target` (a language
    // identifier such as "es" or "zh-Hans"), recognising the source language
    // of the texts itself. Calls `done` exactly once, later, on the main
    // thread, unless `context` has gone by then.
    virtual void translate(const QList<Request>& requests, const QString& target, QObject* context,
                           std::function<void(Outcome)> done) = 0;

    // The translation service of this system: none.
    static std::shared_ptr<Translator> system();
};

}  // namespace pictova
