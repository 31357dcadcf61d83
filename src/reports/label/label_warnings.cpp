/*
 * Turns the value texts chosen for each ingredient into label warnings, one for each kind and
 * nutrient met, and words the warnings about missing ingredients and the calculation's list.
 * valueWarnings gives each distinct name a position, notes kinds and nutrients against those
 * positions, then groups the notes and words each group. The finished warnings keep positions into
 * the caller's names, so both must stay together and in step. The calculation's list is stored
 * whole by unquantifiedWarning and split only when shownWarnings is called.
 */
#include "reports/label/label_warnings.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

#include "reports/core/value_notes.h"
#include "reports/label/ingredient_list.h"

namespace almanor::reports::label {

namespace {

std::string_view warningName(Nutrient n) {
    return n == Nutrient::Salt ? "Salt (sodium)" : standaloneName(n);
}

// In these sentences %1 is the nutrient and %2 the joined names, the order in which warningWording
// adds its arguments.
data::TextSource warningSentence(WarningKind kind) {
    switch (kind) {
        case WarningKind::NoValue:
            return ALMANOR_TEXT("almanor::reports", "%1: no value (counted as 0) for %2.");
        case WarningKind::NotDetermined:
            return ALMANOR_TEXT("almanor::reports", "%1: not determined (N, counted as 0) for %2.");
        case WarningKind::Estimate:
            return ALMANOR_TEXT("almanor::reports", "%1: only an estimate for %2.");
        case WarningKind::Bracketed:
            return ALMANOR_TEXT("almanor::reports", "%1: only a bracketed value for %2.");
        case WarningKind::Trace:
            return ALMANOR_TEXT("almanor::reports", "%1: only a trace (counted as 0) for %2.");
        case WarningKind::CompositionUsed:
            return ALMANOR_TEXT(
                "almanor::reports",
                "%1: no labelling value, so the composition value was used, for %2.");
        default:
            // valueWarnings forms groups only up to CompositionUsed, so its kinds all have a case
            // above.
            return data::TextSource{"almanor::reports", "%2"};  // not a warning about values
    }
}

// The names at `items`, as joinNames joins them.
std::string joinedNames(const std::vector<std::string>& names,
                        const std::vector<std::size_t>& items) {
    std::size_t size = 0;
    for (std::size_t i : items) {
        size += names[i].size() + 5;  // and what comes before it, at most " and "
    }
    std::string out;
    out.reserve(size);
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (k > 0) {
            // The last name gets " and ", earlier ones a comma: Salt, Butter and Flour come out as
            // "Salt, Butter and Flour", 22 characters within the 30 reserved.
            out += k + 1 == items.size() ? " and " : ", ";
        }
        out += names[items[k]];
    }
    return out;
}

data::Message warningWording(WarningKind kind, Nutrient n, const std::vector<std::string>& names,
                             const std::vector<std::size_t>& items) {
    // Built in place: the joined names can be long.
    data::Message wording{warningSentence(kind), {}};
    wording.arguments.reserve(2);
    wording.arguments.emplace_back(warningName(n));
    wording.arguments.push_back(joinedNames(names, items));
    return wording;
}

// The kinds of warning value texts call for, by their first character.
constexpr std::array<std::pair<char, WarningKind>, 5> kTextKinds = {{
    {'\0', WarningKind::NoValue},
    {'N', WarningKind::NotDetermined},
    {'(', WarningKind::Estimate},
    {'<', WarningKind::Bracketed},
    {'T', WarningKind::Trace},
}};

// The kind of warning a value text calls for, from its first character;
// false for a text that calls for none.
bool kindOfText(char first, WarningKind& kind) {
    // Only the first character counts, so "Tr" matches on 'T' and an empty text on '\0'. A text
    // starting with a digit matches nothing and leaves `kind` as it was.
    for (const auto& [mark, markKind] : kTextKinds) {
        if (mark == first) {
            kind = markKind;
            return true;
        }
    }
    return false;
}

LabelWarning warningOf(WarningKind kind, data::Message wording) {
    LabelWarning w;
    w.kind = kind;
    // The English text must be taken before the wording is moved away on the next line.
    w.text = wording.english();
    w.wording = std::move(wording);
    return w;
}

}  // namespace

std::vector<LabelWarning> valueWarnings(const IngredientBook& book, bool fibreShown,
                                        std::vector<std::string>& names) {
    // Each ingredient's name, by position in names (equal names once), found
    // by its hash in an open-addressing table of positions in names.
    const std::size_t count = book.order().size();
    std::size_t slots = 16;
    // Keeps the table at most half full, so a probe always meets a free slot and ends. The size
    // stays a power of two, which lets `& (slots - 1)` stand for the remainder: 8 ingredients keep
    // 16 slots, 9 take 32.
    while (slots < 2 * count) {
        slots *= 2;
    }
    constexpr std::size_t kFree = static_cast<std::size_t>(-1);
    std::vector<std::size_t> table(slots, kFree);
    std::vector<std::size_t> nameOf(count);
    names.reserve(names.size() + count);
    const std::hash<std::string_view> hash;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& name = book.facts(i).name;
        std::size_t slot = hash(name) & (slots - 1);
        // Different names can land on the same slot, so the names themselves are compared, and the
        // probe steps on, wrapping at the end, until it finds the name or a free slot.
        while (table[slot] != kFree && names[table[slot]] != name) {
            slot = (slot + 1) & (slots - 1);
        }
        if (table[slot] == kFree) {
            table[slot] = names.size();
            names.push_back(name);
        }
        nameOf[i] = table[slot];
    }
    // By kind, then by nutrient in declaration order: the ingredients, each
    // once, in the order first met. Gathered flat, then placed by counting.
    constexpr std::size_t kKinds = static_cast<std::size_t>(WarningKind::CompositionUsed) + 1;
    constexpr std::size_t kNutrients = kDeclarationOrder.size();
    struct Note {
        std::size_t group;  // kind x kNutrients + nutrient
        std::size_t name;
    };
    std::vector<Note> notes;
    notes.reserve(book.order().size() * 4);
    std::array<std::size_t, kKinds * kNutrients> counts{};
    // Notes and counts grow together, so each group's list can later be reserved once at its
    // largest possible size.
    const auto note = [&](WarningKind kind, Nutrient n, std::size_t name) {
        const std::size_t group =
            static_cast<std::size_t>(kind) * kNutrients + static_cast<std::size_t>(n);
        notes.push_back({group, name});
        ++counts[group];
    };
    for (std::size_t i = 0; i < book.order().size(); ++i) {
        const IngredientFacts& f = book.facts(i);
        for (const SumSource& s : kSumSources) {
            if (s.sum == SumFibre && !fibreShown) {
                continue;
            }
            const Input used = f.chosen[s.sum];
            // This does not rule out the check below: an ingredient whose composition value is
            // used and reads "Tr" is noted under both CompositionUsed and Trace.
            if (s.labelling && used == s.composition) {
                note(WarningKind::CompositionUsed, s.nutrient, nameOf[i]);
            }
            WarningKind kind = WarningKind::NoValue;
            if (kindOfText(f.first[used], kind)) {
                note(kind, s.nutrient, nameOf[i]);
            }
        }
    }
    std::array<std::vector<std::size_t>, kKinds * kNutrients> grouped;
    for (std::size_t g = 0; g < grouped.size(); ++g) {
        grouped[g].reserve(counts[g]);
    }
    // With as many names as ingredients no name is shared, and the search for repeats can be
    // skipped. This relies on `names` being empty on entry, as it is for makeLabel's new label.
    const bool namesUnique = names.size() == book.order().size();
    // The notes were taken in book order, so placing them in sequence keeps each group's names in
    // the order first met.
    for (const Note& n : notes) {
        auto& list = grouped[n.group];
        if (namesUnique || std::find(list.begin(), list.end(), n.name) == list.end()) {
            list.push_back(n.name);
        }
    }
    std::vector<LabelWarning> out;
    out.reserve(static_cast<std::size_t>(
        std::count_if(grouped.begin(), grouped.end(), [](const auto& g) { return !g.empty(); })));
    for (std::size_t g = 0; g < grouped.size(); ++g) {
        if (grouped[g].empty()) {
            continue;
        }
        // Undoes the group formula: the quotient is the kind and the remainder the nutrient.
        // Rising group numbers therefore give the warnings by kind first, then by nutrient.
        const auto kind = static_cast<WarningKind>(g / kNutrients);
        const auto nutrient = static_cast<Nutrient>(g % kNutrients);
        // The wording reads grouped[g], so it has to be built before that list is moved into the
        // warning below.
        LabelWarning w = warningOf(kind, warningWording(kind, nutrient, names, grouped[g]));
        w.nutrient = nutrient;
        w.ingredients = std::move(grouped[g]);
        out.push_back(std::move(w));
    }
    return out;
}

LabelWarning missingIngredientsWarning(const std::vector<std::int64_t>& ids) {
    std::vector<std::string> texts;
    texts.reserve(ids.size());
    for (std::int64_t id : ids) {
        texts.push_back(std::to_string(id));
    }
    // The views point into `texts`, which must live until joinNames has built its string.
    return warningOf(
        WarningKind::MissingIngredient,
        data::message(ALMANOR_TEXT("almanor::reports",
                                   "Lines of sub-recipes name ingredients that no longer "
                                   "exist (ids %1); they add nothing."),
                      {joinNames(std::vector<std::string_view>(texts.begin(), texts.end()))}));
}

LabelWarning unquantifiedWarning(const std::string& list) {
    // The list is long: copied once into the wording.
    data::Message wording{
        ALMANOR_TEXT("almanor::reports", "Values not determined or estimated:\r\n%1"), {}};
    // The raw list has to remain the only argument: shownWarnings recognises an unsplit list by
    // that count.
    wording.arguments.push_back(list);
    return warningOf(WarningKind::Unquantified, std::move(wording));
}

std::vector<LabelWarning> shownWarnings(const Label& label) {
    std::vector<LabelWarning> out;
    out.reserve(label.warnings.size());
    for (const LabelWarning& w : label.warnings) {
        // Other kinds, and an Unquantified warning without exactly one argument, pass through
        // unchanged.
        if (w.kind != WarningKind::Unquantified || w.wording.arguments.size() != 1) {
            out.push_back(w);
            continue;
        }
        // The notes take the list's place among the warnings, and the label itself is not altered.
        // A list that yields no notes adds nothing to the result.
        for (const ValueNote& note : valueNotes(w.wording.arguments.front())) {
            out.push_back(warningOf(WarningKind::Unquantified, valueNoteWording(note)));
        }
    }
    return out;
}

}  // namespace almanor::reports::label
