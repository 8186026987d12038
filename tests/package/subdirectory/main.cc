// Compiles only when the step's outputs are on the include path.
enum Id {
#include "msg_id.inc"
};
const char* const kEnglish[] = {
#include "msg_en.inc"
};

int main() { return sizeof kEnglish / sizeof kEnglish[0] == HELLO + 1 ? 0 : 1; }
