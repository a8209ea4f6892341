/*
 * Hands the program's arguments to the library runner for Application.
 */
#include "KESTO/ProgramMain.h"
#include "kinora/run/Application.h"

int main(int argc, char** argv) { return KESTO::runApplication<Application>(argc, argv); }
