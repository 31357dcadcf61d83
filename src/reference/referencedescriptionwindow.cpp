/*
 * Shows one food's description, comments and element notes read-only on three tabs, with the
 * food's code above them and its name in the window title. init builds the widgets and start fills
 * them from the workspace database, so init must have returned true before start is called. The
 * two share the label and text arrays, which are indexed by tab position. A bold tab caption marks
 * a page that has something to read, so the user need not open each one.
 */
#include "reference/referencedescriptionwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "data/database.h"
#include "data/store_reads.h"
#include "data/workspace.h"
#include "reference/texts.h"

namespace almanor::reference {

ReferenceDescriptionWindow::ReferenceDescriptionWindow(const app::ScreenContext& context,
                                                       app::BaseForm* owner)
    : BaseForm(context, owner) {
    setObjectName(QStringLiteral("mwdesc"));
    formType = QStringLiteral("mwdesc");
    helpContextId = kHelpTopic;
    setWindowTitle(texts::descriptionCaptionPrefix());
}

// Returns false before creating any widget when there is no workspace; start uses the workspace
// without checking it again.
bool ReferenceDescriptionWindow::init() {
    if (dataWorkspace() == nullptr) {
        return false;
    }
    auto* layout = new QVBoxLayout(this);
    code_ = new QLabel(this);
    code_->setObjectName(QStringLiteral("lblcode"));
    code_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stays hidden until start finds a code for the food.
    code_->hide();
    layout->addWidget(code_);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pgfdesc"));
    layout->addWidget(pages_, 1);
    const struct {
        const char* page;
        const char* text;
        QString caption;
        int topic;
    } pages[] = {
        {"pgdesc", "edtdesc", texts::descriptionPage(), kDescriptionHelpTopic},
        {"pgcomm", "edtcomm", texts::commentsPage(), kCommentsHelpTopic},
        {"pgnotes", "edtnotes", texts::elementNotesPage(), kNotesHelpTopic},
    };
    // The order of pages fixes the tab index, and start lists its texts in the same order: 0
    // description, 1 comments, 2 element notes. Reorder both together, along with the Page values
    // used as indexes.
    for (int i = 0; i < 3; ++i) {
        auto* text = new QPlainTextEdit(pages_);
        text->setObjectName(QLatin1String(pages[i].text));
        text->setReadOnly(true);
        text->setProperty("HelpContextID", pages[i].topic);
        text->setAccessibleName(pages[i].caption);
        // The tab's own text is empty because the label added below carries the caption.
        const int index = pages_->addTab(text, QString());
        // The caption is a label on the tab, so that it can be bold alone.
        auto* caption = new QLabel(pages[i].caption, pages_->tabBar());
        caption->setObjectName(QLatin1String(pages[i].page));
        pages_->tabBar()->setTabButton(index, QTabBar::LeftSide, caption);
        pages_->setTabToolTip(index, pages[i].caption);
        captions_[i] = caption;
        texts_[i] = text;
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    closeButton_ = new QPushButton(texts::closeButton(), this);
    closeButton_->setObjectName(QStringLiteral("cmdclose"));
    closeButton_->setAutoDefault(false);
    row->addWidget(closeButton_);
    layout->addLayout(row);
    connect(closeButton_, &QPushButton::clicked, this, [this] {
        if (QWidget* window = frame(); window != nullptr && window != this) {
            window->close();
        }
    });
    return true;
}

QLabel* ReferenceDescriptionWindow::pageCaption(Page page) const {
    return captions_[page];
}

QPlainTextEdit* ReferenceDescriptionWindow::pageText(Page page) const {
    return texts_[page];
}

// The entry is taken out before the title changes and added again only when a separate frame holds
// this form.
void ReferenceDescriptionWindow::setCaption(const QString& caption) {
    // The window list follows the caption.
    removeFromWindowMenu();
    setWindowTitle(caption);
    if (QWidget* window = frame(); window != nullptr && window != this) {
        window->setWindowTitle(caption);
        addToWindowMenu();
    }
}

void ReferenceDescriptionWindow::start(std::int64_t foodId, const QString& foodName) {
    foodId_ = foodId;
    setCaption(texts::descriptionCaptionPrefix() + foodName);
    auto notes = readFoodNotes(dataWorkspace()->database(), foodId);
    if (!notes) {
        // An error without an engine code (0) is reported as 1, so the reported number is never
        // zero.
        reportError(notes.error().engineCode != 0 ? notes.error().engineCode : 1,
                    QStringLiteral("mwdesc.Start"), 0);
        return;
    }
    notes_ = *notes;
    auto codes = data::foodCodes(dataWorkspace()->database(), foodId);
    if (!codes) {
        reportError(codes.error().engineCode != 0 ? codes.error().engineCode : 1,
                    QStringLiteral("mwdesc.Start"), 0);
        return;
    }
    // Only the first code is shown; a food without codes gives an empty string, which hides the
    // label.
    foodCode_ = codes->empty() ? QString() : QString::fromStdString(codes->front().name);
    code_->setText(texts::foodCodeLine(foodCode_));
    code_->setVisible(!foodCode_.isEmpty());
    const struct {
        const QString& text;
        bool bold;
    } shown[] = {
        {notes_.description, notes_.hasDescription},
        {notes_.comments, notes_.hasComments},
        {notes_.elementNotes, !notes_.elementNotes.isEmpty()},
    };
    for (int i = 0; i < 3; ++i) {
        // A copy, because replace edits the string in place and notes_ must keep the stored line
        // ends: "a\r\nb" is shown as "a\nb".
        QString text = shown[i].text;
        texts_[i]->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QFont font = captions_[i]->font();
        // For the first two pages bold follows the flags read with the notes, for element notes
        // the text itself.
        font.setBold(shown[i].bold);
        captions_[i]->setFont(font);
        // Bold text is wider, so the label is resized before the tab measures it.
        captions_[i]->adjustSize();
        // Set again, the tab takes the label's new width (setting the same
        // label twice would hide it).
        pages_->tabBar()->setTabButton(i, QTabBar::LeftSide, nullptr);
        pages_->tabBar()->setTabButton(i, QTabBar::LeftSide, captions_[i]);
    }
}

}  // namespace almanor::reference
