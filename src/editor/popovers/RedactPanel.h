#pragma once
// Smart redaction: the tool-bar button, which opens the panel and starts a
// scan of the picture, and the panel, which lists what the scan found by
// category, lets the user tick what to hide and hides it with blur marks or
// black boxes. Closing the popover by any road ends the review.

#include "editor/controls/PopoverButton.h"
#include "model/Redactor.h"

#include <QMap>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace pictova {

class RedactionReview;
class Segmented;

class RedactPanel : public QWidget {
    Q_OBJECT

public:
    RedactPanel(RedactionReview& review, std::function<void()> close, QWidget* parent = nullptr);

    // "Redact 3", or "Redact" when nothing is ticked.
    static QString redactTitle(const std::optional<QList<Redactor::Finding>>& findings);

    QWidget* scanningRow() const { return scanning_; }
    QWidget* nothingFound() const { return nothing_; }
    QScrollArea* list() const { return list_; }
    Segmented* hideWith() const { return hideWith_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* redactButton() const { return redact_; }
    // The header toggle of a category, while it has a group.
    QCheckBox* header(Redactor::Category c) const { return headers_.value(c); }
    // The toggle of one finding.
    QCheckBox* toggle(const QUuid& id) const { return toggles_.value(id); }
    // The categories that have a group, top to bottom.
    QList<Redactor::Category> groups() const;

    void sync();

private:
    void rebuildList();

    RedactionReview& review_;
    std::function<void()> close_;
    QWidget* scanning_;
    QWidget* nothing_;
    QScrollArea* list_;
    QWidget* listBody_ = nullptr;
    QWidget* hideWithRow_;
    Segmented* hideWith_;
    QPushButton* cancel_;
    QPushButton* redact_;
    QList<QUuid> listed_;
    QMap<Redactor::Category, QCheckBox*> headers_;
    QMap<QUuid, QCheckBox*> toggles_;
    QList<Redactor::Category> order_;
};

class RedactButton : public PopoverButton {
    Q_OBJECT

public:
    explicit RedactButton(RedactionReview& review, QWidget* parent = nullptr);
    RedactPanel* panel() const;

protected:
    void pressed() override;
    void fill(Popover& popover) override;

private:
    RedactionReview& review_;
};

}  // namespace pictova
