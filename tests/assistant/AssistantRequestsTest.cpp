// Asking the editing model for marks with the assistant as it ships on Linux:
// no language model, so the request parser plans the marks.

#include "assistant/Assistant.h"
#include "editing/AssistantRequests.h"
#include "editing/EditorModel.h"
#include "editing/TextLines.h"
#include "core/Library.h"
#include "core/Settings.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

using namespace pictova;

// Runs the whole way from a request to annotations in the document, with real settings, library
// and model objects instead of the panel fixture.
class AssistantRequestsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requestIsPlannedByTheParserWhenNoModelAnswers() {
        // Declared first so that it is destroyed last: settings and library keep their files in it
        // until they are gone.
        QTemporaryDir dir;
        Settings settings(dir.filePath(QStringLiteral("settings.ini")));
        Library library(dir.filePath(QStringLiteral("library")));
        QImage picture(1000, 800, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(Qt::white);
        CaptureDoc doc;
        // The document takes its size from the picture, so both use the same coordinates.
        doc.width = picture.width();
        doc.height = picture.height();
        EditorModel model(doc, picture, library, settings);
        // The engine's backend is unavailable, which leaves the planning to the parser.
        model.requests().setAssistant(Assistant::services(AIEngine(AIEngine::unavailableBackend(), false)));

        const QStringList texts{QStringLiteral("Invite people"), QStringLiteral("jane.doe@example.com"),
                                QStringLiteral("Export"), QStringLiteral("Export as PDF"), QStringLiteral("Cancel"),
                                QStringLiteral("Owner: bob@example.org")};
        QList<TextLine> lines;
        for (int i = 0; i < texts.size(); ++i)
            lines.append({QRectF(300, 100 + 60 * i, 240, 20), texts[i], RGBA(0, 0, 0, 1), RGBA(1, 1, 1, 1)});
        model.textLines().setLines(lines);

        const QString request = QString::fromUtf8("blur the emails and point to \u201CExport\u201D");
        std::optional<AssistantRequests::AskResult> result;
        // The callback writes to result by reference, so result has to outlive the wait below.
        model.requests().ask(request, [&result](AssistantRequests::AskResult r) { result = r; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->usedAI);
        // Three planned marks, two blurs and an arrow. The arrow's label is a separate text
        // annotation that is not counted, which is why the document holds four.
        QCOMPARE(result->added, 3);

        const QList<Annotation>& marks = model.doc().annotations;
        QCOMPARE(marks.size(), 4);
        // Both addresses blurred, 4 pixels beyond their lines.
        QCOMPARE(marks[0].kind, Annotation::Kind::blur);
        QCOMPARE(marks[0].box(), lines[1].rect.adjusted(-4, -4, 4, 4));
        QCOMPARE(marks[1].kind, Annotation::Kind::blur);
        QCOMPARE(marks[1].box(), lines[5].rect.adjusted(-4, -4, 4, 4));
        // An arrow from the left at the Export line, labelled with its target.
        QCOMPARE(marks[2].kind, Annotation::Kind::arrow);
        // The tip stops 6 pixels before the line's left edge, 300 - 6 = 294, at the middle of its
        // height, 220 + 10 = 230.
        QCOMPARE(marks[2].end, QPointF(294, 230));
        QCOMPARE(marks[3].kind, Annotation::Kind::text);
        QCOMPARE(marks[3].text, QStringLiteral("Export"));

        // All four annotations share one step, so a single undo removes the blurs, the arrow and
        // its label.
        QCOMPARE(model.undo().count(), 1);
        QCOMPARE(model.undo().undoText(), QStringLiteral("Ask: ") + request);
    }
};

QTEST_MAIN(AssistantRequestsTest)
#include "AssistantRequestsTest.moc"
