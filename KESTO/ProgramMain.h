#ifndef KESTO_PROGRAMMAIN_H
#define KESTO_PROGRAMMAIN_H

#include <exception>
#include <iostream>
#include <string>

namespace KESTO {

/**
 * The body of each program's main: builds the Application and runs it. An
 * escaping exception becomes one message on standard error and the status
 * -1 (255 to the shell): a C string or a string as it is, a standard
 * library exception after "STL exception caught in main:", anything else as
 * "Unknown exception caught in main".
 * @return Application::main's result, or -1
 */
template <class Application>
int runApplication(int argc, char** argv) {
  try {
    Application application;
    return application.main(argc, argv);
  } catch (const char* message) {
    std::cerr << message << std::endl;
  } catch (const std::string& message) {
    std::cerr << message << std::endl;
  } catch (const std::exception& error) {
    std::cerr << "STL exception caught in main:" << std::endl << error.what() << std::endl;
  } catch (...) {
    std::cerr << "Unknown exception caught in main" << std::endl;
  }
  return -1;
}

}  // namespace KESTO

#endif
