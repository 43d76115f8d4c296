#include "app/session.h"

#include <exception>
#include <new>
#include <string>

#include "app/main_menu.h"
#include "app/program.h"
#include "platform/headless_backend.h"
#include "platform/program_error.h"

namespace vortanx {

int RunSession(Backend& backend, const std::filesystem::path& dir, std::ostream& err) {
  int status = 1;
  std::string message;  // said once the terminal is back, so it stays on the screen
  try {
    Platform platform(backend, Workspace(dir));
    Program program(platform);
    std::string fatal;
    status = RunInteractive(program, &fatal);
    if (status != 0) message = "ended by a fatal error: " + fatal;
  } catch (const HeadlessScriptEnded& e) {
    message = e.what();
    status = 3;
  } catch (const ProgramError& e) {
    // A fault while the error handler itself ran ends the program at once.
    message = "fatal error " + std::to_string(e.code()) + ": " + e.what();
  } catch (const std::bad_alloc&) {
    message = "out of memory";
  } catch (const std::exception& e) {
    message = e.what();
  }
  backend.Shutdown();
  if (!message.empty()) err << "vortanx: " << message << "\n";
  return status;
}

}  // namespace vortanx
