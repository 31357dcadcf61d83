// The label window: a recipe's nutrition declaration, front-of-pack levels
// and ingredient list as they would go on a pack, with the warnings the
// figures rest on. Opened on a recipe's id in a workspace of its own over the
// stored recipe; the recipe editor's "Label..." puts the lines it holds (saved
// or not) in front of that, so the label shows what the editor's totals show.
// It reads as the table of its events; the rules are in LabelWindowRules.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "reports/label/us_label_view.h"
#include "reports/labelwindow/labelwindowrules.h"
#include "ui/baseform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextBrowser;

namespace almanor::reports {

class LabelWindow;

// Makes the label window's source from the stored recipe it opened (an editor
// puts its own lines in front of it); none keeps the stored recipe.
using LabelSourceFactory = std::function<std::unique_ptr<label::LabelSource>(
    std::unique_ptr<label::StoredLabel> stored, LabelWindow& window)>;

class LabelWindow : public app::BaseForm {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 22200;
    static inline const QString kFormType = QStringLiteral("LabelWindow");

    LabelWindow(const app::ScreenContext& context, std::int64_t recipeId,
                LabelSourceFactory sourceFactory = {});
    ~LabelWindow() override;

    bool init() override;
    // The label's cursors go before the workspace they live in.
    void unload() override;

    label::LabelWindowRules* rules() const { return rules_.get(); }
    QRadioButton* per100Only() const { return per100Only_; }
    QRadioButton* withPortion() const { return withPortion_; }
    QRadioButton* fromServings() const { return fromServings_; }
    QRadioButton* typedPortion() const { return typedPortion_; }
    QLineEdit* portionGrams() const { return portionGrams_; }
    QCheckBox* riPer100() const { return riPer100_; }
    // The label's language: every language of label_terms.h, its code as the item's data.
    QComboBox* language() const { return language_; }
    // The market: "EU" (the pack label) or "US" (Nutrition Facts), its code
    // ("eu", "us") as the item's data; the country setting chooses the first.
    QComboBox* market() const { return market_; }
    // The US label while the market is "US" (none before init).
    label::UsLabelView* usView() const { return usView_.get(); }
    QTextBrowser* view() const { return view_; }
    // What the label rests on, when its source says (hidden otherwise).
    QLabel* note() const { return note_; }
    QPushButton* pdfButton() const { return pdf_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* closeButton() const { return close_; }

    // The buttons' actions, as a user would trigger them.
    void savePdfClicked();
    void printClicked();
    // Makes the label again from its source as it is now.
    void refreshLabel();

  private:
    void choicesChanged();
    void showLabel();
    // Why there is no label, in the user's language.
    QString refusalText() const;
    bool usMarket() const;
    // The label of the market chosen: its HTML, whether it can go out, its title.
    const std::string& shownHtml() const;
    bool canExport() const;
    QString shownTitle() const;
    std::string_view layoutFile() const;

    std::int64_t recipeId_ = 0;
    LabelSourceFactory sourceFactory_;
    std::unique_ptr<label::LabelWindowRules> rules_;
    QRadioButton* per100Only_ = nullptr;
    QRadioButton* withPortion_ = nullptr;
    QRadioButton* fromServings_ = nullptr;
    QRadioButton* typedPortion_ = nullptr;
    QLineEdit* portionGrams_ = nullptr;
    QCheckBox* riPer100_ = nullptr;
    QComboBox* language_ = nullptr;
    QComboBox* market_ = nullptr;
    std::unique_ptr<label::UsLabelView> usView_;
    QTextBrowser* view_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* pdf_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* close_ = nullptr;
};

// Opens the label window of a recipe inside the main window (or brings the
// one already open on it to the front); false when it could not open.
bool openLabelWindow(const app::ScreenContext& context, std::int64_t recipeId,
                     LabelSourceFactory sourceFactory = {});

}  // namespace almanor::reports
