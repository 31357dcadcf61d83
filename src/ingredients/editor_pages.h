// What the ingredient editor's pages and detail windows show: the fields of
// each section, the buttons under a page and the rows of each detail window.
// The captions are kept untranslated (scope "almanor::ingredients") and
// translated by pageText where they are shown.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "ingredients/detailwindow.h"

namespace almanor::ingredients {

// The translation of a caption of these tables.
QString pageText(const char* caption);

// A group box of a page. Rows: a field, "=kcals" or "=kj" for the energy
// shown, or "#Text" for a label over the rows after it.
struct PageSection {
    const char* title;  // "" no title
    std::vector<std::string> rows;
};

struct PageButton {
    const char* name;
    const char* caption;
};

struct EditorPage {
    const char* name;
    const char* title;
    std::vector<PageSection> sections;
    std::vector<PageButton> buttons;
};

// "General", "Vitamins" and "Inorganic", in that order.
const std::vector<EditorPage>& editorPages();

struct DetailDefinition {
    const char* name;
    const char* caption;
    std::vector<DetailWindow::Row> rows;
    bool withTotal = false;
};

const DetailDefinition& sugarsDetail();
const DetailDefinition& phytosterolsDetail();
const DetailDefinition& carotenoidsDetail();
const DetailDefinition& vitaminEDetail();

}  // namespace almanor::ingredients
