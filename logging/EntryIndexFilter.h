#pragma once

#include "logging/LogDataSourceType.h"
#include "logging/LoggingExport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneNerith::Database {
class SqliteQuery;
}

namespace CorvaneNerith::Logging {

// Which entries a query selects. An empty list sets no condition; the conditions of the non-empty lists hold together,
// so a filter of three empty lists selects every entry. Duplicates change nothing.
struct CN_LOGGING_EXPORT EntryIndexFilter
{
    std::vector<std::int32_t> dataTypes;
    std::vector<std::int8_t> dataSourceIds;
    std::vector<CN_LogDataSourceType> dataSourceTypes;

    // The WHERE clause over data joined with dataSources, with one numbered parameter per list element
    // (":type0", ":source0", ":sourceType0", ...); empty when every list is empty.
    std::string toWhereClause() const;
    // Binds the parameters that toWhereClause names.
    void bindParameters(Database::SqliteQuery& query) const;

    // The same filter with each value once, in the order of first appearance: a list as long as a file's data sources
    // (a million in a hostile file, whose ids take at most 256 values) would make a statement that SQLite refuses or
    // takes minutes to prepare.
    EntryIndexFilter withoutDuplicates() const;

    // "FROM …" and the conditions that select the entries toWhereClause selects, in no order, for a query of entry ids
    // alone. Where the filter names types of data sources, the entries are found through the ids of the sources of
    // those types, by the index of entries by source, and not through the join, along which SQLite reads every entry
    // of the file, payload and all; both forms select the same entries (none whose source is missing) and name the
    // same parameters.
    std::string toEntryIdSelection() const;

    // Appends "<column> IN (<prefix>0, <prefix>1, ...)" for count parameters; false, appending nothing, for none.
    static bool addColumnFilter(
        std::string& clause, const std::string& column, std::size_t count, const std::string& parameterPrefix);
};

} // namespace CorvaneNerith::Logging
