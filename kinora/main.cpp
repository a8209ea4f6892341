#include "KESTO/ProgramMain.h"
#include "kinora/Application.h"

int main(int argc, char** argv) { return KESTO::runApplication<Application>(argc, argv); }
