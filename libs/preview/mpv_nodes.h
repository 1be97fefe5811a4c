// Reading the maps that mpv answers property queries with.
#pragma once

#include <mpv/client.h>

#include <cstdint>
#include <string_view>

namespace preview {

// The value at key in a map node; null when it is no map or has none.
const mpv_node* Field(const mpv_node& map, std::string_view key);
// An integer field's value; -1 when it is missing or of another kind.
int64_t IntField(const mpv_node& map, std::string_view key);
// True when the string field at key is value.
bool Is(const mpv_node& map, std::string_view key, std::string_view value);
// True when the flag field at key is set.
bool FlagField(const mpv_node& map, std::string_view key);

}  // namespace preview
