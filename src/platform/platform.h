#pragma once
// What differs between Windows and POSIX: the console's language and code page, the
// program's arguments, and how paths and file names are made and tested.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The user's default language identifier (a Windows LANGID; 0x0411 is Japanese).
uint16_t userDefaultLanguage();
// The runtime's current multibyte code page: 65001, 932, or 0 when not multibyte.
int multibyteCodePage();

// The program's arguments as UTF-8 (on Windows taken from the wide command line).
std::vector<std::string> programArguments(int argc, char** argv);

// A path made from UTF-8 text, and the UTF-8 text of a path, for messages.
std::filesystem::path pathFromUtf8(std::string_view text);
std::string pathToUtf8(const std::filesystem::path& path);

// Joins a base and a name as the platform's path append does (absolute names replace).
std::filesystem::path joinPath(const std::filesystem::path& base,
                               const std::filesystem::path& name);
// The last component of a path as typed: what follows its last separator (or drive prefix).
std::filesystem::path lastPathComponent(const std::filesystem::path& path);

// The device that takes every byte written to it and keeps none.
std::filesystem::path nullDevice();

// True when `name` can stand as one component of a file name on this platform.
bool isPortableFileNameComponent(std::string_view name);

// Whether `path` exists (following links) and is the same file as `other`; false on any doubt.
bool isSameExistingFile(const std::filesystem::path& path, const std::filesystem::path& other);

// Asks the system to back the fresh memory [data, data + size), which is about to be filled
// whole, with large pages where it can; a hint only.
void adviseLargePages(void* data, size_t size);

}  // namespace korvane
