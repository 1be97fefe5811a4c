/*
 * Looks up keys in mpv's map nodes by a linear scan of their key list. Each typed reader returns
 * -1 or false when the key is missing or its node holds another format, so callers need no format
 * checks of their own.
 */
#include "mpv_nodes.h"

namespace preview {

const mpv_node* Field(const mpv_node& map, std::string_view key) {
  if (map.format != MPV_FORMAT_NODE_MAP) return nullptr;
  for (int i = 0; i < map.u.list->num; ++i)
    if (key == map.u.list->keys[i]) return &map.u.list->values[i];
  return nullptr;
}

int64_t IntField(const mpv_node& map, std::string_view key) {
  const mpv_node* f = Field(map, key);
  return f && f->format == MPV_FORMAT_INT64 ? f->u.int64 : -1;
}

bool Is(const mpv_node& map, std::string_view key, std::string_view value) {
  const mpv_node* f = Field(map, key);
  return f && f->format == MPV_FORMAT_STRING && value == f->u.string;
}

bool FlagField(const mpv_node& map, std::string_view key) {
  const mpv_node* f = Field(map, key);
  return f && f->format == MPV_FORMAT_FLAG && f->u.flag;
}

}  // namespace preview
