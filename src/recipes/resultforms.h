// The recipe editor's result windows: the ingredient percentages
// (`percentform`) and the recipe's totals (`totalsform`). Each is a thin
// window around a display that is filled from the calculation object; the
// recipe editor refreshes both after every line change.
//
// The totals are meant to be shown by the ingredient editor in its recipe
// mode. Until that editor is part of the program, `totalsform` is a
// read-only stand-in over the same calculation object, behind the small
// TotalsWindow seam below, so that the editor's side does not change when
// the ingredient editor takes over.
#pragma once

#include <QString>
#include <QWidget>

#include "app/cvbaseform.h"
#include "calc/recipe.h"

class QLabel;
class QPushButton;
class QTableWidget;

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
    void UpdateDisplay(const calc::Recipe& recipe);
    app::AutoText* display() const { return display_; }

  private:
    app::AutoText* display_ = nullptr;
};

// The totals display: the recipe's weight, then per nutrient its total and
// its value per 100 g, as the calculation's texts.
class TotalsView : public QWidget {
    Q_OBJECT
  public:
    explicit TotalsView(QWidget* parent = nullptr);
    void UpdateRecipe(const calc::Recipe& recipe);
    QTableWidget* table() const { return table_; }
    QLabel* weightLabel() const { return weight_; }
    // The shown total and per-100 g texts of a nutrient field.
    QString totalText(int position) const;
    QString per100Text(int position) const;

  private:
    QLabel* weight_ = nullptr;
    QTableWidget* table_ = nullptr;
};

// What the recipe editor needs of its totals window.
class TotalsWindow {
  public:
    virtual ~TotalsWindow() = default;
    virtual void UpdateRecipe(const calc::Recipe& recipe, const QString& name) = 0;
    virtual void SetCaption(const QString& name) = 0;
};

class percentform : public app::cvbaseform {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 21100;
    percentform(const app::ScreenContext& context, app::cvbaseform* owner,
                const calc::Recipe& recipe, const QString& name);
    bool Init() override;
    void SetCaption(const QString& name);
    void UpdateDisplay(const QString& name);
    PercentView* view() const { return view_; }
    QPushButton* closeButton() const { return close_; }

  private:
    const calc::Recipe& recipe_;
    QString name_;
    PercentView* view_ = nullptr;
    QPushButton* close_ = nullptr;
};

// Stand-in for the ingredient editor's recipe mode (see above).
class totalsform : public app::cvbaseform, public TotalsWindow {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 20220;
    totalsform(const app::ScreenContext& context, app::cvbaseform* owner,
               const calc::Recipe& recipe, const QString& name);
    bool Init() override;
    void UpdateRecipe(const calc::Recipe& recipe, const QString& name) override;
    void SetCaption(const QString& name) override;
    TotalsView* view() const { return view_; }
    QPushButton* closeButton() const { return close_; }

  private:
    const calc::Recipe& recipe_;
    QString name_;
    TotalsView* view_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace almanor::recipes
