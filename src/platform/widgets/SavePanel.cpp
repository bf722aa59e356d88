/*
 * Runs a save dialog with format and size choices added to it and hands the outcome to `done`: a
 * path and a size index, or nothing on cancel. With a parent window run() returns at once and the
 * answer comes later; without one it blocks until the dialog closes.
 */
#include "platform/widgets/SavePanel.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>

#include <algorithm>
#include <memory>

namespace pictova::SavePanel {

namespace {

// The file name as typed so far.
QString typedName(QFileDialog* dialog) {
    // Looks up the name field of Qt's own dialog by its object name, and falls back on the
    // selection if it is not found.
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) return edit->text();
    const QStringList chosen = dialog->selectedFiles();
    return chosen.isEmpty() ? QString() : QFileInfo(chosen.first()).fileName();
}

QString startFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QFileInfo(pictures).isDir() ? pictures : QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

}  // namespace

void run(const Request& request, QWidget* window, Done done) {
    auto* dialog = new QFileDialog(window, request.title, startFolder());
    // The dialog deletes itself once closed, so it must not be touched after open() or exec().
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own dialog, so that the format and size row can be added to it.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!request.nameFilter.isEmpty()) dialog->setNameFilter(request.nameFilter);
    dialog->selectFile(request.proposedName);

    auto* row = new QWidget(dialog);
    row->setObjectName(QStringLiteral("savePanelAccessory"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* formats = new QComboBox(row);
    formats->setObjectName(QStringLiteral("formatChoice"));
    // Filled before the change signal is connected, so that the first item becoming current does
    // not rename the proposed file.
    for (const Format& f : request.formats) formats->addItem(f.title, f.extension);
    auto* sizes = new QComboBox(row);
    sizes->setObjectName(QStringLiteral("sizeChoice"));
    sizes->addItems(request.sizeTitles);
    layout->addWidget(new QLabel(QStringLiteral("Format:"), row));
    layout->addWidget(formats);
    layout->addWidget(new QLabel(QStringLiteral("Size:"), row));
    layout->addWidget(sizes);
    layout->addStretch();
    // In a grid the row goes below the last one and spans every column.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
        grid->addWidget(row, grid->rowCount(), 0, 1, grid->columnCount());
    else if (dialog->layout())
        dialog->layout()->addWidget(row);

    // The format only renames the file; what is written follows the final name.
    QObject::connect(formats, &QComboBox::currentIndexChanged, dialog, [dialog, formats](int index) {
        // The index is -1 when nothing is selected, and there is no extension to apply.
        if (index < 0) return;
        dialog->selectFile(withExtension(typedName(dialog), formats->itemData(index).toString()));
    });

    // Shared, because the handler's own captures are read-only; it keeps `done` from being called
    // twice.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, sizes, done, answered](int result) {
        if (*answered) return;
        *answered = true;
        const QStringList chosen = dialog->selectedFiles();
        if (result != QDialog::Accepted || chosen.isEmpty()) {
            done(std::nullopt);
            return;
        }
        // An empty size list has the current index -1, which is reported as 0, so a 0 does not
        // prove that there was a size to choose.
        done(Answer{QFileInfo(chosen.first()).absoluteFilePath(), std::max(0, sizes->currentIndex())});
    });

    if (window) {
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
    } else {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->exec();
    }
}

}  // namespace pictova::SavePanel
