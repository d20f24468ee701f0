/*
 * Builds the table of sonar models and looks models up by number. The table is filled once, during
 * static initialisation, from keys and specs made by small helpers. The map is keyed by whole
 * lists of numbers, so a lookup walks the rows and searches each list. A number that no row lists
 * gets the row keyed by {0}.
 */
#include "talvex/ModelSpecs.h"

#include <algorithm>
#include <initializer_list>

namespace CorvaneNerith::Talvex::ModelSpecs {

namespace {

std::vector<ModelNumber> numbers(std::initializer_list<std::uint16_t> values)
{
    std::vector<ModelNumber> result;
    result.reserve(values.size());
    for (std::uint16_t value : values) {
        result.push_back(ModelNumber {value});
    }
    return result;
}

// Fills both halves with the one frequency and its limits: a 375 kHz model also reports 375 and 1
// to 200 m as its secondary values.
ModelSpec singleFrequency(const char* name, std::uint16_t kHz, float minRange, float maxRange)
{
    return ModelSpec {name, false, kHz, minRange, maxRange, kHz, minRange, maxRange};
}

ModelSpec dualFrequency(const char* name, std::uint16_t primaryKHz, float primaryMin, float primaryMax,
    std::uint16_t secondaryKHz, float secondaryMin, float secondaryMax)
{
    return ModelSpec {name, true, primaryKHz, primaryMin, primaryMax, secondaryKHz, secondaryMin, secondaryMax};
}

std::map<std::vector<ModelNumber>, ModelSpec> buildTable()
{
    // A second emplace with an equal key changes nothing and reports nothing here, so a new row
    // needs a list of its own.
    std::map<std::vector<ModelNumber>, ModelSpec> table;
    table.emplace(numbers({0}), ModelSpec {"Unknown", false, 0, 1.0f, 30.0f, 0, 0.0f, 0.0f});
    table.emplace(numbers({1041, 1436, 1229}), singleFrequency("R14e", 375, 1.0f, 200.0f));
    table.emplace(numbers({1433, 2295, 1217}), singleFrequency("RX14e", 375, 1.0f, 200.0f));
    table.emplace(numbers({2418}), singleFrequency("RH14e", 375, 1.0f, 200.0f));
    table.emplace(numbers({4713}), dualFrequency("P26w", 550, 1.0f, 100.0f, 820, 0.3f, 30.0f));
    table.emplace(numbers({1032, 1134, 1135}), dualFrequency("R38w", 750, 1.0f, 120.0f, 1200, 0.3f, 40.0f));
    table.emplace(numbers({1434, 2296, 1244}), dualFrequency("RX38w", 750, 1.0f, 120.0f, 1200, 0.3f, 40.0f));
    table.emplace(numbers({2419}), dualFrequency("RH38w", 750, 1.0f, 120.0f, 1200, 0.3f, 40.0f));
    table.emplace(numbers({4433}), dualFrequency("RV38k", 750, 1.0f, 120.0f, 1200, 0.3f, 40.0f));
    table.emplace(numbers({4912}), dualFrequency("RQ38w", 750, 1.0f, 120.0f, 1200, 0.3f, 40.0f));
    table.emplace(numbers({1042, 1437, 1228}), dualFrequency("R52w", 1200, 1.0f, 40.0f, 2100, 0.3f, 10.0f));
    table.emplace(numbers({1435, 2297, 1219}), dualFrequency("RX52w", 1200, 1.0f, 40.0f, 2100, 0.3f, 10.0f));
    table.emplace(numbers({2420}), dualFrequency("RH52w", 1200, 1.0f, 40.0f, 2100, 0.3f, 10.0f));
    table.emplace(numbers({2203, 2466, 2924}), dualFrequency("R76w", 1200, 1.0f, 30.0f, 3000, 0.3f, 5.0f));
    table.emplace(numbers({2656, 2659, 2658}), dualFrequency("RX76w", 1200, 1.0f, 30.0f, 3000, 0.3f, 5.0f));
    table.emplace(numbers({2599}), dualFrequency("RH76w", 1200, 1.0f, 30.0f, 3000, 0.3f, 5.0f));
    return table;
}

// Returns a pointer into the table itself, which stays valid because the map is const once built;
// null means that no list holds the number. For example, 1134 is found inside {1032, 1134, 1135}.
const ModelSpec* findRow(ModelNumber modelNumber)
{
    for (const auto& [modelNumbers, spec] : models) {
        if (std::find(modelNumbers.begin(), modelNumbers.end(), modelNumber) != modelNumbers.end()) {
            return &spec;
        }
    }
    return nullptr;
}

} // namespace

// Running out of memory here ends the process: the library cannot work without its table.
const std::map<std::vector<ModelNumber>, ModelSpec> models = buildTable();

ModelSpec getModelSpec(ModelNumber modelNumber)
{
    if (const ModelSpec* spec = findRow(modelNumber)) {
        return *spec;
    }
    // Dereferenced without a test, so the {0} row must stay in the table: 9999, listed nowhere,
    // ends up here.
    return *findRow(ModelNumber {0});
}

} // namespace CorvaneNerith::Talvex::ModelSpecs
