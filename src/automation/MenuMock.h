#pragma once
// A picture-ready stand-in for the tray menu: its rows with icons, titles and
// the default shortcuts, the first row highlighted as if the pointer were on it.

#include <QList>
#include <QString>
#include <QWidget>

namespace pictova {

class MenuMock : public QWidget {
    Q_OBJECT

public:
    struct Row {
        QString symbol;    // symbol name, "-" for a separator, "" for none
        QString title;
        QString shortcut;
    };

    explicit MenuMock(QWidget* parent = nullptr);

    // The menu's rows in order.
    static QList<Row> defaultRows();
    const QList<Row>& rows() const { return rows_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kWidth = 300;
    static int rowHeight(const Row& row);

    QList<Row> rows_;
};

}  // namespace pictova
