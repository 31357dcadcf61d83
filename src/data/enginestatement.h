// What an engine gives for one prepared statement; `Statement` is the handle
// the store uses over it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/result.h"

namespace almanor::data {

class EngineStatement {
  public:
    EngineStatement() = default;
    EngineStatement(const EngineStatement&) = delete;
    EngineStatement& operator=(const EngineStatement&) = delete;
    virtual ~EngineStatement() = default;

    // Parameters are 1-based.
    virtual Status bindInt64(int index, std::int64_t value) = 0;
    virtual Status bindDouble(int index, double value) = 0;
    virtual Status bindText(int index, std::string_view text) = 0;
    virtual Status bindNull(int index) = 0;
    // The position of the named parameter (":name"); 0 when there is none.
    virtual int parameterIndex(const std::string& name) const = 0;

    // True while a row is available; false when done.
    virtual Result<bool> step() = 0;
    // Runs an INSERT and gives the key the engine gave the new row (the
    // table's integer primary key).
    virtual Result<std::int64_t> insertReturningId() = 0;
    // Ready for the next run, with no values bound.
    virtual void reset() = 0;

    virtual int columnCount() const = 0;
    virtual bool columnIsNull(int column) const = 0;
    virtual std::int64_t columnInt64(int column) const = 0;
    virtual double columnDouble(int column) const = 0;
    // Valid until the next step.
    virtual std::string_view columnText(int column) const = 0;
    virtual std::string columnName(int column) const = 0;
};

}  // namespace almanor::data
