#include <exception>
#include <iostream>

#include "tools/MakepairsApplication.h"

int main(int argc, char** argv) {
  try {
    MakepairsApplication application;
    return application.main(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 255;
  }
}
