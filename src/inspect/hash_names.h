#pragma once
// The names behind hashes, as the tool's hash list include files give them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvane {

// One line of a hash list include file.
struct NamedHash {
  std::string name;
  uint32_t hash = 0;
};

// Splits the text of a hash list include file into its entries; false when some text is
// not one. An entry ends in " = 0x", eight uppercase hexadecimal digits, "," and LF (or
// CR LF); everything before that since the previous entry is the name, LFs included.
bool parseHashList(std::string_view text, std::vector<NamedHash>& entries);

class HashNames {
 public:
  // Reads the include file at `path` and keeps the names that hash to their values with
  // `seed`; false after printing the error when the file cannot be read, is no hash list,
  // or names a hash its name does not give (a list from another sheet or seed).
  bool load(const std::filesystem::path& path, uint32_t seed);

  // The name of `hash`, or nullptr when the file does not name it.
  const std::string* find(uint32_t hash) const;

 private:
  std::unordered_map<uint32_t, std::string> names_;
};

}  // namespace korvane
