// The texts of the status codes, behind QVTR_DAL_GetErrorMessage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qvtr {

struct ApiErrorMessage {
    int32_t code;
    const char* text;
};

// Logs that the table is ready. The table itself is constant data that is never destroyed, so
// texts handed out stay valid for as long as the library is mapped, also while the process exits.
void InitApiErrorMessages();

// The text of the code; a code without its own text gets the text of API_ERR_UNKNOWN.
const char* GetApiErrorMessage(int32_t code);

// Every entry of the table, in code order from 0 downwards.
std::span<const ApiErrorMessage> ApiErrorMessages();

}  // namespace qvtr
