/*
 * Turns recorded steps into a guide and opens it in the editor. make() stores each picture with
 * its marks, sets a title and captions by rule, and queues Job::run(). If the assistant's model is
 * ready, text is found on a worker thread and writeGuide() may replace the title and captions; if
 * not, finish() follows at once. The callbacks share ownership of the Job, which keeps it alive
 * between these steps.
 */
#include "capture/StepGuideMaker.h"
#include "model/Marks.h"

#include "core/AssistantServices.h"
#include "core/Desktop.h"
#include "core/Library.h"
#include "core/TemplateBuilder.h"
#include "platform/Required.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <memory>

namespace pictova::StepGuideMaker {

namespace {

const QString kTag = QStringLiteral("Step Capture");
const QString kMarkTag = QStringLiteral("step-capture");
constexpr double kNearby = 320;

// One run of the guide maker, from the stored step documents to the opened guide.
struct Job {
    Services s;
    // Turns null if the library is deleted while the work runs, and finish() then stops. desktop
    // has no such guard and must outlive the run.
    QPointer<Library> library;
    Desktop* desktop = nullptr;
    QList<StepRecorder::Step> steps;
    QList<QUuid> ids;       // the stored step documents, in step order
    QList<int> stored;      // for each of them, its index in steps
    QString title;
    QStringList captions;   // one per step

    void say(const QString& text, const QString& symbol, double seconds) const {
        desktop->message(text, symbol, seconds);
    }

    void run(const std::shared_ptr<Job>& self) {
        const AssistantServices& assistant = s.assistant;
        if (!assistant.modelReady()) {
            finish();
            return;
        }
        say(QStringLiteral("Writing the steps\u2026"), QStringLiteral("sparkles"), 4);
        auto findLines = s.findLines ? s.findLines : [](const QImage& picture) {
            return TextLines::findLines(picture);
        };
        // The worker gets its own copy of the list and does not touch the Job from its thread.
        const QList<StepRecorder::Step> copies = steps;
        QFuture<QList<StepFacts>> work = QtConcurrent::run([copies, findLines] {
            QList<StepFacts> out;
            for (const StepRecorder::Step& step : copies) out.append(facts(step, findLines(step.image)));
            return out;
        });
        // The application object as context brings the continuation back to its thread, where the
        // rest of the Job runs.
        work.then(QCoreApplication::instance(), [self](const QList<StepFacts>& all) {
            self->s.assistant.writeGuide(all, nullptr, [self](std::optional<GuideText> text) {
                // Taken only with exactly one caption per step, because captions are matched to
                // steps by index. Otherwise the title and captions made by rule remain.
                if (text && text->captions.size() == self->steps.size()) {
                    self->title = text->title;
                    self->captions = text->captions;
                }
                self->finish();
            });
        });
    }

    void finish() {
        if (!library || ids.isEmpty()) return;
        // Each caption goes with its own picture: the captions of steps that
        // could not be stored are left out with them.
        QStringList kept;
        // If the second of three steps could not be stored, stored is {0, 2} and the captions 0
        // and 2 are kept, in line with ids.
        for (int index : stored) kept.append(captions.value(index));
        const std::optional<QUuid> guide =
            s.build ? s.build(Template::stepGuide, ids, title, kept)
                    : TemplateBuilder::build(*library, Template::stepGuide, ids, title, kept);
        if (!guide) return;
        if (std::optional<CaptureDoc> doc = library->doc(*guide)) {
            doc->tags.append(kTag);
            library->save(*doc, QImage(), false, true);
        }
        s.openEditor(*guide);
        say(madeMessage(int(steps.size())), QStringLiteral("list.number"), 1.4);
    }
};

}  // namespace

RGBA gold() {
    static const RGBA colour(1, 194.0 / 255, 75.0 / 255, 1);
    return colour;
}

QList<Annotation> marks(QPointF click, int number, double imageWidth) {
    // The marks grow with the picture but not below a radius of 22. At a width of 2200, r is 40:
    // the ring's line is 8 wide, and the badge sits 46 right of and 46 above the click with size
    // 38. At 1000 wide, r stays 22.
    const double r = std::max(imageWidth / 55, 22.0);
    Annotation ring =
        Marks::stroke(Annotation::Kind::ellipse, click - QPointF(r, r), click + QPointF(r, r), gold(), std::max(r / 5, 4.0));
    ring.tag = kMarkTag;

    Annotation badge = Marks::badge(click + QPointF(1.15 * r, -1.15 * r), number, 0.95 * r, gold());
    badge.tag = kMarkTag;
    return {ring, badge};
}

QString ruleTitle(const QList<StepRecorder::Step>& steps) {
    // The application is named only if the steps that have one all share it; steps without one do
    // not count against it.
    QStringList apps;
    for (const StepRecorder::Step& step : steps)
        if (!step.app.isEmpty() && !apps.contains(step.app)) apps.append(step.app);
    const QString base = QStringLiteral("How to \u2026");
    return apps.size() == 1 ? base + QStringLiteral(" in ") + apps.first() : base;
}

QString madeMessage(int steps) {
    return QStringLiteral("Guide made from ") + QString::number(steps) +
           (steps == 1 ? QStringLiteral(" step") : QStringLiteral(" steps"));
}

StepFacts facts(const StepRecorder::Step& step, const QList<TextLine>& lines) {
    struct Near {
        double distance;
        QString text;
    };
    QList<Near> near;
    for (const TextLine& line : lines) {
        const QPointF d = line.rect.center() - step.click;
        const double distance = std::hypot(d.x(), d.y());
        // Measured from the line's centre, with the limit itself excluded: a centre 192 right of
        // and 256 below the click is exactly 320 away and left out.
        if (distance < kNearby) near.append({distance, line.text});
    }
    // Nearest text comes first; lines at equal distance keep the order they were found in.
    std::stable_sort(near.begin(), near.end(),
                     [](const Near& a, const Near& b) { return a.distance < b.distance; });
    StepFacts f;
    f.app = step.app;
    f.window = step.window;
    if (step.element) {
        f.role = step.element->role;
        f.label = step.element->label;
    }
    for (const Near& n : near) f.nearbyText.append(n.text);
    f.ruleCaption = step.caption;
    return f;
}

void make(const QList<StepRecorder::Step>& steps, Library& library, Desktop& desktop, Services services) {
    require(services.openEditor, "StepGuideMaker", "openEditor");
    auto job = std::make_shared<Job>();
    job->s = std::move(services);
    job->s.assistant = AssistantServices::completed(std::move(job->s.assistant));
    job->library = &library;
    job->desktop = &desktop;
    job->steps = steps;

    for (int i = 0; i < steps.size(); ++i) {
        const StepRecorder::Step& step = steps.at(i);
        const QList<Annotation> rings = marks(step.click, i + 1, step.image.width());
        std::optional<CaptureDoc> doc =
            library.add(step.image, step.app, step.caption, QStringLiteral("Step"), rings);
        if (!doc) continue;  // its number stays used
        doc->tags.append(kTag);
        library.save(*doc, step.image, false, true);
        job->ids.append(doc->id);
        job->stored.append(i);
    }
    job->title = ruleTitle(steps);
    for (const StepRecorder::Step& step : steps) job->captions.append(step.caption);

    // Queued, so make() returns before the guide is built or the editor opened. The lambda's copy
    // of job keeps it alive until then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [job] { job->run(job); }, Qt::QueuedConnection);
}

}  // namespace pictova::StepGuideMaker
