#pragma once
// The "New from template" sheet: the five templates as cards, the ones that
// don't fit the number of chosen captures faded; a "Guide title" field while
// the step guide is chosen; Create builds the template from the captures,
// opens it in the editor and closes the sheet, Cancel only closes it. Return
// creates (while Create is enabled), Escape cancels.

#include "core/Template.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pictova {

class Library;
class TemplateCard;

class TemplatePicker : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 560;

    // `ids` are captures of `library` in the order they are to appear;
    // `close` dismisses the sheet.
    TemplatePicker(Library& library, const QList<QUuid>& ids, std::function<void()> close,
                   QWidget* parent = nullptr);

    // The fewest and most captures a template takes.
    static int fewest(Template t);
    static int most(Template t);
    static bool accepts(Template t, int count);
    static QString symbol(Template t);
    static QString description(Template t);
    // The card's line for this many captures: its description when it fits,
    // else what it needs.
    static QString line(Template t, int count);
    // "1 capture selected", "3 captures selected".
    static QString countText(int count);

    const QList<QUuid>& ids() const { return ids_; }
    Template choice() const { return choice_; }
    // Chooses the template when it fits; a template that doesn't is ignored.
    void choose(Template t);
    QString title() const;

    void create();
    void cancel();

    TemplateCard* card(Template t) const;
    QLineEdit* titleField() const { return titleField_; }
    QPushButton* createButton() const { return create_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

Q_SIGNALS:
    // A template document was made and stored; it is to open in its editor.
    void templateMade(const QUuid& id);

private:
    void sync();

    Library& library_;
    QList<QUuid> ids_;
    std::function<void()> close_;
    Template choice_ = Template::stepGuide;
    QList<TemplateCard*> cards_;
    QLineEdit* titleField_ = nullptr;
    QPushButton* create_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace pictova
