// errno values rather than the system's native codes: the tool opens, reads and writes
// through the C runtime on both platforms, and the runtime sets errno on both, so one
// table of the common reasons serves both, in either console language.

#include "console/file_errors.h"

#include <cerrno>
#include <cstring>

#include "console/messages.h"
#include "platform/platform.h"

namespace korvane {

std::string fileErrorReason(int code) {
  int message = -1;
  switch (code) {
    case ENOENT:
      message = kMsgErrorNotFound;
      break;
    case EACCES:
    case EPERM:
      message = kMsgErrorPermission;
      break;
    case EISDIR:
      message = kMsgErrorIsDirectory;
      break;
    case ENOSPC:
      message = kMsgErrorNoSpace;
      break;
    case EFBIG:
      message = kMsgErrorTooLarge;
      break;
    case EROFS:
      message = kMsgErrorReadOnly;
      break;
    case ENOTDIR:
      message = kMsgErrorNotDirectory;
      break;
    case ENAMETOOLONG:
      message = kMsgErrorNameTooLong;
      break;
    case EIO:
      message = kMsgErrorInputOutput;
      break;
    default:
      break;
  }
  // No conversion yet: the line that holds the reason converts it once.
  if (message >= 0) return getMessage(message, {}, japaneseMessages == 1, 65001);
  const char* text = std::strerror(code);
  return text != nullptr ? text : std::to_string(code);
}

void printFileError(const std::filesystem::path& path, int code) {
  const std::string line = fileErrorLine(path, code);
  if (!line.empty()) printError(line);
}

std::string fileErrorLine(const std::filesystem::path& path, int code) {
  if (code == 0) return {};
  // Windows refuses to open a directory as a file with "permission denied", which sends the
  // user to the file's rights; the path's kind is the true reason on every system.
  std::error_code error;
  if (code == EACCES && std::filesystem::is_directory(path, error)) code = EISDIR;
  return getMessage(kMsgFileReason,
                    {argString(pathToUtf8(path)), argString(fileErrorReason(code))});
}

}  // namespace korvane
