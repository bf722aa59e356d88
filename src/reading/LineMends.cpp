/*
 * Runs the mends over one line in a fixed order, each working on the line as the steps before it
 * left it. Most also get the stretched picture and its offset, which stay the same throughout; the
 * others have only the line to go by. No step reports back or is skipped for another's outcome, so
 * the order of the calls is all that ties them together.
 */
#include "reading/LineMends.h"

#include "reading/Addresses.h"
#include "reading/CodeAndDiffs.h"
#include "reading/KeysAndHex.h"
#include "reading/LetterCase.h"
#include "reading/LineCleanup.h"
#include "reading/LineSpaces.h"
#include "reading/Marks.h"
#include "reading/Numbers.h"

namespace pictova::LineMends {

void apply(OCR::Line& line, const QImage& stretched, QPoint offset) {
    LineCleanup::dropBorders(line, stretched, offset);
    LineCleanup::dropLeadingShape(line);
    LineCleanup::dropIcons(line, stretched, offset);
    Numbers::dropLeadingSymbol(line, stretched, offset);
    KeysAndHex::mendKeyBars(line, stretched, offset);
    Marks::mendMiddleDots(line, stretched, offset);
    // Spaces are judged before the boxes are set on the ink, so that the boxes are fitted to the
    // words that remain.
    LineSpaces::joinSplitWords(line, stretched, offset);
    LineSpaces::splitJoinedWords(line, stretched, offset);
    // Mends below that look at the ink go by the boxes as they stand after this step; moved above
    // it, they would go by the boxes as first read.
    LineSpaces::snapToInk(line, stretched, offset);
    KeysAndHex::mendBracketStems(line, stretched, offset);
    KeysAndHex::mendUnderscoreStems(line, stretched, offset);
    Numbers::mendSpacing(line, stretched, offset);
    Marks::restoreMarks(line, stretched, offset);
    Addresses::mendAtSigns(line, stretched, offset);
    Addresses::mendPeriodsReadAsSpaces(line, stretched, offset);
    LetterCase::mendSmallL(line, stretched, offset);
    KeysAndHex::dropSharedPlaces(line);
    Marks::mendSevens(line, stretched, offset);
    KeysAndHex::mendKeySevens(line, stretched, offset);
    Marks::mendPeriods(line, stretched, offset);
    Marks::mendColons(line, stretched, offset);
    Marks::mendColonsReadAsDigits(line, stretched, offset);
    Marks::mendTriangles(line, stretched, offset);
    CodeAndDiffs::mendVersionOnes(line, stretched, offset);
    Marks::mendDoubledPeriods(line, stretched, offset);
    KeysAndHex::mendHexOnes(line);
    KeysAndHex::settleZeroes(line, stretched, offset);
    Numbers::mendZeros(line);
    CodeAndDiffs::mendDollarSigns(line, stretched, offset);
    LetterCase::settleCapitalK(line, stretched, offset);
    LetterCase::mendCapitalIsReadAsT(line, stretched, offset);
    Addresses::mendRingedAtSigns(line, stretched, offset);
    // This step and the five after it get no picture, so whatever the ink can tell about an
    // address has to be settled above.
    Addresses::mendHostMarks(line);
    Addresses::joinSpacedAddresses(line);
    Addresses::mendAddresses(line);
    Addresses::mendAddressMarks(line);
    Addresses::mendHostNumbers(line);
    Addresses::mendDottedNumbers(line);
    KeysAndHex::mendKeyZeros(line, stretched, offset);
    KeysAndHex::mendCapitalJs(line, stretched, offset);
    KeysAndHex::mendCurrencySigns(line);
    Marks::mendQuotePairs(line);
    LetterCase::mendPronounI(line);
    CodeAndDiffs::mendHunkHeaders(line);
    LetterCase::mendCapitalI(line, stretched, offset);
}

}  // namespace pictova::LineMends
