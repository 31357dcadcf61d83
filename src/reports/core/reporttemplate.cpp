/*
 * Checks a report's Mustache-style template against the names that report gives, then fills it
 * with the report's data. schema() holds the permitted names for checkTemplate, while the two
 * render functions build a value tree under the same names, so a new name has to be added on both
 * sides. Both pass their tree to render(), which hands the template to the layout code only when
 * the check finds no fault. Faults come back as a TemplateError with file and line instead of
 * text. Loading is separate: loadTemplate searches folders and its caller passes the text on.
 */
#include "reports/core/reporttemplate.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>

#include "reports/core/layout_render.h"

namespace almanor::reports {

using layout::flag;
using layout::item;
using layout::text;
using layout::Values;

namespace {

// The names a template may use in one scope; a name that opens a list leads
// to the scope of its items.
struct Scope {
    // A null pointer marks a plain name or a flag, which opens no scope of its own. The
    // transparent std::less<> lets resolve() look up a string_view without building a string.
    std::map<std::string, std::shared_ptr<Scope>, std::less<>> names;

    // Returns the scope itself so that calls can be chained. A name already present keeps its
    // first entry, because emplace does not overwrite.
    Scope& add(std::string_view name) {
        names.emplace(std::string(name), nullptr);
        return *this;
    }
    Scope& list(std::string_view name, std::shared_ptr<Scope> items) {
        names.emplace(std::string(name), std::move(items));
        return *this;
    }
};

// These names must match those putCommon() sets: one missing here would make the check refuse a
// template that uses it, and one missing there would pass the check without a value.
void addCommon(Scope& s) {
    s.add("report_title").add("report_name").add("printed_on");
    s.add("codetail").add("disclaimer").add("has_codetail").add("has_disclaimer").add("has_footer");
}

// The flag must agree with the one given to groupsData(). With false, a row has no per100 or
// per_portion, so an ingredient template that uses them is refused.
std::shared_ptr<Scope> groupsScope(bool recipe) {
    auto rows = std::make_shared<Scope>();
    rows->add("field").add("caption").add("unit").add("value");
    if (recipe) {
        rows->add("per100").add("per_portion");
    }
    auto groups = std::make_shared<Scope>();
    groups->add("title").list("rows", rows);
    return groups;
}

// Both scopes are built once, on the first call, and live until the program ends, so the pointers
// kept in Open stay valid. Standard and Full share the recipe scope; a template for either may use
// names such as ingredients.
const Scope& schema(ReportKind kind) {
    static const Scope recipe = [] {
        Scope s;
        addCommon(s);
        s.add("lcRecipeName").add("lcTotalWeight").add("lcAllergens").add("allergens");
        s.add("has_allergens")
            .add("energy_kj")
            .add("energy_kcal")
            .add("per100_kj")
            .add("per100_kcal");
        s.add("has_portions").add("portions").add("portion_weight").add("portion_text");
        s.add("has_portion_text").add("per_portion_kj").add("per_portion_kcal");
        // The has_ flags let a template print a heading once around a list, where a section on the
        // list itself would repeat it for each item.
        s.add("has_lines")
            .add("has_ingredients")
            .add("declarations")
            .add("has_unquantified")
            .add("unquantified");
        auto lines = std::make_shared<Scope>();
        lines->add("amount").add("unit").add("item").add("is_recipe").add("expanded");
        s.list("lines", lines);
        s.list("groups", groupsScope(true));
        auto shares = std::make_shared<Scope>();
        shares->add("name").add("weight").add("percent").add("declaration");
        s.list("ingredients", shares);
        return s;
    }();
    static const Scope ingredient = [] {
        Scope s;
        addCommon(s);
        s.add("name").add("tempkj").add("tempkcals").add("templkj").add("templkcals");
        s.add("tempTotPhytos").add("tempAllergens").add("has_allergens");
        s.add("shortdec").add("fulldec").add("has_shortdec").add("has_fulldec");
        s.list("groups", groupsScope(false));
        return s;
    }();
    return kind == ReportKind::Ingredient ? ingredient : recipe;
}

int lineAt(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(std::count(
                   text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// The result is a view into the argument, so the text behind it must outlive it. A text of blanks
// alone gives an empty view.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

struct Open {
    std::string name;
    int line = 0;
    const Scope* scope = nullptr;
};

// Finds a name in the open scopes, innermost first. Sets `items` to the
// scope of its list items, if it opens one.
bool resolve(const std::vector<Open>& open, std::string_view name, const Scope*& items) {
    // Within groups and then rows, {{title}} is not a row name but is found one level out, in the
    // group's scope. A name present in both would lead to the inner one. When nothing matches,
    // items is left as it was.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        const auto found = it->scope->names.find(name);
        if (found != it->scope->names.end()) {
            items = found->second.get();
            return true;
        }
    }
    return false;
}

void putCommon(Values& d, ReportKind kind, std::string_view printedOn, const FooterTexts& footer) {
    d.set("report_title", text(reportTitle(kind)));
    d.set("report_name", text(reportName(kind)));
    d.set("printed_on", text(printedOn));
    // Trimmed first, so a footer text of blanks alone counts as absent in the flags below.
    const std::string_view codetail = trimmed(footer.codetail);
    const std::string_view disclaimer = trimmed(footer.disclaimer);
    d.set("codetail", text(codetail));
    d.set("disclaimer", text(disclaimer));
    d.set("has_codetail", flag(!codetail.empty()));
    d.set("has_disclaimer", flag(!disclaimer.empty()));
    d.set("has_footer", flag(!codetail.empty() || !disclaimer.empty()));
}

Values groupsData(const std::vector<NutrientGroup>& groups, bool recipe) {
    Values out = layout::list();
    for (const NutrientGroup& g : groups) {
        Values rows = layout::list();
        for (const NutrientRow& r : g.rows) {
            Values row = item({{"field", text(r.field)},
                               {"caption", text(r.caption)},
                               {"unit", text(r.unit)},
                               {"value", text(r.value)}});
            // Only recipe rows carry these two, in step with groupsScope().
            if (recipe) {
                row.set("per100", text(r.per100));
                row.set("per_portion", text(r.perPortion));
            }
            rows.push_back(row);
        }
        out.push_back(item({{"title", text(g.title)}, {"rows", rows}}));
    }
    return out;
}

std::variant<std::string, TemplateError> render(ReportKind kind, std::string_view templateText,
                                                const Values& context) {
    // The check looks at the whole template whatever the data holds, so a misspelt name inside a
    // section for an empty list is reported too, not just when the list has items.
    if (auto fault = checkTemplate(kind, templateText)) {
        return *fault;
    }
    return layout::render(templateFileName(kind), templateText, context);
}

}  // namespace

// Gives "RECIPEEDIT.html" for the standard report, for example. Loading and fault messages both
// use this name.
std::string templateFileName(ReportKind kind) {
    return std::string(reportName(kind)) + ".html";
}

std::variant<std::string, TemplateError> loadTemplate(
    ReportKind kind, const std::vector<std::filesystem::path>& folders) {
    // With no folders to name, the message for a missing file must do without its %1, hence the
    // choice below.
    const std::string where = folderList(folders);
    return loadLayoutFile(
        templateFileName(kind), folders,
        ALMANOR_TEXT("almanor::reports", "could not be read from %1"),
        where.empty()
            ? data::message(ALMANOR_TEXT("almanor::reports", "was not found in any folder"))
            : data::message(ALMANOR_TEXT("almanor::reports", "was not found in %1"), {where}));
}

// Goes through the text once from left to right, keeping open sections on a stack, and returns the
// first fault found or nullopt. Text outside the tags is not looked at.
std::optional<TemplateError> checkTemplate(ReportKind kind, std::string_view t) {
    const std::string file = templateFileName(kind);
    auto fault = [&](std::size_t offset, data::TextSource text,
                     std::initializer_list<std::string> arguments = {}) {
        return templateError(file, lineAt(t, offset), data::message(text, arguments));
    };
    // The bottom entry carries the report's top-level names and is never popped, so open.back() is
    // valid throughout.
    std::vector<Open> open{{"", 0, &schema(kind)}};
    std::size_t pos = 0;
    while ((pos = t.find("{{", pos)) != std::string_view::npos) {
        const std::size_t start = pos;
        // "{{{" also begins with "{{", so the longer mark has to be recognised before the closing
        // mark is chosen.
        const bool triple = t.substr(pos, 3) == "{{{";
        const std::string_view closer = triple ? "}}}" : "}}";
        const std::size_t inner = pos + (triple ? 3 : 2);
        const std::size_t end = t.find(closer, inner);
        if (end == std::string_view::npos) {
            return fault(
                start,
                ALMANOR_TEXT("almanor::reports", "a tag opened here is not closed with \"%1\""),
                {std::string(closer)});
        }
        std::string_view tag = trimmed(t.substr(inner, end - inner));
        // The search goes on behind the closing mark, so the inside of a tag is not scanned for
        // further tags. This also lets the continue statements below move on.
        pos = end + closer.size();
        // Sorts the tag by its first character. "{{# lines }}" gives '#' with the name "lines";
        // "{{item}}" starts with no mark, so its 'i' is replaced by a blank below and the name
        // stays whole. A triple tag is treated as '&', with nothing cut off its name.
        char kindChar = triple ? '&' : (tag.empty() ? ' ' : tag.front());
        if (!triple && (kindChar == '#' || kindChar == '^' || kindChar == '/' || kindChar == '!' ||
                        kindChar == '>' || kindChar == '=' || kindChar == '&')) {
            tag = trimmed(tag.substr(1));
        } else if (!triple) {
            kindChar = ' ';
        }
        // Comments leave before the test for an empty name, so "{{!}}" is accepted.
        if (kindChar == '!') {
            continue;
        }
        // Only this one text is examined, so names used in an included template would go
        // unchecked.
        if (kindChar == '>') {
            return fault(start,
                         ALMANOR_TEXT("almanor::reports",
                                      "other templates cannot be included (\"{{>%1}}\")"),
                         {std::string(tag)});
        }
        // After a change of marks the search for "{{" would no longer find the tags that follow.
        if (kindChar == '=') {
            return fault(start,
                         ALMANOR_TEXT("almanor::reports", "the tag marks cannot be changed"));
        }
        // Reached by "{{ }}" and also by a mark without a name, such as "{{#}}".
        if (tag.empty()) {
            return fault(start, ALMANOR_TEXT("almanor::reports", "a tag holds no name"));
        }
        if (kindChar == '/') {
            // Only the bottom entry is left, so there is no section to close.
            if (open.size() == 1) {
                return fault(start,
                             ALMANOR_TEXT("almanor::reports",
                                          "the section \"%1\" is closed but was never opened"),
                             {std::string(tag)});
            }
            // Sections must close in reverse order: {{#groups}}{{#rows}}{{/groups}} is refused,
            // and the message gives "groups", "rows" and the line where "rows" was opened.
            if (open.back().name != tag) {
                return fault(
                    start,
                    ALMANOR_TEXT("almanor::reports",
                                 "the section \"%1\" is closed while the section "
                                 "\"%2\" opened on line %3 is still open"),
                    {std::string(tag), open.back().name, std::to_string(open.back().line)});
            }
            open.pop_back();
            continue;
        }
        const Scope* items = nullptr;
        // "." stands for the current item and is accepted only inside a section. With items null,
        // a section opened on it keeps the surrounding scope.
        if (tag == "." && open.size() > 1) {
            items = nullptr;
        } else if (!resolve(open, tag, items)) {
            return fault(
                start,
                ALMANOR_TEXT("almanor::reports", "the name \"%1\" is not one this report gives"),
                {std::string(tag)});
        }
        if (kindChar == '#' || kindChar == '^') {
            // Only '#' on a list enters the scope of its items. A flag, or '^' on a list, has no
            // item to offer and keeps the surrounding names, so {{^lines}}{{amount}}{{/lines}} is
            // refused at "amount".
            open.push_back({std::string(tag), lineAt(t, start),
                            (kindChar == '#' && items != nullptr) ? items : open.back().scope});
        }
    }
    // Reports the innermost section left open, at the line of its opening tag, since the end of
    // the text would say little about where the fault lies.
    if (open.size() > 1) {
        return templateError(
            file, open.back().line,
            data::message(
                ALMANOR_TEXT("almanor::reports", "the section \"%1\" opened here is not closed"),
                {open.back().name}));
    }
    return std::nullopt;
}

std::variant<std::string, TemplateError> renderRecipeReport(std::string_view templateText,
                                                            const RecipeReportData& r,
                                                            std::string_view printedOn) {
    // has_allergens tests the allergen text alone, because the lcAllergens line also carries its
    // "Allergens: " label. has_portions goes by the portions text, which is empty when the recipe
    // sets none.
    Values d = item({{"lcRecipeName", text(r.recipeName)},
                     {"lcTotalWeight", text(r.totalWeight)},
                     {"lcAllergens", text(r.allergensLine)},
                     {"allergens", text(r.allergens)},
                     {"has_allergens", flag(!r.allergens.empty())},
                     {"energy_kj", text(r.energyKj)},
                     {"energy_kcal", text(r.energyKcal)},
                     {"per100_kj", text(r.per100Kj)},
                     {"per100_kcal", text(r.per100Kcal)},
                     {"has_portions", flag(!r.portions.empty())},
                     {"portions", text(r.portions)},
                     {"portion_weight", text(r.portionWeight)},
                     {"portion_text", text(r.portionText)},
                     {"has_portion_text", flag(!r.portionText.empty())},
                     {"per_portion_kj", text(r.perPortionKj)},
                     {"per_portion_kcal", text(r.perPortionKcal)}});
    // The kind in the data decides the title here and the permitted names in render(), so it must
    // be the kind the template was loaded for.
    putCommon(d, r.kind, printedOn, r.footer);
    Values lines = layout::list();
    for (const LineRow& l : r.lines) {
        lines.push_back(item({{"amount", text(l.amount)},
                              {"unit", text(l.unit)},
                              {"item", text(l.item)},
                              {"is_recipe", flag(l.isRecipe)},
                              {"expanded", flag(l.expanded)}}));
    }
    d.set("has_lines", flag(!r.lines.empty()));
    d.set("lines", lines);
    d.set("groups", groupsData(r.groups, true));
    Values shares = layout::list();
    std::string declarations;
    for (const ShareRow& s : r.ingredients) {
        shares.push_back(item({{"name", text(s.name)},
                               {"weight", text(s.weight)},
                               {"percent", text(s.percent)},
                               {"declaration", text(s.declaration)}}));
        // The separator goes in only once something has been written, so the text never starts
        // with a comma.
        if (!declarations.empty()) {
            declarations += ", ";
        }
        // An ingredient without a declaration is listed by name: "wheat flour" followed by an
        // undeclared "Salt" gives "wheat flour, Salt". The order is that of r.ingredients.
        declarations += s.declaration.empty() ? s.name : s.declaration;
    }
    d.set("has_ingredients", flag(!r.ingredients.empty()));
    d.set("ingredients", shares);
    d.set("declarations", text(declarations));
    // Trimmed before the flag is set, so notes made only of blanks or line ends do not bring up an
    // empty section.
    const std::string_view unquantified = trimmed(r.unquantified);
    d.set("has_unquantified", flag(!unquantified.empty()));
    d.set("unquantified", text(unquantified));
    return render(r.kind, templateText, d);
}

std::variant<std::string, TemplateError> renderIngredientReport(std::string_view templateText,
                                                                const IngredientReportData& r,
                                                                std::string_view printedOn) {
    // The keys are the names ingredient templates use, and each has to appear in the ingredient
    // scope of schema() as well. The has_ flags follow from whether the text is empty, so a
    // template can leave out the heading along with the text.
    Values d = item({{"name", text(r.name)},
                     {"tempkj", text(r.energyKj)},
                     {"tempkcals", text(r.energyKcal)},
                     {"templkj", text(r.labelEnergyKj)},
                     {"templkcals", text(r.labelEnergyKcal)},
                     {"tempTotPhytos", text(r.totalPhytosterols)},
                     {"tempAllergens", text(r.allergens)},
                     {"has_allergens", flag(!r.allergens.empty())},
                     {"shortdec", text(r.shortDeclaration)},
                     {"fulldec", text(r.fullDeclaration)},
                     {"has_shortdec", flag(!r.shortDeclaration.empty())},
                     {"has_fulldec", flag(!r.fullDeclaration.empty())}});
    // IngredientReportData carries no kind, so it is given as a constant here and again to
    // render() below.
    putCommon(d, ReportKind::Ingredient, printedOn, r.footer);
    // False leaves the two recipe columns out of the rows, as groupsScope(false) does for the
    // check.
    d.set("groups", groupsData(r.groups, false));
    return render(ReportKind::Ingredient, templateText, d);
}

}  // namespace almanor::reports
