/*
 * Redraws the picture as marks in the background and hands them to the model to place. simplify()
 * raises the busy flag and passes the present choices to run(), which works on a copy of the
 * picture and compares picture keys on return. The flag falls only when a result fits the current
 * picture.
 */
#include "editing/SimplifyRun.h"

#include "editing/Background.h"
#include "editing/EditorModel.h"
#include "model/Simplifier.h"

#include <algorithm>

namespace pictova {

SimplifyRun::SimplifyRun(EditorModel& model) : QObject(&model), model_(model) {
    // Passes the model's signal on, so that whoever shows hasMarks() knows when to ask again.
    connect(&model, &EditorModel::docChanged, this, &SimplifyRun::documentChanged);
}

void SimplifyRun::setBusy(bool on) {
    if (busy_ == on) return;
    busy_ = on;
    Q_EMIT busyChanged();
}

void SimplifyRun::setWhole(bool on) {
    if (whole_ == on) return;
    whole_ = on;
    Q_EMIT wholeChanged();
}

void SimplifyRun::setMatchText(bool on) {
    if (matchText_ == on) return;
    matchText_ = on;
    Q_EMIT matchTextChanged();
}

void SimplifyRun::simplify() {
    if (busy_) return;
    setBusy(true);
    // The choices travel as arguments: changing them during a run affects the next simplify(), not
    // this run or its restarts.
    run(whole_, matchText_);
}

void SimplifyRun::run(bool whole, bool matchText) {
    const QImage picture = model_.base();
    const QString key = model_.picture().appliedKey();
    const Simplifier::Options options{whole, matchText};
    Background::run(this, [picture, options] { return Simplifier::simplify(picture, options); },
                    [this, key, whole, matchText](QList<Annotation> marks) {
                        // The busy flag stays up across the restart, which keeps simplify() from
                        // starting another run.
                        if (model_.picture().appliedKey() != key) {
                            // Drawn for a picture that has been rebuilt since.
                            run(whole, matchText);
                            return;
                        }
                        setBusy(false);
                        // An empty result places nothing, so placeSimplified() is not called and
                        // the document keeps the marks it had.
                        if (marks.isEmpty()) {
                            model_.tell(QStringLiteral("Nothing to simplify here"),
                                        QStringLiteral("square.on.square.dashed"), 1.4);
                            return;
                        }
                        model_.placeSimplified(marks);
                    });
}

bool SimplifyRun::hasMarks() const {
    const QList<Annotation>& marks = model_.doc().annotations;
    return std::any_of(marks.begin(), marks.end(),
                       [](const Annotation& a) { return a.tag == Simplifier::tag(); });
}

void SimplifyRun::removeMarks() { model_.removeSimplify(); }

}  // namespace pictova
