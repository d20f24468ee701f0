/*
 * Turns lists of entry types, source ids and source types into SQL conditions with numbered
 * parameters, and binds the values to them. Values within a list are alternatives, the lists are
 * joined by AND, and an empty list sets no limit. The text and bindParameters() must come from the
 * same unchanged filter, or names and values no longer match.
 */
#include "logging/EntryIndexFilter.h"

#include "database/SqliteQuery.h"

#include <set>

namespace CorvaneNerith::Logging {

namespace {

const std::string typePrefix = ":type";
const std::string sourcePrefix = ":source";
const std::string sourceTypePrefix = ":sourceType";

const std::string joinedData = "FROM data INNER JOIN dataSources ON data.dataSourceId = dataSources.dataSourceId ";

template <typename List> void bindList(Database::SqliteQuery& query, const std::string& prefix, const List& list)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        query.bindParameter(prefix + std::to_string(i), static_cast<std::int32_t>(list[i]));
    }
}

// Keeps the first of equal values and their order: 3, 1, 3 becomes 3, 1.
template <typename List> List distinct(const List& list)
{
    List values;
    std::set<typename List::value_type> seen;
    for (const auto& value : list) {
        if (seen.insert(value).second) {
            values.push_back(value);
        }
    }
    return values;
}

} // namespace

std::string EntryIndexFilter::toWhereClause() const
{
    if (dataTypes.empty() && dataSourceIds.empty() && dataSourceTypes.empty()) {
        return {};
    }
    std::string clause = "WHERE ";
    bool appended = addColumnFilter(clause, "data.type", dataTypes.size(), typePrefix);
    // The call stands before "|| appended" so that it runs even when a type condition was added;
    // the other way round it would be skipped.
    appended = addColumnFilter(clause, appended ? " AND data.dataSourceId" : " data.dataSourceId", dataSourceIds.size(),
                   sourcePrefix)
        || appended;
    addColumnFilter(clause, appended ? " AND dataSources.dataSourceType" : " dataSources.dataSourceType",
        dataSourceTypes.size(), sourceTypePrefix);
    return clause;
}

void EntryIndexFilter::bindParameters(Database::SqliteQuery& query) const
{
    bindList(query, typePrefix, dataTypes);
    bindList(query, sourcePrefix, dataSourceIds);
    bindList(query, sourceTypePrefix, dataSourceTypes);
}

EntryIndexFilter EntryIndexFilter::withoutDuplicates() const
{
    return {distinct(dataTypes), distinct(dataSourceIds), distinct(dataSourceTypes)};
}

// With source types the join gives way to a subselect. Two types and one source type give "FROM
// data WHERE data.type IN (:type0, :type1) AND data.dataSourceId IN (SELECT dataSourceId FROM
// dataSources WHERE dataSourceType IN (:sourceType0))".
std::string EntryIndexFilter::toEntryIdSelection() const
{
    if (dataSourceTypes.empty()) {
        return joinedData + toWhereClause();
    }
    std::string clause = "FROM data WHERE ";
    bool appended = addColumnFilter(clause, "data.type", dataTypes.size(), typePrefix);
    appended = addColumnFilter(clause, appended ? " AND data.dataSourceId" : "data.dataSourceId", dataSourceIds.size(),
                   sourcePrefix)
        || appended;
    addColumnFilter(clause,
        std::string(appended ? " AND " : "")
            + "data.dataSourceId IN (SELECT dataSourceId FROM dataSources WHERE dataSourceType",
        dataSourceTypes.size(), sourceTypePrefix);
    // Closes the subselect, which is certain to be open because an empty source type list has
    // returned above.
    return clause + ")";
}

bool EntryIndexFilter::addColumnFilter(
    std::string& clause, const std::string& column, std::size_t count, const std::string& parameterPrefix)
{
    // False leaves the clause untouched and tells the caller that the next condition may need no
    // AND.
    if (count == 0) {
        return false;
    }
    clause += column;
    clause += " IN (";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            clause += ", ";
        }
        clause += parameterPrefix;
        clause += std::to_string(i);
    }
    clause += ")";
    return true;
}

} // namespace CorvaneNerith::Logging
