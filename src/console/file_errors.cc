// errno values rather than the system's native codes: the tool opens, reads and writes
// through the C runtime on both platforms, and the runtime sets errno on both, so one
// table of the common reasons serves both, in either console language.

#include "console/file_errors.h"

#include <cerrno>
#include <cstring>

#include "console/messages.h"
#include "platform/file.h"
#include "platform/platform.h"

namespace korvane {

namespace {

// The catalog's message for the reasons that are the tool's own and for the less common
// system ones; -1 for the rest.
int otherReason(int code) {
  switch (code) {
    case kReasonReadOnlyFile:
      return kMsgErrorReadOnlyFile;
    case kReasonNoOutputDirectory:
      return kMsgErrorNoOutputDirectory;
    case ELOOP:
      return kMsgErrorLinkLoop;
    case EMFILE:
    case ENFILE:
      return kMsgErrorTooManyOpenFiles;
    case EINVAL:
      return kMsgErrorInvalidArgument;
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
      return kMsgErrorBusy;
#ifdef EDQUOT
    case EDQUOT:
      return kMsgErrorQuota;
#endif
    case EEXIST:
      return kMsgErrorExists;
    default:
      return -1;
  }
}

}  // namespace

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
      message = otherReason(code);
      break;
  }
  // No conversion yet: the line that holds the reason converts it once.
  if (message >= 0) return getMessage(message, {}, japaneseMessages == 1, 65001);
  const char* text = std::strerror(code);
  std::string reason = text != nullptr ? text : std::to_string(code);
  // Worded as the catalog's reasons are, which go after a path and a colon.
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z' &&
      (reason.size() < 2 || !(reason[1] >= 'A' && reason[1] <= 'Z'))) {
    reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  }
  return reason;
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
