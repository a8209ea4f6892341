#ifndef KESTO_INTERNALERROR_H
#define KESTO_INTERNALERROR_H

namespace KESTO {

/**
 * Internal consistency failure: writes "INTERNAL ERROR in <unit> at line
 * <line>" and a newline to standard output, then throws the C string
 * "exiting". unit is the source unit's name without extension.
 */
[[noreturn]] void internalError(const char* unit, int line);

}  // namespace KESTO

#define INTERNAL_ERROR(unit) ::KESTO::internalError(unit, __LINE__)

#endif
