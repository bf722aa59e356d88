#pragma once
// The assistant panel of the editor: three tabs, Ask (marks from a request),
// Describe (the picture's description) and Translate (the texts of the text
// marks), and a status line saying whether the on-device model is in use.
// It is a view of one document's editing model.
//
// Only the chosen tab's section exists: choosing another tab discards the
// shown section with everything typed or shown in it, and coming back starts
// that section afresh. Work that a section started goes on without it.
//
// The editor's tool bar opens it through open(): a popover under the
// assistant button, made anew at each opening (Ask tab, empty request).

#include "assistant/AIEngine.h"
#include "assistant/Translator.h"
#include "editing/EditorModel.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QAbstractButton;

namespace pictova {

class AskSection;
class DescribeSection;
class SegmentedControl;
class TranslateSection;

// What the assistant panel works with: the model's availability and the
// translation service.
struct AIPanelServices {
    AIEngine engine = AIEngine::shared();
    std::shared_ptr<Translator> translator = Translator::system();
};

class AIPanel : public QWidget {
    Q_OBJECT

public:
    enum class Tab { ask, describe, translate };
    // Every tab, in the order of the segments.
    static const QList<Tab>& tabs();
    // "Ask", "Describe", "Translate".
    static QString tabTitle(Tab tab);
    // The tab of exactly one of those titles; nothing for any other text.
    static std::optional<Tab> tabNamed(const QString& title);

    using Services = AIPanelServices;

    static constexpr int panelWidth = 380;
    static QString translationMissingText() { return QStringLiteral("Translation isn't available on this system."); }
    // The assistant button's title, symbol and tool tip.
    static QString buttonTitle() { return QStringLiteral("Ask Pictova"); }
    static QString buttonSymbol() { return QStringLiteral("sparkles"); }
    static QString buttonToolTip() {
        return QStringLiteral("Ask for marks, describe the picture, or translate its labels");
    }

    // A panel on `tab`, whose request field starts with `request`.
    AIPanel(EditorModel& model, Tab tab = Tab::ask, const QString& request = {}, Services services = Services(),
            QWidget* parent = nullptr);

    // Opens a new panel in a popover under `anchor` (the assistant button)
    // and gives it; when this anchor's popover is already open, closes it
    // instead and gives null.
    static AIPanel* open(EditorModel& model, QWidget* anchor, Services services = Services());

    Tab tab() const { return tab_; }
    void setTab(Tab tab);

    // The section shown; exactly one of these is non-null, except on the
    // Translate tab without a translation service, which shows a notice.
    AskSection* askSection() const;
    DescribeSection* describeSection() const;
    TranslateSection* translateSection() const;
    QWidget* section() const { return section_; }

    SegmentedControl* segments() const { return segments_; }
    QLabel* statusLabel() const { return statusText_; }
    // The symbol before the status: "apple.intelligence" with the assistant on, else "info.circle".
    const QString& statusSymbol() const { return statusSymbol_; }
    // The button that Return presses on the shown section, if any.
    QAbstractButton* defaultButton() const;

    void sync();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showSection();

    QPointer<EditorModel> model_;
    Services services_;
    Tab tab_;
    QString request_;

    SegmentedControl* segments_ = nullptr;
    QWidget* section_ = nullptr;
    QLabel* statusIcon_ = nullptr;
    QLabel* statusText_ = nullptr;
    QString statusSymbol_;
};

}  // namespace pictova
