#pragma once
// A fresh directory under the system's temporary one for a POSIX test's files, removed with
// all it holds when the test ends.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace korvane {

class Scratch {
 public:
  // `tag` names the directory, so that a test's leftovers show whose they are.
  explicit Scratch(const char* tag) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string("korvane-") + tag + "-XXXXXX"))
            .string();
    if (mkdtemp(&pattern[0]) != nullptr) dir_ = pattern;
  }
  ~Scratch() {
    std::error_code error;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, error);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  // The bytes of `name` in the directory, or of the path itself when it is absolute.
  std::string read(const std::filesystem::path& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace korvane
