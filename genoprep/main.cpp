/*
 * Runs genoprep::Application through the KESTO program entry.
 */
#include "KESTO/ProgramMain.h"
#include "genoprep/Application.h"

int main(int argc, char** argv) { return KESTO::runApplication<genoprep::Application>(argc, argv); }
