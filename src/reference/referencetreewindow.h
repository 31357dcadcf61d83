// The reference tree screen (form `mwdatatree`, "McCance & Widdowson's V6"):
// the food groups and foods of the reference folder, read-only, in the tree
// control of the ingredient tree with drops and renaming off and drags of
// foods only. It opens the reference folder's database directly by its path
// (the application's data directory stays as it is), finds a food by name,
// shows a food's notes (mwdesc) and values (the ingredient editor in its
// reference mode), and takes the user's drops of its foods onto the
// ingredient tree (ReferenceImport).
#pragma once

#include <QPointer>
#include <QPushButton>

#include <memory>

#include "ingredients/ingredienteditorwindow.h"
#include "ingredients/ingredienttreewindow.h"
#include "reference/referencedescriptionwindow.h"
#include "reference/referencetreerules.h"
#include "reference/referencetreeview.h"
#include "tree/treefilterbox.h"
#include "tree/treenodes.h"
#include "ui/baseform.h"

namespace almanor::app {
class ScreenRegister;
}

namespace almanor::reference {

class ReferenceTreeWindow : public app::BaseForm, public ingredients::ReferenceSource {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 21200;
    static constexpr int kFindHelpTopic = 21210;
    static constexpr int kDetailHelpTopic = 21220;
    static constexpr int kDescHelpTopic = 21230;
    static constexpr int kCloseHelpTopic = 21240;
    static inline const QString kFormType = QStringLiteral("MWDataTree");

    explicit ReferenceTreeWindow(const app::ScreenContext& context);
    ~ReferenceTreeWindow() override;

    // Locates the reference folder and opens its database; on any failure
    // the stored folder is forgotten and the screen does not open.
    bool load() override;
    bool init() override;
    void unload() override;
    QSize sizeHint() const override { return {400, 540}; }

    // The application's search for the reference folder; false when the
    // user gave up.
    bool locateFolder(QString& folder);
    // Forgets the stored reference folder, so that the next opening asks.
    void forgetFolder(const QString& folder = {});

    ReferenceTreeRules* logic() const { return logic_.get(); }
    ReferenceTreeView* tree() const { return tree_; }
    ingredients::TreeFilterBox* filterBox() const { return filterBox_; }
    ingredients::TreeNodes& nodes() { return nodes_; }
    // The description screen and the detail screen, or null.
    ReferenceDescriptionWindow* descriptionWindow() const { return description_.data(); }
    ingredients::IngredientEditorWindow* detailWindow() const { return detail_.data(); }

    // The buttons' actions and the tree's events, as a user triggers them.
    void findClicked();
    void detailClicked();
    void descClicked();
    void closeClicked();
    void nodeClicked(const QString& key);
    // Selects the food, loading its group, and shows it.
    void jumpToFood(std::int64_t foodId);
    void refreshButtons();

    bool importDrop(ingredients::IngredientTreeWindow& target, const QString& sourceTreeId,
                    const QString& key) override;

  protected:
    void databaseOpenFailed(const app::DataError& error) override;

  private:
    void showFrame(app::BaseForm* screen);

    ingredients::TreeNodes nodes_;
    std::unique_ptr<ReferenceTreeRules> logic_;
    ReferenceTreeView* tree_ = nullptr;
    ingredients::TreeFilterBox* filterBox_ = nullptr;
    QPointer<ReferenceDescriptionWindow> description_;
    QPointer<ingredients::IngredientEditorWindow> detail_;
    QPushButton* findButton_ = nullptr;
    QPushButton* detailButton_ = nullptr;
    QPushButton* descriptionButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

// Makes the reference data's screens known to the application object.
void registerScreens(app::ScreenRegister& screens);

}  // namespace almanor::reference
