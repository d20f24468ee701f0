#include "logging/LogError.h"

#include "logging/LogFile_p.h"

#include <exception>
#include <stdexcept>

namespace CorvaneNerith::Logging::Flat {

const char* const unknownErrorText = "Unknown internal error";

void storeError(CN_LogError_p* error, const std::string& message) noexcept
{
    if (error) {
        try {
            *error = new CN_LogError {message};
        } catch (...) {
            // Without memory for the error there is nothing to tell with; the result still says it failed.
        }
    }
}

void storeCurrentException(CN_LogError_p* error) noexcept
{
    try {
        throw;
    } catch (const std::exception& exception) {
        // The failure's own text, which callers may compare; the program names the cause where it tells the operator.
        storeError(error, exception.what());
    } catch (...) {
        storeError(error, unknownErrorText);
    }
}

bool populateErrorOnFailure(bool result, CN_LogFile_p file, CN_LogError_p* error) noexcept
{
    if (!result && error) {
        guarded(error, false, [&] {
            storeError(error, file->file->getLastError());
            return false;
        });
    }
    return result;
}

std::vector<std::byte> copyOf(const void* data, std::uint64_t size)
{
    const auto* bytes = static_cast<const std::byte*>(data);
    return size == 0 ? std::vector<std::byte>() : std::vector<std::byte>(bytes, bytes + size);
}

void giveBytes(const std::vector<std::byte>& bytes, std::uint64_t* size, const void** data) noexcept
{
    *size = bytes.size();
    *data = bytes.data();
}

bool getText(const PropertyValue& value, const char** out) noexcept
{
    const auto* text = std::get_if<std::string>(&value);
    if (!text) {
        return false;
    }
    *out = text->c_str();
    return true;
}

} // namespace CorvaneNerith::Logging::Flat

extern "C" {

void CN_LogError_GetErrorMessage(CN_LogError_p error, const char** message)
{
    *message = error->message.c_str();
}

void CN_LogError_Destroy(CN_LogError_p error)
{
    delete error;
}
}
