#pragma once
// The pattern table of Redactor::matches, open to tests and benchmarks.

#include "model/Redactor.h"

#include <QRegularExpression>

#include <vector>

namespace pictova::Redactor {

struct PatternRow {
    Category category;
    QRegularExpression expression;
    int group;  // the capture group that holds the private part; 0 is the whole match
};

// The twelve rows in priority order, compiled once (on first use, safe from
// any thread) and never changed afterwards.
const std::vector<PatternRow>& patterns();

}  // namespace pictova::Redactor
