#pragma once

#include "database/Helpers.h"
#include "logging/LogError.h"
#include "logging/LogFile.h"
#include "logging/LogFileInterface.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// Inside the library only: the records behind the flat interface's own handles, and what its functions share.

struct CN_LogError
{
    std::string message;
};

struct CN_LogFile
{
    std::unique_ptr<CorvaneNerith::Logging::LogFileInterface> file;
    // Whether data sources, their properties and entries may be added through this handle.
    bool writable = false;
};

namespace CorvaneNerith::Logging::Flat {

extern const char* const unknownErrorText;

// Stores a new error with the message through error when it is not NULL.
void storeError(CN_LogError_p* error, const std::string& message) noexcept;

// Stores the error of the exception being handled: its own text, or the unknown error for one of no standard type.
// Only to be called inside a catch block.
void storeCurrentException(CN_LogError_p* error) noexcept;

// result itself; false also stores the file's last error text.
bool populateErrorOnFailure(bool result, CN_LogFile_p file, CN_LogError_p* error) noexcept;

// The result of work, or failure with the error stored when it throws: no exception leaves a flat function.
template <typename Result, typename Work> Result guarded(CN_LogError_p* error, Result failure, Work&& work) noexcept
{
    try {
        return work();
    } catch (...) {
        storeCurrentException(error);
        return failure;
    }
}

// For functions that have no way to report a failure (running out of memory while copying a text).
template <typename Work> void quietly(Work&& work) noexcept
{
    try {
        work();
    } catch (...) {
    }
}

// A new record on the heap for a creator: NULL when it cannot be made.
template <typename Record, typename... Arguments> Record* create(Arguments&&... arguments) noexcept
{
    return guarded<Record*>(nullptr, nullptr, [&] { return new Record {std::forward<Arguments>(arguments)...}; });
}

std::vector<std::byte> copyOf(const void* data, std::uint64_t size);

void giveBytes(const std::vector<std::byte>& bytes, std::uint64_t* size, const void** data) noexcept;

// The value's alternative T, written through out; false, writing nothing, for another kind. std::int32_t reads the
// low 32 bits of the 64-bit integer, which is what every integer read from a file holds, as every typed read does.
template <typename T> bool getValue(const PropertyValue& value, T* out) noexcept
{
    const std::optional<T> held = Database::Detail::takeAs<T>(value);
    if (held) {
        *out = *held;
    }
    return held.has_value();
}

bool getText(const PropertyValue& value, const char** out) noexcept;

} // namespace CorvaneNerith::Logging::Flat
