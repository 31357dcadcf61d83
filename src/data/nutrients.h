// The nutrient value fields of the ingredient table, in table order.
//
// The calculation sums every one of the first NUTRIDATFIELDCOUNT fields of
// `nutridat`; the last of them is the edible proportion `edpor`. Positions
// below are zero-based indexes into that run of fields.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace almanor::data {

// Lays down at compile time which nutrient fields exist and in what order, so that code can
// address a value by index instead of by name. The table is the single source: the field count is
// its size, and the POS_ constants are found by searching it for a field name. Moving an entry
// therefore moves its constant with it, and the assertions at the end stop the build when a needed
// name is missing or the last entry is not `edpor`.
struct NutrientField {
    std::string_view name;     // field name in `nutridat`
    std::string_view caption;  // display name, as the ingredient editor labels it
    std::string_view unit;     // unit text stored in `nlookup` ("" for none)
};

// An entry's place here is its index in the run of `nutridat` fields, so the order must match that
// table. The size is written out: a 70th entry does not compile unless 69 is raised, while
// removing one without lowering it leaves an empty entry at the end, which the `edpor` assertion
// below catches.
inline constexpr std::array<NutrientField, 69> kNutrientFields{{
    {"prot", "Protein", "g"},
    {"fat", "Total Fat", "g"},
    {"cho", "Carbohydrate", "g"},
    {"totsug", "Total sugars", "g"},
    {"star", "Starch", "g"},
    {"engfib", "Fibre (NSP)", "g"},
    {"aoacfib", "Fibre (AOAC)", "g"},
    {"monofod", "MonoUnsaturated", "g"},
    {"polyfod", "PolyUnsaturated", "g"},
    {"satfod", "Saturated", "g"},
    {"chol", "Cholesterol", "mg"},
    {"kj", "kJ", "kJ"},
    {"kcals", "kcal", "kcal"},
    {"vitd", "Vitamin D", "ug"},
    {"ribo", "Riboflavin", "mg"},
    {"vitb12", "Vitamin B12", "ug"},
    {"biot", "Biotin", "ug"},
    {"carequ", "Carotene", "ug"},
    {"ret", "Retinol", "ug"},
    {"vite", "Vitamin E", "mg"},
    {"thia", "Thiamin", "mg"},
    {"niac", "Niacin", "mg"},
    {"tryp60", "Tryptophan /60", "mg"},
    {"vitb6", "Vitamin B6", "mg"},
    {"folt", "Folate", "ug"},
    {"panto", "Pantothenate", "mg"},
    {"vitk1", "Vitamin K1", "ug"},
    {"vitc", "Vitamin C", "mg"},
    {"na", "Sodium", "mg"},
    {"k", "Potassium", "mg"},
    {"ca", "Calcium", "mg"},
    {"mg", "Magnesium", "mg"},
    {"p", "Phosphorus", "mg"},
    {"fe", "Iron", "mg"},
    {"cu", "Copper", "mg"},
    {"zn", "Zinc", "mg"},
    {"cl", "Chloride", "mg"},
    {"mn", "Manganese", "mg"},
    {"se", "Selenium", "ug"},
    {"i", "Iodine", "ug"},
    {"water", "Water", "g"},
    {"totnit", "Nitrogen", "g"},
    {"alco", "Alcohol", "g"},
    {"gluc", "Glucose", "g"},
    {"fruct", "Fructose", "g"},
    {"sucr", "Sucrose", "g"},
    {"malt", "Maltose", "g"},
    {"lact", "Lactose", "g"},
    {"acar", "Alpha-carotene", "ug"},
    {"bcar", "Beta-carotene", "ug"},
    {"crypt", "Crypto-xanthin", "ug"},
    {"atoph", "Alpha-Tocopherol", "mg"},
    {"btoph", "Beta-Tocopherol", "mg"},
    {"gtoph", "Gamma-Tocopherol", "mg"},
    {"dtoph", "Delta-Tocopherol", "mg"},
    {"brasphyto", "Brassicasterol", "mg"},
    {"camphyto", "Campesterol", "mg"},
    {"stigphyto", "Stigmasterol", "mg"},
    {"bsitphyto", "b-Sitosterol", "mg"},
    {"d5aven", "D5-Avenasterol", "mg"},
    {"ocholphyto", "Other Phytosterols", "mg"},
    {"totalphyto", "Total Phytosterols", "mg"},
    {"lprot", "Labelling Protein", "g"},
    {"lcho", "Labelling Carbohydrate", "g"},
    {"lstar", "Labelling Starch", "g"},
    {"ltotsug", "Labelling Total Sugars", "g"},
    {"lkj", "Labelling kJ", "kJ"},
    {"lkcals", "Labelling kcal", "kcal"},
    {"edpor", "Edible proportion", ""},
}};

// Number of leading `nutridat` fields that the calculation handles.
inline constexpr int NUTRIDATFIELDCOUNT = static_cast<int>(kNutrientFields.size());

// Width of every nutrient value field (the entry boxes take 10 characters).
inline constexpr int kNutrientValueWidth = 10;

// Linear search with an exact, case-sensitive match: "prot" gives 0, "aoacfib" gives 6, and "Prot"
// gives -1. Callers with names known only at run time must check for -1 before using the result as
// an index.
constexpr int nutrientPosition(std::string_view name) {
    for (std::size_t i = 0; i < kNutrientFields.size(); ++i) {
        if (kNutrientFields[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Being constexpr, these are worked out by the compiler, so the search costs nothing at run time.
// A misspelt name would give -1 here rather than an error, which is why each constant is asserted
// below.
inline constexpr int POS_PROT = nutrientPosition("prot");
inline constexpr int POS_FAT = nutrientPosition("fat");
inline constexpr int POS_CHO = nutrientPosition("cho");
inline constexpr int POS_ALCO = nutrientPosition("alco");
inline constexpr int POS_AOACFIB = nutrientPosition("aoacfib");
inline constexpr int POS_LPROT = nutrientPosition("lprot");
inline constexpr int POS_LCHO = nutrientPosition("lcho");
inline constexpr int POS_KJ = nutrientPosition("kj");
inline constexpr int POS_KCALS = nutrientPosition("kcals");
inline constexpr int POS_LKJ = nutrientPosition("lkj");
inline constexpr int POS_LKCALS = nutrientPosition("lkcals");
inline constexpr int POS_TOTALPHYTO = nutrientPosition("totalphyto");
inline constexpr int POS_EDPOR = nutrientPosition("edpor");

// With 69 entries `edpor` must have index 68. A nutrient added after it breaks the build, so new
// ones go before it.
static_assert(POS_EDPOR == NUTRIDATFIELDCOUNT - 1, "edpor must be the last summed field");
// A constant added above needs its own test here.
static_assert(POS_PROT >= 0 && POS_FAT >= 0 && POS_CHO >= 0 && POS_ALCO >= 0 && POS_LPROT >= 0 &&
              POS_LCHO >= 0 && POS_KJ >= 0 && POS_KCALS >= 0 && POS_LKJ >= 0 && POS_LKCALS >= 0 &&
              POS_AOACFIB >= 0 && POS_TOTALPHYTO >= 0);

}  // namespace almanor::data
