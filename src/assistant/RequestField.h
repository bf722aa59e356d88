#pragma once
// The Ask section's request field: a bordered text field that grows with its
// text from two to four lines and scrolls beyond. Return submits it (once
// per press); Shift+Return or Alt+Return starts a new line; Tab moves on.

#include <QPlainTextEdit>

namespace pictova {

class RequestField : public QPlainTextEdit {
    Q_OBJECT

public:
    static constexpr int minLines = 2;
    static constexpr int maxLines = 4;

    explicit RequestField(QWidget* parent = nullptr);

    // The number of lines shown for the present text and width.
    int shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int heightFor(int lines) const;
    void fit();
};

}  // namespace pictova
