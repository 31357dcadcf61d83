// The calculation's list of values not determined or estimated, as the
// reports and the label print it: in words, one note a nutrient, naming the
// ingredients ("not quantified: vitamin K1 — in Wheat flour, Butter";
// "estimated: selenium — in Wheat flour"). The list itself (the calculation's
// result, almanor-cli calc) keeps its own form; only its rendering is here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/message.h"

namespace almanor::reports {

enum class ValueNoteKind { NotQuantified, Estimated };

struct ValueNote {
    ValueNoteKind kind = ValueNoteKind::NotQuantified;
    std::string nutrient;                  // the field's caption, as the catalogue has it
    std::vector<std::string> ingredients;  // each once, in the order first met
};

// The notes of a list ("Name:\r\n\t\tUnQuan: Caption\r\n\t\tEst: Caption\r\n"
// a block per ingredient): those not quantified first, then the estimated
// ones, each kind in the order its nutrients are first met.
std::vector<ValueNote> valueNotes(std::string_view unquantifiedList);

// A note as a translatable sentence; the nutrient's words in lower case
// but for abbreviations and codes ("vitamin K1", "total fat", "NSP"); the
// names are set
// apart by ", ", or by "; " when one of them holds a comma.
data::Message valueNoteWording(const ValueNote& note);

// Every note's English, one a line ("\r\n" between); "" for an empty list.
std::string valueNotesText(std::string_view unquantifiedList);

}  // namespace almanor::reports
