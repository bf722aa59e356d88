#pragma once
// An editing model over a white picture whose text lines are known, with the
// assistant services of this system (no model: the rule-based planner and
// description) or with model jobs that answer only when the test says so.

#include "assistant/AskParser.h"
#include "assistant/Describer.h"
#include "assistant/PanelLook.h"
#include "core/AssistantServices.h"
#include "editing/AssistantRequests.h"
#include "editing/EditorModel.h"
#include "editing/TextLines.h"
#include "core/Library.h"
#include "core/Settings.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

namespace pictova::test {

struct PanelFixture {
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.ini"))};
    Library library{dir.filePath(QStringLiteral("library"))};
    std::unique_ptr<EditorModel> model;

    // Lines of a small settings page: "Invite people", "jane@example.com",
    // "Export", "Total 42.00", one under the other.
    explicit PanelFixture(const QList<Annotation>& marks = {}) {
        QImage picture(900, 600, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(Qt::white);
        CaptureDoc doc;
        doc.width = picture.width();
        doc.height = picture.height();
        doc.app = QStringLiteral("Mail");
        doc.title = QStringLiteral("Inbox");
        doc.annotations = marks;
        model = std::make_unique<EditorModel>(doc, picture, library, settings);
        const QStringList texts{QStringLiteral("Invite people"), QStringLiteral("jane@example.com"),
                                QStringLiteral("Export"), QStringLiteral("Total 42.00")};
        QList<TextLine> lines;
        for (int i = 0; i < texts.size(); ++i)
            lines.append({QRectF(300, 100 + 60 * i, 200, 20), texts[i], RGBA(0, 0, 0, 1), RGBA(1, 1, 1, 1)});
        model->textLines().setLines(lines);
    }
};

// A text mark with the given text.
inline Annotation textMark(const QString& text) {
    Annotation a;
    a.kind = Annotation::Kind::text;
    a.start = QPointF(20, 20);
    a.text = text;
    a.fontSize = 20;
    return a;
}

// The rule-based planner and description, with model jobs that answer
// nothing, each only when release() is called.
struct HeldAssistant {
    QList<std::function<void()>> pending;
    int plans = 0;
    int descriptions = 0;

    void install(EditorModel& model) {
        AssistantServices s;
        s.planMarks = [this](const QString&, const QStringList&, QObject*,
                             AssistantServices::Done<QList<PlannedMark>> done) {
            ++plans;
            pending.append([done] { done(std::nullopt); });
        };
        s.describe = [this](const PictureFacts&, QObject*, AssistantServices::Done<QString> done) {
            ++descriptions;
            pending.append([done] { done(std::nullopt); });
        };
        s.modelReady = [] { return false; };
        s.plan = &AskParser::plan;
        s.describeByRule = &Describer::fallback;
        model.requests().setAssistant(s);
    }
    // Answers the jobs asked so far, each as an event of its own.
    void release() {
        const auto calls = pending;
        pending.clear();
        for (const auto& call : calls) {
            QCoreApplication::processEvents();
            call();
            QCoreApplication::processEvents();
        }
    }
};

}  // namespace pictova::test
