// Field types and values of the table store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/result.h"

namespace almanor::data {

// C text of a fixed width, N number N(width, decimals), I integer, L logical, M memo.
enum class FieldType : char {
    Character = 'C',
    Numeric = 'N',
    Integer = 'I',
    Logical = 'L',
    Memo = 'M',
};

// A field's value. Fields are never null: a blank field holds "", 0 or false.
using Value = std::variant<std::string, double, std::int64_t, bool>;

struct FieldDef {
    std::string name;
    FieldType type = FieldType::Character;
    int width = 0;     // C and N; 0 for the others
    int decimals = 0;  // N only
    std::string caption;
    std::string comment;
};

struct TagDef {
    std::string name;   // tag name, as screens order by it
    std::string field;  // the field it orders by; "_deleted" for the deletion-mark tag
    bool descending = false;
};

// The blank value of a field type ("", 0, 0.0, false).
Value blankValue(FieldType type);
bool isBlank(const Value& value);

// Brings a value to what the field stores: text cut to the field's width (in
// characters), numbers rounded to the field's decimals and checked against its
// width, integers checked against the 32-bit range. A number that does not fit
// is refused with ErrorCode::FieldWidth, never stored wrong.
Result<Value> conformValue(const FieldDef& field, Value value);

// Conversions used by callers that hold values of a known kind.
std::string valueText(const Value& value);  // display form, without padding
double valueNumber(const Value& value);     // 0 for texts that are not numbers
std::int64_t valueInteger(const Value& value);
bool valueLogical(const Value& value);

// Rounds half away from zero to `decimals` places, treating the double as the
// decimal it was written as (so 0.35 rounds to 0.4, not 0.3).
double roundDecimal(double value, int decimals);

// Number of UTF-8 characters in a text, and its first `count` characters.
std::size_t utf8Length(std::string_view text);
std::string utf8Left(std::string_view text, std::size_t count);

}  // namespace almanor::data
