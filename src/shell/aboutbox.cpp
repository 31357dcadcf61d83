/*
 * Builds the contents of the about window: an icon, a title, a grid with the program version, data
 * path and database version, and an OK button. The constructor only sets form properties; init
 * creates the widgets from the application's fields and the database comment, then arranges them
 * in nested layouts.
 */
#include "shell/aboutbox.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/application.h"

namespace almanor::app {

namespace {

// The parent owns the label and deletes it, so callers keep plain pointers. The object name lets
// the label be found with findChild.
QLabel* addLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

}  // namespace

AboutBox::AboutBox(const Application& application, const ScreenContext& context, QWidget* parent)
    : BaseForm(context, nullptr, parent), application_(application) {
    setObjectName(QStringLiteral("aboutbox"));
    setWindowTitle(tr("About Almanor"));
    helpContextId = 20700;
    setRememberPosition(false);  // always centred
    trackInstance = true;
}

bool AboutBox::init() {
    const Application& app = application_;
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("imgicon"));
    icon->setPixmap(QIcon(QStringLiteral(":/icons/almanor.svg")).pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);

    QLabel* title = addLabel(this, QStringLiteral("lbltitle"), tr("Almanor Data System"));
    // Scales a copy of the label's own font, so the title follows the user's font size: 10 points
    // become 14.
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    title->setFont(titleFont);

    QLabel* version = addLabel(this, QStringLiteral("lblversion"),
                               app.version.isEmpty() ? tr("Not Located") : app.version);
    version->setToolTip(app.versionDescription);
    QLabel* path = addLabel(this, QStringLiteral("lblpath"), app.dataDirectory);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The database version is read from the database's comment. With no database, or a comment of
    // only blanks, the label shows "0.0".
    QString comment = database() != nullptr ? database()->comment().trimmed() : QString();
    QLabel* dbVersion = addLabel(this, QStringLiteral("lbldbversion"),
                                 comment.isEmpty() ? QStringLiteral("0.0") : comment);

    auto* grid = new QGridLayout;
    grid->addWidget(addLabel(this, QStringLiteral("lblversionlabel"), tr("Almanor Version:")), 0,
                    0);
    grid->addWidget(version, 0, 1);
    grid->addWidget(addLabel(this, QStringLiteral("lblpathlabel"), tr("Data Path:")), 1, 0);
    grid->addWidget(path, 1, 1);
    grid->addWidget(addLabel(this, QStringLiteral("lbldbversionlabel"), tr("Database Version")), 2,
                    0);
    grid->addWidget(dbVersion, 2, 1);
    // Gives spare width to the values, so the captions stay narrow beside a long path.
    grid->setColumnStretch(1, 1);

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("cmdok"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        // The button closes the dialog that frames this form, not the form itself; if the frame is
        // no QDialog, a click does nothing.
        if (auto* dialog = qobject_cast<QDialog*>(frame())) {
            dialog->accept();
        }
    });

    auto* text = new QVBoxLayout;
    text->addWidget(title);
    text->addSpacing(8);
    text->addLayout(grid);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    // Constructed with `this`, so it becomes the form's layout; the nested ones pass to it as they
    // are added.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    return true;
}

}  // namespace almanor::app
