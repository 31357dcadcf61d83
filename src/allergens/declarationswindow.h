// The declarations window (`declarations`, "NDecs" or "RDecs"): the full
// declaration of the ingredient or recipe selected in the window that opened
// it, with a live preview in which the marked runs show in bold, the
// automatic marking ("Auto Allergens", "Save Preview") and the bold and
// unbold commands. The text is a pending change of the opening window's
// table, saved or discarded with it.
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

    // `table`: "NutriDat" or "RecipeGroup".
    DeclarationsWindow(const app::ScreenContext& context, app::BaseForm* owner, const QString& table,
                 std::int64_t itemId);

    bool init() override;
    void unload() override;

    DeclarationsRules* rules() const { return rules_.get(); }
    QPlainTextEdit* edit() const { return edit_; }
    app::AutoText* preview() const { return preview_; }
    QCheckBox* autoAllergens() const { return auto_; }
    QPushButton* saveBoldButton() const { return saveBold_; }
    QPushButton* boldButton() const { return bold_; }
    QPushButton* unboldButton() const { return unbold_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* optionsButton() const { return options_; }
    // The text last previewed (marks and CR LF pairs).
    const QString& OutputString() const { return output_; }

    // What the hidden "..." button (the sibling label program's print
    // options) opens; the opener gives it.
    void setOptionsOpener(std::function<void(std::int64_t itemId)> opener) {
        optionsOpener_ = std::move(opener);
    }

    // Shows the item (the one shown when 0) afresh: caption, text, preview.
    void update(std::int64_t itemId = 0);

    // Events.
    void editChanged();
    void autoAllergensChanged();
    void saveBoldClicked();
    void boldClicked();
    void unboldClicked();
    void closeClicked();
    void cancelClicked();

  private:
    void recompute();
    // Another screen of the workspace changed the table (a rename, a
    // deletion, a discard): caption and text follow.
    void tableChanged(const QString& alias);
    void closeFrame();
    QString registeredCaption() const;

    QString table_;
    std::int64_t firstItem_;
    bool recipes_;
    std::unique_ptr<DeclarationsRules> rules_;
    QPlainTextEdit* edit_ = nullptr;
    app::AutoText* preview_ = nullptr;
    QCheckBox* auto_ = nullptr;
    QPushButton* saveBold_ = nullptr;
    QPushButton* bold_ = nullptr;
    QPushButton* unbold_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* options_ = nullptr;
    QString output_;
    std::function<void(std::int64_t)> optionsOpener_;
    bool loading_ = false;
    bool writing_ = false;
};

}  // namespace almanor::allergens
