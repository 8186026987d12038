/*
 * Passes the program's arguments to runInspector and returns its exit status.
 */
#include "inspect/inspector.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  return korvane::runInspector(korvane::programArguments(argc, argv));
}
