/*
 * Holds the fixed tables that describe the editor's pages and its detail windows, together with
 * the lookup that translates their captions. The tables carry field names and untranslated
 * literals; whoever builds the widgets passes the captions through pageText, so one table serves
 * whatever language is installed. Each table is a function-local static, built on the first call
 * and handed out by reference, which stays valid while the program runs.
 */
#include "ingredients/editor_pages.h"

#include <QCoreApplication>

namespace almanor::ingredients {

namespace {

// Must stay equal to the scope written out in the QT_TRANSLATE_NOOP marks below. Those need a
// literal because Qt's extraction tool reads the source text; if the two differ, captions are not
// found and appear untranslated.
constexpr const char* kScope = "almanor::ingredients";

}  // namespace

QString pageText(const char* caption) {
    return QCoreApplication::translate(kScope, caption);
}

const std::vector<EditorPage>& editorPages() {
    // The "#" before "Vitamin A" stands outside the mark, so the row reads "#Vitamin A" while the
    // translation key is "Vitamin A"; the "#" has to come off before pageText is called. In "Misc.
    // && Additional Values" the doubled sign is Qt's way to show one ampersand in a title.
    static const std::vector<EditorPage> pages = {
        {"pggeneral",
         QT_TRANSLATE_NOOP("almanor::ingredients", "General"),
         {
             {QT_TRANSLATE_NOOP("almanor::ingredients", "Proximates"), {"prot", "fat", "cho"}},
             {QT_TRANSLATE_NOOP("almanor::ingredients", "Energy"),
              {"=kcals", "=kj", "totsug", "addsug"}},
             {QT_TRANSLATE_NOOP("almanor::ingredients", "Starch and Fibre"),
              {"star", "engfib", "aoacfib"}},
             {QT_TRANSLATE_NOOP("almanor::ingredients", "Fatty Acids"),
              {"satfod", "monofod", "polyfod", "transfat", "chol"}},
         },
         {{"cmdphytos", QT_TRANSLATE_NOOP("almanor::ingredients", "Phytosterols...")},
          {"cmdsugars", QT_TRANSLATE_NOOP("almanor::ingredients", "Individual Sugars...")}}},
        {"pgvitamins",
         QT_TRANSLATE_NOOP("almanor::ingredients", "Vitamins"),
         {
             {QT_TRANSLATE_NOOP("almanor::ingredients", "Fat-soluble Vitamins"),
              {"#" QT_TRANSLATE_NOOP("almanor::ingredients", "Vitamin A"), "ret", "carequ", "vitd",
               "vite", "vitk1"}},
             {QT_TRANSLATE_NOOP("almanor::ingredients", "Water Soluble Vitamins"),
              {"thia", "ribo", "niac", "tryp60", "vitb6", "vitb12", "folt", "panto", "biot",
               "vitc"}},
         },
         {{"cmdcarotenoids", QT_TRANSLATE_NOOP("almanor::ingredients", "Carotenoid Fractions...")},
          {"cmdvitamine", QT_TRANSLATE_NOOP("almanor::ingredients", "Vitamin E Fractions...")}}},
        {"pginorganic",
         QT_TRANSLATE_NOOP("almanor::ingredients", "Inorganic"),
         {
             {"", {"na", "k", "ca", "mg", "p", "fe", "cu", "zn", "cl", "mn", "se", "i"}},
             {QT_TRANSLATE_NOOP("almanor::ingredients", "Misc. && Additional Values"),
              {"water", "totnit", "alco", "edpor"}},
         },
         {}},
    };
    return pages;
}

// A null caption makes DetailWindow ask the rules for the field's caption.
const DetailDefinition& sugarsDetail() {
    static const DetailDefinition detail = {
        "sugars",
        QT_TRANSLATE_NOOP("almanor::ingredients", "Individual Sugars"),
        {{"gluc", nullptr},
         {"fruct", nullptr},
         {"sucr", nullptr},
         {"malt", nullptr},
         {"lact", nullptr}},
        false};
    return detail;
}

// The one detail window here with a total line. "Other" replaces the catalogue's caption for its
// row.
const DetailDefinition& phytosterolsDetail() {
    static const DetailDefinition detail = {
        "phytos",
        QT_TRANSLATE_NOOP("almanor::ingredients", "Phytosterols"),
        {{"brasphyto", nullptr},
         {"camphyto", nullptr},
         {"stigphyto", nullptr},
         {"bsitphyto", nullptr},
         {"d5aven", nullptr},
         {"ocholphyto", QT_TRANSLATE_NOOP("almanor::ingredients", "Other")}},
        true};
    return detail;
}

const DetailDefinition& carotenoidsDetail() {
    static const DetailDefinition detail = {
        "carotenoids",
        QT_TRANSLATE_NOOP("almanor::ingredients", "Carotenoid Fractions"),
        {{"acar", nullptr}, {"bcar", nullptr}, {"crypt", nullptr}},
        false};
    return detail;
}

const DetailDefinition& vitaminEDetail() {
    static const DetailDefinition detail = {
        "vitamine",
        QT_TRANSLATE_NOOP("almanor::ingredients", "Vitamin E Fractions"),
        {{"atoph", nullptr}, {"btoph", nullptr}, {"gtoph", nullptr}, {"dtoph", nullptr}},
        false};
    return detail;
}

}  // namespace almanor::ingredients
