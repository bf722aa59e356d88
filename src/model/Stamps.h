#pragma once
// Stamps: the small pictures a stamp mark shows, named by a stamp reference.
//
// A reference is scheme, colon, value:
//   "sf:<symbol name>"   a named symbol, tinted with the mark's colour
//   "cursor:<name>"      "arrow", "click", "hand" or "ibeam" (others: arrow)
//   "emoji:<emoji>"      one emoji character sequence, drawn as text
//   "file:<file name>"   a picture in the user's stamp folder
// Any string is accepted; one of no known scheme draws nothing.
//
// The user's stamps live in the folder Pictova/Stamps of the user's Pictures
// folder (XDG user dirs). A "file:" reference comes from documents, settings
// and recipe files, so it is honoured only when its name is a plain file name
// that resolves to a file inside that folder.

#include "model/CaptureDoc.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace pictova::Stamps {

// One section of the stamp picker.
struct Group {
    QString id;
    QString name;
    QStringList refs;

    bool operator==(const Group&) const = default;
};

// The built-in catalogue: "status", "cursors", "arrows" and "emoji", 56
// references in all.
const QList<Group>& builtIn();

// The value of a reference: the part after the first colon ("sf:star.fill"
// gives "star.fill"); a reference without a colon, or with nothing after it,
// gives what is left ("emoji:" gives "emoji").
QString value(const QString& ref);

// Display name: "sf:hand.thumbsup.fill" gives "Hand Thumbsup", "cursor:ibeam"
// gives "Ibeam pointer", any other reference its value.
QString name(const QString& ref);

// The user stamp folder, created (with its parents) on every call; a failure
// to create it is ignored.
QString folder();
// Points the stamp folder somewhere else (tests); an empty path restores the
// default. Also forgets every cached stamp picture.
void setFolder(const QString& path);

// "file:" references of the user's stamps (png, jpg, jpeg, tiff, pdf, svg,
// and heic where a decoder is installed; case-insensitive), newest first.
QStringList custom();

// Copies the picked files into the stamp folder as "XXXXXXXX-<name>" (eight
// characters of a new UUID) and returns their "file:" references in input
// order; a file that cannot be copied is left out.
QStringList addCustom(const QStringList& paths);

// Moves the stamp file of a "file:" reference to the Trash and forgets its
// cached picture. Other references, and names that are not plain file names
// inside the stamp folder, are ignored. False only when the file is there
// but no Trash could take it: it then stays where it was.
bool removeCustom(const QString& ref);

// Draws the stamp into `box` (user coordinates of `p`, y down), tinted with
// `tint` where the stamp takes a colour: symbols in the tint (two-colour
// symbols as a tinted shape carrying a black or white glyph) with a soft
// glow, cursors and emoji in their own colours, user pictures as they are,
// all fitted into the box keeping their proportions. A box 1 pixel or less
// across draws nothing. The painter's state is left as it was.
void draw(QPainter& p, const QString& ref, const QRectF& box, const RGBA& tint);

// A side x side picture (logical pixels at the given pixel ratio) of the
// stamp drawn 2 pixels in from every edge, for pickers and buttons.
QImage preview(const QString& ref, const RGBA& tint, double side, double devicePixelRatio = 1);

}  // namespace pictova::Stamps
