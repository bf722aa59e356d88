#pragma once
// Composes several captures of the library into one new capture of kind
// "Template": their finished pictures laid out in one of the template layouts,
// each with a soft shadow, and the titles, step badges, captions and
// before/after labels as editable marks of the new document.
// Main thread only, like the library it reads and writes.

#include "core/Template.h"
#include "core/TemplateLayout.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace pictova {

class Library;

namespace TemplateBuilder {

// A template ready to be stored: the canvas picture, the marks of the new
// document and its title.
struct Composition {
    QImage picture;
    QList<Annotation> annotations;
    QString title;
};

// Lays out and draws finished pictures, in order. A null picture is left out
// together with the caption at its position, so every caption stays with its
// own picture. Nothing when no picture is left or the canvas can't be made.
std::optional<Composition> compose(Template layout, const QList<QImage>& pictures,
                                   const QString& title = {},
                                   const std::optional<QStringList>& captions = {});

// Draws a layout: the background, then every placed picture with its own
// shadow. A null picture when the canvas can't be made.
QImage draw(const TemplateLayout& layout, const QList<QImage>& pictures);

// Builds a template from the finished pictures of these library documents
// and adds it to the library (application "Pictova", kind "Template").
// Documents that are missing, or whose picture can't be made, are skipped
// with their captions. Gives the new document's id, or nothing (and the
// library unchanged) when no picture could be made or the result couldn't be
// stored.
std::optional<QUuid> build(Library& library, Template layout, const QList<QUuid>& ids,
                           const QString& title = {},
                           const std::optional<QStringList>& captions = {});
// The same on the shared library.
std::optional<QUuid> build(Template layout, const QList<QUuid>& ids, const QString& title = {},
                           const std::optional<QStringList>& captions = {});

}  // namespace TemplateBuilder
}  // namespace pictova
