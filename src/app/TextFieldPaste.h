#pragma once
// Pasting into any text field of the application, in whatever window it is
// (editor, library, a dialog, a popover), without waiting on the program that
// holds the clipboard. A field's own paste keys, its context menu and a
// middle click all ask that program through Qt, which waits seconds for an
// answer that a hung program never gives, freezing every window. One filter
// on the application takes those three from every QLineEdit, QTextEdit and
// QPlainTextEdit (those inside spin boxes and editable combo boxes too):
// the text comes from ClipboardOffer in the background, and the field's menu
// shows Paste by what is known. Where Qt's clipboard answers from this
// process (ClipboardOffer::local()), the fields keep their own behaviour.

#include <QObject>

class QWidget;

namespace pictova {

class TextFieldPaste : public QObject {
    Q_OBJECT

public:
    // Puts the filter on the application once; later calls do nothing.
    // Main thread, with the application object made.
    static void install();

    // The text field that an event sent to `widget` is for: the widget
    // itself, the field of a spin box or editable combo box, or the text
    // edit whose viewport it is; null for anything else.
    static QWidget* fieldOf(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TextFieldPaste(QObject* parent);
    // A text field's editing menu that never waits on the clipboard.
    static void showMenu(QWidget* field, const QPoint& at);
};

}  // namespace pictova
