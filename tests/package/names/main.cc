// Compiles only when the outputs are on the include path under the names the step gave.
enum GameId : unsigned {
#include "sub/game_id_hash.inc"
};
const char* const kTable[] = {
#include "msg_en.inc"
};
#include "tables.h"

int main() { return sizeof kTable == sizeof kEnglish && HELLO != BYE ? 0 : 1; }
