// Sample pages for the interface pictures, from the documentation runs' page
// driver and recipe renderer: a recipe made in code for each page.

#include "automation/PageDriver.h"
#include "automation/RecipeRenderer.h"
#include "automation/UIShots.h"

#include <QPointer>

namespace pictova::UIShots {

namespace {

class RecipePages : public PageSource {
public:
    RecipePages(const QString& site, QObject* parent)
        : PageSource(parent),
          driver_(new PageDriver(site, PageDriver::pageScript(), this)),
          renderer_(new RecipeRenderer(driver_, this)) {}

    ~RecipePages() override {
        // Nothing pending on the dropped driver may answer any more.
        driver_->cancelPending();
    }

    void render(const QString& route, const std::optional<PageCrop>& crop,
                std::function<void(Outcome)> done) override {
        if (!driver_->web()) driver_->setUpWebView();
        Recipe recipe;
        recipe.alt = QStringLiteral("-");
        recipe.route = route;
        recipe.theme = QStringLiteral("light");
        recipe.fullPage = false;
        recipe.frame = false;
        recipe.shadow = false;
        if (crop) recipe.crop = Recipe::Crop{crop->target, crop->pad};
        QPointer<RecipePages> self(this);
        renderer_->render(recipe, [self, done = std::move(done)](Result<RecipeRenderer::Rendered> result) {
            if (!self) return;
            if (!result.ok()) return done(result.error().description);
            done(result.value().picture);
        });
    }

private:
    PageDriver* driver_;
    RecipeRenderer* renderer_;
};

}  // namespace

PageSource* recipePages(const QString& site, QObject* parent) {
    return new RecipePages(site, parent);
}

}  // namespace pictova::UIShots
