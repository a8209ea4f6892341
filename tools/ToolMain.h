#ifndef TOOLS_TOOLMAIN_H
#define TOOLS_TOOLMAIN_H

#include <exception>
#include <iostream>

/**
 * The body of each tool's main: runs the tool's application; an escaping
 * exception becomes its message on standard error and the status 255.
 */
template <class ToolApplication>
int runTool(int argc, char** argv) {
  try {
    ToolApplication application;
    return application.main(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 255;
  }
}

#endif
