#include "reading/LineMends.h"

#include "reading/GlyphShapes.h"
#include "reading/KeyLetters.h"
#include "reading/LeadingSymbols.h"
#include "reading/LetterCase.h"
#include "reading/LineCleanup.h"
#include "reading/LineLetters.h"
#include "reading/Marks.h"
#include "reading/NumberSpacing.h"

namespace pictova::LineMends {

void apply(OCR::Line& line, const QImage& stretched, QPoint offset) {
    LineCleanup::dropBorders(line, stretched, offset);
    LineCleanup::dropLeadingShape(line);
    LineCleanup::dropIcons(line, stretched, offset);
    LeadingSymbols::dropBeforeNumber(line, stretched, offset);
    GlyphShapes::mendKeyBars(line, stretched, offset);
    LineCleanup::joinSplitWords(line, stretched, offset);
    LineCleanup::splitJoinedWords(line, stretched, offset);
    LineCleanup::snapToInk(line, stretched, offset);
    GlyphShapes::mendUnderscoreStems(line, stretched, offset);
    NumberSpacing::mend(line, stretched, offset);
    LineLetters::restoreMarks(line, stretched, offset);
    LineLetters::mendAtSigns(line, stretched, offset);
    LineLetters::mendSmallL(line, stretched, offset);
    LineLetters::dropSharedPlaces(line);
    Marks::mendSevens(line, stretched, offset);
    Marks::mendPeriods(line, stretched, offset);
    Marks::mendMiddleDots(line, stretched, offset);
    Marks::mendColons(line, stretched, offset);
    Marks::mendTriangles(line, stretched, offset);
    GlyphShapes::mendVersionOnes(line, stretched, offset);
    GlyphShapes::mendDoubledPeriods(line, stretched, offset);
    GlyphShapes::mendHexOnes(line);
    GlyphShapes::settleZeroes(line, stretched, offset);
    GlyphShapes::mendDollarSigns(line, stretched, offset);
    LetterCase::settleCapitalK(line, stretched, offset);
    GlyphShapes::mendCapitalIsReadAsT(line, stretched, offset);
    LineLetters::mendAddresses(line);
    LineLetters::mendAddressMarks(line);
    LineLetters::mendDottedNumbers(line);
    LineLetters::mendKeyZeros(line);
    KeyLetters::mendCapitalJs(line, stretched, offset);
    LineLetters::mendCurrencySigns(line);
    LineLetters::mendQuotePairs(line);
    LineLetters::mendPronounI(line);
    LineLetters::mendHunkHeaders(line);
    GlyphShapes::mendCapitalI(line, stretched, offset);
}

}  // namespace pictova::LineMends
