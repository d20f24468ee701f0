#pragma once

#include "database/SqliteQuery.h"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace CorvaneNerith::Database {

// What the log files store as metadata and data-source properties; the order of the alternatives is part of the
// interface.
using PropertyValue = std::variant<std::int32_t, std::int64_t, double, std::string>;

namespace Detail {

// Moves a T out of the variant when it holds one. T = int takes the 64-bit integer, which is what SQLite hands out for
// every integer, and keeps its low 32 bits.
template <typename T, typename Variant> std::optional<T> takeAs(Variant& value)
{
    if constexpr (std::is_same_v<T, std::int32_t>) {
        if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(*integer));
        }
    } else if (auto* held = std::get_if<T>(&value)) {
        return std::move(*held);
    }
    return std::nullopt;
}

} // namespace Detail

// The column's value when it holds a T, else empty. T = int reads an INTEGER column and keeps its low 32 bits.
template <typename T> std::optional<T> getValueFromColumn(const SqliteQuery& query, int column)
{
    std::optional<ColumnValue> value = query.getValueFromColumn(column);
    return value ? Detail::takeAs<T>(*value) : std::nullopt;
}

// The value when it holds a T, else empty. T = int accepts only the 64-bit alternative, which is what a value read
// from a database holds, and keeps its low 32 bits.
template <typename T> std::optional<T> requireType(std::optional<PropertyValue> value)
{
    return value ? Detail::takeAs<T>(*value) : std::nullopt;
}

// Binds a PropertyValue to the named parameter. A failed bind leaves the parameter NULL and is not reported. Texts are
// always copied by SQLite: nothing about a visited value tells how long its bytes live.
struct BindParameterVisitor
{
    SqliteQuery& query;
    const std::string& parameterName;

    void operator()(std::int32_t value) const { query.bindParameter(parameterName, value); }
    void operator()(std::int64_t value) const { query.bindParameter(parameterName, value); }
    void operator()(double value) const { query.bindParameter(parameterName, value); }
    void operator()(const std::string& value) const
    {
        query.bindParameter(parameterName, value, SqliteQuery::BindMode::Copy);
    }
};

// Turns a column's value into a PropertyValue; a byte array, which no property holds, gives the 32-bit 0.
struct ReturnPropertyValueVisitor
{
    PropertyValue operator()(std::int64_t value) const { return value; }
    PropertyValue operator()(double value) const { return value; }
    PropertyValue operator()(const std::string& value) const { return value; }
    PropertyValue operator()(const std::vector<std::byte>&) const { return std::int32_t {0}; }
};

} // namespace CorvaneNerith::Database
