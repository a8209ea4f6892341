/*
 * Runs MakepairsApplication through runTool, which reports escaping exceptions and returns 255.
 */
#include "tools/MakepairsApplication.h"
#include "tools/ToolMain.h"

int main(int argc, char** argv) { return runTool<MakepairsApplication>(argc, argv); }
