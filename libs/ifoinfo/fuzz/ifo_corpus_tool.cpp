// Turns the sparse hex corpus into fuzz inputs and back:
//   ifo_corpus_tool decode DIR_OF_HEX OUT_DIR
//   ifo_corpus_tool encode INPUT "comment" > NAME.hex
#include <dirent.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_input.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Decode(const std::string& from, const std::string& to) {
  DIR* dir = opendir(from.c_str());
  if (!dir) {
    std::cerr << "cannot open " << from << "\n";
    return 1;
  }
  int count = 0;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() < 5 || name.substr(name.size() - 4) != ".hex") continue;
    std::vector<uint8_t> bytes;
    if (!ifoinfo::fuzz::DecodeSparseHex(ReadAll(from + "/" + name), bytes)) {
      std::cerr << "not sparse hex: " << name << "\n";
      return 1;
    }
    std::string out = to + "/" + name.substr(0, name.size() - 4);
    if (!ifoinfo::fuzz::WriteBytes(out, bytes.data(), bytes.size())) return 1;
    ++count;
  }
  closedir(dir);
  std::cerr << count << " seeds in " << to << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "decode") return Decode(args[1], args[2]);
  if (args.size() == 3 && args[0] == "encode") {
    std::string bytes = ReadAll(args[1]);
    std::cout << ifoinfo::fuzz::EncodeSparseHex(std::vector<uint8_t>(bytes.begin(), bytes.end()),
                                                args[2]);
    return 0;
  }
  std::cerr << "usage: ifo_corpus_tool decode HEX_DIR OUT_DIR | encode INPUT COMMENT\n";
  return 2;
}
