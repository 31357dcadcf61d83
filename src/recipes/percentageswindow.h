// The recipe editor's percentage window (`percentform`): a thin window around
// a display that is filled from the calculation object; the recipe editor
// refreshes it after every line change. (The totals are shown by the
// ingredient editor in its recipe mode.)
#pragma once

#include <QString>
#include <QWidget>

#include "calc/recipe.h"
#include "ui/baseform.h"

class QPushButton;

namespace almanor::app {
class AutoText;
}

namespace almanor::recipes {

// The percentage display: one line per component, bold where the
// declarations mark it.
class PercentView : public QWidget {
    Q_OBJECT
  public:
    explicit PercentView(QWidget* parent = nullptr);
    void updateDisplay(const calc::Recipe& recipe);
    app::AutoText* display() const { return display_; }

  private:
    app::AutoText* display_ = nullptr;
};

class PercentagesWindow : public app::BaseForm {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 21100;
    static constexpr int kTextHelpTopic = 21110;
    static constexpr int kCloseHelpTopic = 21120;
    PercentagesWindow(const app::ScreenContext& context, app::BaseForm* owner,
                      const calc::Recipe& recipe, const QString& name);
    bool init() override;
    void setCaption(const QString& name);
    void updateDisplay(const QString& name);
    PercentView* view() const { return view_; }
    QPushButton* closeButton() const { return close_; }

  private:
    const calc::Recipe& recipe_;
    QString name_;
    PercentView* view_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace almanor::recipes
