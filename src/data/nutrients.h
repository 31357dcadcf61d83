// The nutrient value fields of the ingredient table, in table order.
//
// The calculation sums every one of the first kNutridatFieldCount fields of
// `nutridat`; the last of them is the edible proportion `edpor`. Positions
// below are zero-based indexes into that run of fields. Fields that later
// structures added (`transfat`, `addsug`) come before `edpor` here; an
// upgraded table holds them after its other fields, which no reader minds,
// as every reader finds a field by its name.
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

inline constexpr std::array<NutrientField, 71> kNutrientFields{{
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
    {"transfat", "Trans fatty acids", "g"},
    {"addsug", "Added sugars", "g"},
    {"edpor", "Edible proportion", ""},
}};

// Number of leading `nutridat` fields that the calculation handles.
inline constexpr int kNutridatFieldCount = static_cast<int>(kNutrientFields.size());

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

inline constexpr int kProtColumn = nutrientPosition("prot");
inline constexpr int kFatColumn = nutrientPosition("fat");
inline constexpr int kChoColumn = nutrientPosition("cho");
inline constexpr int kAlcoColumn = nutrientPosition("alco");
inline constexpr int kAoacfibColumn = nutrientPosition("aoacfib");
inline constexpr int kLprotColumn = nutrientPosition("lprot");
inline constexpr int kLchoColumn = nutrientPosition("lcho");
inline constexpr int kKjColumn = nutrientPosition("kj");
inline constexpr int kKcalsColumn = nutrientPosition("kcals");
inline constexpr int kLkjColumn = nutrientPosition("lkj");
inline constexpr int kLkcalsColumn = nutrientPosition("lkcals");
inline constexpr int kTotalPhytoColumn = nutrientPosition("totalphyto");
inline constexpr int kTransfatColumn = nutrientPosition("transfat");
inline constexpr int kAddsugColumn = nutrientPosition("addsug");
inline constexpr int kEdporColumn = nutrientPosition("edpor");

static_assert(kEdporColumn == kNutridatFieldCount - 1, "edpor must be the last summed field");
static_assert(kProtColumn >= 0 && kFatColumn >= 0 && kChoColumn >= 0 && kAlcoColumn >= 0 &&
              kLprotColumn >= 0 && kLchoColumn >= 0 && kKjColumn >= 0 && kKcalsColumn >= 0 &&
              kLkjColumn >= 0 && kLkcalsColumn >= 0 && kAoacfibColumn >= 0 &&
              kTotalPhytoColumn >= 0 && kTransfatColumn >= 0 && kAddsugColumn >= 0);

}  // namespace almanor::data
