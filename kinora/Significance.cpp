#include <iostream>

#include "kinora/Application.h"

// PLACEHOLDER: the significance simulation (estimateParam, simulatePop,
// computeDelta) is not written yet. Until it is, the call point only ends the
// result line, so -n changes nothing in the output.
void Application::appendSignificance(Individual&, Individual&, Population&, int, float, int) {
  std::cout << std::endl;
}
