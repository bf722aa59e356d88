#pragma once
// Printing and PDF export of library captures. The printing service lives in
// the application shell, which the entry point connects here at start-up;
// until then the library window offers neither.

#include <QImage>
#include <QList>
#include <QUuid>

#include <functional>

class QWidget;

namespace pictova::PrintingSeam {

// Writes one PDF with a page per capture, in the given order, after asking
// for the file.
using ExportPDF = std::function<void(const QList<QUuid>& ids)>;
// Prints the pictures, one page each; with a window, as its sheet.
using Print = std::function<void(const QList<QImage>& pictures, QWidget* window)>;

// Replaces the installed functions (main thread); empty ones remove them.
void install(ExportPDF exportPDF, Print print);

bool canExportPDF();
bool canPrint();

// Nothing when no function is installed.
void exportPDF(const QList<QUuid>& ids);
void print(const QList<QImage>& pictures, QWidget* window);

}  // namespace pictova::PrintingSeam
