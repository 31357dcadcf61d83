// The sums of each sub-recipe, worked out once, for either pass of the
// label's sums; a sub-recipe met again while it is being worked out (a cycle,
// which the calculation reports and the label refuses) is left out.
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "reports/label/linebook.h"

namespace almanor::reports::label {

template <class Sums>
class SubRecipeSums {
  public:
    explicit SubRecipeSums(LineBook& lines) : lines_(lines) {}

    // The sums of sub-recipe `id`, each of its lines added by
    // `addLine(Sums&, const calc::RecipeLine&)`, which answers false when a
    // line cannot be added. nullptr for a cycle (`ok` stays true) or when a
    // line could not be added (`ok` false).
    template <class AddLine>
    const Sums* of(std::int64_t id, AddLine addLine, bool& ok) {
        ok = true;
        if (std::find(path_.begin(), path_.end(), id) != path_.end()) {
            return nullptr;
        }
        auto found = sums_.find(id);
        if (found == sums_.end()) {
            Sums sub;
            path_.push_back(id);
            for (const calc::RecipeLine& l : lines_.linesOf(id)) {
                ok = addLine(sub, l) && ok;
            }
            path_.pop_back();
            if (!ok) {
                return nullptr;
            }
            found = sums_.emplace(id, std::move(sub)).first;
        }
        return &found->second;
    }

  private:
    LineBook& lines_;
    std::unordered_map<std::int64_t, Sums> sums_;
    std::vector<std::int64_t> path_;
};

}  // namespace almanor::reports::label
