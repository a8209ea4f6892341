/*
 * Runs SimpedigreeApplication through runTool, which reports escaping exceptions and returns 255.
 */
#include "tools/SimpedigreeApplication.h"
#include "tools/ToolMain.h"

int main(int argc, char** argv) { return runTool<SimpedigreeApplication>(argc, argv); }
