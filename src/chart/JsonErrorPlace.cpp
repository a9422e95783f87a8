#include "chart/JsonErrorPlace.hpp"

#include <algorithm>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace tovi {

std::optional<std::string> DescribeJsonError(std::string_view text) {
    rapidjson::MemoryStream bytes(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
    rapidjson::BaseReaderHandler<> ignore;
    rapidjson::Reader reader;
    // Only the place matters, not the numbers' values: the full-precision number reading reads
    // past its tables on long numbers (hundreds of zeros after the point) and is not used.
    const rapidjson::ParseResult result = reader.Parse<rapidjson::kParseValidateEncodingFlag>(stream, ignore);
    if (!result.IsError()) {
        return std::nullopt;
    }
    const size_t offset = std::min(result.Offset(), text.size());
    size_t line = 1;
    size_t column = 1;
    for (size_t i = 0; i < offset; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            ++line;
            column = 1;
        } else if ((byte & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "byte " + std::to_string(offset) + " (line " + std::to_string(line) + ", column " +
           std::to_string(column) + "): " + rapidjson::GetParseError_En(result.Code());
}

} // namespace tovi
