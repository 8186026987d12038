/*
 * Passes the program's arguments to the run and returns its exit status.
 */
#include "driver/run.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  return korvane::runTool(korvane::programArguments(argc, argv));
}
