#include <exception>
#include <iostream>
#include <string>

#include "kinora/Application.h"

int main(int argc, char** argv) {
  try {
    Application application;
    return application.main(argc, argv);
  } catch (const char* message) {
    std::cerr << message << std::endl;
  } catch (const std::string& message) {
    std::cerr << message << std::endl;
  } catch (const std::exception& error) {
    std::cerr << "STL exception caught in main:\n" << error.what() << std::endl;
  } catch (...) {
    std::cerr << "Unknown exception caught in main" << std::endl;
  }
  return -1;
}
