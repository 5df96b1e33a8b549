/*
 * Builds and throws the values a run stops with; an I/O stop carries the name twice, within its
 * location and alone.
 */
#include "util/stop.h"

namespace keldrix {

void FatalError(std::string message) { throw FatalStop{std::move(message), {}}; }

void FatalError(std::string message, std::string detail) {
  throw FatalStop{std::move(message), std::move(detail)};
}

void StopOnIoError(DosError code, std::string_view operation, std::string_view name) {
  std::string location(operation);
  location += ' ';
  location += name;
  throw IoStop{code, std::move(location), std::string(name)};
}

}  // namespace keldrix
