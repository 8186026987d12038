// Prints the greeting of the message file named on the command line, in its first language.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "korvane/message_file.h"

enum MessageId : std::uint32_t {
#include "msg_id_hash.inc"
};

int main(int argc, char** argv) {
  // Exit status 2 means the argument is missing; status 1 below means no greeting was found.
  if (argc < 2) return 2;
  std::vector<unsigned char> image;
  if (std::FILE* in = std::fopen(argv[1], "rb")) {
    unsigned char block[4096];
    // fread returns 0 at the end and on a read error alike, so a failed read ends the copy with
    // the bytes gathered so far.
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) {
      image.insert(image.end(), block, block + n);
    }
    std::fclose(in);
  }
  korvane::MessageFile messages;
  std::uint32_t greeting = 0;
  if (!messages.open(image.data(), image.size()) ||
      !messages.findIdentifier(GREETING, greeting)) {
    std::fprintf(stderr, "%s: no greeting\n", argv[1]);
    return 1;
  }
  const std::string_view text = messages.text(greeting, 0);
  // The precision limits printf to the view's length, since a string_view need not end in a NUL.
  std::printf("%.*s\n", static_cast<int>(text.size()), text.data());
  return 0;
}
