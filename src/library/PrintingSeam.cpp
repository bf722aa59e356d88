/*
 * Keeps one pair of functions for the whole process, which install() swaps together and the other
 * calls look up anew each time.
 */
#include "library/PrintingSeam.h"

namespace pictova::PrintingSeam {

namespace {
struct Installed {
    ExportPDF exportPDF;
    Print print;
};
Installed& installed() {
    // Built at the first call, so static initialisers elsewhere can't meet it unmade.
    static Installed functions;
    return functions;
}
}  // namespace

void install(ExportPDF exportPDF, Print print) {
    installed() = {std::move(exportPDF), std::move(print)};
}

bool canExportPDF() { return bool(installed().exportPDF); }
bool canPrint() { return bool(installed().print); }

void exportPDF(const QList<QUuid>& ids) {
    if (const ExportPDF& f = installed().exportPDF) f(ids);
}

void print(const QList<QImage>& pictures, QWidget* window) {
    if (const Print& f = installed().print) f(pictures, window);
}

}  // namespace pictova::PrintingSeam
