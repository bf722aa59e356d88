// Sample pages for the interface pictures, from the documentation runner's
// page driver: a recipe made in code for each page.

#include "automation/RecipeRunner.h"
#include "automation/UIShots.h"

#include <QPointer>

namespace pictova::UIShots {

namespace {

class RecipePages : public PageSource {
public:
    RecipePages(const QString& site, const QString& out, QObject* parent)
        : PageSource(parent), runner_(new RecipeRunner(site, out, false, this)) {}

    ~RecipePages() override {
        // Nothing pending on the dropped runner may answer any more.
        runner_->cancelPending();
    }

    void render(const QString& route, const std::optional<PageCrop>& crop,
                std::function<void(Outcome)> done) override {
        if (!runner_->web()) runner_->setUpWebView();
        Recipe recipe;
        recipe.alt = QStringLiteral("-");
        recipe.route = route;
        recipe.theme = QStringLiteral("light");
        recipe.fullPage = false;
        recipe.frame = false;
        recipe.shadow = false;
        if (crop) recipe.crop = Recipe::Crop{crop->target, crop->pad};
        QPointer<RecipePages> self(this);
        runner_->render(recipe, [self, done = std::move(done)](Result<RecipeRunner::Rendered> result) {
            if (!self) return;
            if (!result.ok()) return done(result.error().description);
            done(result.value().picture);
        });
    }

private:
    RecipeRunner* runner_;
};

}  // namespace

PageSource* recipePages(const QString& site, const QString& out, QObject* parent) {
    return new RecipePages(site, out, parent);
}

}  // namespace pictova::UIShots
