#pragma once
// Editing models for the bar and popover tests: a library, settings and a
// stamp folder of their own in a temporary folder, and small helpers for
// driving popovers.

#include "editing/support/ModelFixture.h"

#include "editor/controls/Popover.h"
#include "model/Stamps.h"

#include <QApplication>
#include <QTextDocument>
#include <QTest>
#include <QUndoStack>

namespace pictova::testing {

struct BarsFixture : ModelFixture {
    QTemporaryDir stamps;

    BarsFixture() { Stamps::setFolder(stamps.path()); }
    ~BarsFixture() { Stamps::setFolder(QString()); }

    // A model of a document that the library holds (share and save need it).
    std::unique_ptr<EditorModel> stored(const QImage& picture, const QList<Annotation>& marks = {}) {
        const std::optional<CaptureDoc> doc =
            library->add(picture, QStringLiteral("Files"), QStringLiteral("Window"), QStringLiteral("Area"), marks);
        if (!doc) return nullptr;
        return model(*doc, picture);
    }
};

// The undo step names, oldest first.
inline QStringList stepNames(const EditorModel& m) {
    QStringList names;
    for (int i = 0; i < m.undo().count(); ++i) names.append(m.undo().text(i));
    return names;
}

// A click outside a popup, as the window system delivers it: to the popup.
inline void clickOutside(QWidget* popup) {
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
}

// A press on a popover's anchor while it is open, as the window system
// delivers it: to the popup, at the anchor's place.
inline void clickAnchor(Popover* popup) {
    QWidget* anchor = popup->anchor();
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier,
                      popup->mapFromGlobal(anchor->mapToGlobal(anchor->rect().center())));
}

// The text a tool tip shows: tool tips take text that looks like markup as
// markup, anything else as it stands.
inline QString shownToolTip(const QString& tip) {
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText().replace(QChar::Nbsp, QLatin1Char(' '));
}

// Lets posted events run (closing popovers are deleted late).
inline void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace pictova::testing
