#pragma once
// The texts of the error replies the engine sends for messages it refuses,
// byte for byte as the host receives them.

#include <string>

namespace tarnek_test {

inline std::string error_reply(const char* code, const char* field, const char* message)
{
    return std::string(R"({"errorCode":")") + code + R"(","field":")" + field + R"(","message":")" + message
           + R"(","status":"error"})";
}

inline const std::string kMissingOperation = error_reply("MISSING_OPERATION", "", "Operation field is required");
inline const std::string kInvalidJson = error_reply("INVALID_JSON", "", "Message is not valid JSON");

}  // namespace tarnek_test
