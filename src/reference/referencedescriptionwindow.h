// The description screen of a reference food (form `mwdesc`): its
// description, its comments and its notes on single nutrients, each on a page
// whose caption is bold when there is something to read, under the food's code
// in its table (where the folder keeps one). It works in the
// reference tree's workspace and reads the notes of the reference folder's
// database.
#pragma once

#include <QString>

#include <cstdint>

#include "reference/referencetreerules.h"
#include "ui/baseform.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace almanor::reference {

class ReferenceDescriptionWindow : public app::BaseForm {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 21300;
    static constexpr int kDescriptionHelpTopic = 21310;
    static constexpr int kCommentsHelpTopic = 21320;
    static constexpr int kNotesHelpTopic = 21330;
    enum Page { DescriptionPage = 0, CommentsPage = 1, NotesPage = 2 };

    // `owner`: the reference tree, whose workspace holds the reference data.
    ReferenceDescriptionWindow(const app::ScreenContext& context, app::BaseForm* owner);

    bool init() override;
    QSize sizeHint() const override { return {420, 320}; }

    // Shows the food's notes; called again with another food, it refreshes.
    void start(std::int64_t foodId, const QString& foodName);

    std::int64_t foodId() const { return foodId_; }
    const FoodNotes& notes() const { return notes_; }
    QTabWidget* pages() const { return pages_; }
    // The caption of a page, bold when the page has something to read.
    QLabel* pageCaption(Page page) const;
    QPlainTextEdit* pageText(Page page) const;
    QPushButton* closeButton() const { return closeButton_; }
    // "Food code: <code>", hidden when the food has none.
    QLabel* codeLabel() const { return code_; }
    const QString& foodCode() const { return foodCode_; }

  private:
    void setCaption(const QString& caption);

    std::int64_t foodId_ = 0;
    FoodNotes notes_;
    QString foodCode_;
    QLabel* code_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QLabel* captions_[3] = {nullptr, nullptr, nullptr};
    QPlainTextEdit* texts_[3] = {nullptr, nullptr, nullptr};
    QPushButton* closeButton_ = nullptr;
};

}  // namespace almanor::reference
