#include <system_error>

#include "platform/platform.h"

namespace korvane {

std::filesystem::path joinPath(const std::filesystem::path& base,
                               const std::filesystem::path& name) {
  return base / name;
}

std::filesystem::path lastPathComponent(const std::filesystem::path& path) {
  // Both separators count, and a drive prefix such as "C:" when there is none, whatever the
  // platform: the name as typed is what the user sees in messages.
  const std::string text = pathToUtf8(path);
  size_t cut = text.find_last_of("/\\");
  if (cut == std::string::npos && text.size() >= 2 && text[1] == ':') cut = 1;
  return pathFromUtf8(cut == std::string::npos ? text : text.substr(cut + 1));
}

bool isSameExistingFile(const std::filesystem::path& path, const std::filesystem::path& other) {
  std::error_code error;
  if (!std::filesystem::exists(path, error) || error) return false;
  const bool same = std::filesystem::equivalent(path, other, error);
  return !error && same;
}

}  // namespace korvane
