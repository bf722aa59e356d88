#pragma once
// Turns a request in plain English ("blur the emails and point to “Export”")
// into marks on the recognised lines of a picture by fixed rules, for when no
// language model plans them.

#include "core/AssistantTypes.h"

namespace pictova::AskParser {

// Planned marks in request order, each (action, line) once; every line is a
// valid index into lines. Empty when nothing in the request can be placed.
QList<PlannedMark> plan(const QString& request, const QStringList& lines);

// Indices of the lines that match a target text, best first (equal scores
// in line order). A line matches when it equals the target (ignoring case),
// contains it, or shares more than 60 % of the target's words.
QList<int> match(const QString& target, const QStringList& lines);

}  // namespace pictova::AskParser
