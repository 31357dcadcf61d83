// The declarations window (`declarations`, "NDecs" or "RDecs"): the full and
// the short declaration of the ingredient or recipe selected in the window
// that opened it, each with a live preview in which the marked runs show in
// bold, the automatic marking ("Auto Allergens", "Save Preview") and the bold
// and unbold commands, which act on the box last used. The texts are pending
// changes of the opening window's row, saved or discarded with it together.
#pragma once

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>
#include <memory>

#include "allergens/declarationsrules.h"
#include "ui/baseform.h"
#include "ui/widgets/autotext.h"

namespace almanor::allergens {

class DeclarationsWindow : public app::BaseForm {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 20800;
    static constexpr int kEditHelpTopic = 20810;
    static constexpr int kCancelHelpTopic = 20840;
    static constexpr int kCloseHelpTopic = 20850;

    // `table`: "NutriDat" or "RecipeGroup".
    DeclarationsWindow(const app::ScreenContext& context, app::BaseForm* owner,
                       const QString& table, std::int64_t itemId);

    bool init() override;
    void unload() override;

    DeclarationsRules* rules() const { return rules_.get(); }
    QPlainTextEdit* declarationEdit() const { return declarationEdit_; }
    app::AutoText* previewBox() const { return previewBox_; }
    QPlainTextEdit* shortDeclarationEdit() const { return shortEdit_; }
    app::AutoText* shortPreviewBox() const { return shortPreviewBox_; }
    // The box that "B", "u" and "Save Preview" act on: the one last focused.
    QPlainTextEdit* boldTarget() const { return target_; }
    QCheckBox* autoAllergensBox() const { return autoAllergens_; }
    QPushButton* savePreviewButton() const { return savePreview_; }
    QPushButton* boldButton() const { return bold_; }
    QPushButton* unboldButton() const { return unbold_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* optionsButton() const { return options_; }
    // The text last previewed (marks and CR LF pairs).
    const QString& previewText() const { return previewText_; }
    const QString& shortPreviewText() const { return shortPreviewText_; }

    // What the hidden "..." button (the sibling label program's print
    // options) opens; the opener gives it.
    void setOptionsOpener(std::function<void(std::int64_t itemId)> opener) {
        optionsOpener_ = std::move(opener);
    }

    // Shows the item (the one shown when 0) afresh: caption, text, preview.
    void showItem(std::int64_t itemId = 0);

    // Events.
    void editChanged();
    void shortEditChanged();
    void autoAllergensChanged();
    void savePreviewClicked();
    void boldClicked();
    void unboldClicked();
    void closeClicked();
    void cancelClicked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void refreshPreview();
    void changed(QPlainTextEdit* edit, DeclarationKind kind, const QString& where);
    void loadTexts();
    // Another screen of the workspace changed the table (a rename, a
    // deletion, a discard): caption and text follow.
    void tableChanged(const QString& alias);
    // "Declarations <name>" on the screen and its frame.
    void showCaption();
    QString registeredCaption() const;

    QString tableName_;
    std::int64_t firstItem_;
    bool servesRecipes_;
    std::unique_ptr<DeclarationsRules> rules_;
    QPlainTextEdit* declarationEdit_ = nullptr;
    app::AutoText* previewBox_ = nullptr;
    QPlainTextEdit* shortEdit_ = nullptr;
    app::AutoText* shortPreviewBox_ = nullptr;
    QPlainTextEdit* target_ = nullptr;
    QCheckBox* autoAllergens_ = nullptr;
    QPushButton* savePreview_ = nullptr;
    QPushButton* bold_ = nullptr;
    QPushButton* unbold_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* options_ = nullptr;
    QString previewText_;
    QString shortPreviewText_;
    std::function<void(std::int64_t)> optionsOpener_;
    bool loading_ = false;
    bool writing_ = false;
};

}  // namespace almanor::allergens
