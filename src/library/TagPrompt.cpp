/*
 * Builds the dialog and turns the ways it can end into one callback: the Add button leads to
 * `add`, every other ending to `cancel`. Both handlers share `answered_`, which tells the closing
 * handler whether an answer was already given.
 */
#include "library/TagPrompt.h"

#include "platform/Fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pictova {

TagPrompt::TagPrompt(const QString& text, std::function<void(const QString&)> add, std::function<void()> cancel,
                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Add tag"));
    setWindowModality(Qt::WindowModal);
    // The dialog deletes itself after closing, so it must live on the heap and pointers to it must
    // not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto* heading = new QLabel(QStringLiteral("Add tag"), this);
    heading->setFont(Fonts::ui(15, QFont::DemiBold));
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);

    field_ = new QLineEdit(text, this);
    field_->setPlaceholderText(QStringLiteral("Tag"));
    field_->setFont(Fonts::ui(13));
    field_->setMinimumHeight(28);
    field_->setMinimumWidth(260);
    column->addWidget(field_);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    add_ = new QPushButton(QStringLiteral("Add"), this);
    // An auto-default button becomes the default when focused; with this off, Add keeps that role.
    cancel_->setAutoDefault(false);
    add_->setDefault(true);
    row->addWidget(cancel_, 1);
    row->addWidget(add_, 1);
    column->addLayout(row);

    connect(field_, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (edited) edited(t);
    });
    connect(add_, &QPushButton::clicked, this, [this, add] {
        // Must be set before close(), whose finished signal would otherwise call `cancel` as well.
        // The text is also read first, and `add` runs once the dialog has closed.
        answered_ = true;
        const QString t = field_->text();
        close();
        if (add) add(t);
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Cancel, Escape and the close button all end here.
    connect(this, &QDialog::finished, this, [this, cancel] {
        if (!answered_ && cancel) cancel();
        answered_ = true;
    });
    field_->setFocus();
}

}  // namespace pictova
