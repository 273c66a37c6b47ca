/*
 * Turns the arguments of acedCommandS or acedCmdS into input items, then runs the named command
 * through the command loop with the rest as its answers. Reals become text with 17 significant
 * digits, integers become decimal text and points keep their coordinates, so 0.1 is passed as
 * 0.10000000000000001. Every call that gets as far as running or as a bad acedCommandS argument is
 * appended to the shared record.
 */
#include "cad/commands/command_call.h"

#include <cstdarg>

#include "cad/commands/command_loop.h"
#include "foundation/format.h"

namespace cad {

namespace {

std::wstring numberText(double value) { return foundation::formatWide(L"%.17g", value); }

int run(std::vector<InputItem> arguments) {
  CommandCall call{arguments, RTERROR};
  // A first item that is a point or empty text names no command, so the result stays RTERROR, yet
  // the call is still recorded.
  if (!arguments.empty() && !arguments.front().point && !arguments.front().text.empty()) {
    const std::wstring name = arguments.front().text;
    arguments.erase(arguments.begin());
    call.result = commandLoop().runNested(name, std::move(arguments));
  }
  commandCalls().calls.push_back(call);
  return call.result;
}

}  // namespace

CommandCalls& commandCalls() {
  static CommandCalls* instance = new CommandCalls;
  return *instance;
}

int acedCommandS(int type, ...) {
  std::vector<InputItem> arguments;
  bool bad = false;
  va_list args;
  va_start(args, type);
  // Bounded, so a missing terminator cannot walk the stack for ever.
  for (int count = 0; type != RTNONE && type != 0 && count < 256; ++count) {
    InputItem item;
    switch (type) {
      case RTSTR: {
        const wchar_t* text = va_arg(args, const wchar_t*);
        if (text == nullptr) bad = true;
        item.text = text == nullptr ? L"" : text;
        break;
      }
      case RT3DPOINT:
      case RTPOINT: {
        const double* p = va_arg(args, const double*);
        if (p == nullptr) {
          bad = true;
        } else {
          // An RTPOINT has only two coordinates, so z is taken as zero.
          item.point = Point3d{p[0], p[1], type == RT3DPOINT ? p[2] : 0.0};
        }
        break;
      }
      case RTREAL:
        item.text = numberText(va_arg(args, double));
        break;
      case RTSHORT:
      case RTLONG:
        // Short and long values both arrive as int, since variadic arguments are promoted.
        item.text = std::to_wstring(va_arg(args, int));
        break;
      default:
        bad = true;
        break;
    }
    if (bad) break;
    arguments.push_back(std::move(item));
    type = va_arg(args, int);
  }
  va_end(args);
  if (bad) {
    // The items read before the bad one are recorded with the failure.
    commandCalls().calls.push_back({arguments, RTERROR});
    return RTERROR;
  }
  return run(std::move(arguments));
}

int acedCmdS(const resbuf* chain) {
  std::vector<InputItem> arguments;
  for (const resbuf* rb = chain; rb != nullptr; rb = rb->rbnext) {
    InputItem item;
    switch (rb->restype) {
      case RTSTR:
        // A null string ends the whole call with RTERROR before anything is run or recorded.
        if (rb->resval.rstring == nullptr) return RTERROR;
        item.text = rb->resval.rstring;
        break;
      case RT3DPOINT:
        item.point = Point3d{rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]};
        break;
      case RTPOINT:
        item.point = Point3d{rb->resval.rpoint[0], rb->resval.rpoint[1], 0.0};
        break;
      case RTREAL:
        item.text = numberText(rb->resval.rreal);
        break;
      case RTSHORT:
        item.text = std::to_wstring(rb->resval.rint);
        break;
      case RTLONG:
        item.text = std::to_wstring(rb->resval.rlong);
        break;
      default:
        return RTERROR;
    }
    arguments.push_back(std::move(item));
  }
  return run(std::move(arguments));
}

}  // namespace cad
